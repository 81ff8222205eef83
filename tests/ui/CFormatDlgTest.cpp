// The ToolBox's widgets offscreen: what the logic relies on from them (a
// list without a selection, hidden password echo, the close box and Esc
// while a worker runs, the map check boxes' clicks) and a real message box
// over the ToolBox that its speed test has disabled. The texts of every UI
// language in the opened ToolBox are measured by app/TextRoomsTest.cpp.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ToolBoxFakes.h"
#include "fixtures/TestFolder.h"
#include "card/CDiskSystem.h"
#include "common/UiText.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CDlgDpiLayout.h"

using namespace toolbox_test;
using namespace FormatDlgId;

namespace {

// Drives the real dialog with simulated clicks and keys while fakes take the place of the engine,
// the owner, the drive list and the chooser. Make builds and opens the dialog over the fixture's
// members, so the source paths a test needs are set before it is called. Tests that start a worker
// wait with qWaitFor, which keeps the event loop running so that the worker's end can reach the
// dialog.
class ToolBoxWidgets : public testing::Test {
protected:
    ToolBoxWidgets()
    {
        SetUiLangId(1033);
        drives.drives = {{"D:\\", DriveLister::Kind::Removable}, {"E:\\", DriveLister::Kind::Removable}};
    }

    std::unique_ptr<CFormatDlg> Make(ToolBoxMessages* boxes)
    {
        auto dialog = std::make_unique<CFormatDlg>(owner, nullptr,
                                                   CFormatDlg::Services{&engine, boxes, &chooser, &settings, &drives});
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    TestFolder folder{"format-dlg"};  // first: goes last
    // The fakes below are built from this journal, so it has to be declared ahead of them.
    Journal journal;
    FakeEngine engine{journal};
    FakeOwner owner{journal};
    FakeMessages messages{journal};
    FakeChooser chooser;
    TestProfile settings{(folder / "Default_Folder.ini").string()};
    FakeLister drives;
};

TEST_F(ToolBoxWidgets, UnmatchedDriveLeavesTheListWithoutSelection)
{
    // X: is not among the two drives of the lister, so nothing can be preselected.
    owner.source.m_sourcePaths = {"X:\\"};
    auto dialog = Make(&messages);
    auto* list = qobject_cast<QComboBox*>(dialog->Control(kDriveList));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(dialog->ControlText(kDriveList), "");
    // Without a selected drive the click must end silently, with no message box.
    QTest::mouseClick(dialog->Control(kFormatCard), Qt::LeftButton);
    EXPECT_TRUE(messages.boxes.empty());
    for (int id : {kOldPassword, kNewPassword, kConfirmPassword})
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control(id))->echoMode(), QLineEdit::Password) << id;
}

TEST_F(ToolBoxWidgets, CloseBoxAndEscWaitForTheWorker)
{
    owner.source.m_sourcePaths = {"E:\\"};
    auto dialog = Make(&messages);
    // Armed before the click, so the worker is held in the engine while the test tries to close
    // the dialog.
    engine.latch.Arm();
    QTest::mouseClick(dialog->Control(kRemoveFormat), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.latch.Entered(); }, 5000));
    dialog->close();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // Emptied while the worker is held, so finding E: here afterwards proves that the path was
    // written back at the end.
    owner.source.m_sourcePaths.clear();
    engine.latch.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
    // Esc would have left Rejected; Accepted shows that the dialog closed through the worker's
    // end.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(owner.source.m_sourcePaths, (std::vector<std::string>{"E:\\"}));
    EXPECT_EQ(owner.exits, 1);
    EXPECT_EQ(dialog->CardRewritten(), 1);
}

TEST_F(ToolBoxWidgets, ClickedMapBoxesWriteTheirKeys)
{
    auto dialog = Make(&messages);
    for (int id : {kMapShowInfo, kMapDefaultVisible}) {
        // Shown explicitly, so the click doesn't depend on which groups are visible after the
        // opening.
        dialog->Control(id)->show();
        QTest::mouseClick(dialog->Control(id), Qt::LeftButton);
    }
    EXPECT_EQ(settings.Value("GoogleMap", "ShowInfo"), "1");
    EXPECT_EQ(settings.Value("GoogleMap", "Enable"), "1");
    EXPECT_EQ(journal.Entries().back(), "owner gps show");
}

TEST_F(ToolBoxWidgets, SpeedTestMessageBoxIsUsableOverTheDisabledToolBox)
{
    owner.source.m_sourcePaths = {"E:\\"};
    // A null message service makes the dialog open a real QMessageBox.
    auto dialog = Make(nullptr);
    bool boxEnabled = false;
    QString boxText;
    QTimer poll;
    poll.setInterval(10);
    // The modal box runs its own event loop, in which this timer still fires. A tick does nothing
    // until the box is up, then notes its state and clicks OK; without that click the box would
    // stay open and the test would hang.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxEnabled = box->isEnabled() && box->button(QMessageBox::Ok)->isEnabled();
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTest::mouseClick(dialog->Control(kSpeedTest), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Logic().WorkerRunning(); }, 5000));
    EXPECT_TRUE(boxEnabled);
    EXPECT_EQ(boxText.toStdString(), CDiskSystem::FormatSpeedText(21000, 9500));
    EXPECT_TRUE(dialog->isEnabled());
}

}  // namespace
