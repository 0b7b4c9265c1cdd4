// A second text-to-integer conversion, written from the rule alone and
// deliberately unlike the toolkit's: a grammar check on the whole text, then
// the digits accumulated in 64 bits (no early stop), the range checked at the end.
// The differential test and the fuzzer compare the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace strtoint_oracle {

inline bool IsDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }
inline bool IsHexDigit(char ch) { return IsDecimalDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// `text` is one or more characters, each matching `digit`: the [class]+ of a
// regular expression.
template <class Class>
bool OneOrMore(std::string_view text, Class digit)
{
    if (text.empty()) return false;
    for (char ch : text)
        if (!digit(ch)) return false;
    return true;
}

inline std::string_view WithoutLeadingZeros(std::string_view digits)
{
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

// At most 10 decimal or 8 hex digits, so 64 bits hold the value.
inline uint64_t Accumulate(std::string_view digits, unsigned base)
{
    uint64_t value = 0;
    for (char ch : digits) {
        unsigned digit = IsDecimalDigit(ch) ? ch - '0' : (ch | 0x20) - 'a' + 10;
        value = value * base + digit;
    }
    return value;
}

// Value of `text` by the rule, or nothing when the text is no integer.
//   text    := " "* ( decimal | hex )
//   decimal := [+-]? [0-9]+            within -2^31 .. 2^31-1
//   hex     := ( "0x" | "0X" | "$" | "x" | "X" ) [0-9a-fA-F]+
//              with at most 8 digits after the leading zeros, two's complement
inline std::optional<int32_t> Oracle(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);

    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!rest.starts_with(prefix)) continue;
        std::string_view digits = rest.substr(prefix.size());
        if (!OneOrMore(digits, IsHexDigit)) return std::nullopt;
        std::string_view significant = WithoutLeadingZeros(digits);
        if (significant.size() > 8) return std::nullopt;
        uint64_t bits = Accumulate(significant, 16);
        return static_cast<int32_t>(bits >= 0x80000000u ? static_cast<int64_t>(bits) - 0x100000000LL
                                                        : static_cast<int64_t>(bits));
    }

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (!OneOrMore(rest, IsDecimalDigit)) return std::nullopt;
    std::string_view significant = WithoutLeadingZeros(rest);
    if (significant.size() > 10) return std::nullopt;  // more than 2^31 whatever the digits
    const auto magnitude = static_cast<int64_t>(Accumulate(significant, 10));
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace strtoint_oracle
