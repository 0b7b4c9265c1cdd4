// Keeping the picture: Ctrl+S saves it as PNG through a file dialog, under a
// dated name in the Pictures folder; Ctrl+C copies it. Either way it is
// exactly what verdigris-replay's `shot` writes after the same actions, and
// the saved file holds the very bytes `shot` writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include "QtSession.h"
#include "host/qt/BitmapImage.h"
#include "host/qt/PictureFile.h"
#include "tools/replay/Replay.h"

namespace {

// One step of what a person does, in the window and in a replay script.
struct Step {
    enum Kind { Type, Click, Wait } kind;
    std::string text;  // typed text or the button's caption
    int ms = 0;
};

// verdigris-replay's shot after `steps`, run in-process on the headless host.
QImage ReplayShot(const std::vector<Step>& steps, const QString& file)
{
    HeadlessHost host;
    RandomSource random;
    random.Next();
    TApplication application(host, "verdigris");
    Replay replay(host, application.CreateForm<TForm1>(random));
    for (const Step& step : steps) {
        const std::string line = step.kind == Step::Type    ? "type " + step.text
                                 : step.kind == Step::Click ? "click " + step.text
                                                            : "wait " + std::to_string(step.ms);
        replay.Run(*ParseLine(line));
    }
    replay.Run(*ParseLine("shot " + file.toStdString()));
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The first pixel where two images differ, for a failure message.
testing::AssertionResult SameImage(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                           << expected.width() << "x" << expected.height();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << (actual.pixel(x, y) & 0xFFFFFF)
                       << ", expected " << (expected.pixel(x, y) & 0xFFFFFF);
    return testing::AssertionSuccess();
}

class Keeping : public QtSession {
public:
    Keeping()
    {
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window);
    }

    void Do(const Step& step)
    {
        if (step.kind == Step::Type) {
            QLineEdit* edit = window->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(step.text));
        } else if (step.kind == Step::Click) {
            QTest::mouseClick(Button(QString::fromStdString(step.text)), Qt::LeftButton);
        } else {
            QTest::qWait(step.ms);
        }
    }

    // A key pressed with Ctrl where the focus is, as a person presses it.
    void PressCtrl(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, key, Qt::ControlModifier);
    }

    static QFileDialog* SaveDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }

    // Types the name into the dialog's name box and presses Save.
    static void SaveAs(QFileDialog* dialog, const QString& path)
    {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    }

    QImage Shown() const { return ImageOfBitmap(PictureArea(form->Image1, clBtnFace)).copy(); }

    bool active = false;
    QTemporaryDir scratch;
};

struct KeepCase {
    const char* name;
    std::vector<Step> steps;
    friend std::ostream& operator<<(std::ostream& out, const KeepCase& c) { return out << c.name; }
};

// Cases whose picture does not depend on how many ticks the real timers
// delivered (walk length 0 repaints the seeded field alike at every tick).
const KeepCase kKeepCases[] = {
    {"Unpainted", {{Step::Wait, "", 200}}},
    {"FracStopped", {{Step::Type, "0"}, {Step::Click, "Frac"}, {Step::Wait, "", 300}, {Step::Click, "Frac"}}},
    {"LineRunning", {{Step::Type, "0"}, {Step::Click, "Line"}, {Step::Wait, "", 1000}}},
};

class SavedPicture : public testing::TestWithParam<KeepCase>, protected Keeping {};

TEST_P(SavedPicture, IsTheReplayShotOfTheSameActions)
{
    ASSERT_TRUE(active);
    for (const Step& step : GetParam().steps) Do(step);
    const QImage expected = ReplayShot(GetParam().steps, scratch.filePath("shot.png"));
    ASSERT_EQ(expected.size(), QSize(601, 457));

    PressCtrl(Qt::Key_S);
    QFileDialog* dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);  // the modes go on behind it
    const QString suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    EXPECT_TRUE(QRegularExpression(R"(^verdigris-\d{4}-\d\d-\d\d-\d{6}\.png$)").match(suggested).hasMatch())
        << suggested.toStdString();

    // A name without the suffix gets it.
    SaveAs(dialog, scratch.filePath("kept"));
    EXPECT_TRUE(SameImage(QImage(scratch.filePath("kept.png")).convertToFormat(QImage::Format_RGB32), expected));
    EXPECT_EQ(FileBytes(scratch.filePath("kept.png")), FileBytes(scratch.filePath("shot.png")));
    // Written whole, under its own name: nothing else is left beside it.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), (QStringList{"kept.png", "shot.png"}));
}

TEST_P(SavedPicture, CopiedIsTheReplayShotOfTheSameActions)
{
    ASSERT_TRUE(active);
    for (const Step& step : GetParam().steps) Do(step);
    Button("Start")->setFocus();
    PressCtrl(Qt::Key_C);
    EXPECT_TRUE(SameImage(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                          ReplayShot(GetParam().steps, scratch.filePath("shot.png"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedPicture, testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Saving : public testing::Test, protected Keeping {};

// The picture changes under the open dialog; what is saved is the picture of
// the moment Ctrl+S was pressed.
TEST_F(Saving, KeepsThePictureOfTheMomentCtrlSWasPressed)
{
    ASSERT_TRUE(active);
    QTest::mouseClick(Button("Start"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Image1.Picture() != nullptr; }, 5000));
    const QImage atPress = Shown();
    PressCtrl(Qt::Key_S);
    QFileDialog* dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown() != atPress; }, 5000));
    SaveAs(dialog, scratch.filePath("moment.png"));
    EXPECT_TRUE(SameImage(QImage(scratch.filePath("moment.png")).convertToFormat(QImage::Format_RGB32), atPress));
}

TEST_F(Saving, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    ASSERT_TRUE(active);
    PressCtrl(Qt::Key_S);
    QFileDialog* dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    const QString path = scratch.filePath("missing/folder.png");
    SaveAs(dialog, path);
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith("cannot write '" + path + "'")) << box->text().toStdString();
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
    box->accept();
}

// Qt's file dialog would write its history to the user's QtProject.conf as
// it goes; the tests' configuration folder (QtTestMain.cpp) stays empty.
TEST_F(Saving, TheDialogLeavesTheUsersSettingsAlone)
{
    ASSERT_TRUE(active);
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    ASSERT_TRUE(config.exists() && config.isEmpty()) << config.path().toStdString();
    PressCtrl(Qt::Key_S);
    const QPointer<QFileDialog> dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    SaveAs(dialog, scratch.filePath("kept.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(scratch.filePath("kept.png")));
    EXPECT_TRUE(config.isEmpty()) << config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

// Ctrl+C in the edit box copies its text, as in any edit box; elsewhere it
// copies the picture.
TEST_F(Saving, CtrlCInTheEditBoxCopiesItsText)
{
    ASSERT_TRUE(active);
    QLineEdit* edit = window->findChild<QLineEdit*>();
    edit->setFocus();
    edit->selectAll();
    PressCtrl(Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "50");
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// The default name: the time of the save, and the user's Pictures folder if
// there is one. HOME is this test's own, so the user's folders are not used.
class DefaultName : public testing::Test {
protected:
    DefaultName() : savedHome(qgetenv("HOME")), savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~DefaultName() override
    {
        qputenv("HOME", savedHome);
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    QTemporaryDir home;
    QByteArray savedHome, savedConfig;
};

TEST_F(DefaultName, IsTheTimeOfTheSaveInThePicturesFolder)
{
    struct Case {
        QDateTime now;
        const char* name;
    };
    ASSERT_TRUE(QDir(home.path()).mkdir("Pictures"));
    for (const Case& c : {Case{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "verdigris-2026-01-02-030405.png"},
                          Case{QDateTime(QDate(2026, 12, 22), QTime(17, 15, 30)), "verdigris-2026-12-22-171530.png"}})
        EXPECT_EQ(DefaultPicturePath(c.now), home.filePath("Pictures/") + c.name);
}

TEST_F(DefaultName, FollowsTheUsersPicturesFolder)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
    ASSERT_TRUE(QDir(home.path()).mkdir("Bilder"));
    QFile dirs(home.filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    EXPECT_EQ(QFileInfo(DefaultPicturePath(QDateTime::currentDateTime())).path(), home.filePath("Bilder"));
}

TEST_F(DefaultName, WithoutAPicturesFolderIsInTheHomeFolderAndCreatesNothing)
{
    EXPECT_EQ(QFileInfo(DefaultPicturePath(QDateTime::currentDateTime())).path(), home.path());
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

}  // namespace
