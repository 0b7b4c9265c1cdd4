#include "tools/replay/Script.h"

#include <limits>
#include <vector>

#include "toolkit/Printable.h"

namespace {

// A very long message by its start and its end.
std::string Shortened(std::string text)
{
    constexpr size_t kHead = 200, kTail = 100;
    if (text.size() > kHead + kTail + 5) text = text.substr(0, kHead) + " ... " + text.substr(text.size() - kTail);
    return text;
}

std::string_view TrimSpaces(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    for (size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string_view::npos;) {
        const size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Digits only: no sign, no spaces, no other base.
uint64_t ParseCount(std::string_view command, std::string_view text)
{
    const std::string quoted = std::string(command) + ": '" + std::string(text) + "'";
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        throw ScriptError(quoted + " is not a count: digits only");
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char digit : text) {
        const uint64_t d = static_cast<uint64_t>(digit - '0');
        if (value > (kMax - d) / 10) throw ScriptError(quoted + " is too large");
        value = value * 10 + d;
    }
    return value;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The whole argument of a command that takes one name: the rest of the line,
// inner spaces kept ("Flow toggle").
std::string_view OneArgument(std::string_view command, std::string_view rest, const char* what)
{
    std::string_view argument = TrimSpaces(rest);
    if (argument.empty()) throw ScriptError(std::string(command) + ": missing argument: " + what);
    return argument;
}

// A file's name or the frames' prefix: a NUL would end the name there, and
// the file written would be another than the one the line names.
std::string FileName(std::string_view command, std::string_view rest, const char* what)
{
    std::string name(OneArgument(command, rest, what));
    if (name.find('\0') != std::string::npos)
        throw ScriptError(std::string(command) + ": '" + name + "' holds a NUL character, which no file name can");
    return name;
}

Command ParseTick(std::string_view rest)
{
    const std::vector<std::string_view> words = Words(rest);
    if (words.empty()) throw ScriptError("tick: missing argument: a timer's name");
    if (words.size() > 2) throw ScriptError("tick: unexpected argument '" + std::string(words[2]) + "'");
    Command command{Command::Kind::Tick, std::string(words[0])};
    if (words.size() == 2) command.count = ParseCount("tick", words[1]);
    return command;
}

Command ParseWait(std::string_view rest)
{
    const std::vector<std::string_view> words = Words(rest);
    if (words.empty()) throw ScriptError("wait: missing argument: milliseconds");
    if (words.size() > 1) throw ScriptError("wait: unexpected argument '" + std::string(words[1]) + "'");
    Command command{Command::Kind::Wait, {}};
    command.count = ParseCount("wait", words[0]);
    return command;
}

Command ParseShot(std::string_view rest)
{
    Command command{Command::Kind::Shot, FileName("shot", rest, "a file name")};
    if (EndsWith(command.text, ".ppm"))
        command.format = ImageFormat::Ppm;
    else if (EndsWith(command.text, ".png"))
        command.format = ImageFormat::Png;
    else
        throw ScriptError("shot: '" + command.text + "' ends neither in .ppm nor in .png");
    return command;
}

// "record off" stops; a prefix named "off", or starting with "off ", can be
// given as "./off".
Command ParseRecord(std::string_view rest)
{
    const std::string prefix = FileName("record", rest, "a frame prefix, or off");
    if (prefix == "off") return {Command::Kind::RecordOff, {}};
    if (prefix.starts_with("off "))
        throw ScriptError("record: 'off' takes no argument; the prefix '" + prefix + "' can be given as './" + prefix +
                          "'");
    return {Command::Kind::Record, prefix};
}

}  // namespace

ScriptError::ScriptError(const std::string& message) : std::runtime_error(Shortened(Printable(message))) {}

std::optional<Command> ParseLine(std::string_view line)
{
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos || line[start] == '#') return std::nullopt;
    line.remove_prefix(start);
    const size_t end = std::min(line.find(' '), line.size());
    const std::string_view name = line.substr(0, end);
    const std::string_view rest = line.substr(end);

    if (name == "click")
        return Command{Command::Kind::Click, std::string(OneArgument(name, rest, "a control's name or caption"))};
    // The typed text is everything after the one space that ends the word,
    // verbatim: inner and trailing spaces are part of it.
    if (name == "type") return Command{Command::Kind::Type, std::string(rest.empty() ? rest : rest.substr(1))};
    if (name == "tick") return ParseTick(rest);
    if (name == "wait") return ParseWait(rest);
    if (name == "shot") return ParseShot(rest);
    if (name == "dump") return Command{Command::Kind::Dump, FileName(name, rest, "a file name")};
    if (name == "record") return ParseRecord(rest);
    throw ScriptError("unknown command '" + std::string(name) + "'");
}
