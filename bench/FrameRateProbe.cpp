// Frame-rate probe: runs the real window on the platform Qt is given
// (QT_QPA_PLATFORM=offscreen, or an X display such as Xvfb's), switches one
// mode on at its default settings, and reports over a fixed span how many
// ticks its timer delivered, how often each widget was repainted, and the
// CPU time the process used. FullFlow is "Start" with "Flow" on in full
// screen (give it a 1920 x 1080 screen: the picture is then scaled by 2).
//
//   verdigris_frame_rate [seconds]              every mode, one child each
//   verdigris_frame_rate --mode NAME [seconds]  one mode: Start, StartFlow,
//                                               Frac, Line or FullFlow
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Unit1.h"
#include "host/qt/PictureWidget.h"
#include "host/qt/QtHost.h"
#include "host/qt/ScaledPicture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Mode {
    const char* name;
    const char* button;  // the caption to click
    bool flow;           // also tick the "Flow" box
    bool fullScreen;     // switched to full screen first
};

constexpr Mode kModes[] = {
    {"Start", "Start", false, false}, {"StartFlow", "Start", true, false}, {"Frac", "Frac", false, false},
    {"Line", "Line", false, false},   {"FullFlow", "Start", true, true},
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts paint events inside the span: the picture's, and everyone else's.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (counting && event->type() == QEvent::Paint) {
            // The full-screen view counts its own frames (on Wayland they are
            // not paints).
            if (dynamic_cast<PictureWidget*>(watched))
                ++picture;
            else if (watched->isWidgetType() && !dynamic_cast<ScaledPicture*>(watched))
                ++others;
        }
        return false;
    }
    bool counting = false;
    long picture = 0, others = 0;
};

QAbstractButton* FindButton(QWidget* window, const char* caption)
{
    for (auto* button : window->findChildren<QAbstractButton*>())
        if (button->text() == caption) return button;
    return nullptr;
}

int RunMode(const Mode& mode, double seconds, int argc, char** argv)
{
    QtHost host(argc, argv);
    static RandomSource random;  // as the program starts: one draw discarded
    random.Next();
    TApplication application(host, "verdigris");
    TForm1& form = application.CreateForm<TForm1>(random);

    TTimer& timer = mode.button == std::string("Start")  ? form.Timer1
                    : mode.button == std::string("Frac") ? form.Timer3
                                                         : form.Timer4;
    long ticks = 0;
    bool counting = false;
    TNotifyEvent tick = timer.OnTimer;
    timer.OnTimer = [&](TObject* sender) {
        if (counting) ++ticks;
        tick(sender);
    };

    PaintCounter paints;
    qApp->installEventFilter(&paints);
    Clock::time_point start;
    double cpuAtStart = 0;
    bool finished = false;
    ScaledPicture* scaledView = nullptr;
    long framesAtStart = 0;

    // Let the window show itself first, then switch the mode on.
    QTimer::singleShot(500, [&] {
        QWidget* window = host.WindowOf(form);
        QAbstractButton *flow = FindButton(window, "Flow"), *button = FindButton(window, mode.button);
        if (!flow || !button) {
            std::fprintf(stderr, "the window has no \"Flow\" box or no \"%s\" button\n", mode.button);
            QApplication::exit(1);
            return;
        }
        if (mode.flow) flow->click();
        if (mode.fullScreen) host.ToggleFullScreen();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<ScaledPicture*>(widget)) scaledView = view;
        framesAtStart = scaledView ? scaledView->FramesShown() : 0;
        counting = paints.counting = true;
        start = Clock::now();
        cpuAtStart = CpuSeconds();
        button->click();
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
            counting = paints.counting = false;
            if (scaledView) paints.picture += scaledView->FramesShown() - framesAtStart;
            double wall = std::chrono::duration<double>(Clock::now() - start).count();
            double cpu = CpuSeconds() - cpuAtStart;
            double rate = 1000.0 / timer.Interval();
            std::printf("%-10s %-10s %7.1f/s %8.2f/s %6.1f%% %8.2f/s %7ld %7.1f%%\n", mode.name,
                        qPrintable(QApplication::platformName()), rate, ticks / wall, 100.0 * ticks / wall / rate,
                        paints.picture / wall, paints.others, 100.0 * cpu / wall);
            std::fflush(stdout);
            finished = true;
            QApplication::quit();
        });
    });
    application.Run();
    return finished ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 10;
    const Mode* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            for (const Mode& mode : kModes)
                if (std::strcmp(mode.name, name) == 0) only = &mode;
            if (!only) {
                std::fprintf(stderr, "unknown mode %s\n", name);
                return 2;
            }
        } else if (argv[i][0] != '-') {
            seconds = std::atof(argv[i]);
        }
    }
    if (only) {
        int qtArgc = 1;
        return RunMode(*only, seconds, qtArgc, argv);
    }

    std::printf("%-10s %-10s %9s %10s %7s %10s %7s %8s\n", "mode", "platform", "timer", "ticks", "of rate", "repaints",
                "others", "CPU");
    std::fflush(stdout);
    // Each mode in a fresh process, so each starts from the program's start.
    std::string secondsText = std::to_string(seconds);
    for (const Mode& mode : kModes) {
        pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", argv[0], "--mode", mode.name, secondsText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
