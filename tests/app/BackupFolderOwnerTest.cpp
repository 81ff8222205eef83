// The backup folder that the ToolBox's browser stores reaches the main
// window's logic: the refresh reads the window's own settings file (never the
// program's default one), and the next save names its entries in the new
// folder. The ToolBox's logic runs for real on a ToolBox that is never shown,
// with its chooser, engine and messages faked; the window's view and engine
// are the group operations' fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GroupFakes.h"
#include "PartState.h"
#include "app/logic/BackupFolderOwner.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "fixtures/TestFolder.h"
#include "ui/logic/FormatDlgLogic.h"
#include "ui/logic/ProfileFile.h"
#include "ui/widgets/QtToolBoxHandOff.h"
#include "ui/ToolBoxFakes.h"

namespace fs = std::filesystem;

namespace {

class BackupFolderOwnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetUiLangId(1033);
        services.userLang = 1033;
        fs::create_directories(dir / "old");
        fs::create_directories(dir / "new");
        std::ofstream(ini) << "[FolderPath]\nPath=" << Folder("old") << "\n";
        controller.Recordings().SetView(&view.grid);
    }

    std::string Folder(const char* name) const { return (dir / name).string() + "/"; }

    TestFolder dir{"backup-folder-owner"};
    const std::string ini = (dir / "window.ini").string();
    ProfileFile settings{ini};
    GroupFakeView view;
    JobFakeEngine engine;
    FakeMainServices services;
    MainController controller{view, engine, services, settings};
};

TEST_F(BackupFolderOwnerTest, RefreshTakesTheStoredFolderWhenItExists)
{
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::string stored;  // the key's line, empty: no key
        std::string expected;
    };
    const Case cases[] = {
        {"Path=" + Folder("new"), Folder("new")},
        {"Path=" + Folder("gone"), ""},
        {"Path=" + (dir / "file").string(), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::ofstream(ini, std::ios::trunc) << "[FolderPath]\n" << c.stored << "\n";
        controller.GroupOps().SetBackupFolder("stale/");
        BackupFolderOwner owner(controller, settings);
        owner.CheckBackupFolder();
        EXPECT_EQ(controller.GroupOps().BackupFolder(), c.expected) << c.stored;
    }
}

TEST_F(BackupFolderOwnerTest, TheToolBoxFolderIsTheNextSavesFolder)
{
    ASSERT_TRUE(controller.OnInitDialog());
    ASSERT_EQ(controller.GroupOps().BackupFolder(), Folder("old"));

    // The ToolBox's browser, as the main window runs it.
    toolbox_test::Journal journal;
    toolbox_test::FakeEngine toolEngine{journal};
    toolbox_test::FakeMessages messages{journal};
    toolbox_test::FakeChooser chooser;
    toolbox_test::FakeLister drives;
    QtToolBoxHandOff handOff;
    BackupFolderOwner owner(controller, settings);
    chooser.folderChosen = true;
    chooser.folder = (dir / "new").string();
    {
        FormatDlgLogic toolBox(
            FormatDlgLogic::Services{nullptr, toolEngine, owner, messages, chooser, settings, drives, handOff});
        toolBox.SelectBackupFolder();
    }
    EXPECT_EQ(chooser.folderStart, Folder("old"));
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_TRUE(controller.Source().m_bFolderChosen);
    EXPECT_EQ(settings.GetString("FolderPath", "Path", ""), Folder("new"));
    EXPECT_EQ(controller.GroupOps().BackupFolder(), Folder("new"));

    // The next save on the repair road, which asks for no folder of its own:
    // a card whose second group is damaged, both checked.
    const std::vector<GroupSpec> groups = {{2}, {1, false, true}};
    controller.Source().m_chSourceKind = 'C';
    PartState::RecFile(controller.Recordings()) = MakeRecords(groups);
    PartState::LastFileIndx(controller.Recordings()) = 2;
    PartState::LoadedFiles(controller.Sources()) = 3;
    PartState::CurFileIndx(controller.Recordings()) = 1;
    PartState::Paused(controller.Transport()) = 1;
    controller.SetControlState(3);
    view.rows = MakeRows(groups);
    view.Check({0, 1});
    controller.OnSkinButton(MainCtl::Repair);
    ASSERT_EQ(engine.jobs.size(), 1u);
    ASSERT_EQ(engine.jobs[0].entries.size(), 1u);
    EXPECT_EQ(engine.jobs[0].entries[0].Path().rfind(Folder("new") + "G", 0), 0u) << engine.jobs[0].entries[0].Path();
}

}  // namespace
