// The main window's snapshot as a person takes it on the X display, with
// real X input (xdotool) on the real window and engine playing a card: a
// real click on the Snapshot button, the name typed into the save dialog
// (its folder set beforehand: xdotool's typing garbles letters outside
// ASCII, so the folders with such names are made by the test), Return, and
// Return again on each box. A name of 250 bytes is written under that name;
// a name past the system's limit for a name and a name in a read-only
// folder (read-only for root too: its immutable attribute) each show a
// warning box naming the file, and leave the folder as it was: no new
// file, no temporary file, an earlier file of the name unchanged. A name
// typed without ".jpg" in a folder whose name holds ".jpg" is written with
// ".jpg" after it. The screenshots of the boxes are kept.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowXvfbRig.h"
#include "XInput.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/ReadOnlyFolder.h"

using namespace main_window_xvfb;

namespace {

namespace fs = std::filesystem;

struct SeenBox {
    std::string text;
    std::string caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The names in a folder, sorted.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SnapshotXvfb : public MainWindowXvfb {
protected:
    // A card that plays, in the window.
    void OpenPlaying()
    {
        MakeCard();
        UseCard();
        Open();
        ASSERT_EQ(window->Controller().ControlState(), 3);
        QTest::qWait(800);  // a picture is on the display
    }

    // The Snapshot button clicked; in the save dialog, shown in `folder`,
    // `typed` is typed and Return pressed; each box that comes is kept in a
    // screenshot and closed by Return (its default: OK). The boxes seen, in
    // their order, once no dialog is open any more and `expectedBoxes` have
    // come (or the wait ran out).
    std::vector<SeenBox> TakeSnapshot(const fs::path& folder, const std::string& typed, size_t expectedBoxes,
                                      const std::string& shots)
    {
        std::vector<SeenBox> boxes;
        std::vector<QPointer<QWidget>> answered;
        const auto seen = [&](QWidget* w) { return std::find(answered.begin(), answered.end(), w) != answered.end(); };
        QPointer<QFileDialog> typedInto;
        qint64 typedAt = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer script;
        script.setInterval(50);
        QObject::connect(&script, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible() || seen(box)) continue;
                if (!box->windowHandle() || !box->windowHandle()->isExposed() || !xinput::IsViewable(box->winId()))
                    return;
                answered.push_back(box);
                QTest::qWait(300);  // painted
                boxes.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon()});
                EXPECT_TRUE(GrabScreen().save(Artifact(shots + "_" + std::to_string(boxes.size()) + ".png")));
                box->activateWindow();
                QTimer::singleShot(0, [] { EXPECT_TRUE(xinput::Key(QStringLiteral("Return"))); });
                return;
            }
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (files == nullptr) return;
            if (files == typedInto) {
                // A completion list that took the first Return: once more.
                if (clock.elapsed() - typedAt > 3000) {
                    typedAt = clock.elapsed();
                    QTimer::singleShot(0, [] { EXPECT_TRUE(xinput::Key(QStringLiteral("Return"))); });
                }
                return;
            }
            if (!files->windowHandle() || !files->windowHandle()->isExposed() || !xinput::IsViewable(files->winId()))
                return;
            typedInto = files;
            files->setDirectory(QString::fromStdString(folder.string()));
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
            files->activateWindow();
            const QString id = QString::number(files->winId());
            QTimer::singleShot(0, [&, id] {
                QTest::qWait(300);
                EXPECT_TRUE(xinput::Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
                EXPECT_TRUE(xinput::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"),
                                             QString::fromStdString(typed)}));
                EXPECT_TRUE(xinput::Key(QStringLiteral("Return")));
                typedAt = clock.elapsed();
            });
        });
        script.start();
        QTimer guard;
        CloseForgottenDialogs(guard);
        bool clicked = false;
        QTimer::singleShot(0, [&] { clicked = ClickAsXHasIt(window->Control(MainCtl::Snapshot)); });
        const auto settled = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool open = (modal != nullptr && modal != window.get()) ||
                              std::any_of(answered.begin(), answered.end(),
                                          [](const QPointer<QWidget>& w) { return w && w->isVisible(); });
            return clicked && !typedInto && !open && boxes.size() >= expectedBoxes;
        };
        EXPECT_TRUE(WaitFor(settled, 30000)) << shots << ": " << boxes.size() << " boxes";
        // A report on its way would come now.
        QTest::qWait(500);
        script.stop();
        return boxes;
    }

    // The box of a snapshot that wrote nothing: the warning, the reason,
    // the file named (a long name with chances to wrap, U+200B).
    static void ExpectFailureBox(const SeenBox& box, const std::string& reason, const fs::path& file)
    {
        const QString shown = QString::fromStdString(box.text).remove(QChar(0x200B));
        EXPECT_EQ(shown.toStdString(), reason + "\n\n" + file.string());
        EXPECT_EQ(box.caption, LoadUiString(MainText::Warning));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
};

TEST_F(SnapshotXvfb, LongNamesAndRefusedFoldersAsAPersonMeetsThem)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlaying());

    // 246 letters typed, ".jpg" added: 250 bytes, written under that name.
    {
        SCOPED_TRACE("250 bytes");
        const fs::path folder = dir / "long";
        fs::create_directories(folder);
        const std::string typed(246, 'n');
        const std::vector<SeenBox> boxes = TakeSnapshot(folder, typed, 0, "Snapshot_250");
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_EQ(Listing(folder), std::vector<std::string>{typed + ".jpg"});
        const fs::path written = folder / (typed + ".jpg");
        EXPECT_GT(fs::exists(written) ? fs::file_size(written) : 0, 1000u);
    }

    // 252 letters: 256 bytes with ".jpg", past the limit for a name.
    {
        SCOPED_TRACE("past the limit");
        const fs::path folder = dir / "past";
        fs::create_directories(folder);
        ExternalChecker::WriteFile((folder / "other.jpg").string(), {1, 2, 3});
        const std::string typed(252, 'n');
        const std::vector<SeenBox> boxes = TakeSnapshot(folder, typed, 1, "Snapshot_PastTheLimit");
        ASSERT_EQ(boxes.size(), 1u);
        ExpectFailureBox(boxes[0], "The snapshot could not be written: File name too long.", folder / (typed + ".jpg"));
        EXPECT_EQ(Listing(folder), std::vector<std::string>{"other.jpg"});
    }

    // A read-only folder holding shot.jpg: the overwrite question, OK, then
    // the box; the earlier file as it was.
    {
        SCOPED_TRACE("read-only folder");
        // Beside the test's folder, named for this process: one left
        // read-only by a run that crashed never stands in a later run's way.
        const fs::path folder = ExternalChecker::ScratchDir("snapshot-read-only");
        const std::vector<uint8_t> earlier = {0xFF, 0xD8, 1, 2, 3};
        ExternalChecker::WriteFile((folder / "shot.jpg").string(), earlier);
        {
            ReadOnlyFolder readOnly(folder.string());
            EXPECT_TRUE(readOnly.Holds()) << "the folder could not be made read-only here";
            const std::vector<SeenBox> boxes = TakeSnapshot(folder, "shot", 2, "Snapshot_ReadOnly");
            EXPECT_EQ(boxes.size(), 2u);
            if (boxes.size() == 2) {
                EXPECT_EQ(boxes[0].text, LoadUiString(MainText::Overwrite));
                ExpectFailureBox(boxes[1], LoadUiString(MainText::NoPrivilege), folder / "shot.jpg");
            }
            EXPECT_EQ(Listing(folder), std::vector<std::string>{"shot.jpg"});
            EXPECT_EQ(ExternalChecker::ReadFile((folder / "shot.jpg").string()), earlier);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // ".jpg" in the folder's name is no extension of the file's.
    {
        SCOPED_TRACE("folder named with .jpg");
        const fs::path folder = dir / "фото.jpg архив";
        fs::create_directories(folder);
        const std::vector<SeenBox> boxes = TakeSnapshot(folder, "shot", 0, "Snapshot_JpgFolder");
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_EQ(Listing(folder), std::vector<std::string>{"shot.jpg"});
    }
}

}  // namespace
