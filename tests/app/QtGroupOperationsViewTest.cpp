// The main window's group-operations view on real widgets offscreen: the
// check boxes, texts and images of a CColorListCtrl's rows, the job
// progress bar shown, moved and hidden, and the backup-folder browser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <map>

#include "GroupFakes.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/MainIds.h"
#include "app/windows/QtGroupOperationsView.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/logic/ProfileFile.h"
#include "ui/widgets/SkinArt.h"

// Runs the view's calls against real Qt controls and checks the result on the controls themselves,
// not only through the view's getters. The view finds its controls through a lookup by id supplied
// by the test, and a fake engine and services stand behind the controller. The first test covers
// the rows and the progress bar; the second lets a timer answer the modal folder browser and
// follows the chosen path into the settings file.
TEST(QtGroupOperationsViewTest, RowsAndProgressOnTheWindowsControls)
{
    QWidget window;
    auto* list = new CColorListCtrl(&window);
    list->setColumnCount(2);
    list->SetImageList(velkor::skin::LoadSkinBitmap(MainBitmap::ListIcons), 16);
    // Each item adds itself to the list when constructed, so the loop order is the row order: row
    // 0 is locked, row 1 is not.
    for (const char* text : {"001 -Locked", "002"}) {
        auto* item = new QTreeWidgetItem(list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Needed even for an unticked row, as Qt draws a box only for an item that has a check
        // state.
        item->setCheckState(0, Qt::Unchecked);
        item->setText(0, text);
    }
    auto* bar = new CTextProgressCtrl(&window);
    bar->SetRange(0, 100);
    // A child hidden explicitly stays hidden when its parent is shown, so only ShowProgress can
    // make the bar visible below.
    bar->hide();
    std::map<int, QWidget*> controls = {{MainCtl::List, list}, {MainCtl::Progress, bar}};

    GroupFakeView view;
    JobFakeEngine engine;
    FakeMainServices services;
    ProfileFile settings(testing::TempDir() + "/group-view.ini");
    MainController controller(view, engine, services, settings);
    controller.Recordings().SetView(&view.grid);
    // The count test keeps operator[] from adding an entry for an unknown id, which gets null.
    QtGroupOperationsView ui(&window, controller, [&](int id) { return controls.count(id) ? controls[id] : nullptr; });

    EXPECT_EQ(ui.ListRowCount(), 2);
    EXPECT_FALSE(ui.IsListRowChecked(1));
    ui.SetListRowChecked(1, true);
    EXPECT_TRUE(ui.IsListRowChecked(1));
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(ui.ListRowText(0), "001 -Locked");
    ui.SetListRowText(0, "001");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "001");
    ui.SetListRowImage(0, 1);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    ui.SetListRowImage(0, -1);
    EXPECT_TRUE(list->topLevelItem(0)->icon(0).isNull());
    // Rows past the end change nothing.
    ui.SetListRowChecked(5, true);
    EXPECT_FALSE(ui.IsListRowChecked(5));
    EXPECT_EQ(ui.ListRowText(5), "");

    // isVisible is true only when the parents are shown too, so the window has to come up before
    // the bar is checked.
    window.show();
    ui.ShowProgress(true);
    EXPECT_TRUE(bar->isVisible());
    ui.SetProgressPos(42);
    EXPECT_EQ(bar->GetPos(), 42);
    ui.ShowProgress(false);
    EXPECT_FALSE(bar->isVisible());
}

// The backup-folder browser stores the chosen folder in the settings file
// the window was given, where the group jobs look for it, and the window's
// folder is read back from that file.
TEST(QtGroupOperationsViewTest, TheBackupFolderGoesToTheWindowsSettingsFile)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "group-view-backup";
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "window.ini").string();
    // Removes what an earlier run left, so the path read at the end can only come from this one.
    std::filesystem::remove(ini);
    QWidget window;
    GroupFakeView view;
    JobFakeEngine engine;
    FakeMainServices services;
    ProfileFile settings(ini);
    MainController controller(view, engine, services, settings);
    controller.Recordings().SetView(&view.grid);
    QtGroupOperationsView ui(&window, controller, [](int) { return nullptr; });
    ui.SetSettings(&settings);

    int answered = 0;
    QTimer answer;
    // The browser holds up SelectBackupFolder until it is closed, so the answer has to come from a
    // timer firing in the dialog's event loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the browser is up do nothing, and the next one tries again.
        if (browser == nullptr) return;
        ++answered;
        browser->setDirectory(QString::fromStdString(dir.string()));
        browser->selectFile(QString::fromStdString(dir.string()));
        // QFileDialog makes accept protected; through the QDialog base it is public and still runs
        // the file dialog's override.
        static_cast<QDialog*>(browser)->accept();
    });
    answer.start(20);
    ui.SelectBackupFolder();
    EXPECT_EQ(answered, 1);
    // Read through a second ProfileFile on the same path, not the object the view was given. The
    // stored path gains a trailing slash: a choice of group-view-backup ends in
    // "group-view-backup/".
    EXPECT_EQ(ProfileFile(ini).GetString("FolderPath", "Path", ""), dir.string() + "/");
    EXPECT_EQ(controller.GroupOps().BackupFolder(), dir.string() + "/")
        << "the window's folder is refreshed from that file";
}
