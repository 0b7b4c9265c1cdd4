#include "host/qt/QtHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "host/qt/DestroyWatch.h"
#include "host/qt/HandedWindow.h"
#include "host/qt/PictureWidget.h"
#include "host/qt/ScaledPicture.h"
#include "host/qt/WindowExtras.h"

namespace {

QColor QColorOf(TColor color) { return QColor::fromRgb(PixelOf(color)); }

QString QStringOf(const std::string& text) { return QString::fromStdString(text); }

// The designed size includes the frame, but a window manager frames the
// window only once it is mapped, so its margins are known (and the client
// area can be fitted) at the first expose, not at show(). Fits once.
class OuterSizeFit : public QObject {
public:
    OuterSizeFit(QWidget* window, QSize outer) : QObject(window), window(window), outer(outer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            const QMargins frame = window->windowHandle()->frameMargins();
            window->resize(outer.shrunkBy(frame));
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window;
    QSize outer;
};

// The form's font; the designed face is rare outside Windows, so similar
// sans-serif faces stand in for it.
QFont FontOf(const TFont& font)
{
    QFont qfont;
    qfont.setFamilies({QStringOf(font.Name), "Microsoft Sans Serif", "Tahoma", "DejaVu Sans", "Sans Serif"});
    qfont.setPixelSize(std::abs(font.Height));
    return qfont;
}

}  // namespace

struct QtHost::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) { personsClock.start(); }

    QApplication app;
    TApplication* application = nullptr;
    std::map<const TForm*, QWidget*> windows;
    std::vector<std::pair<TImage*, PictureWidget*>> pictures;
    QElapsedTimer personsClock;           // started with the host
    ScaledPicture* scaledView = nullptr;  // full screen or the saver: the main form's picture
    bool startFullScreen = false;
    bool showFrameRate = false;
    double speed = 1;
    std::optional<SaverWindow> saver;
    std::set<std::string> written;           // the saver's errors already on standard error
    std::function<void()> toggleFullScreen;  // the host's F11, for the picture's menu
    WindowExtras* extras = nullptr;          // the main window's keys and menu

    // Runs one event and shows what it painted at the next repaint.
    void Deliver(const std::function<void()>& handler)
    {
        application->Dispatch(handler);
        for (auto& [image, widget] : pictures) {
            if (!image->TakeChanged()) continue;
            widget->ShowChanges();
            if (scaledView && &scaledView->Image() == image) scaledView->ShowChanges();
        }
    }

    ScaledPicture* ScaledView();
    static void FollowScreens(QWidget* view);
    void RunSaver();

    QWidget* BuildWindow(TForm& form);
    QWidget* BuildControl(TComponent& component, QWidget* client);
    void BindTimer(TTimer& timer, QWidget* window);
};

QtHost::QtHost(int& argc, char** argv) : impl(std::make_unique<Impl>(argc, argv))
{
    impl->toggleFullScreen = [this] { ToggleFullScreen(); };
}

QtHost::~QtHost()
{
    delete impl->scaledView;
    for (auto& [form, window] : impl->windows) delete window;
}

QWidget* QtHost::WindowOf(const TForm& form) const
{
    auto found = impl->windows.find(&form);
    return found == impl->windows.end() ? nullptr : found->second;
}

void QtHost::AdoptForm(TApplication& application, TForm& form)
{
    impl->application = &application;
    QWidget* window = impl->BuildWindow(form);
    impl->windows[&form] = window;
    if (&form == application.MainForm()) {
        auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), window);
        QObject::connect(fullScreen, &QShortcut::activated, [this] { ToggleFullScreen(); });
    }
}

// The main form's picture, shown scaled: made on first use.
ScaledPicture* QtHost::Impl::ScaledView()
{
    if (scaledView) return scaledView;
    TForm& form = *application->MainForm();
    for (TComponent* component : form.Components())
        if (auto* image = dynamic_cast<TImage*>(component); image && !scaledView)
            scaledView = new ScaledPicture(*image, PixelOf(form.Layout().Color));
    // Full screen has the window's keys and menu; the saver takes no input.
    if (scaledView && extras && !saver) extras->AttachFullScreen(scaledView);
    if (scaledView) {
        FollowScreens(scaledView);
        scaledView->ShowFrameRate(showFrameRate);
    }
    return scaledView;
}

// Full screen covers its screen as the screen changes size (RandR, a mode
// change) and moves with it when a monitor goes; a view inside a handed
// window follows that window instead (see HandedWindow).
void QtHost::Impl::FollowScreens(QWidget* view)
{
    const auto fit = [view] {
        if (view->isFullScreen()) view->setGeometry(view->screen()->geometry());
    };
    const auto watch = [view, fit](QScreen* screen) { QObject::connect(screen, &QScreen::geometryChanged, view, fit); };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, view, watch);
    view->winId();
    QObject::connect(view->windowHandle(), &QWindow::screenChanged, view, fit);
}

void QtHost::ToggleFullScreen()
{
    QWidget* window = WindowOf(*impl->application->MainForm());
    ScaledPicture* view = impl->ScaledView();
    if (!view) return;
    if (view->isVisible()) {
        view->hide();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    view->setWindowTitle(window->windowTitle());
    view->OnLeaveKey = [this] { ToggleFullScreen(); };
    // Without a window manager the full-screen state alone would not size it.
    view->setGeometry(window->screen()->geometry());
    view->showFullScreen();
    view->raise();
    view->activateWindow();
    window->hide();
}

void QtHost::StartFullScreen() { impl->startFullScreen = true; }

void QtHost::ShowAsSaver(SaverWindow window) { impl->saver = std::move(window); }

void QtHost::ShowFrameRate(bool show) { impl->showFrameRate = show; }

void QtHost::SetSpeed(double speed) { impl->speed = speed; }

QWidget* QtHost::Impl::BuildWindow(TForm& form)
{
    const TFormLayout& layout = form.Layout();
    auto* window = new QScrollArea;
    window->setWindowTitle(QStringOf(layout.Caption));
    window->setFont(FontOf(layout.Font));
    window->setFrameShape(QFrame::NoFrame);
    window->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, never to the window itself
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColorOf(layout.Color));
    window->setPalette(palette);

    // The client area: controls at fixed places. It grows with the window but
    // never shrinks below its controls, so a smaller window scrolls.
    auto* client = new QWidget;
    client->setAutoFillBackground(true);
    window->setWidget(client);
    window->setWidgetResizable(true);

    std::vector<std::pair<int, QWidget*>> tabOrder;
    std::map<const TControl*, QWidget*> widgets;
    QSize extent;
    for (TComponent* component : form.Components()) {
        auto* control = dynamic_cast<TControl*>(component);
        if (auto* timer = dynamic_cast<TTimer*>(component)) BindTimer(*timer, window);
        if (!control) continue;
        QWidget* widget = widgets[control] = BuildControl(*control, client);
        widget->setGeometry(control->Left(), control->Top(), control->Width(), control->Height());
        extent = extent.expandedTo(QSize(control->Left() + control->Width(), control->Top() + control->Height()));
        if (control->TabOrder() >= 0) tabOrder.emplace_back(control->TabOrder(), widget);
    }
    client->setMinimumSize(extent);
    std::sort(tabOrder.begin(), tabOrder.end());
    for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    if (WindowExtras* added = AddWindowExtras(window, form, widgets, toggleFullScreen); added && !extras)
        extras = added;
    form.SetHostHook([window, &form] { window->setEnabled(form.Enabled()); });
    window->move(layout.Left, layout.Top);
    window->resize(layout.Width, layout.Height);
    return window;
}

QWidget* QtHost::Impl::BuildControl(TComponent& component, QWidget* client)
{
    if (auto* button = dynamic_cast<TButton*>(&component)) {
        auto* widget = new QPushButton(QStringOf(button->Caption()), client);
        QObject::connect(widget, &QPushButton::clicked, [this, button] { Deliver([button] { button->Click(); }); });
        return widget;
    }
    if (auto* box = dynamic_cast<TCheckBox*>(&component)) {
        auto* widget = new QCheckBox(QStringOf(box->Caption()), client);
        widget->setChecked(box->Checked());
        QObject::connect(widget, &QCheckBox::clicked, [box](bool checked) { box->SetChecked(checked); });
        box->SetHostHook([widget, box] {
            QSignalBlocker blocker(widget);
            widget->setChecked(box->Checked());
        });
        return widget;
    }
    if (auto* edit = dynamic_cast<TEdit*>(&component)) {
        auto* widget = new QLineEdit(QStringOf(edit->Text()), client);
        QObject::connect(widget, &QLineEdit::textEdited,
                         [edit](const QString& text) { edit->TextEdited(text.toStdString()); });
        edit->SetHostHook([widget, edit] {
            QSignalBlocker blocker(widget);
            widget->setText(QStringOf(edit->Text()));
        });
        return widget;
    }
    if (auto* image = dynamic_cast<TImage*>(&component)) {
        auto* widget = new PictureWidget(*image, client);
        pictures.emplace_back(image, widget);
        return widget;
    }
    return new QWidget(client);
}

void QtHost::Impl::BindTimer(TTimer& timer, QWidget* window)
{
    auto* qtimer = new QTimer(window);
    qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer, &QTimer::timeout, [this, &timer] { Deliver([&timer] { timer.Tick(); }); });
    auto sync = [this, qtimer, &timer] {
        qtimer->stop();
        if (!timer.Active()) return;
        const auto interval = static_cast<int>(timer.Interval());
        qtimer->start(speed == 1 ? interval : std::max(1, static_cast<int>(std::lround(interval / speed))));
    };
    timer.SetHostHook(sync);
    sync();
}

void QtHost::Run(TForm& mainForm)
{
    if (impl->saver) return impl->RunSaver();
    QWidget* window = WindowOf(mainForm);
    const TFormLayout& layout = mainForm.Layout();
    window->winId();  // creates the native window, so there is one to watch
    window->windowHandle()->installEventFilter(new OuterSizeFit(window, QSize(layout.Width, layout.Height)));
    window->show();
    if (impl->startFullScreen) ToggleFullScreen();
    impl->app.exec();
}

void QtHost::Impl::RunSaver()
{
    // XScreenSaver ends its display modes with SIGTERM; the default action
    // ends us at once, even in the middle of a long tick, and there is
    // nothing to save.
    std::signal(SIGTERM, SIG_DFL);
    ScaledPicture* view = ScaledView();
    view->setFocusPolicy(Qt::NoFocus);
    std::optional<HandedWindow> handed;
    if (saver->kind != SaverWindow::Kind::Own)
        handed.emplace(saver->kind == SaverWindow::Kind::Root ? HandedWindow::Root(saver->display) : saver->id);
    if (!handed) {
        view->OnLeaveKey = [] { QApplication::quit(); };  // as F11 or Esc leaves full screen
        view->setGeometry(view->screen()->geometry());
        view->showFullScreen();
        app.exec();
        return;
    }
    const QSize size = handed->Size();
    if (!handed->IsWindow() || size.isEmpty()) {
        std::cerr << application->Title() << ": cannot draw in window 0x" << std::hex << handed->Id()
                  << ": there is no such window\n";
        std::exit(1);
    }
    // When the handed window goes, our window inside it is gone too: leave
    // at once, before Qt tries to use it, even in the middle of a tick.
    if (saver->kind == SaverWindow::Kind::Handed && !EndWhenDestroyed(saver->display, handed->Id())) {
        std::cerr << application->Title() << ": cannot watch window 0x" << std::hex << handed->Id() << '\n';
        std::exit(1);
    }
    handed->OnResized = [view](QSize resized) { view->setGeometry(QRect(QPoint(0, 0), resized)); };
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->winId();
    view->windowHandle()->setParent(QWindow::fromWinId(handed->Id()));
    view->setGeometry(QRect(QPoint(0, 0), size));
    view->show();
    app.exec();
}

void QtHost::ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed)
{
    if (impl->saver) {
        // A screen saver cannot take focus for a box: each distinct message
        // goes once to standard error, and the mode goes on.
        if (impl->written.insert(text).second) std::cerr << caption << ": " << text << std::endl;
        closed();
        return;
    }
    QWidget* parent =
        impl->application && impl->application->MainForm() ? WindowOf(*impl->application->MainForm()) : nullptr;
    if (impl->scaledView && impl->scaledView->isVisible()) parent = impl->scaledView;  // over the full screen
    auto* box = new QMessageBox(QMessageBox::Critical, QStringOf(caption), QStringOf(text), QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, [closed = std::move(closed)](int) { closed(); });
    // open(), not exec(): a nested event loop inside a timer's tick would
    // re-enter handlers and stall that timer.
    box->open();
}

// The saver's reports go to standard error, where nobody closes a box.
std::optional<double> QtHost::PersonsClockMs() const
{
    if (impl->saver) return std::nullopt;
    return static_cast<double>(impl->personsClock.elapsed());
}
