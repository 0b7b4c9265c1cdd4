/*
 * Plays a script against the form: RunScript reads it line by line, ParseLine turns a line into a
 * Command, and Replay::Run carries it out through the host or writes a file. The constructor hooks
 * AfterTick into the host's ticks, which is how recorded frames get written while a tick or wait
 * command runs. A ScriptError that reaches RunScript ends the script with status 2, leaving
 * earlier commands' effects in place.
 */
#include "tools/replay/Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

#include "tools/replay/Files.h"

namespace {

// A control answers to its name and to its caption.
template <class Control>
Control* Answering(TComponent* component, const std::string& name)
{
    auto* control = dynamic_cast<Control*>(component);
    return control && (control->Name() == name || control->Caption() == name) ? control : nullptr;
}

}  // namespace

Replay::Replay(HeadlessHost& host, TForm1& form) : host(host), form(form)
{
    host.AfterEachTick([this](TTimer&) { AfterTick(); });
}

// The hook captures this, so it is replaced with an empty one before the object goes; the host
// must therefore outlive the Replay.
Replay::~Replay() { host.AfterEachTick({}); }

void Replay::Run(const Command& command)
{
    // Only ticks paint; whether one did is what the canvas saw during it.
    form.Image1.TakeChanged();
    switch (command.kind) {
    case Command::Kind::Click:
        Click(command.text);
        break;
    case Command::Kind::Type:
        host.Type(form.eMaxLength, command.text);
        break;
    case Command::Kind::Tick:
        Tick(command.text, command.count);
        break;
    case Command::Kind::Wait:
        Wait(command.count);
        break;
    case Command::Kind::Shot:
        // Checked here as well as in EncodePicture so that the message names the shot command.
        if (command.format == ImageFormat::Png) RequirePng("shot");
        WriteFileAtomically(command.text, EncodePicture(PictureArea(form.Image1, clBtnFace), command.format));
        break;
    case Command::Kind::Dump:
        WriteFileAtomically(command.text, DumpFields(form.Fields()));
        break;
    case Command::Kind::Record:
        Record(command.text);
        break;
    case Command::Kind::RecordOff:
        Record(std::nullopt);
        break;
    }
}

void Replay::Click(const std::string& name)
{
    // The first match in component order wins, so one control's caption can hide a later control's
    // name.
    for (TComponent* component : form.Components()) {
        if (auto* button = Answering<TButton>(component, name)) return host.Click(*button);
        if (auto* box = Answering<TCheckBox>(component, name)) return host.Click(*box);
    }
    throw ScriptError("click: no button or check box is named or captioned '" + name + "'");
}

void Replay::Tick(const std::string& name, uint64_t count)
{
    auto* timer = dynamic_cast<TTimer*>(form.FindComponent(name));
    if (!timer) throw ScriptError("tick: no timer is named '" + name + "'");
    if (!timer->Enabled()) throw ScriptError("tick: " + name + " is disabled");
    // Enabled is asked again before each tick because a tick may switch its timer off; the
    // remaining count is then dropped without an error.
    for (uint64_t i = 0; i < count && timer->Enabled(); ++i) host.Tick(*timer);
}

void Replay::Wait(uint64_t ms)
{
    // Subtracting from the maximum avoids the wrap that adding would risk: at 2^64 - 11 the
    // difference is 10, so a wait of 10 is accepted and 11 refused.
    if (ms > std::numeric_limits<uint64_t>::max() - host.Now())
        throw ScriptError("wait: the clock would pass 2^64 - 1 ms (now " + std::to_string(host.Now()) + " ms)");
    host.Advance(ms);
}

void Replay::Record(std::optional<std::string> prefix)
{
    // Comes first, so a refused record leaves any current recording as it was.
    if (prefix) RequirePng("record");
    framePrefix = std::move(prefix);
    // Numbering restarts even for the same prefix, whose earlier frames are then overwritten.
    lastFrame = 0;
}

// A tick painted when it used the picture's canvas, even if an error stopped
// the painting part-way: the frame then shows what the window shows.
void Replay::AfterTick()
{
    const bool painted = form.Image1.TakeChanged();
    if (!painted || !framePrefix) return;
    // Keeps the number within six digits, which with the NUL fit the buffer below.
    if (lastFrame == 999999) throw ScriptError("record: '" + *framePrefix + "' has 999999 frames; start a new record");
    char number[8];
    // Incremented before use: prefix "run" starts with run-000001.png.
    std::snprintf(number, sizeof number, "%06u", ++lastFrame);
    WriteFileAtomically(*framePrefix + "-" + number + ".png",
                        EncodePicture(PictureArea(form.Image1, clBtnFace), ImageFormat::Png));
}

void PrintReports(HeadlessHost& host, std::ostream& out)
{
    // The callback keeps a reference to the stream, which has to stay alive as long as the host
    // may report.
    host.ForwardReports([&out](const HeadlessHost::Report& report) { out << "error: " << report.Text << '\n'; });
}

int RunScript(std::istream& script, const std::string& scriptName, HeadlessHost& host, TForm1& form,
              std::ostream& errors)
{
    Replay replay(host, form);
    std::string line;
    // The stream keeps no reason for a failed read; errno holds the last
    // one, so it is cleared before each line is read.
    auto next = [&] {
        errno = 0;
        return static_cast<bool>(std::getline(script, line));
    };
    // Blank and comment lines yield no command but still count, so the reported number matches the
    // script's own lines.
    for (uint64_t number = 1; next(); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            if (std::optional<Command> command = ParseLine(line)) replay.Run(*command);
        } catch (const ScriptError& error) {
            errors << scriptName << ", line " << number << ": " << error.what() << '\n';
            return 2;
        }
    }
    // Reaching the end also stops the loop but does not set badbit, so only a real read error gets
    // here.
    if (script.bad()) {
        // Saved before the output below, which could change errno.
        const int reason = errno;
        errors << scriptName << ": reading the script failed";
        if (reason != 0) errors << ": " << std::strerror(reason);
        errors << '\n';
        return 2;
    }
    return 0;
}
