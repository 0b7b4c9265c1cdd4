// Text to integer against the oracle of StrToIntOracle.h: a million texts
// generated from the rule's alphabet must convert alike, in value and
// message.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/StrToIntOracle.h"
#include "toolkit/SysUtils.h"

namespace {

using strtoint_oracle::Oracle;

// The oracle on texts worked out by hand from the rule, so that a slip in it
// cannot hide the same slip in the real conversion.
TEST(StrToIntOracle, AgreesWithHandWorkedTexts)
{
    EXPECT_EQ(Oracle("08"), 8);
    EXPECT_EQ(Oracle("  -2147483648"), INT32_MIN);
    EXPECT_EQ(Oracle("-0"), 0);
    EXPECT_EQ(Oracle("0X00000000fFfFfFfF"), -1);
    EXPECT_EQ(Oracle("$80000000"), INT32_MIN);
    EXPECT_EQ(Oracle("x0"), 0);
    EXPECT_EQ(Oracle("0"), 0);
    for (const char* text : {"", "  ", "\t1", "1\t", "1 ", "-", "$", "0x", "-$1", "+x1", "2147483648", "-2147483649",
                             "$123456789", "0x0x1", "$$1", "1$", "00000000002147483648"})
        EXPECT_EQ(Oracle(text), std::nullopt) << '"' << text << '"';
}

// ---- the generator ---------------------------------------------------------

// A small fixed-seed generator, so the texts are the same on every machine.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    uint64_t state;
};

// What each generated text is made of, so the run can show that every part
// of the alphabet was exercised.
struct Coverage {
    size_t valid = 0, invalid = 0, hex8 = 0, hex9 = 0, boundary = 0, extremes = 0, junk = 0;
};

std::string Digits(SplitMix& rng, size_t count, const char* alphabet, size_t size)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i) digits += alphabet[rng.Below(size)];
    return digits;
}

constexpr char kDecimal[] = "0123456789";
constexpr char kHex[] = "0123456789abcdefABCDEF";

std::string GenerateText(SplitMix& rng, Coverage& coverage)
{
    // Mostly well-formed, so that both outcomes are common.
    static const char* const kLeading[] = {"",     "",  "", "", "", "",  " ",   " ",  "  ",  "     ",
                                           "    ", " ", "", "", "", " ", "   ", "\t", " \t", "\t "};
    static const char* const kSigns[] = {"", "", "", "", "+", "-", "-", "-", "+-", "--", " -"};
    static const char* const kHexPrefixes[] = {"$", "x",  "X", "0x", "0X",   "$",  "0x",
                                               "$", "0X", "x", "$$", "0x0x", "x$", "00x"};
    static const char* const kBoundaries[] = {"2147483647",  "2147483648", "2147483646", "2147483649",
                                              "2147483650",  "4294967295", "4294967296", "9999999999",
                                              "10000000000", "999999999",  "1000000000"};
    static const std::string_view kJunk[] = {" ", "\t", "  ", "g", "G",  "x",  "X", "$",  "+",
                                             "-", "0x", ".",  "e", "1 ", " 1", "z", "\n", std::string_view("\0", 1)};

    std::string text = kLeading[rng.Below(std::size(kLeading))];

    switch (rng.Below(8)) {
    case 0:
    case 1:
    case 2: {  // decimal, with leading zeros now and then
        text += kSigns[rng.Below(std::size(kSigns))];
        if (rng.OneIn(3)) text += std::string(rng.Below(12), '0');
        text += Digits(rng, rng.OneIn(10) ? rng.Below(13) : 1 + rng.Below(9), kDecimal, 10);
        break;
    }
    case 3: {  // the ends of the 32-bit range and their neighbours
        coverage.boundary++;
        text += kSigns[rng.Below(std::size(kSigns))];
        if (rng.OneIn(4)) text += std::string(1 + rng.Below(5), '0');
        text += kBoundaries[rng.Below(std::size(kBoundaries))];
        break;
    }
    case 4:
    case 5:
    case 6: {  // hexadecimal of 0 to 10 significant digits, both cases
        if (rng.OneIn(8)) text += kSigns[rng.Below(std::size(kSigns))];
        text += kHexPrefixes[rng.Below(std::size(kHexPrefixes))];
        if (rng.OneIn(3)) text += std::string(rng.Below(12), '0');
        // Up to eight digits fit; eight and nine are the edge, so they come often.
        size_t count = rng.OneIn(3) ? 8 + rng.Below(2) : rng.OneIn(10) ? rng.Below(11) : 1 + rng.Below(7);
        std::string digits = Digits(rng, count, kHex, 22);
        if (count >= 8 && digits[0] == '0') digits[0] = "123456789aBcDeF"[rng.Below(15)];
        if (count == 8) coverage.hex8++;
        if (count == 9) coverage.hex9++;
        text += digits;
        break;
    }
    default: {  // the bare prefixes, signs and letters of the alphabet, in any order
        static const char* const kPieces[] = {"$", "x", "X", "0x", "0X", "+", "-", " ", "\t", "0", "7", "f", "F", "9"};
        size_t count = rng.Below(6);
        for (size_t i = 0; i < count; ++i) text += kPieces[rng.Below(std::size(kPieces))];
        break;
    }
    }
    if (rng.OneIn(8)) {
        coverage.junk++;
        text += kJunk[rng.Below(std::size(kJunk))];
    }
    return text;
}

// ---- the comparison --------------------------------------------------------

TEST(StrToIntDifferential, MillionGeneratedTextsAgreeInValueAndMessage)
{
    constexpr size_t kTexts = 1'000'000;
    SplitMix rng(20240601);
    Coverage coverage;
    size_t mismatches = 0;
    for (size_t i = 0; i < kTexts; ++i) {
        const std::string text = GenerateText(rng, coverage);
        const std::optional<int32_t> expected = Oracle(text);
        if (expected) {
            coverage.valid++;
            if (*expected == INT32_MIN || *expected == INT32_MAX) coverage.extremes++;
        } else {
            coverage.invalid++;
        }
        std::string outcome;
        try {
            int32_t value = StrToInt(text);
            if (expected && value == *expected) continue;
            outcome = "converted to " + std::to_string(value);
        } catch (const EConvertError& error) {
            if (!expected && error.Message() == "'" + text + "' is not a valid integer value") continue;
            outcome = "raised \"" + error.Message() + "\"";
        }
        if (++mismatches <= 20)
            ADD_FAILURE() << "text \"" << text << "\" " << outcome << ", the rule says "
                          << (expected ? std::to_string(*expected) : std::string("not an integer"));
    }
    EXPECT_EQ(mismatches, 0u);

    // The texts reached every part of the grammar, both outcomes included.
    EXPECT_GT(coverage.valid, kTexts / 5);
    EXPECT_GT(coverage.invalid, kTexts / 5);
    EXPECT_GT(coverage.hex8, 1000u);
    EXPECT_GT(coverage.hex9, 1000u);
    EXPECT_GT(coverage.boundary, 1000u);
    EXPECT_GT(coverage.extremes, 1000u);
    EXPECT_GT(coverage.junk, 1000u);
}

}  // namespace
