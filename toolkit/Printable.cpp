/*
 * Copies text byte by byte, expanding control bytes into four-character escapes.
 */
#include "toolkit/Printable.h"

#include <cstdio>

std::string Printable(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    // Unsigned, as UTF-8 bytes could otherwise be negative and count as control characters.
    for (const unsigned char ch : text) {
        if (ch >= 0x20 && ch != 0x7F) {
            printable += static_cast<char>(ch);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
        printable += escaped;
    }
    return printable;
}
