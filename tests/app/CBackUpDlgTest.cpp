// The backup dialog's widgets offscreen: each of the five modes opened on
// scripted records (a screenshot each), the list's columns, rows and check
// boxes, the size text following the checks, the command button
// starting the job through the group operations, and the refusal of a
// dialog that has nothing to show, over the window it belongs to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "GroupFakes.h"
#include "PartState.h"
#include "app/logic/BackUpDlgIds.h"
#include "app/windows/CBackUpDlg.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "common/UiText.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/logic/ProfileFile.h"

namespace {

using Mode = BackUpDlgLogic::Mode;

// Runs a real MainController and its group operations over a faked view, engine and services, so a
// job ends up in engine.jobs instead of running. SetUp leaves no special mode on, and a test that
// wants another mode sets it before it builds the dialog.
class CBackUpDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The job's file names carry a date and time, so the zone is fixed to keep the expected
        // path the same on every machine. tzset() makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
        services.userLang = 1033;
        const std::string tmp = std::getenv("VELKOR_TEST_TMP") ? std::getenv("VELKOR_TEST_TMP") : "/tmp";
        // The process id keeps test processes that run at the same time off each other's settings.
        // The file object must exist before the controller, which is given a reference to it.
        settings = std::make_unique<ProfileFile>(tmp + "/backup-dlg-" + std::to_string(::getpid()) + ".ini");
        ctl = std::make_unique<MainController>(view, engine, services, *settings);
        ctl->Recordings().SetView(&view.grid);
        ctl->Source().m_chSourceKind = 'C';
        ctl->GroupOps().SetBackupFolder("/tmp/");
        // Group 1 (row 1) of four files, the third locked; group 3 damaged.
        PartState::RecFile(ctl->Recordings()) = MakeRecords({{2}, {4}, {1}, {1, false, true}});
        // The groups hold 2, 4, 1 and 1 records, so group 1 covers indexes 2 to 5 and index 4 is
        // its third file.
        PartState::RecFile(ctl->Recordings())[4].m_byLock = 0x02;
        PartState::LastFileIndx(ctl->Recordings()) = static_cast<int>(ctl->Recordings().Records().size()) - 1;
        PartState::SelItem(ctl->Recordings()) = 1;
    }
    void TearDown() override
    {
        // The controller was built on the settings, so it goes first; the settings object must
        // still live for its path to be read.
        ctl.reset();
        std::remove(settings->Path().c_str());
    }
    static void Shot(QWidget& w, const char* name)
    {
        EXPECT_TRUE(w.grab().save(qEnvironmentVariable("VELKOR_ARTIFACTS") + "/CBackUpDlg-" + name + ".png"));
    }
    // The save-all control is a check box and the command a push button, so the cast goes to the
    // base class of both.
    static QString Text(CBackUpDlg& dlg, int id)
    {
        QWidget* w = dlg.Control(id);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        return {};
    }

    GroupFakeView view;
    JobFakeEngine engine;
    FakeMainServices services;
    std::unique_ptr<ProfileFile> settings;
    // Declared last, so that it is destroyed before the objects it was built on, even without
    // TearDown.
    std::unique_ptr<MainController> ctl;
};

TEST_F(CBackUpDlgTest, EachModeOpensWithItsCaptionsAndRows)
{
    struct Case {
        const char* name;
        Mode mode;
        const char* caption;
        const char* button;
        const char* all;
        int rows;
        int checkRow;
        const char* size;  // after checking checkRow; null: hidden
    };
    // The selected group's files count 12, 13, 14 and 15 MB in row order. Checking row 1 for a
    // backup thus gives 13, and the only unlock row is the locked third file with 14.
    const Case cases[] = {
        {"backup", Mode::Backup, "BackUp", "SaveFile", "SaveAll", 4, 1, "13  MB"},
        {"delete", Mode::Delete, "Delete", "Delete", "Delete all", 4, 0, "12  MB"},
        {"unlock", Mode::Unlock, "UnLock", "UnLock", "UnLock All", 1, 0, "14  MB"},
        {"kml", Mode::Kml, "Output KML", "Output KML", "All output", 4, 2, nullptr},
        {"repair", Mode::Repair, "Repair", "Repair", "Repair all", 1, 0, "?   MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls come before the dialog is built and both run in every round, so a round turns
        // off what it does not want. A plain backup is the case with every flag off.
        PartState::SetModes(ctl->GroupOps(), c.mode == Mode::Delete, c.mode == Mode::Unlock, 0, c.mode == Mode::Kml);
        ctl->GroupOps().SetRepairMode(c.mode == Mode::Repair);
        {
            CBackUpDlg dlg(ctl->GroupOps());
            // Called directly, the set-up fills the captions and rows without a modal loop, so the
            // test keeps control.
            ASSERT_TRUE(dlg.OnInitDialog());
            EXPECT_EQ(dlg.Logic().GetMode(), c.mode);
            EXPECT_EQ(dlg.windowTitle(), c.caption);
            EXPECT_EQ(Text(dlg, BackUpCtl::Title), c.caption);
            EXPECT_EQ(Text(dlg, BackUpCtl::SaveFile), c.button);
            EXPECT_EQ(Text(dlg, BackUpCtl::SaveAll), c.all);

            CColorListCtrl* list = dlg.FileList();
            ASSERT_EQ(list->columnCount(), 3);
            EXPECT_EQ(list->headerItem()->text(0), "ID");
            EXPECT_EQ(list->headerItem()->text(1), "StartTime");
            EXPECT_EQ(list->headerItem()->text(2), "EndTime");
            EXPECT_EQ(list->columnWidth(1), 120);
            // Fatal on a mismatch, because the row checked below must exist.
            ASSERT_EQ(list->topLevelItemCount(), c.rows);

            dlg.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            dlg.SetRowChecked(c.checkRow, true);
            EXPECT_EQ(dlg.Control(BackUpCtl::SizeText)->isVisible(), c.size != nullptr);
            if (c.size) {
                EXPECT_EQ(Text(dlg, BackUpCtl::SizeText), c.size);
            }
            // The shown controls lie inside the dialog and do not overlap.
            std::vector<QRect> placed;
            for (int id :
                 {BackUpCtl::Title, BackUpCtl::List, BackUpCtl::SaveAll, BackUpCtl::SizeText, BackUpCtl::SaveFile}) {
                const QRect r = dlg.Control(id)->geometry();
                EXPECT_TRUE(dlg.rect().contains(r)) << id;
                // Each rectangle is held against those placed before it, so every pair is compared
                // once. The size text takes part even in the KML mode, where it is hidden.
                for (const QRect& other : placed) EXPECT_FALSE(other.intersects(r)) << id;
                placed.push_back(r);
            }
            for (int id : {BackUpCtl::Progress, BackUpCtl::Format, BackUpCtl::SecondList, BackUpCtl::BothChannels})
                EXPECT_FALSE(dlg.Control(id)->isVisible()) << id;
            Shot(dlg, c.name);
            dlg.EndDialog(MainView::kOk);
        }
        // Closed without a job: the modes are gone.
        EXPECT_EQ(ctl->GroupOps().DeleteMode() + ctl->GroupOps().UnlockMode() + ctl->GroupOps().KmlMode(), 0);
        // The sum above leaves repair mode out; the test turned it on by itself and takes it back
        // here.
        ctl->GroupOps().SetRepairMode(false);
    }
    EXPECT_TRUE(engine.jobs.empty());
}

TEST_F(CBackUpDlgTest, SaveAllAndTheCommandButtonStartTheJob)
{
    CBackUpDlg dlg(ctl->GroupOps());
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    auto* all = qobject_cast<QCheckBox*>(dlg.Control(BackUpCtl::SaveAll));
    // The click goes to the left end, on the box itself: the middle of a wide check box can lie
    // beyond its text, where a click does nothing.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    ASSERT_TRUE(all->isChecked());
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(dlg.IsRowChecked(row));
    // All four rows together: 12 + 13 + 14 + 15 = 54.
    EXPECT_EQ(Text(dlg, BackUpCtl::SizeText), "54  MB");
    // Taking one row out must clear the save-all box but leave the other three rows checked, which
    // the job's entries show below.
    dlg.SetRowChecked(2, false);
    EXPECT_FALSE(all->isChecked());
    QTest::mouseClick(dlg.Control(BackUpCtl::SaveFile), Qt::LeftButton);
    ASSERT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(engine.jobs[0].kind, "Record");
    // Three checked rows make two entries, since neighbouring files share one. Rows 0 and 1 are
    // records 2 and 3, so the first skips 2 and takes 2; the gap at row 2 starts a new entry at
    // record 5.
    ASSERT_EQ(engine.jobs[0].entries.size(), 2u);
    EXPECT_EQ(engine.jobs[0].entries[0].m_nSkip, 2);
    EXPECT_EQ(engine.jobs[0].entries[0].m_nTake, 2);
    EXPECT_EQ(engine.jobs[0].entries[1].m_nSkip, 5);
    EXPECT_EQ(engine.jobs[0].entries[1].Path(), "/tmp/F2023-11-14-22-18-20");
    EXPECT_FALSE(dlg.isVisible());
}

// With no file of the selected group the dialog refuses while it sets up,
// before it is shown: its box stands centred over the window the dialog
// belongs to, with the caption "Warning", and the dialog never opens.
TEST_F(CBackUpDlgTest, RefusalBeforeTheDialogShowsStandsOverItsWindow)
{
    // The groups are numbered 0 to 3, so number 7 matches no file.
    PartState::SelItem(ctl->Recordings()) = 7;
    QWidget owner;
    owner.setGeometry(200, 150, 800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CBackUpDlg dlg(ctl->GroupOps(), &owner);
    int boxes = 0;
    QWidget* parent = nullptr;
    QRect placed;
    QString caption, text;
    QTimer answer;
    answer.setInterval(10);
    // The box runs its own modal loop inside DoModal(), so only a timer can reach it. What the
    // checks need is copied out before accept() closes the box. A box not yet visible is left for
    // the next tick, as its place may not be final, and an accepted one is hidden, so it is not
    // counted twice.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        ++boxes;
        parent = box->parentWidget();
        placed = box->frameGeometry();
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    answer.start();
    // Returns once the timer has answered the box. Were the dialog to open instead, the timer
    // would pass it over and nothing here would close it.
    dlg.DoModal();
    answer.stop();
    // Without exactly one box the values below would be unset or those of the last box, so the
    // test stops here.
    ASSERT_EQ(boxes, 1);
    // The box must belong to the owner, since the dialog is not on screen to be centred over.
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(placed.center(), owner.frameGeometry().center());
    EXPECT_EQ(caption.toStdString(), LoadUiString(147));
    EXPECT_EQ(text.toStdString(), LoadUiString(BackUpText::SelectFile));
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
