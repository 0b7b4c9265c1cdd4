// Any bytes as a replay script, line by line: every line gives a command,
// nothing, or a ScriptError with a message; no other exception, no crash.
// The commands that come out keep the parser's promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tools/replay/Script.h"

namespace {

[[noreturn]] void Broken(const char* promise, std::string_view line)
{
    // The view has no terminating zero, so the precision bounds what is printed.
    std::fprintf(stderr, "%s: \"%.*s\"\n", promise, static_cast<int>(line.size()), line.data());
    // Aborting is what makes the fuzzer keep the input as a failure.
    std::abort();
}

void Check(const Command& command, std::string_view line)
{
    using Kind = Command::Kind;
    switch (command.kind) {
    case Kind::Click:
    case Kind::Dump:
    case Kind::Record:
        // This check has to come first: front() and back() are undefined on an empty string, and
        // Broken never returns.
        if (command.text.empty()) Broken("a name-taking command without its name", line);
        if (command.text.front() == ' ' || command.text.back() == ' ') Broken("an untrimmed name", line);
        break;
    case Kind::Shot: {
        const std::string_view ending = std::string_view(command.text).substr(command.text.size() - 4);
        if (ending != (command.format == ImageFormat::Ppm ? ".ppm" : ".png"))
            Broken("a format unlike the file's ending", line);
        break;
    }
    case Kind::Tick:
        if (command.text.empty() || command.text.find(' ') != std::string::npos)
            Broken("a timer name that is no word", line);
        break;
    case Kind::Type:
        // An empty text passes, since find("") gives 0.
        if (line.find(command.text) == std::string_view::npos) Broken("a typed text that is not in the line", line);
        break;
    case Kind::Wait:
    case Kind::RecordOff:
        break;
    }
}

}  // namespace

// Cuts the input into lines and checks each one. For "a\r\nb", end is 2, the line "a\r" loses its
// '\r', and 3 bytes are removed. Then "b" has no newline, so end is 1 and the script becomes
// empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view script(reinterpret_cast<const char*>(data), size);
    while (!script.empty()) {
        // Without a newline find gives npos, the largest size_t, so min picks the rest of the
        // script.
        const size_t end = std::min(script.find('\n'), script.size());
        std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            // Only ScriptError is caught below; another exception leaves this function and ends
            // the run.
            if (std::optional<Command> command = ParseLine(line)) Check(*command, line);
        } catch (const ScriptError& error) {
            if (std::string_view(error.what()).empty()) Broken("a script error without a message", line);
        }
    }
    return 0;
}
