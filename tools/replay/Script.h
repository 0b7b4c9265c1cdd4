// The replay script: one command a line, parsed without running anything, so
// tests and fuzzers can feed it any text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A fault of the script itself (a bad command or argument, a file that cannot
// be written), as opposed to an error that the program reports. It is no
// toolkit Exception, so event dispatch never mistakes it for one. Its message
// quotes the script's text safely: control characters as \xHH (a NUL would
// cut the message short, an escape sequence would drive the terminal), and a
// very long message by its start and its end.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message);
};

enum class ImageFormat { Ppm, Png };

struct Command {
    enum class Kind { Click, Type, Tick, Wait, Shot, Dump, Record, RecordOff };
    Kind kind;
    // The control's name or caption, the typed text, the timer's name, the
    // file or the frames' prefix.
    std::string text;
    // Ticks to deliver, or milliseconds to wait.
    uint64_t count = 1;
    ImageFormat format = ImageFormat::Png;  // of a shot
};

// One line of a script, without its line ending. Blank lines and lines whose
// first non-space character is '#' give no command. Words are separated by
// spaces; counts are decimal digits only, at most 2^64 - 1. Throws
// ScriptError.
std::optional<Command> ParseLine(std::string_view line);
