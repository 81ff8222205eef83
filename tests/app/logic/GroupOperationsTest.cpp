// The group operations and the backup dialog's logic with a recorded view,
// an engine that records every card job, scripted list rows and records,
// a scripted backup dialog and a settings file in a temporary folder: the
// job entries each road builds, the options, the recoveries when nothing
// starts, the reload after a job, the questions and the dialog's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GroupFakes.h"
#include "PartState.h"
#include "RecordingsFakes.h"
#include "fixtures/TestFolder.h"
#include "app/logic/BackUpDlgIds.h"
#include "app/logic/BackUpDlgLogic.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

using Mode = BackUpDlgLogic::Mode;

// A settings store whose writes can be made to fail.
class FailingProfile : public ProfileFile {
public:
    using ProfileFile::ProfileFile;
    bool failWrites = false;

protected:
    // Overriding just the byte writer leaves the rest of the store at work, so a failed write
    // reaches the caller by the same road as a real one, and the file keeps its old content.
    bool WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode) override
    {
        return !failWrites && ProfileFile::WriteFileBytes(path, bytes, mode);
    }
};

// The player's list of groups of these sizes, locks and damage: what a
// reload after a job lists (records and rows) through the recordings part.
std::vector<ZTFileInfo> FileInfos(const std::vector<GroupSpec>& groups)
{
    std::vector<int> sizes;
    for (const GroupSpec& g : groups) sizes.push_back(g.files);
    std::vector<ZTFileInfo> list = MakeGroups(sizes);
    // The index i runs through the flat list across the groups while k counts within one, so each
    // file takes the lock and damage of its own group.
    size_t i = 0;
    for (const GroupSpec& g : groups) {
        for (int k = 0; k < g.files; ++k, ++i) {
            list[i].lockFlags = g.locked ? 0x02 : 0;
            list[i].emptyFlag = g.damaged ? 1 : 0;
        }
    }
    return list;
}

// A test calls Listed for a fresh controller, drives it with commands, skin buttons or engine
// messages, and then reads the recorded jobs, boxes and calls. The two hooks set in SetUp answer
// for the folder browser and the modal backup dialog, steered by folderChosen, folderPicked and
// dialogChecks.
class GroupOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
        fs::create_directories(m_dir / "backup");
        // The slash at the end matters: output names are appended straight to this text.
        folder = (m_dir / "backup").string() + "/";
        iniPath = (m_dir / "Default_Folder.ini").string();
        std::ofstream(iniPath) << "[FolderPath]\nPath=" << folder << "\n";
        settings = std::make_unique<FailingProfile>(iniPath);
        // The services answer from this set whether a file exists, so the settings file must be
        // entered here as well as written to disk.
        services.files.insert(iniPath);
        // Services and engine write to one log, which lets a test check the order of a sleep
        // between two engine calls.
        services.callLog = &engine.calls;
        services.userLang = 1033;
        // The hook reads the members when it is called, not when it is set, so a test can change
        // the choice between two commands. A cancelled browser leaves the stored path as it was.
        view.onSelectFolder = [this] {
            ctl->Source().m_bFolderChosen = folderChosen;
            if (folderChosen) settings->WriteString("FolderPath", "Path", folderPicked.empty() ? folder : folderPicked);
        };
        view.onBackupDialog = [this] { RunDialog(); };
    }
    // The controller was given the view, engine, services and settings, so it is destroyed while
    // they still exist.
    void TearDown() override { ctl.reset(); }

    // A card listed with these groups, paused, the first file current and
    // focused in the grid, and row 0 selected.
    MainController& Listed(const std::vector<GroupSpec>& groups)
    {
        // The view, engine and settings live on from one call to the next; just the controller is
        // new. The calls, boxes and log are emptied at the end, but engine.jobs, dialogModes and
        // dialogChecks keep their content, so a test that loops or counts jobs clears them itself
        // or counts on from the old number.
        ctl = std::make_unique<MainController>(view, engine, services, *settings);
        ctl->Recordings().SetView(&view.grid);
        EXPECT_TRUE(ctl->OnInitDialog());
        ctl->Source().m_chSourceKind = 'C';
        // The state is written straight into the parts, without a load through the engine. These
        // values must agree: for 7 records the last index is 6 and the loaded count is 7.
        PartState::RecFile(ctl->Recordings()) = MakeRecords(groups);
        PartState::LastFileIndx(ctl->Recordings()) = static_cast<int>(ctl->Recordings().Records().size()) - 1;
        PartState::LoadedFiles(ctl->Sources()) = ctl->Recordings().LastFileIndx() + 1;
        // File numbers count from 1 because grid row 0 is the header, so file 1 is record 0. The
        // grid's focus row below uses the same numbering.
        PartState::CurFileIndx(ctl->Recordings()) = 1;
        PartState::SelItem(ctl->Recordings()) = 0;
        view.grid.focus = {1, 1};
        // Starting paused keeps a Pause call out of the log; the test of commands while playing
        // sets this back to 0.
        PartState::Paused(ctl->Transport()) = 1;
        ctl->SetControlState(3);
        view.rows = MakeRows(groups);
        // Cleared last, so that the calls of the set-up above do not count as the test's own.
        engine.calls.clear();
        view.boxes.clear();
        view.log.clear();
        return *ctl;
    }
    GroupOperations& Ops() { return ctl->GroupOps(); }
    // The fills of the recordings list (each asks the player for its first
    // entry) since the log was last emptied.
    int Fills() const { return Count("GetFirstFileInfo"); }

    // The modal backup dialog: opens, checks dialogChecks, and saves (or
    // closes when nothing is to be checked).
    void RunDialog()
    {
        FakeBackUpView dv;
        {
            BackUpDlgLogic logic(Ops(), dv);
            // The mode is noted before the dialog is initialised, so an opening counts even when
            // the initialisation gives up.
            dialogModes.push_back(logic.CurrentMode());
            if (logic.OnInitDialog()) {
                // The at() throws when a test asks for a row the dialog does not list, where plain
                // indexing would be undefined behaviour.
                for (int r : dialogChecks) dv.rows.at(static_cast<size_t>(r)).checked = true;
                // The fake rows are changed directly, so the logic must be told, as the list
                // control would do after a click.
                logic.OnItemChanged();
                if (dialogChecks.empty())
                    logic.OnClose();
                else
                    logic.OnSaveFile();
            }
        }
        // The copy is made after the inner scope has ended, so it also holds whatever the logic
        // did to the view while it was destroyed.
        dialog = dv;
    }

    int Count(const std::string& call) const
    {
        // Whole entries are compared: counting "Play" does not count "PlayIndex 3".
        return static_cast<int>(std::count(engine.calls.begin(), engine.calls.end(), call));
    }
    bool BoxShown(int textId) const
    {
        for (const auto& b : view.boxes)
            if (b.text == LoadUiString(textId)) return true;
        return false;
    }
    // The window is usable again after a job that did not run.
    void ExpectRecovered()
    {
        EXPECT_EQ(ctl->ControlState(), 3);
        EXPECT_FALSE(ctl->GroupOps().JobRunning());
        EXPECT_EQ(view.progressShown, 0);
        for (int id : {MainCtl::Open, MainCtl::ToolBox, MainCtl::List, MainCtl::Grid, MainCtl::Save})
            EXPECT_TRUE(view.IsControlEnabled(id)) << id;
        // A mode left set would turn the next command into the wrong job, so the sum over the four
        // must be 0.
        EXPECT_EQ(ctl->GroupOps().DeleteMode() + ctl->GroupOps().UnlockMode() + ctl->GroupOps().RepairJob() +
                      ctl->GroupOps().KmlMode(),
                  0);
    }

    // Declared first and so destroyed last: the settings file and the backup folder lie inside it.
    TestFolder m_dir{"group-ops"};
    std::string folder;
    std::string folderPicked;
    std::string iniPath;
    bool folderChosen = true;
    GroupFakeView view;
    JobFakeEngine engine;
    FakeMainServices services;
    std::unique_ptr<FailingProfile> settings;
    std::unique_ptr<MainController> ctl;
    // Row numbers of the dialog, not of the records. When empty, RunDialog closes the dialog and
    // no job comes from it.
    std::vector<int> dialogChecks;
    // One entry for each opening, in order; an unchanged size therefore proves that a command did
    // not open the dialog.
    std::vector<Mode> dialogModes;
    FakeBackUpView dialog;
};

// 1700000000 is 2023-11-14 22:13:20 UTC; file i starts 60 i seconds later.

TEST_F(GroupOperationsTest, SaveBuildsOneEntryPerCheckedGroupFromItsFirstChainedStart)
{
    // The groups hold records 0 to 1, 2 to 4 and 5 to 6. Checking rows 1 and 2 must give the
    // entries (skip 2, take 3) and (skip 5, take 2), with sequence numbers of 100 plus the first
    // record.
    Listed({{2}, {3}, {2}});
    view.Check({1, 2});
    ctl->OnCommand(MainCtl::Save);

    ASSERT_EQ(engine.jobs.size(), 1u);
    const auto& job = engine.jobs[0];
    EXPECT_EQ(job.kind, "Record");
    EXPECT_EQ(job.option, 3);
    ASSERT_EQ(job.entries.size(), 2u);
    EXPECT_EQ(job.entries[0].m_nSkip, 2);
    EXPECT_EQ(job.entries[0].m_nTake, 3);
    EXPECT_EQ(job.entries[0].m_dwSeq, 102u);
    // The name comes from the start of the group's first file: record 2 starts two minutes after
    // 22:13:20, hence 22-15-20. Names of whole groups begin with G, those from the dialog with F.
    EXPECT_EQ(job.entries[0].Path(), folder + "G2023-11-14-22-15-20");
    // The last group of the list: its real count.
    EXPECT_EQ(job.entries[1].m_nSkip, 5);
    EXPECT_EQ(job.entries[1].m_nTake, 2);
    EXPECT_EQ(job.entries[1].m_dwSeq, 105u);
    EXPECT_EQ(job.entries[1].Path(), folder + "G2023-11-14-22-18-20");
    for (const GroupJob& e : job.entries) EXPECT_EQ(e.m_dwLastIndex, 0u);

    // Stopped and waited for before the start; running, controls in state 7.
    const auto from = std::find(engine.calls.begin(), engine.calls.end(), "Sleep 500");
    ASSERT_NE(from, engine.calls.end());
    // The three calls must be neighbours in the log: the source is stopped, the wait follows, and
    // then the job starts.
    EXPECT_EQ(*(from - 1), "StopSource");
    EXPECT_EQ(*(from + 1), "RecordByGroup");
    EXPECT_EQ(ctl->ControlState(), 7);
    EXPECT_TRUE(ctl->GroupOps().JobRunning());
    EXPECT_EQ(view.progressShown, 1);
    // A save is measured in seconds of recording: five files of 50 seconds make 250 reports to
    // reach the whole.
    EXPECT_DOUBLE_EQ(Ops().JobStep(), 1.0 / 250);
    for (const auto& row : view.rows) EXPECT_FALSE(row.checked);
    EXPECT_FALSE(view.IsControlEnabled(MainCtl::Open));
}

TEST_F(GroupOperationsTest, SaveAndKmlLeaveDamagedGroupsOut)
{
    struct Case {
        int command;
        const char* kind;
    };
    for (const Case& c : {Case{MainCtl::Save, "Record"}, Case{MainCtl::Kml, "KML"}}) {
        // Listed leaves the jobs in place, so without this the second command would see the job of
        // the first.
        engine.jobs.clear();
        Listed({{2}, {1, false, true}, {1}});
        view.Check({0, 1});
        ctl->OnCommand(c.command);
        ASSERT_EQ(engine.jobs.size(), 1u) << c.kind;
        EXPECT_EQ(engine.jobs[0].kind, c.kind);
        // KML from checked rows carries option 3 like a save; from the dialog the same command
        // carries 0.
        EXPECT_EQ(engine.jobs[0].option, 3);
        // Of the two checked groups the damaged one, record 2, is dropped, which leaves one entry
        // for records 0 and 1.
        ASSERT_EQ(engine.jobs[0].entries.size(), 1u);
        EXPECT_EQ(engine.jobs[0].entries[0].m_nSkip, 0);
        EXPECT_EQ(engine.jobs[0].entries[0].m_nTake, 2);
    }
}

TEST_F(GroupOperationsTest, OnlyDamagedChecked_SaveOpensTheDialogAndKmlStartsNothing)
{
    Listed({{2}, {1, false, true}});
    view.Check({1});
    ctl->OnCommand(MainCtl::Save);
    // With the damaged group left out nothing remains to save, and the command goes on as if no
    // row were checked: it opens the dialog. KML below ends without a dialog and without the
    // failure box.
    ASSERT_EQ(dialogModes.size(), 1u);
    EXPECT_EQ(dialogModes[0], Mode::Backup);
    EXPECT_TRUE(engine.jobs.empty());

    Listed({{2}, {1, false, true}});
    view.Check({1});
    ctl->OnCommand(MainCtl::Kml);
    EXPECT_EQ(dialogModes.size(), 1u);
    EXPECT_TRUE(engine.jobs.empty());
    EXPECT_FALSE(BoxShown(MainText::JobFailed));
    ExpectRecovered();
}

TEST_F(GroupOperationsTest, StarterAnsweringFalseRecoversWith328)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"save",
         [this] {
             view.Check({0});
             ctl->OnCommand(MainCtl::Save);
         }},
        {"delete",
         [this] {
             view.Check({0});
             ctl->OnSkinButton(MainCtl::Delete);
         }},
        {"unlock",
         [this] {
             view.Check({0});
             ctl->OnSkinButton(MainCtl::Unlock);
         }},
        {"dialog save",
         [this] {
             dialogChecks = {0};
             ctl->OnCommand(MainCtl::Save);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first group is locked so that the unlock case has something to unlock.
        Listed({{2, true}, {1}});
        // This must come before the case runs, because the dialog case sets its own rows.
        dialogChecks.clear();
        engine.answer = false;
        engine.jobs.clear();
        c.run();
        // The engine records the job and then refuses it, so one job here proves that the start
        // was tried and that the box is not from an earlier stop.
        ASSERT_EQ(engine.jobs.size(), 1u);
        EXPECT_TRUE(BoxShown(MainText::JobFailed));
        ExpectRecovered();
    }
}

// The backup folder is taken whole however deep it lies, by the group
// commands and the backup dialog alike; an output name the system refuses
// for its length is named in a box with the system's reason and starts no
// job, so nothing is written anywhere.
TEST_F(GroupOperationsTest, SaveTakesTheBackupFolderWholeOrSaysTheSystemRefusesIt)
{
    // A folder of 200-byte names down to `bytes` bytes.
    auto deep = [this](size_t bytes) {
        std::string path = m_dir.Path().string();
        while (bytes - path.size() - 1 > 200) path += "/" + std::string(200, 'd');
        path += "/" + std::string(bytes - path.size() - 1, 'e');
        fs::create_directories(path);
        return path + "/";
    };
    struct Case {
        const char* what;
        size_t bytes;
        bool dialog;
        bool started;
    } cases[] = {
        {"a folder of 3000 bytes", 3000, false, true},
        {"the same from the backup dialog", 3000, true, true},
        {"a folder whose output names pass the system's limit", 4080, false, false},
        {"the same from the backup dialog", 4080, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folderPicked = deep(c.bytes);
        ASSERT_EQ(folderPicked.size(), c.bytes + 1);
        Listed({{2}, {1}});
        engine.jobs.clear();
        dialogChecks.clear();
        if (c.dialog)
            dialogChecks = {0};
        else
            view.Check({0});
        ctl->OnCommand(MainCtl::Save);
        if (c.started) {
            ASSERT_EQ(engine.jobs.size(), 1u);
            EXPECT_EQ(engine.jobs[0].entries[0].Path(),
                      folderPicked + (c.dialog ? "F2023-11-14-22-13-20" : "G2023-11-14-22-13-20"));
            EXPECT_TRUE(view.boxes.empty());
            continue;
        }
        EXPECT_TRUE(engine.jobs.empty());
        ASSERT_EQ(view.boxes.size(), 1u);
        // Searching backwards from position 0 can match at the start alone, so this checks that
        // the text begins with the complete folder, not a shortened one.
        EXPECT_EQ(view.boxes[0].text.rfind(folderPicked, 0), 0u) << view.boxes[0].text;
        EXPECT_NE(view.boxes[0].text.find(std::strerror(ENAMETOOLONG)), std::string::npos) << view.boxes[0].text;
        EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Exclamation);
        if (!c.dialog) ExpectRecovered();
    }

    // A delete does not write under the folder: it starts whatever its length.
    const std::string deepest = deep(4080);
    std::ofstream(iniPath) << "[FolderPath]\nPath=" << deepest << "\n";
    Listed({{2}, {1}});
    engine.jobs.clear();
    view.Check({0});
    ctl->OnSkinButton(MainCtl::Delete);
    ASSERT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(engine.jobs[0].kind, "Delete");
    // For checked groups the delete entry holds the bare name without the folder, so the folder's
    // length does not count.
    EXPECT_EQ(engine.jobs[0].entries[0].Path(), "G2023-11-14-22-13-20");
}

TEST_F(GroupOperationsTest, DialogMergesAdjacentFilesWithTheModesOption)
{
    struct Case {
        const char* name;
        bool locked;
        std::function<void()> run;
        const char* kind;
        int option;
    };
    const std::vector<Case> cases = {
        {"backup", false, [this] { ctl->OnCommand(MainCtl::Save); }, "Record", 3},
        {"delete", false, [this] { ctl->OnSkinButton(MainCtl::Delete); }, "Delete", 0},
        {"unlock", true, [this] { ctl->OnSkinButton(MainCtl::Unlock); }, "Unlock", 0},
        {"kml", false, [this] { ctl->OnSkinButton(MainCtl::Kml); }, "KML", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog shows the selected group, row 0, so its rows 0 to 8 are records 0 to 8. The
        // unlock dialog lists locked files, hence the lock for that case.
        Listed({{9, c.locked}, {2}});
        engine.jobs.clear();
        dialogChecks = {4, 5, 7};
        c.run();
        ASSERT_EQ(engine.jobs.size(), 1u);
        const auto& job = engine.jobs[0];
        EXPECT_EQ(job.kind, c.kind);
        EXPECT_EQ(job.option, c.option);
        // Rows 4 and 5 are neighbours and become one entry with take 2; the gap at 6 starts a new
        // entry for row 7. The names follow the first file of each run: four minutes after
        // 22:13:20 is 22-17-20, seven minutes is 22-20-20.
        ASSERT_EQ(job.entries.size(), 2u);
        EXPECT_EQ(job.entries[0].m_nSkip, 4);
        EXPECT_EQ(job.entries[0].m_nTake, 2);
        EXPECT_EQ(job.entries[0].m_dwSeq, 104u);
        EXPECT_EQ(job.entries[0].Path(), folder + "F2023-11-14-22-17-20");
        EXPECT_EQ(job.entries[1].m_nSkip, 7);
        EXPECT_EQ(job.entries[1].m_nTake, 1);
        EXPECT_EQ(job.entries[1].Path(), folder + "F2023-11-14-22-20-20");
        EXPECT_EQ(ctl->ControlState(), 7);
        // Unlocked files lose their marks before the job ends (a reload
        // follows).
        if (c.locked) {
            EXPECT_EQ(ctl->Recordings().Records()[4].m_byLock, 0);
        }
    }
}

TEST_F(GroupOperationsTest, DeletingAGroupBeforeTheFocusedFileKeepsThatFileFocused)
{
    // Checked rows: the focused file (record 5, group 2) moves down by the
    // two files of group 0.
    Listed({{2}, {3}, {2}});
    PartState::CurFileIndx(ctl->Recordings()) = 6;
    view.grid.focus = {6, 1};
    view.Check({0});
    ctl->OnSkinButton(MainCtl::Delete);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, LoadUiString(351));
    ASSERT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(engine.jobs[0].kind, "Delete");
    EXPECT_EQ(engine.jobs[0].entries[0].m_nTake, 2);
    // A delete is measured in files, not in seconds: two files give a step of one half.
    EXPECT_DOUBLE_EQ(Ops().JobStep(), 0.5);
    // The return index counts from 0: file 6 is record 5, and with two records gone before it the
    // same file is record 3.
    EXPECT_EQ(Ops().ReturnFileIndx(), 3);

    // This is what the card holds after the delete. The fake engine does not work it out from the
    // job, so the list and the load count must be set to agree.
    engine.fileInfos = FileInfos({{3}, {2}});
    engine.loadCount = 5;
    engine.calls.clear();
    ctl->OnEngineMessage(WM_JOB_FINISHED, 0, 0);
    const std::vector<std::string> reload = {"StopSource", "LoadFileEntry", "Close", "LoadFileList", "PlayIndex 3"};
    std::vector<std::string> seen;
    // Other calls are left out but order and repeats are kept, so a second stop or load would fail
    // the comparison.
    for (const auto& call : engine.calls)
        if (std::find(reload.begin(), reload.end(), call) != reload.end()) seen.push_back(call);
    EXPECT_EQ(seen, reload);
    EXPECT_EQ(Fills(), 1);
    // Return index 3 becomes file 4, counted from 1. In the new list of three and two files that
    // is the first file of the second group, hence row 1 below.
    EXPECT_EQ(ctl->Recordings().CurFileIndx(), 4);
    EXPECT_EQ(ctl->Recordings().SelItem(), 1);
    EXPECT_EQ(Ops().ReturnFileIndx(), 0);
    EXPECT_EQ(ctl->GroupOps().DeleteMode(), 0);
    EXPECT_FALSE(ctl->GroupOps().JobRunning());
    EXPECT_TRUE(view.IsControlEnabled(MainCtl::List));

    // The dialog: the checked files at or before the focused one count.
    Listed({{2}, {3}, {2}});
    PartState::CurFileIndx(ctl->Recordings()) = 6;
    view.grid.focus = {6, 1};
    PartState::SelItem(ctl->Recordings()) = 1;
    // The dialog shows group 1, records 2 to 4, so the checks mean records 2 and 4. Both lie
    // before record 5, which again gives 5 - 2 = 3.
    dialogChecks = {0, 2};
    ctl->OnSkinButton(MainCtl::Delete);
    EXPECT_EQ(Ops().ReturnFileIndx(), 3);
}

TEST_F(GroupOperationsTest, DeleteMakesTheGridsFocusedFileTheCurrentOne)
{
    // The grid's focus cell may be ahead of the current file (1): the delete
    // takes the focused file, as a click would, and counts from it.
    struct Case {
        CCellID focus;
        int current;    // CurFileIndx() afterwards
        int moveKind;   // MoveKind() afterwards
        int moveCount;  // MoveCount() afterwards
        int returnIdx;  // ReturnFileIndx()
        int jobs;       // delete jobs started
    };
    const Case cases[] = {
        {{6, 1}, 6, 3, 5, 3, 1},   // file 6: group 0's two files go before it
        {{1, 1}, 1, 1, 0, -2, 1},  // file 1: its own group goes (clamped on reload)
        {{0, 1}, 1, 0, 0, 0, 0},   // the header row: nothing happens
        {{8, 1}, 1, 0, 0, 0, 0},   // past the last file: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus.row);
        // Listed makes file 1 current, so a move count of 5 for focus row 6 is the way from file 1
        // to file 6.
        Listed({{2}, {3}, {2}});
        engine.jobs.clear();
        view.grid.focus = c.focus;
        view.Check({0});
        ctl->OnSkinButton(MainCtl::Delete);
        EXPECT_EQ(ctl->Recordings().CurFileIndx(), c.current);
        EXPECT_EQ(ctl->Recordings().MoveKind(), c.moveKind);
        EXPECT_EQ(ctl->Recordings().MoveCount(), c.moveCount);
        // For file 1 the sum is record 0 less the two deleted files, so the index may be negative
        // until the reload.
        EXPECT_EQ(Ops().ReturnFileIndx(), c.returnIdx);
        EXPECT_EQ(static_cast<int>(engine.jobs.size()), c.jobs);
    }
}

TEST_F(GroupOperationsTest, CancelledQuestionsLeaveNoModeBehind)
{
    for (int command : {MainCtl::Unlock, MainCtl::Delete}) {
        Listed({{2, true}, {1}});
        view.Check({0, 1});
        // One answer is queued, for the question that the command asks before it starts anything.
        view.boxAnswers = {MainView::kCancel};
        dialogModes.clear();
        ctl->OnSkinButton(command);
        EXPECT_TRUE(engine.jobs.empty());
        EXPECT_EQ(ctl->GroupOps().UnlockMode() + ctl->GroupOps().DeleteMode(), 0);
        for (const auto& row : view.rows) EXPECT_FALSE(row.checked);
        // The cancel has cleared the checks, so this save opens the dialog, whose mode is taken
        // from the group operations: a delete or unlock mode left behind would show here in place
        // of Backup.
        ctl->OnCommand(MainCtl::Save);
        ASSERT_EQ(dialogModes.size(), 1u);
        EXPECT_EQ(dialogModes[0], Mode::Backup);
    }
}

TEST_F(GroupOperationsTest, ADeleteFailingWithMinus9AloneIsNeverRepeatedByASave)
{
    Listed({{2}, {1}});
    view.Check({0});
    ctl->OnSkinButton(MainCtl::Delete);
    ASSERT_EQ(engine.jobs.size(), 1u);
    // The error comes alone, without a job-finished message after it, so the mode must be cleared
    // by the error itself.
    ctl->OnEngineMessage(WM_PLAYER_ERROR, 0, -9);

    view.Check({1});
    ctl->OnCommand(MainCtl::Save);
    ASSERT_EQ(engine.jobs.size(), 2u);
    EXPECT_EQ(engine.jobs[1].kind, "Record");

    // And by the dialog road.
    dialogChecks = {0};
    ctl->OnSkinButton(MainCtl::Delete);
    ASSERT_EQ(engine.jobs.size(), 3u);
    EXPECT_EQ(engine.jobs[2].kind, "Delete");
    ctl->OnEngineMessage(WM_PLAYER_ERROR, 0, -9);
    // No row is checked now, so the save goes through the dialog, where dialogChecks still picks
    // row 0. A delete mode that survived the error would start a second delete.
    ctl->OnCommand(MainCtl::Save);
    ASSERT_EQ(engine.jobs.size(), 4u);
    EXPECT_EQ(engine.jobs[3].kind, "Record");
}

TEST_F(GroupOperationsTest, AProtectedGroupAsks354Once)
{
    Listed({{3, true}, {1}});
    // No row of the main list is checked, so the delete takes the dialog road for the selected
    // group. The question comes before the dialog and is asked once, although the group has three
    // protected files.
    dialogChecks = {1};
    ctl->OnSkinButton(MainCtl::Delete);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "The protection of this group want to delete it ?");
    ASSERT_EQ(dialogModes.size(), 1u);
    EXPECT_EQ(dialogModes[0], Mode::Delete);
    ASSERT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(engine.jobs[0].kind, "Delete");

    // Cancel: no dialog.
    Listed({{3, true}, {1}});
    view.boxAnswers = {MainView::kCancel};
    ctl->OnSkinButton(MainCtl::Delete);
    // Still the one opening from the first half: after the cancel the dialog did not open.
    EXPECT_EQ(dialogModes.size(), 1u);
    EXPECT_EQ(ctl->GroupOps().DeleteMode(), 0);
}

TEST_F(GroupOperationsTest, ProgressStaysWithin100AndZeroLengthDividesNothing)
{
    Listed({{1}, {1}});
    view.Check({0});
    ctl->OnCommand(MainCtl::Save);  // 50 s: 2 % per report
    // Sixty reports of 2 % would add up to 120 %, so the upper limit is really reached.
    for (int i = 0; i < 60; ++i) ctl->OnEngineMessage(WM_JOB_PROGRESS, 0, 0);
    ASSERT_FALSE(view.progress.empty());
    for (int p : view.progress) EXPECT_LE(p, 100);
    EXPECT_GE(view.progress.back(), 98);

    // No length (no frames) and a dialog job with no length.
    for (bool dialogRoad : {false, true}) {
        Listed({{1}, {1}});
        // With the end of each chain at 0 the recording has no length, and a step of one divided
        // by the seconds would be infinite.
        for (auto& r : PartState::RecFile(ctl->Recordings())) r.m_tChainEnd = 0;
        view.progress.clear();
        if (dialogRoad)
            dialogChecks = {0};
        else
            view.Check({0});
        ctl->OnCommand(MainCtl::Save);
        ASSERT_FALSE(engine.jobs.empty());
        ctl->OnEngineMessage(WM_JOB_PROGRESS, 0, 0);
        EXPECT_TRUE(std::isfinite(Ops().JobProgress()));
        EXPECT_EQ(view.progress, std::vector<int>{0});
    }
}

TEST_F(GroupOperationsTest, GetFolderPathRoads)
{
    struct Case {
        const char* name;
        const char* stored;  // the key's value; "*" the existing folder
        bool chosen;
        bool iniExists;
        bool writeFails;
        int result;
        std::vector<int> boxes;
    };
    const std::vector<Case> cases = {
        {"set", "*", true, true, false, 1, {}},
        {"empty, cancelled", "", false, true, false, 0, {326, 327}},
        {"missing folder, chosen", "/nonexistent/dir/", true, true, false, 1, {326}},
        {"no settings file", "*", true, false, false, 0, {328}},
        {"write fails", "*", true, true, true, 0, {310}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listed({{1}});
        // The value is stored before failWrites is set; the other way round the case would fail in
        // its own set-up.
        settings->WriteString("FolderPath", "Path", std::string(c.stored) == "*" ? folder : c.stored);
        folderChosen = c.chosen;
        if (!c.iniExists) services.files.erase(iniPath);
        settings->failWrites = c.writeFails;
        EXPECT_EQ(Ops().Get_FolderPath(), c.result);
        std::vector<std::string> texts;
        for (const auto& b : view.boxes) texts.push_back(b.text);
        std::vector<std::string> expected;
        for (int id : c.boxes) expected.push_back(LoadUiString(id));
        // The complete list is compared in order, so an extra box fails the case as well as a
        // missing one.
        EXPECT_EQ(texts, expected);
        // Both switches outlive Listed and would otherwise carry over into the next case.
        settings->failWrites = false;
        services.files.insert(iniPath);
    }
}

TEST_F(GroupOperationsTest, SaveStopsWhenNoFolderIsChosenOrNoneExists)
{
    Listed({{1}});
    view.Check({0});
    // A cancel in the browser that a save opens is silent, unlike the road above, where an empty
    // stored path brings up 326 and 327.
    folderChosen = false;
    ctl->OnCommand(MainCtl::Save);
    EXPECT_TRUE(engine.jobs.empty());
    EXPECT_TRUE(view.boxes.empty());

    // Chosen, but the stored folder is gone: 326, the browser again, 327.
    folderChosen = true;
    // The hook stores this path each time the browser is opened, so the second choice fails like
    // the first and the save gives up instead of asking for ever.
    folderPicked = "/nonexistent/dir/";
    ctl->OnCommand(MainCtl::Save);
    EXPECT_TRUE(engine.jobs.empty());
    EXPECT_TRUE(BoxShown(326));
    EXPECT_TRUE(BoxShown(327));
    // The window must be usable again after giving up, so turning it on has to be the last thing
    // logged.
    EXPECT_EQ(view.log.back(), "window on");
}

TEST_F(GroupOperationsTest, RepairRowsBuildTheirEntriesFromTheirOwnRecords)
{
    // Damaged files at records 3 and 6 (groups 2 and 4); group 0 selected.
    Listed({{2}, {1}, {1, false, true}, {2}, {1, false, true}});
    // The repair dialog lists the damaged files of the whole card, not those of the selected
    // group, so its rows 0 and 1 stand for records 3 and 6.
    dialogChecks = {0, 1};
    ctl->OnSkinButton(MainCtl::Repair);
    ASSERT_EQ(dialogModes.size(), 1u);
    EXPECT_EQ(dialogModes[0], Mode::Repair);
    ASSERT_EQ(dialog.rows.size(), 2u);
    // The row shows the number of the file's group counted from 1: groups 2 and 4 are "3" and "5".
    EXPECT_EQ(dialog.rows[0].id, "3");
    EXPECT_EQ(dialog.rows[1].id, "5");
    EXPECT_EQ(dialog.rows[0].end, "??: ??: ??");
    EXPECT_EQ(dialog.texts[BackUpCtl::SizeText], "?   MB");
    ASSERT_EQ(engine.jobs.size(), 1u);
    const auto& job = engine.jobs[0];
    EXPECT_EQ(job.kind, "Repair");
    EXPECT_EQ(job.option, 0);
    ASSERT_EQ(job.entries.size(), 2u);
    EXPECT_EQ(job.entries[0].m_nSkip, 3);
    EXPECT_EQ(job.entries[0].m_dwSeq, 103u);
    // A repair entry also carries the record's own index, where a save leaves this field at 0.
    EXPECT_EQ(job.entries[0].m_dwLastIndex, 3u);
    EXPECT_EQ(job.entries[1].m_nSkip, 6);
    EXPECT_EQ(job.entries[1].m_dwSeq, 106u);
    EXPECT_EQ(job.entries[1].m_dwLastIndex, 6u);
    // The mode chooses what the dialog shows and is off again once it has closed; the job flag
    // stays until the engine reports the end.
    EXPECT_EQ(ctl->GroupOps().RepairJob(), 1);
    EXPECT_EQ(Ops().RepairMode(), 0);
    EXPECT_DOUBLE_EQ(Ops().JobStep(), 0.25);

    // Checked damaged rows of the list: the repair job with option 0, and
    // its end reloads; the message when the engine reports it.
    Listed({{2}, {1, false, true}});
    view.Check({0, 1});
    ctl->OnSkinButton(MainCtl::Repair);
    // The second job is added to the first because Listed does not empty the jobs. The checked
    // rows start it directly, although dialogChecks is still set.
    ASSERT_EQ(engine.jobs.size(), 2u);
    EXPECT_EQ(engine.jobs[1].kind, "Repair");
    ASSERT_EQ(engine.jobs[1].entries.size(), 1u);
    // Row 0 is checked too but is not damaged, so the one entry is for record 2.
    EXPECT_EQ(engine.jobs[1].entries[0].m_nSkip, 2);
    engine.fileInfos = FileInfos({{2}, {1}});
    ctl->OnEngineMessage(WM_REPAIR_COMPLETE, 0, 0);
    ctl->OnEngineMessage(WM_JOB_FINISHED, 0, 0);
    EXPECT_EQ(view.boxes.back().text, "Repair complete!!");
    EXPECT_EQ(view.boxes.back().icon, MainView::Icon::Information);
    EXPECT_EQ(Fills(), 1);
    EXPECT_EQ(ctl->GroupOps().RepairJob(), 0);
}

TEST_F(GroupOperationsTest, JobNoticeShowsItsTextWithTheInformationIcon)
{
    Listed({{1}});
    ctl->OnEngineMessage(WM_JOB_NOTICE, 0, JOB_NOTICE_DISK_FULL);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Make sure the disk capacity is adequate !!");
    EXPECT_EQ(view.boxes[0].caption, "");
    EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Information);
}

TEST_F(GroupOperationsTest, CommandsWhilePlayingPauseOnceAndTheMapComesBackAfterTheDialog)
{
    for (int command : {MainCtl::Save, MainCtl::Unlock, MainCtl::Delete, MainCtl::Kml}) {
        Listed({{2}, {1}});
        view.mapWindow = true;
        // The view is shared by the four commands, so the count starts again for each.
        view.mapHideShows = 0;
        // Listed leaves the player paused; both the part's flag and the engine must say playing
        // for the command to have something to pause.
        PartState::Paused(ctl->Transport()) = 0;
        engine.playing = true;
        command == MainCtl::Save ? ctl->OnCommand(command) : ctl->OnSkinButton(command);
        EXPECT_EQ(Count("Pause"), 1) << command;
        // dialogChecks is empty, so the dialog closes without a job, and even then playing is not
        // taken up again.
        EXPECT_EQ(Count("Play"), 0) << command;
        EXPECT_GE(view.mapPauses, 1) << command;
        EXPECT_EQ(view.mapHideShows, 1) << command;
    }
}

TEST_F(GroupOperationsTest, JobEndOnDiskFilesTurnsTheirButtonsOffAgain)
{
    Listed({{1}, {1}});
    // Set after Listed, which makes the source a card. The end of a job turns the controls on
    // again, and for disk files these four must then go off once more.
    ctl->Source().m_chSourceKind = 'F';
    dialogChecks = {0};
    ctl->OnSkinButton(MainCtl::Kml);
    ASSERT_EQ(engine.jobs.size(), 1u);
    ctl->OnEngineMessage(WM_JOB_FINISHED, 0, 0);
    for (int id : {MainCtl::Save, MainCtl::Delete, MainCtl::Unlock, MainCtl::Repair})
        EXPECT_FALSE(view.IsControlEnabled(id)) << id;
    EXPECT_TRUE(view.IsControlEnabled(MainCtl::Kml));
    EXPECT_EQ(ctl->GroupOps().KmlMode(), 0);
    // A KML job changes nothing in the list, so its end does not fill it again.
    EXPECT_EQ(Fills(), 0);
}

TEST_F(GroupOperationsTest, AReloadThatFindsNothingIsALostSource)
{
    Listed({{1}, {1}});
    view.Check({0});
    ctl->OnSkinButton(MainCtl::Unlock);
    // The load after the unlock answers with no files. The list is then not filled, and the
    // controls go to state 2 instead of back to 3.
    engine.loadCount = 0;
    ctl->OnEngineMessage(WM_JOB_FINISHED, 0, 0);
    EXPECT_EQ(Fills(), 0);
    EXPECT_FALSE(ctl->GroupOps().JobRunning());
    EXPECT_EQ(ctl->ControlState(), 2);
}

// ------------------------------------------------------------- the dialog

TEST_F(GroupOperationsTest, DialogCaptionsColumnsAndRowsPerMode)
{
    struct Case {
        const char* name;
        std::function<void()> setMode;
        const char* caption;
        const char* all;
        const char* size;  // null: hidden
        std::vector<std::string> ids;
        const char* firstStart;
    };
    const std::vector<Case> cases = {
        {"repair",
         [this] { Ops().SetRepairMode(true); },
         "Repair",
         "Repair all",
         "?   MB",
         {"3"},
         "2023/11/14 22:17:20"},
        {"delete",
         [this] { PartState::SetModes(Ops(), 1, 0, 0, 0); },
         "Delete",
         "Delete all",
         "0   MB",
         {"G2-1", "G2-2", "G2-3"},
         "2023/11/14 22:14:20"},
        {"unlock",
         [this] { PartState::SetModes(Ops(), 0, 1, 0, 0); },
         "UnLock",
         "UnLock All",
         "0   MB",
         {"G2-1", "G2-3"},
         "2023/11/14 22:14:20"},
        {"kml",
         [this] { PartState::SetModes(Ops(), 0, 0, 0, 1); },
         "Output KML",
         "All output",
         nullptr,
         {"G2-1", "G2-2", "G2-3"},
         "2023/11/14 22:14:20"},
        {"backup", [] {}, "BackUp", "SaveAll", "0   MB", {"G2-1", "G2-2", "G2-3"}, "2023/11/14 22:14:20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listed({{1}, {3}, {1, false, true}});
        // Two files of the shown group are locked, each by a different bit, and the one between
        // them is not. Either bit is enough for the unlock dialog, which lists G2-1 and G2-3 and
        // skips G2-2.
        PartState::RecFile(ctl->Recordings())[1].m_byLock = 0x08;
        PartState::RecFile(ctl->Recordings())[3].m_byLock = 0x02;
        // Group 1, records 1 to 3, is shown by every mode but repair, which lists the damaged
        // record 4 by its group number 3 and its start four minutes after 22:13:20.
        PartState::SelItem(ctl->Recordings()) = 1;
        c.setMode();
        FakeBackUpView dv;
        {
            BackUpDlgLogic logic(Ops(), dv);
            EXPECT_TRUE(logic.OnInitDialog());
            EXPECT_EQ(dv.caption, c.caption);
            // The save button repeats the caption in each mode except backup, where it reads
            // SaveFile.
            EXPECT_EQ(dv.texts[BackUpCtl::SaveFile], std::string(c.caption) == "BackUp" ? "SaveFile" : c.caption);
            EXPECT_EQ(dv.texts[BackUpCtl::SaveAll], c.all);
            if (c.size)
                EXPECT_EQ(dv.texts[BackUpCtl::SizeText], c.size);
            else
                EXPECT_TRUE(dv.hidden[BackUpCtl::SizeText]);
            const std::vector<std::pair<std::string, int>> columns = {{"ID", 80}, {"StartTime", 120}, {"EndTime", 130}};
            EXPECT_EQ(dv.columns, columns);
            std::vector<std::string> ids;
            for (const auto& r : dv.rows) ids.push_back(r.id);
            EXPECT_EQ(ids, c.ids);
            EXPECT_EQ(dv.rows[0].start, c.firstStart);
            EXPECT_TRUE(dv.hidden[BackUpCtl::BothChannels]);
            // The box is hidden but still checked, so its state holds without the user seeing it.
            EXPECT_TRUE(dv.IsChecked(BackUpCtl::BothChannels));
            // The group has locked files in every case, yet the flag is set in unlock mode alone.
            EXPECT_EQ(logic.m_bHasLocked, std::string(c.name) == "unlock" ? 1 : 0);
        }
        // The test turned this mode on itself and turns it off by hand; the three modes checked
        // below must be gone without help once the logic is destroyed.
        Ops().SetRepairMode(false);
        // Closed without a job: no mode stays.
        EXPECT_EQ(ctl->GroupOps().DeleteMode() + ctl->GroupOps().UnlockMode() + ctl->GroupOps().KmlMode(), 0);
    }
}

TEST_F(GroupOperationsTest, DialogWithoutASelectedGroupSays303AndCloses)
{
    Listed({{1}});
    // Row 5 does not exist in a list of one group, which stands for no usable selection. The
    // dialog must end itself before it reads any record.
    PartState::SelItem(ctl->Recordings()) = 5;
    FakeBackUpView dv;
    BackUpDlgLogic logic(Ops(), dv);
    EXPECT_FALSE(logic.OnInitDialog());
    EXPECT_EQ(dv.boxes, std::vector<std::string>{"Please select the file!!"});
    EXPECT_EQ(dv.endResult, MainView::kOk);
    EXPECT_TRUE(dv.rows.empty());
}

TEST_F(GroupOperationsTest, DialogSizeTexts)
{
    // With something checked, a size of 0 is shown as 1, and a fraction is cut off, not rounded:
    // 37.9 gives 37. Nothing checked or a negative size gives the question mark.
    struct Case {
        double mb;
        bool any;
        const char* text;
    };
    for (const Case& c :
         {Case{0, false, "?   MB"}, Case{0, true, "1  MB"}, Case{37.9, true, "37  MB"}, Case{-1, true, "?   MB"}})
        EXPECT_EQ(BackUpDlgLogic::SizeLabel(c.mb, c.any), c.text) << c.mb;

    // The sum of the checked rows; SaveAll checks every row, and unchecking
    // one clears it again.
    Listed({{3}});
    FakeBackUpView dv;
    BackUpDlgLogic logic(Ops(), dv);
    ASSERT_TRUE(logic.OnInitDialog());
    dv.rows[0].checked = dv.rows[2].checked = true;
    logic.OnItemChanged();
    // Two of three equal files make 22 and all three 33, so the label follows the sum of the
    // checked rows.
    EXPECT_EQ(dv.texts[BackUpCtl::SizeText], "22  MB");
    // The box is set first, as a click would do, because OnSaveAll acts on its state; the item
    // change then brings the size up to date.
    dv.checks[BackUpCtl::SaveAll] = true;
    logic.OnSaveAll();
    logic.OnItemChanged();
    EXPECT_EQ(dv.texts[BackUpCtl::SizeText], "33  MB");
    dv.rows[1].checked = false;
    logic.OnItemChanged();
    EXPECT_FALSE(dv.IsChecked(BackUpCtl::SaveAll));
    EXPECT_EQ(logic.m_bAllChecked, 0);
}

}  // namespace
