// The recordings list and file grid handlers with a scripted engine and
// recorded controls (TZ=UTC): the fill and its failure, the grid build,
// list and grid clicks (the file opened, the queue drained, repeat off),
// double clicks, the player's moves to the next file with the map's marks,
// the scroll arithmetic and the guards.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "RecordingsFakes.h"
#include "PartState.h"
#include "ReportReceiver.h"
#include "app/windows/EngineNotifySink.h"
#include "app/windows/EngineReportPump.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingsPart.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "engine/GpsValEntry.h"
#include "platform/Trace.h"
#include "ui/logic/ProfileFile.h"

namespace {

class RecordingsPartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
        ctl.Recordings().SetView(&view.ui);
        ctl.Transport().TakePlayer();
        ctl.Source().m_chSourceKind = 'C';
    }
    // A card with these groups listed and its grid built, as after an open.
    void Listed(const std::vector<int>& groups)
    {
        engine.fileInfos = MakeGroups(groups);
        PartState::LoadedFiles(ctl.Sources()) = static_cast<int>(engine.fileInfos.size());
        ASSERT_EQ(ctl.Recordings().FillGroupList(), 1);
        ctl.Recordings().SetGridDate();
        engine.calls.clear();
        view.log.clear();
        ui().log.clear();
    }
    FakeRecordingsView& ui() { return view.ui; }
    // A press and release on a grid cell as the grid reports them.
    void ClickCell(int row, int column, bool dbl = false)
    {
        ctl.Recordings().OnGridSelChanging(row);
        // A press on the header leaves the focus where it was.
        if (row >= 1) ui().GridSetFocusCell(row, column);
        if (dbl)
            ctl.Recordings().OnLDButtonDownGrid();
        else
            ctl.Recordings().OnLButtonDownGrid();
    }
    bool Called(const std::string& call) const
    {
        return std::find(engine.calls.begin(), engine.calls.end(), call) != engine.calls.end();
    }
    int Index(const std::vector<std::string>& log, const std::string& entry) const
    {
        auto it = std::find(log.begin(), log.end(), entry);
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    }

    velkor::TraceCapture quiet;
    ProfileFile settings{testing::TempDir() + "recordings-part/Default_Folder.ini"};
    FakeRecordingsMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    MainController ctl{view, engine, services, settings};
};

}  // namespace

TEST_F(RecordingsPartTest, FillListsTheGroupsAndTheGridTheFiles)
{
    engine.fileInfos = MakeGroups({2, 3});
    engine.fileInfos[1].sizeMiB = 100;
    PartState::SetJobRunning(ctl.GroupOps(), 1);
    PartState::MoveKind(ctl.Recordings()) = 3;
    PartState::MoveCount(ctl.Recordings()) = 2;
    ASSERT_EQ(ctl.Recordings().FillGroupList(), 1);
    EXPECT_EQ(ctl.Recordings().LastFileIndx(), 4);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 1);
    EXPECT_EQ(ctl.Recordings().MoveKind(), 0);
    EXPECT_EQ(ctl.Recordings().MoveCount(), 0);
    EXPECT_FALSE(ctl.GroupOps().JobRunning());
    EXPECT_TRUE(view.enabled[MainCtl::PositionSlider]);
    EXPECT_TRUE(view.enabled[MainCtl::VolumeSlider]);
    ASSERT_EQ(ui().rows.size(), 2u);
    EXPECT_EQ(ui().rows[0].text,
              (std::array<std::string, 5>{"001", "HD", "2017/03/05 14:30:00", "00:02:00", "228 MB"}));
    EXPECT_EQ(ui().rows[1].text,
              (std::array<std::string, 5>{"002", "HD", "2017/03/05 14:32:00", "00:03:00", "384 MB"}));
    EXPECT_EQ(ctl.Recordings().RowToFileIndex(1), 2);

    ctl.Recordings().SetGridDate();
    EXPECT_EQ(ui().grid.RowCount(), 22);  // 530 px: the header and 21 rows
    EXPECT_EQ(ui().grid.ColumnCount(), 2);
    EXPECT_EQ(ui().grid.ColumnWidth(1), 208);
    EXPECT_EQ(ui().grid.RowHeight(0), 21);
    EXPECT_EQ(ui().grid.RowHeight(21), 24);
    EXPECT_EQ(ui().cells[std::make_pair(5, 0)].text, "G2-3");
    EXPECT_EQ(ui().focus, CCellID(1, 1));
    EXPECT_EQ(ui().SelectedListRow(), 0);
    EXPECT_EQ(ctl.Recordings().SelItem(), 0);
    EXPECT_TRUE(view.enabled[MainCtl::Grid]);

    // No source: the rows that fit, empty, and the grid stays disabled.
    PartState::LastFileIndx(ctl.Recordings()) = -1;
    ctl.Recordings().SetGridDate();
    EXPECT_EQ(ui().grid.RowCount(), 22);
    EXPECT_EQ(ui().cells[std::make_pair(1, 0)].text, "");
    EXPECT_FALSE(view.enabled[MainCtl::Grid]);
}

TEST_F(RecordingsPartTest, NoEntryOrNoMemory)
{
    engine.fileInfos.clear();
    PartState::Status(ctl.Sources()) = "Working";
    EXPECT_EQ(ctl.Recordings().FillGroupList(), 0);
    EXPECT_EQ(ctl.Recordings().LastFileIndx(), -1);
    EXPECT_EQ(ctl.Sources().Status(), "");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, LoadUiString(MainText::NoVideoData));
    EXPECT_EQ(view.boxes[0].caption, LoadUiString(MainText::Warning));
    EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Exclamation);
    EXPECT_TRUE(ui().rows.empty());

    // A source kind that lists nothing does not ask the player.
    engine.fileInfos = MakeGroups({1});
    ctl.Source().m_chSourceKind = 0;
    engine.calls.clear();
    EXPECT_EQ(ctl.Recordings().FillGroupList(), 0);
    EXPECT_TRUE(engine.calls.empty());

    // Out of memory while the counts change: a box, no cells, no focus.
    ctl.Source().m_chSourceKind = 'C';
    ASSERT_EQ(ctl.Recordings().FillGroupList(), 1);
    view.boxes.clear();
    ui().throwOnCounts = true;
    ctl.Recordings().SetGridDate();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Stop);
    EXPECT_TRUE(ui().cells.empty());
    EXPECT_FALSE(ui().focus.IsValid());
}

TEST_F(RecordingsPartTest, ListClickOpensTheGroupsFirstFileAndDrainsTheQueue)
{
    Listed({2, 3, 1});
    // The reports the window hands to the controller.
    std::vector<uint32_t> handled;
    ReportReceiver receiver;
    EngineReportPump pump(&receiver, [&](uint32_t message, uintptr_t w, intptr_t l) {
        handled.push_back(message);
        ctl.OnEngineMessage(message, w, l);
    });
    receiver.pump = &pump;
    view.onDrain = [&] { pump.Drain(); };
    EngineNotifySink sink(&receiver);
    sink.PostNotify(WM_PLAY_NEXT, 0, 1);
    sink.PostNotify(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(new _GpsValEntry{}));

    PartState::Repeat(ctl.Transport()) = 1;
    PartState::Paused(ctl.Transport()) = 0;
    PartState::SpeedIndex(ctl.Transport()) = 6;
    view.mapWindow = true;
    ctl.Recordings().OnListClick(1);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetPlayRange -1 -1", "SetSpeed 4", "Stop", "PlayIndex 2"}));
    EXPECT_EQ(handled, std::vector<uint32_t>{WM_GPS_SAMPLE});
    EXPECT_EQ(ctl.Transport().Repeat(), 0);
    EXPECT_EQ(view.tooltips[MainCtl::Repeat], LoadUiString(MainText::OnRepeat));
    EXPECT_EQ(ctl.Transport().Paused(), 1);
    EXPECT_EQ(ctl.Transport().SpeedIndex(), 4);
    EXPECT_TRUE(view.enabled[MainCtl::Snapshot]);
    EXPECT_TRUE(view.enabled[MainCtl::List]);
    EXPECT_TRUE(view.enabled[MainCtl::Grid]);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 3);
    EXPECT_EQ(ctl.Recordings().MoveKind(), 3);
    EXPECT_EQ(ctl.Recordings().MoveCount(), 2);
    EXPECT_EQ(ctl.Recordings().SelItem(), 1);
    EXPECT_EQ(ui().selected, (std::set<int>{1}));
    EXPECT_EQ(ui().focus, CCellID(3, 1));
    EXPECT_LT(Index(view.log, "Drain"), Index(view.log, "MapStatusReady"));
    EXPECT_LT(Index(view.log, "MapStatusReady"), Index(view.log, "MapScript Createline"));
    // Nothing is left waiting: the stale next-file report is gone, and the
    // file the click opened stays the current one.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(handled, std::vector<uint32_t>{WM_GPS_SAMPLE});
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 3);

    // Row 0 opens file 0; a single file goes through Stop and Pause.
    ctl.Source().m_chSourceKind = 'F';
    engine.calls.clear();
    ctl.Recordings().OnListClick(0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "SetSpeed 4", "Stop", "Play"}));
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 1);
    EXPECT_EQ(ctl.Recordings().MoveKind(), 2);

    // No row, or one past the last: nothing happens.
    for (int row : {-1, 3}) {
        engine.calls.clear();
        ctl.Recordings().OnListClick(row);
        EXPECT_TRUE(engine.calls.empty()) << row;
        EXPECT_EQ(ctl.Recordings().CurFileIndx(), 1);
    }
}

TEST_F(RecordingsPartTest, ListDoubleClickPlaysWaitsAndReenablesTheList)
{
    Listed({2, 2});
    ctl.Recordings().OnListClick(1);
    engine.calls.clear();
    services.sleeps.clear();
    ctl.Recordings().OnListDblClk(1);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(ctl.Transport().Paused(), 0);
    EXPECT_EQ(services.sleeps, (std::vector<int>{500}));
    EXPECT_TRUE(view.enabled[MainCtl::List]);

    for (int row : {-1, 2}) {
        services.sleeps.clear();
        view.enabled[MainCtl::List] = false;
        ctl.Recordings().OnListDblClk(row);
        EXPECT_TRUE(services.sleeps.empty());
        EXPECT_TRUE(view.enabled[MainCtl::List]) << row;
    }
}

TEST_F(RecordingsPartTest, PlayNextMovesTheListOnlyAtGroupChanges)
{
    Listed({2, 2, 1});
    view.mapWindow = true;
    // Right after an open the first report at file 1 changes nothing.
    ctl.Recordings().SetSkipFirstPlayNext(true);
    ctl.Recordings().OnPlayNext(0);
    EXPECT_EQ(ctl.Recordings().SkipFirstPlayNext(), 0);
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(ui().log.empty());

    struct Step {
        int n;
        int row;
        bool change;
    };
    for (const Step s : {Step{1, 0, false}, Step{2, 1, true}, Step{3, 1, false}, Step{4, 2, true}}) {
        view.log.clear();
        ui().log.clear();
        ctl.Recordings().OnPlayNext(s.n);
        // One repaint of the grid asked, which draws the new focus row.
        EXPECT_EQ(std::count(ui().log.begin(), ui().log.end(), "GridRefresh"), 1) << s.n;
        EXPECT_EQ(ctl.Recordings().CurFileIndx(), s.n + 1);
        EXPECT_EQ(ui().selected, (std::set<int>{s.row})) << s.n;
        EXPECT_EQ(ctl.Recordings().SelItem(), s.row);
        EXPECT_EQ(ui().focus, CCellID(s.n + 1, 1));
        EXPECT_EQ(Index(view.log, "MapStatusMark") >= 0, s.change) << s.n;
        EXPECT_EQ(Index(view.log, "MapScript Createline") >= 0, s.change) << s.n;
    }
    // A late report naming no file of this list is ignored.
    for (int n : {-1, 5, 40}) {
        ctl.Recordings().OnPlayNext(n);
        EXPECT_EQ(ctl.Recordings().CurFileIndx(), 5) << n;
    }
    // One file loaded: no marks.
    PartState::LoadedFiles(ctl.Sources()) = 1;
    view.log.clear();
    ctl.Recordings().OnPlayNext(2);
    EXPECT_EQ(Index(view.log, "MapStatusMark"), -1);
    EXPECT_EQ(Index(view.log, "MapScript Createline"), -1);
}

TEST_F(RecordingsPartTest, GridClicksAndDoubleClicks)
{
    Listed({2, 2});
    view.mapWindow = true;
    ClickCell(3, 0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "Stop", "PlayIndex 2"}));
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 3);
    EXPECT_EQ(ui().selected, (std::set<int>{1}));
    EXPECT_EQ(ctl.Recordings().SelItem(), 1);
    EXPECT_LT(Index(view.log, "MapStatusReady"), Index(view.log, "MapScript Createline"));
    EXPECT_EQ(view.log.back(), "MapScript Createline");

    // A double click starts the file its first click opened; the click of
    // its second release only moves the current file.
    engine.calls.clear();
    ClickCell(3, 0, true);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(ctl.Recordings().GridDblClk(), 1);
    engine.calls.clear();
    ClickCell(4, 1);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 4);
    EXPECT_EQ(ctl.Recordings().GridDblClk(), 0);
    ClickCell(2, 1);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "Stop", "PlayIndex 1"}));

    // The header, a cell past the last file, and no source: nothing.
    struct Ignored {
        int row;
        int last;
    };
    for (const Ignored c : {Ignored{0, 3}, Ignored{5, 3}, Ignored{9, 3}, Ignored{1, -1}}) {
        PartState::LastFileIndx(ctl.Recordings()) = c.last;
        engine.calls.clear();
        ClickCell(c.row, 1);
        ClickCell(c.row, 1, true);
        EXPECT_TRUE(engine.calls.empty()) << c.row << " " << c.last;
        EXPECT_EQ(ctl.Recordings().CurFileIndx(), 2);
    }
}

TEST_F(RecordingsPartTest, ScrollKeepsTheCurrentFileInView)
{
    Listed({40});  // 21 + 40 x 24 px of rows in a view of 526: the bar ends at 455
    ASSERT_EQ(ui().GridScrollMax(RecordingsView::Vertical), 21 + 40 * 24 - 526);
    ctl.Recordings().UpdateGridScroll(30, false);
    EXPECT_EQ(ui().log, (std::vector<std::string>{"ScrollPos 216", "LineDown", "GridRefresh"}));
    EXPECT_EQ(ui().GridScrollPos(RecordingsView::Vertical), 240);

    // Back near the top: clamped to 0 instead of refused.
    ui().log.clear();
    ctl.Recordings().UpdateGridScroll(3, true);
    EXPECT_EQ(ui().log, (std::vector<std::string>{"Focus 4 1", "ScrollPos 0", "LineDown", "GridRefresh"}));
    // In view: no scrolling.
    ui().log.clear();
    ctl.Recordings().UpdateGridScroll(5, false);
    EXPECT_EQ(ui().log, (std::vector<std::string>{"GridRefresh"}));
    ui().log.clear();
    ctl.Recordings().UpdateGridScroll(0, false);
    EXPECT_EQ(ui().log, (std::vector<std::string>{"ScrollPos 0", "LineDown", "LineUp", "GridRefresh"}));
    // Past the bar's end: held at its end (the last file, numbered from 1 as
    // the focus update passes it, would ask for (40 - 21) x 24 = 456).
    ui().log.clear();
    ctl.Recordings().UpdateGridScroll(40, false);
    EXPECT_EQ(ui().log.front(), "ScrollPos 455");
    EXPECT_EQ(ui().GridScrollPos(RecordingsView::Vertical), 455);

    // The last file has no next file to mark.
    view.mapWindow = true;
    view.log.clear();
    PartState::CurFileIndx(ctl.Recordings()) = 40;
    ctl.Recordings().UpdateFileFocus();
    EXPECT_EQ(Index(view.log, "MapStatusMark"), -1);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 40);
    EXPECT_EQ(ui().focus, CCellID(40, 1));
    EXPECT_EQ(ui().selected, (std::set<int>{0}));

    // A number past the grid's cells comes round; a grid of one cell
    // leaves it alone.
    ui().grid.SetRowCount(3);
    ctl.Recordings().OnPlayNext(3);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 0);
    ui().grid.SetRowCount(1);
    PartState::CurFileIndx(ctl.Recordings()) = 5;
    ctl.Recordings().OnPlayNext(0);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 1);
}
