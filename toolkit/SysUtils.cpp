/*
 * Converts between text and 32-bit integers. StrToInt looks for a hexadecimal prefix before a
 * sign, so "-$10" takes the decimal path and is refused at the "$". Both paths give up through
 * NotAnInteger, which throws and never returns. IntToHex works on the unsigned bit pattern, so its
 * digits after a "$" read back as the same value.
 */
#include "toolkit/SysUtils.h"

namespace {

[[noreturn]] void NotAnInteger(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at `pos`, or 0 if there is none.
size_t HexPrefixLength(const std::string& text, size_t pos)
{
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) return 1;
    // A plain "0" has no second character to test and stays decimal.
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) return 2;
    return 0;
}

}  // namespace

int32_t StrToInt(const std::string& text)
{
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos) NotAnInteger(text);

    if (size_t prefix = HexPrefixLength(text, pos)) {
        pos += prefix;
        if (pos == text.size()) NotAnInteger(text);
        uint32_t value = 0;
        int significant = 0;
        for (; pos < text.size(); ++pos) {
            int digit = HexDigitValue(text[pos]);
            if (digit < 0) NotAnInteger(text);
            // Leading zeros don't count, so "$000000001" is accepted; a ninth significant digit
            // would push the first out of the 32 bits.
            if (value != 0 || digit != 0) ++significant;
            if (significant > 8) NotAnInteger(text);
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }

    bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+') ++pos;
    if (pos == text.size()) NotAnInteger(text);
    // Accumulate the magnitude in 64 bits; stop as soon as it leaves the range.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        char ch = text[pos];
        if (ch < '0' || ch > '9') NotAnInteger(text);
        // Checked after each digit, so the magnitude never gets near overflowing 64 bits, however
        // long the text.
        magnitude = magnitude * 10 + (ch - '0');
        if (magnitude > limit) NotAnInteger(text);
    }
    // Negated while still 64 bits wide, as 2147483648 has no positive 32-bit form.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string IntToHex(int32_t value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    uint32_t bits = static_cast<uint32_t>(value);
    std::string text;
    // Runs at least once, so zero gives "0".
    do {
        text.insert(text.begin(), kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    // Compared as signed, so a negative `digits` pads nothing.
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    return text;
}
