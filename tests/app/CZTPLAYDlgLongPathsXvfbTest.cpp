// Folders as Linux users name them, met through the real window with real X
// input (xdotool) and real X drag and drop: a folder of 300 bytes (Cyrillic
// and CJK names, more than 260 characters) is the one played after Open ->
// PATH chosen in the dialog's folder browser and after a drop on the
// picture, stays the backup folder through a restart, and receives the next
// Save; the folder its first 259 bytes name, which lies beside it with a
// recording of its own, is never read or written. A dropped folder whose
// name holds dots ("Ст. Петербург 2017.03") plays its files. The drops come
// from a drag source of another X client (XdndDragSource), pressed and
// dragged over the picture by xdotool. The screenshots are kept.
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MainWindowXvfbRig.h"
#include "XInput.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainIds.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/TransportPart.h"
#include "engine/MediaPlayCtrl.h"
#include "fixtures/SavedRecordingBuilder.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SourcegetDlgTemplate.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CSourcegetDlg.h"

using namespace main_window_xvfb;

namespace {

// A saved recording of two seconds starting `offset` seconds after
// 2017-03-05 14:30:00.
void WriteRecording(const fs::path& path, uint32_t offset)
{
    uint8_t t[6] = {17, 3, 5, 14, 30, 0};
    RecordingCardBuilder::AddSeconds(t, offset);
    SavedRecordingSpec spec;
    spec.seconds = 2;
    spec.header = SavedRecordingBuilder::Header({t[0], t[1], t[2], t[3], t[4], t[5]}, 0);
    ASSERT_TRUE(SavedRecordingBuilder::Write(path.string(), spec)) << path;
}

size_t CodePoints(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// Every file under a folder with its size and time of change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Contents(const fs::path& folder)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    return files;
}

// The long folder L (300 bytes) and its neighbour N, the folder named by
// L's first 259 bytes: N/ and L/ lie in one parent, L's name begins with
// N's. Each holds one recording (N's an hour later, so that a list shows
// whose it is) and N a note besides.
struct LongFolders {
    explicit LongFolders(const fs::path& dir)
    {
        const std::string parent = (dir / "Записи с камеры" / "行车记录 视频").string() + "/";
        const std::string neighbourName = "Архив 档案";
        const long pad = 259 - long(parent.size()) - 1 - long(neighbourName.size());
        if (pad < 1) return;
        const std::string padded = parent + std::string(size_t(pad), 'p') + "/";
        neighbour = padded + neighbourName;
        const std::string tail = " копия 2017.03 ";
        folder = neighbour + tail + std::string(300 - neighbour.size() - tail.size(), 'z');
        fs::create_directories(folder);
        fs::create_directories(neighbour);
        WriteRecording(fs::path(folder) / "long.avi", 0);
        WriteRecording(fs::path(neighbour) / "neighbour.avi", 3600);
        std::ofstream(fs::path(neighbour) / "note.txt") << "not to be touched\n";
    }
    bool Made() const
    {
        return folder.size() == 300 && neighbour.size() == 259 && folder.compare(0, 259, neighbour) == 0 &&
               CodePoints(folder + "/") > 260;
    }
    std::string folder, neighbour;
};

class LongPathsXvfb : public MainWindowXvfb {
protected:
    BoxWindow& Window() { return static_cast<BoxWindow&>(*window); }
    std::vector<std::string> PlayList() { return window->Controller().Transport().Player()->GetFileList(); }

    // Drops the paths on the picture from the drag source: a real press on
    // its window, a drag over the picture and the release there.
    void DropOnPicture(const std::vector<std::string>& paths)
    {
        const QRect picture = ViewOnScreen();
        const QPoint sourceAt(picture.left() + 20, picture.bottom() + 60);
        QStringList arguments{QString::number(sourceAt.x()), QString::number(sourceAt.y())};
        for (const std::string& path : paths) arguments << QString::fromStdString(path);
        QProcess source;
        source.start(QStringLiteral(VELKOR_DRAG_SOURCE), arguments);
        ASSERT_TRUE(source.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return source.canReadLine() || source.state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(source.readLine().trimmed(), "ready") << source.readAllStandardError().toStdString();
        // The press, and the moves and the release once the drag has begun
        // (a loaded machine may take a while to start it).
        const QPoint from = sourceAt + QPoint(80, 60), to = picture.center();
        ASSERT_TRUE(xinput::Press(from));
        EXPECT_TRUE(WaitFor([&] { return source.canReadLine(); }, 15000));
        EXPECT_EQ(source.readLine().trimmed(), "pressed");
        EXPECT_TRUE(xinput::Xdotool(xinput::DragSteps(from, to, 20)));
        EXPECT_TRUE(WaitFor([&] { return source.state() == QProcess::NotRunning; }, 15000)) << "the drag never ended";
        EXPECT_EQ(source.readAllStandardOutput().trimmed(), "dropped");
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished();
        }
    }

    // The first file plays: a real click on Play moves the position.
    void ExpectItPlays()
    {
        auto* slider = qobject_cast<CBitmapSlider*>(window->Control(MainCtl::PositionSlider));
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(ClickControl(*window, MainCtl::PausePlay));
        EXPECT_TRUE(WaitFor([&] { return slider->GetPos() > 0; }, 10000)) << "the position did not move";
        EXPECT_TRUE(ClickControl(*window, MainCtl::PausePlay));
    }
};

}  // namespace

// Open -> PATH with the folder chosen in the dialog's browser plays the long
// folder; after a restart it is still the backup folder, and the next Save
// writes into it.
TEST_F(LongPathsXvfb, OpenPathRestartAndSaveKeepTheWholeFolder)
{
    const LongFolders f(dir);
    ASSERT_TRUE(f.Made()) << "the test folder " << dir << " is too long for the layout";
    const auto neighbourBefore = Contents(f.neighbour);
    MakeCard();
    UseCard();
    Open(std::make_unique<BoxWindow>(SettingsPath()));
    ASSERT_EQ(window->Controller().ControlState(), 3) << "the card did not open";

    // Open, "..." of PATH, the folder chosen, Open in the dialog: each
    // click from a timer of its own, so that the script runs in the modal
    // loops the clicks open.
    enum class Step { Dialog, Browser, Apply, Done } step = Step::Dialog;
    std::string shownInEdit;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (step == Step::Dialog) {
            auto* dialog = qobject_cast<CSourcegetDlg*>(modal);
            if (dialog == nullptr || !Exposed(dialog)) return;
            step = Step::Browser;
            QWidget* browse = dialog->Control(SourcegetCtl::FolderBrowse);
            QTimer::singleShot(0, [browse] { EXPECT_TRUE(ClickAsXHasIt(browse)); });
        } else if (step == Step::Browser) {
            auto* browser = qobject_cast<QFileDialog*>(modal);
            if (browser == nullptr || !Exposed(browser)) return;
            step = Step::Apply;
            QTimer::singleShot(0, [browser, &f] { EXPECT_TRUE(ChooseFolder(browser, f.folder)); });
        } else if (step == Step::Apply) {
            auto* dialog = qobject_cast<CSourcegetDlg*>(modal);
            if (dialog == nullptr || dialog->ControlText(SourcegetCtl::FolderPath).empty()) return;
            step = Step::Done;
            shownInEdit = dialog->ControlText(SourcegetCtl::FolderPath);
            EXPECT_TRUE(GrabScreen().save(Artifact("LongPaths-source-dialog.png")));
            QWidget* apply = dialog->Control(SourcegetCtl::Apply);
            QTimer::singleShot(0, [apply] { EXPECT_TRUE(ClickAsXHasIt(apply)); });
        }
    });
    script.start();
    QTimer guard;
    CloseForgottenDialogs(guard);
    ASSERT_TRUE(ClickControl(*window, MainCtl::Open));
    ASSERT_TRUE(WaitFor([&] { return step == Step::Done && !PlayList().empty(); }, 20000))
        << "the folder was not opened; boxes: " << Window().boxes.size();
    script.stop();
    EXPECT_EQ(shownInEdit, f.folder + "/");
    EXPECT_EQ(PlayList(), std::vector<std::string>{f.folder + "/long.avi"});
    EXPECT_TRUE(Window().boxes.empty()) << Window().boxes.front();
    ASSERT_NO_FATAL_FAILURE(ExpectItPlays());
    EXPECT_TRUE(GrabScreen().save(Artifact("LongPaths-opened.png")));

    // A restart on the same settings: the backup folder is the long one.
    window.reset();
    EXPECT_EQ(ProfileFile(SettingsPath()).GetString(SettingsSchema::kBackupFolder), f.folder + "/");
    Open(std::make_unique<BoxWindow>(SettingsPath()));
    ASSERT_EQ(window->Controller().ControlState(), 3) << "the card did not open";
    EXPECT_EQ(window->Controller().GroupOps().BackupFolder(), f.folder + "/");
    EXPECT_EQ(ProfileFile(SettingsPath()).GetString(SettingsSchema::kBackupFolder), f.folder + "/")
        << "the start cleared the folder";

    // Save the first group: its browser starts at the backup folder and is
    // answered as it stands.
    const QString startedAt = SaveFirstGroupWhereTheBrowserStarts(*window);
    EXPECT_EQ(startedAt.toStdString(), f.folder);
    EXPECT_TRUE(
        WaitFor([&] { return !window->Controller().GroupOps().JobRunning() && Names(f.folder).size() > 1; }, 30000))
        << "the save wrote nothing into the long folder";
    for (const std::string& name : Names(f.folder)) {
        if (name == "long.avi") continue;
        EXPECT_EQ(name.rfind("G2017-", 0), 0u) << name;
    }
    EXPECT_TRUE(Window().boxes.empty()) << Window().boxes.front();
    EXPECT_TRUE(GrabScreen().save(Artifact("LongPaths-saved.png")));
    EXPECT_EQ(Contents(f.neighbour), neighbourBefore) << "the neighbour folder changed";
}

// Folders dropped on the picture by real drag and drop: the long folder and
// a folder whose name holds dots each play their own files.
TEST_F(LongPathsXvfb, DroppedFoldersPlayTheirFiles)
{
    const LongFolders f(dir);
    ASSERT_TRUE(f.Made()) << "the test folder " << dir << " is too long for the layout";
    const auto neighbourBefore = Contents(f.neighbour);
    const fs::path dotted = dir / "Ст. Петербург 2017.03";
    fs::create_directories(dotted);
    ASSERT_NO_FATAL_FAILURE(WriteRecording(dotted / "street.avi", 60));
    Open(std::make_unique<BoxWindow>(SettingsPath()));

    ASSERT_NO_FATAL_FAILURE(DropOnPicture({f.folder}));
    EXPECT_TRUE(WaitFor([&] { return !PlayList().empty(); }, 10000));
    EXPECT_EQ(PlayList(), std::vector<std::string>{f.folder + "/long.avi"});
    EXPECT_EQ(window->Controller().Sources().Kind(), 'L');
    EXPECT_TRUE(Window().boxes.empty()) << Window().boxes.front();
    EXPECT_TRUE(GrabScreen().save(Artifact("LongPaths-dropped-long.png")));

    ASSERT_NO_FATAL_FAILURE(DropOnPicture({dotted.string()}));
    EXPECT_TRUE(
        WaitFor([&] { return PlayList() == std::vector<std::string>{(dotted / "street.avi").string()}; }, 10000))
        << (PlayList().empty() ? std::string("nothing listed") : PlayList().front());
    EXPECT_TRUE(Window().boxes.empty()) << Window().boxes.front();
    ASSERT_NO_FATAL_FAILURE(ExpectItPlays());
    EXPECT_TRUE(GrabScreen().save(Artifact("LongPaths-dropped-dotted.png")));
    EXPECT_EQ(Contents(f.neighbour), neighbourBefore) << "the neighbour folder changed";
}
