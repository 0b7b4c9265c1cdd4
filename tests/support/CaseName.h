// Names for parameterised cases that a person can read and that stay the
// same from one build to the next (gtest would otherwise name them by index,
// and CTest by the bytes of the parameter).
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

// `text` as a case name: letters and digits kept, each run of blanks one
// '_', a few marks spelled out ("a.png" is a_dot_png, "-1" minus_1) and any
// other byte in hex, so that texts that differ give different names; "Empty"
// for the empty text. Names that still clash are refused loudly by gtest.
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
        if (c == ' ' || c == '\t') {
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
