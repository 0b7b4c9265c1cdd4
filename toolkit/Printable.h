// Text from outside (file names, option values, script lines) made safe to
// quote in a message: a NUL would cut the message short and an escape
// sequence would drive the terminal.
#pragma once

#include <string>
#include <string_view>

// `text` with every control character (below 0x20, and 0x7F) written as
// \xHH; everything else, UTF-8 included, as it is.
std::string Printable(std::string_view text);
