// Text to integer, integer to hexadecimal, colour from text.
#include <gtest/gtest.h>

#include <ostream>

#include "support/CaseName.h"
#include "toolkit/Graphics.h"
#include "toolkit/SysUtils.h"

namespace {

// One accepted text with the number it must give. The stream operator makes googletest print a
// failing case as its quoted text, so spaces at the front stay visible.
struct Converts {
    const char* text;
    int32_t value;
    friend std::ostream& operator<<(std::ostream& out, const Converts& p) { return out << '"' << p.text << '"'; }
};

class TextToInteger : public testing::TestWithParam<Converts> {};

TEST_P(TextToInteger, Converts) { EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << GetParam().text; }

// Zeros at the front count towards no length limit, and "08" is decimal, not octal. Hex digits
// give the 32 bits of a two's complement number: "$FFFFFFFF" is 2^32 - 1, less 2^32 is -1.
INSTANTIATE_TEST_SUITE_P(Valid, TextToInteger,
                         testing::Values(Converts{"50", 50}, Converts{"0", 0}, Converts{"08", 8}, Converts{"-0", 0},
                                         Converts{"+7", 7}, Converts{"-12", -12}, Converts{"   12", 12},
                                         Converts{"2147483647", 2147483647}, Converts{"-2147483648", INT32_MIN},
                                         Converts{"0000000000002147483647", 2147483647}, Converts{"$1F", 31},
                                         Converts{"x1f", 31}, Converts{"X1F", 31}, Converts{"0x1F", 31},
                                         Converts{"0XaB", 171}, Converts{" $10", 16}, Converts{"$FFFFFFFF", -1},
                                         Converts{"$80000000", INT32_MIN}, Converts{"$7FFFFFFF", 2147483647},
                                         Converts{"$0000000000FF", 255}, Converts{"0x00000000", 0}),
                         PrintedCaseName());

class NotAnInteger : public testing::TestWithParam<const char*> {};

TEST_P(NotAnInteger, RaisesConvertErrorNamingWholeText)
{
    // A std::string, because the expected message below is joined with +, which two C strings do
    // not allow.
    const std::string text = GetParam();
    try {
        // Returning at all is the failure; the message must quote the text untrimmed, as in '12 '
        // with its space.
        StrToInt(text);
        ADD_FAILURE() << "'" << text << "' converted";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Only spaces at the front are skipped, so a tab or a space at the end fails. A sign and a hex
// prefix exclude each other, and "$100000000" has nine significant digits, one too many.
INSTANTIATE_TEST_SUITE_P(Invalid, NotAnInteger,
                         testing::Values("", "   ", "abc", "12 ", "\t12", "1 2", "-", "+", "$", "x", "0x", "0X",
                                         "2147483648", "-2147483649", "99999999999999999999", "$100000000",
                                         "0x123456789", "-$10", "+0x10", "$G", "1.5", "1e3", "00x5", "--1", "+-1",
                                         "12abc"),
                         PrintedCaseName());

TEST(IntToHex, PadsToMinimumNeverCuts)
{
    EXPECT_EQ(IntToHex(0, 4), "0000");
    EXPECT_EQ(IntToHex(28, 2), "1C");
    EXPECT_EQ(IntToHex(255, 2), "FF");
    EXPECT_EQ(IntToHex(256, 2), "100");
    EXPECT_EQ(IntToHex(10, 1), "A");
    // Negative numbers appear as their 32-bit pattern, eight digits whatever the minimum.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(INT32_MIN, 2), "80000000");
}

TEST(StringToColor, ReadsDollarHexAsColourNumber)
{
    EXPECT_EQ(StringToColor("$00001C00"), 28 * 256);
    // Nine digits pass because the zeros do not count: 0x12C = 256 + 44 = 300.
    EXPECT_EQ(StringToColor("$00000012C"), 300);
    EXPECT_THROW(StringToColor("$"), EConvertError);
}

TEST(PixelOf, MapsColourNumberBytesToChannels)
{
    EXPECT_EQ(PixelOf(0x00FF00), 0xFF00FF00u);
    // The colour number holds red in its lowest byte, the pixel holds it above green and blue,
    // under an opaque FF: 300 = 0x012C gives red 0x2C, green 0x01.
    EXPECT_EQ(PixelOf(300), 0xFF2C0100u);  // red 44, green 1, blue 0
    EXPECT_EQ(PixelOf(0x00332211), 0xFF112233u);
    EXPECT_EQ(PixelOf(0x01000000), 0xFF000000u);  // the top byte is no channel
}

}  // namespace
