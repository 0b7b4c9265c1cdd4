// Runs a replay script against the window on the headless host: what a
// person would do, on the virtual clock.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "app/Unit1.h"
#include "host/headless/HeadlessHost.h"
#include "tools/replay/Script.h"

class Replay {
public:
    Replay(HeadlessHost& host, TForm1& form);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Throws ScriptError; what the command did up to then stays done.
    void Run(const Command& command);

private:
    void Click(const std::string& name);
    void Tick(const std::string& name, uint64_t count);
    void Wait(uint64_t ms);
    void Record(std::optional<std::string> prefix);
    void AfterTick();

    HeadlessHost& host;
    TForm1& form;
    // While recording: the frames' prefix and the number of the last frame.
    std::optional<std::string> framePrefix;
    unsigned lastFrame = 0;
};

// Prints every report the program shows as one line "error: TEXT".
void PrintReports(HeadlessHost& host, std::ostream& out);

// Runs the script's lines in order until the end or the first script error,
// which is reported on `errors` as "NAME, line N: MESSAGE". Lines end in LF or
// CRLF. Returns the exit status: 0, or 2 after a script error.
int RunScript(std::istream& script, const std::string& scriptName, HeadlessHost& host, TForm1& form,
              std::ostream& errors);
