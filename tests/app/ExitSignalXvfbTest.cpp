// The player program ends when the system asks it to: the real VelkorPlayer,
// started on a card image on the X display, gets SIGTERM or SIGINT and ends
// as its Exit command ends it, within 3 s and with exit status 0, having
// written its settings file at its end ([System] LanguageID is written by
// the window's destructor only). The cases: the window idle on its card;
// the folder dialog of Save open over it; a save job running (started with
// real clicks on the list's check box and on Save, the folder typed into
// the folder dialog), which is stopped and leaves complete files only.
//
// The program runs from a folder of its own (its settings go beside it),
// with its own configuration and log folders, SDL's dummy sound and a drive
// table over an empty sysfs folder, so that only the test's card is a drive.
// Where the list's check box and the Save button lie in the program's
// window is read from a window of this process on the same card and screen.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ListCheckBox.h"
#include "XInput.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/MainIds.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "common/LittleEndian.h"
#include "common/UiText.h"
#include "fixtures/AviRiffWalk.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;
using xinput::RunTool;
using xinput::Tool;

namespace {

// One group of field recordings (each frame is decoded, stamped and encoded
// again on saving, so that a save lasts some seconds): more than one
// output's worth of files.
constexpr uint32_t kFiles = 16;
constexpr uint32_t kFramesPerFile = 40;  // 4 s at 10 frames a second
constexpr uint32_t kFilesPerOutput = 14;
// The program ends within 3 s; a sanitizer build, whose instrumented code
// runs about half as fast, is given twice that.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kEndWithinMs = 2 * 3000;
#else
constexpr qint64 kEndWithinMs = 3000;
#endif
constexpr int kFolderTitleText = 335;  // the folder dialog's title

fs::path TestRoot()
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    return fs::path(tmp ? tmp : "/tmp");
}

// The drive table of this process scans an empty sysfs folder too.
const bool g_noRealDisks = [] {
    const fs::path sys = TestRoot() / "exit-signal-sys";
    fs::create_directories(sys / "block");
    return setenv("VELKOR_SYSFS_ROOT", sys.c_str(), 1) == 0;
}();

// The card, made once for the whole run.
fs::path Card()
{
    static const fs::path path = [] {
        const fs::path p = TestRoot() / "exit-signal-card.img";
        RecordingCardBuilder card;
        RecordingSpec spec;
        spec.width = 1440;
        spec.height = 240;
        spec.seconds = kFramesPerFile / spec.fps;
        spec.sectorChunks = true;  // as the recorder writes them; the save reads whole sectors
        card.AddGroup(1, kFiles, spec);
        return card.Save(p.string()) ? p : fs::path();
    }();
    return path;
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) { return QTest::qWaitFor(done, milliseconds); }

QString Artifact(const std::string& name)
{
    return qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/") + QString::fromStdString(name);
}

void ScreenShot(const std::string& name)
{
    RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Artifact(name)});
}

// The place of a top-level X window by its exact name; empty when none.
QRect WindowNamed(const QString& name)
{
    const Tool t = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    if (t.exitCode != 0) return {};
    auto field = [&](const char* what) {
        const auto m = QRegularExpression(QString::fromLatin1(what) + QStringLiteral(":\\s*(-?\\d+)")).match(t.out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const QRect r(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    return r.width() > 0 && r.height() > 0 ? r : QRect();
}

QString WindowIdNamed(const QString& name)
{
    const Tool t = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    const auto m = QRegularExpression(QStringLiteral("Window id:\\s*(0x[0-9a-fA-F]+)")).match(t.out);
    return t.exitCode == 0 && m.hasMatch() ? m.captured(1) : QString();
}

// Where the video view, the first row's check box and the Save button lie
// in the window.
struct WindowPlaces {
    QRect view;
    QPoint checkBox;
    QPoint save;
};

// Share of the pixels of an area of the screen that are (nearly) black.
double BlackShare(const QRect& area)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty()) return 1.0;
    long black = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16) ++black;
        }
    return double(black) / double(r.width() * r.height());
}

WindowPlaces ReadPlaces(const fs::path& settings)
{
    WindowPlaces places;
    auto window = std::make_unique<CZTPLAYDlg>(settings.string());
    window->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTreeWidget* list = window->RecordList();
    EXPECT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 10000)) << "the card was not listed";
    if (list->topLevelItemCount() > 0)
        places.checkBox = list->viewport()->mapTo(window.get(), CheckBoxRect(list, 0).center());
    places.view = window->ViewRect();
    places.save = window->Button(MainCtl::Save)->geometry().center();
    window->reject();
    window.reset();
    QApplication::processEvents();
    return places;
}

// Hard links keep the program's own folder fresh; a copy where links are refused.
bool LinkOrCopy(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to, error);
    return !error;
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The video frames of a saved file when it is complete: its RIFF parts fill
// the file, the first holds an index and the trailer ends with the header
// record, which counts the file's frames; -1 otherwise.
long CompleteFrames(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    const std::vector<AviRiffWalk::Riff> riffs = AviRiffWalk::Walk(bytes);
    if (riffs.empty() || riffs.front().form != "AVI " || !riffs.front().hasIdx1) return -1;
    uint32_t video = 0;
    for (const AviRiffWalk::Riff& r : riffs) video += r.videoChunks;
    const std::vector<AviRiffWalk::Chunk> trailer = AviRiffWalk::Trailer(bytes);
    if (trailer.empty() || trailer.back().id != "zth1" || trailer.back().size != 36) return -1;
    if (trailer.back().data + 36 > bytes.size()) return -1;
    const uint32_t counted = LittleEndian::U32(bytes.data() + trailer.back().data + 32);
    return counted == video ? long(video) : -1;
}

enum class Scene { Idle, FolderDialog, Saving };

struct Case {
    const char* name;
    int signal;
    Scene scene;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"TermWhileIdle", SIGTERM, Scene::Idle},
    {"IntWhileIdle", SIGINT, Scene::Idle},
    {"TermWhileTheFolderDialogIsOpen", SIGTERM, Scene::FolderDialog},
    {"TermWhileSaving", SIGTERM, Scene::Saving},
};

class ExitSignalXvfb : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(g_noRealDisks);
        ASSERT_FALSE(Card().empty()) << "the card image could not be written";
        SetUiLangId(1033);
        dir = TestRoot() / (std::string("exit-signal-") + GetParam().name);
        fs::remove_all(dir);
        for (const char* sub : {"bin", "sys/block", "config", "state", "backup"}) fs::create_directories(dir / sub);
        setenv("VELKOR_CARD_IMAGES", Card().c_str(), 1);
    }
    void TearDown() override
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(10000);
        }
        unsetenv("VELKOR_CARD_IMAGES");
    }

    bool StartPlayer(const WindowPlaces& places)
    {
        const fs::path build = fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path();
        if (!LinkOrCopy(build / "src/app/VelkorPlayer", dir / "bin/VelkorPlayer")) {
            ADD_FAILURE() << "VelkorPlayer is not built";
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKOR_CARD_IMAGES"), QString::fromStdString(Card().string()));
        env.insert(QStringLiteral("VELKOR_SYSFS_ROOT"), QString::fromStdString((dir / "sys").string()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((dir / "config").string()));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((dir / "state").string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // The leak scan of an instrumented program's exit takes seconds by
        // itself; the time measured is the program's.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QString::fromStdString((dir / "bin/VelkorPlayer").string()), {});
        if (!player.waitForStarted(5000)) {
            ADD_FAILURE() << "the player did not start";
            return false;
        }
        // Set up once its card's first picture is on the view; the window is
        // mapped before its set-up places it, so its place is read with
        // every look.
        const bool ready = WaitFor(
            [&] {
                if (player.state() == QProcess::NotRunning) return true;
                frame = WindowNamed(QStringLiteral("VelkorPlayer"));
                if (!frame.isValid() || BlackShare(places.view.translated(frame.topLeft())) > 0.5) {
                    QTest::qWait(200);
                    return false;
                }
                return true;
            },
            60000);
        if (!ready || player.state() == QProcess::NotRunning) {
            if (player.state() == QProcess::NotRunning)
                ADD_FAILURE() << "the player ended by itself ("
                              << (player.exitStatus() == QProcess::NormalExit ? "status " : "crash ")
                              << player.exitCode() << ")";
            else
                ADD_FAILURE() << "no VelkorPlayer window with a picture came up";
            return false;
        }
        return true;
    }

    fs::path Settings() const { return dir / "bin" / ProfileFile::kFileName; }
    std::string LanguageWritten() const
    {
        return ProfileFile(Settings().string()).GetString("System", "LanguageID", "");
    }

    // Sends the signal; the milliseconds until the program ended (-1: it
    // did not end within 10 s).
    qint64 Signal(int signal)
    {
        QElapsedTimer clock;
        clock.start();
        if (kill(pid_t(player.processId()), signal) != 0) {
            ADD_FAILURE() << "kill failed";
            return -1;
        }
        const bool ended = WaitFor([&] { return player.state() == QProcess::NotRunning; }, 10000);
        return ended ? clock.elapsed() : -1;
    }

    bool Click(QPoint inWindow) { return xinput::Click(frame.topLeft() + inWindow); }

    // The folder dialog of Save, opened with a real click; its X window id.
    QString OpenFolderDialog(const WindowPlaces& places)
    {
        const QString title = QString::fromStdString(LoadUiString(kFolderTitleText));
        EXPECT_TRUE(Click(places.save));
        QString id;
        EXPECT_TRUE(WaitFor(
            [&] {
                id = WindowIdNamed(title);
                return !id.isEmpty();
            },
            15000))
            << "no folder dialog after the click on Save";
        return id;
    }

    fs::path dir;
    QProcess player;
    QRect frame;  // the program's window on the screen
};

TEST_P(ExitSignalXvfb, EndsAsExitDoesWithItsSettingsWritten)
{
    const Case c = GetParam();
    const WindowPlaces places = ReadPlaces(dir / "probe.ini");
    ASSERT_TRUE(StartPlayer(places));
    // The start writes some keys; the language only the end writes.
    ASSERT_EQ(LanguageWritten(), "");

    if (c.scene == Scene::FolderDialog) {
        ASSERT_FALSE(OpenFolderDialog(places).isEmpty());
        QTest::qWait(1000);  // painted
        ScreenShot(std::string(c.name) + "-FolderDialog.png");
    }
    if (c.scene == Scene::Saving) {
        ASSERT_TRUE(Click(places.checkBox));
        const QString dialog = OpenFolderDialog(places);
        ASSERT_FALSE(dialog.isEmpty());
        ASSERT_TRUE(xinput::Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}));
        ASSERT_TRUE(xinput::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                     QString::fromStdString((dir / "backup").string())}));
        ASSERT_TRUE(xinput::Key(QStringLiteral("Return")));
        // The job writes its first output.
        ASSERT_TRUE(WaitFor([&] { return !fs::is_empty(dir / "backup"); }, 20000)) << "the save did not start";
        ScreenShot(std::string(c.name) + "-Saving.png");
    }

    const qint64 took = Signal(c.signal);
    ASSERT_GE(took, 0) << "the program did not end on the signal";
    EXPECT_LE(took, kEndWithinMs);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(LanguageWritten(), "1033");

    if (c.scene == Scene::Saving) {
        // The job was stopped in the first output: the second never came,
        // and every file left carries its finished name only when complete.
        long frames = 0;
        int outputs = 0;
        for (const auto& entry : fs::directory_iterator(dir / "backup")) {
            const fs::path p = entry.path();
            SCOPED_TRACE(p.filename().string());
            EXPECT_EQ(p.extension(), ".avi") << "a file of the save is left unfinished";
            if (p.extension() != ".avi") continue;
            ++outputs;
            const long n = CompleteFrames(p);
            EXPECT_GE(n, 0) << "a half-written file has the name of a finished one";
            frames += n;
        }
        EXPECT_EQ(outputs, 1);
        EXPECT_LT(frames, long(kFilesPerOutput * kFramesPerFile)) << "the job was not stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ExitSignalXvfb, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
