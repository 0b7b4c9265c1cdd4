#include "window/CommandLine.h"

#include <QCommandLineParser>

#include "toolkit/Printable.h"

const char kSaverModes[] = "flow,start,flow-toggle,line";

namespace {

// The options of this program alone, and what follows the list.
const char kOwnOptions[] = R"(  --saver         run as a screen saver: only the picture, in the window
                  named by $XSCREENSAVER_WINDOW or --window-id, or on the
                  root window with --root, or else full screen; errors go
                  to standard error; default modes: %MODES%
  --window-id ID  the saver draws in X window ID (implies --saver)
  --root          the saver draws on the root window (implies --saver)
  --fps           draw the frame rate on the picture (full screen, saver)
)";
const char kClosing[] = R"(Qt's own options, such as -platform and -display, apply as for any Qt program.
Exit status: 0; 1 when the display cannot be opened, when the window given to
the saver is not there or when standard output or standard error cannot be
written; 2 for a bad option.
)";
// QApplication's options and their values: accepted here and left in the
// arguments for QApplication to take.
const char* const kQtOptionsWithValue[] = {"platform",        "platformpluginpath", "platformtheme", "plugin",
                                           "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                           "display",         "geometry",           "style",         "stylesheet"};
const char* const kQtFlags[] = {"reverse", "widgetcount"};

std::string Help()
{
    return QString::fromStdString(WindowProgramHelp(kOwnOptions, kClosing))
        .replace("%MODES%", kSaverModes)
        .toStdString();
}

LaunchExit Usage(const std::string& problem)
{
    return {2, "", "verdigris: " + Printable(problem) + "\nTry 'verdigris --help'.\n"};
}

// An X window id as --length takes a number, strictly: decimal digits with no
// leading zero, or 0x and hexadecimal digits as XScreenSaver writes it;
// no sign, no spaces, no octal.
std::optional<unsigned long> WindowId(const QString& text)
{
    const bool hex = text.startsWith("0x") || text.startsWith("0X");
    const QString digits = hex ? text.mid(2) : text;
    const QString allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.isEmpty() || digits.size() > 10 || (!hex && digits.startsWith('0'))) return std::nullopt;
    for (const QChar digit : digits)
        if (!allowed.contains(digit)) return std::nullopt;
    const unsigned long long id = digits.toULongLong(nullptr, hex ? 16 : 10);
    if (id == 0 || id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(id);
}

}  // namespace

std::variant<LaunchOptions, LaunchExit> ParseCommandLine(const QStringList& arguments, const QString& handedWindow)
{
    QCommandLineParser parser;
    // -root and --root alike, as display modes are usually called.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption modes("modes", "", "LIST"), length("length", "", "N"), fullScreen("fullscreen"),
        saver("saver"), windowId("window-id", "", "ID"), root("root"), fps("fps"), speed("speed", "", "X"),
        help(QStringList{"h", "help"}), version("version");
    parser.addOptions({modes, length, fullScreen, saver, windowId, root, fps, speed, help, version});
    for (const char* name : kQtOptionsWithValue) parser.addOption(QCommandLineOption(name, "", "VALUE"));
    for (const char* name : kQtFlags) parser.addOption(QCommandLineOption(name));

    if (!parser.parse(arguments)) return Usage(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        return Usage("unexpected argument '" + parser.positionalArguments().first().toStdString() + "'");
    if (parser.isSet(help)) return LaunchExit{0, Help(), ""};
    if (parser.isSet(version)) return LaunchExit{0, "verdigris " VERDIGRIS_VERSION "\n", ""};

    LaunchOptions options;
    options.platform = parser.value("platform");
    options.display = parser.value("display");
    options.fullScreen = parser.isSet(fullScreen);
    options.showFrameRate = parser.isSet(fps);
    const bool asSaver = parser.isSet(saver) || parser.isSet(windowId) || parser.isSet(root);
    try {
        if (parser.isSet(speed)) options.speed = ParseSpeed(parser.value(speed).toStdString());
        if (parser.isSet(length)) options.actions.length = ParseLength(parser.value(length).toStdString());
        if (parser.isSet(modes))
            options.actions.clicks = ParseModes(parser.value(modes).toStdString());
        else if (asSaver)
            options.actions.clicks = ParseModes(kSaverModes);
    } catch (const BadOptionValue& error) {
        return Usage(error.what());
    }
    if (!asSaver) return options;

    // A window given on the command line wins over the one in the
    // environment; -root means the root window only when none is handed
    // over, since XScreenSaver calls its modes with -root and hands over
    // its own window.
    SaverWindow target;
    if (parser.isSet(windowId)) {
        const std::optional<unsigned long> id = WindowId(parser.value(windowId));
        if (!id) return Usage("bad window id '" + parser.value(windowId).toStdString() + "'");
        target = {SaverWindow::Kind::Handed, *id, {}};
    } else if (!handedWindow.isEmpty()) {
        const std::optional<unsigned long> id = WindowId(handedWindow);
        if (!id) return Usage("bad window id '" + handedWindow.toStdString() + "' in XSCREENSAVER_WINDOW");
        target = {SaverWindow::Kind::Handed, *id, {}};
    } else if (parser.isSet(root)) {
        target = {SaverWindow::Kind::Root, 0, {}};
    }
    target.display = options.display.toLocal8Bit().toStdString();
    options.saver = target;
    return options;
}
