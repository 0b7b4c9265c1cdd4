// Names for parameterised cases that a person can read and that stay the
// same from one build to the next (gtest would otherwise name them by index,
// and CTest by the bytes of the parameter).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

// `text` as a case name: letters and digits kept, each run of blanks and
// commas one '_', a few marks spelled out ("a.png" is a_dot_png, "-1"
// minus_1, "$1F" dollar_1F) and any other byte in hex, so that texts that
// differ give different names; "Empty" for the empty text. Names that still
// clash are refused loudly by gtest.
inline std::string CaseName(std::string_view text)
{
    std::string name;
    const auto separate = [&name] {
        if (!name.empty() && name.back() != '_') name += '_';
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c)) {
            name += static_cast<char>(c);
            continue;
        }
        if (c == ' ' || c == '\t' || c == ',') {
            if (name.empty() || name.back() != '_') name += '_';
            continue;
        }
        separate();
        switch (c) {
        case '.':
            name += "dot";
            break;
        case '/':
            name += "slash";
            break;
        case '-':
            name += "minus";
            break;
        case '+':
            name += "plus";
            break;
        case '#':
            name += "hash";
            break;
        case '\'':
            name += "quote";
            break;
        case '\n':
            name += "nl";
            break;
        default: {
            char hex[4];
            std::snprintf(hex, sizeof hex, "x%02X", c);
            name += hex;
        }
        }
        if (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\t') name += '_';
    }
    return name.empty() ? "Empty" : name;
}

// A case's name made from the way gtest prints its parameter (its
// operator<< or PrintTo), for tables whose rows print as a description:
// INSTANTIATE_TEST_SUITE_P(..., testing::Values(...), PrintedCaseName()).
struct PrintedCaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        if constexpr (std::is_convertible_v<Param, std::string_view>) {
            return CaseName(info.param);
        } else {
            std::string printed = testing::PrintToString(info.param);
            // A row that prints as a quoted text is named by the text.
            if (printed.size() >= 2 && printed.front() == '"' && printed.back() == '"')
                printed = printed.substr(1, printed.size() - 2);
            return CaseName(printed);
        }
    }
};
