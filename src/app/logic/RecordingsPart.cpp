// The recordings list and the file grid: fill, grid build, current file
// and the click and next-file handlers.
#include "app/logic/RecordingsPart.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingGroups.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/StructUiSet.h"
#include "app/logic/TransportPart.h"
#include "common/UiText.h"
#include "engine/ZTFileInfo.h"
#include "platform/Trace.h"

namespace {

// Keeps the recordings list, the file grid and the player on the same file. FillGroupList reads
// the player's entries into records and list rows, and SetGridDate builds the grid from those
// records. A click then turns a row or cell into a file number, CheckGridFileIndx notes the move,
// and OpenCurrentFile carries it out; in the other direction OnPlayNext follows the player. Record
// indexes count from 0, whereas m_nCurFileIndx counts from 1 and is 0 when there is no current
// file. A group's number doubles as its list row.
constexpr const char* kTimeFormat = "%Y/%m/%d %H:%M:%S";
constexpr const char* kCreateLine = "Createline";

bool PlaysFromList(char kind) { return kind == 'C' || kind == 'L'; }

}  // namespace

RecordingsPart::RecordingsPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services)
    : m_owner(owner), m_view(view), m_engine(engine), m_services(services)
{
}

RecordingsView& RecordingsPart::Ui() { return m_pUi != nullptr ? *m_pUi : m_noControls; }

const RecordingsView& RecordingsPart::Ui() const { return m_pUi != nullptr ? *m_pUi : m_noControls; }

int RecordingsPart::GroupOf(int record) const
{
    // The vector can be longer than the current list, because a shorter refill leaves old records
    // at its end; m_nLastFileIndx is what marks the valid part.
    if (record < 0 || record > m_nLastFileIndx || record >= static_cast<int>(m_pRecFile.size())) return -1;
    return m_pRecFile[static_cast<size_t>(record)].m_nGroup;
}

void RecordingsPart::SelectGroupOf(int record, bool select)
{
    const int row = GroupOf(record);
    if (row >= 0) Ui().SelectListRow(row, select);
}

// ------------------------------------------------------------------ list

int RecordingsPart::FillGroupList()
{
    MainController& o = m_owner;
    o.GroupOps().ClearJobRunning();
    const ZTFileInfo* entry =
        o.Sources().IsOpen() ? m_engine.GetFirstFileInfo(o.Transport().Player(), nullptr) : nullptr;
    if (entry == nullptr) {
        // Nothing valid is listed: -1, so that no reader takes a stale
        // record 0 for a file.
        m_nLastFileIndx = -1;
        o.Sources().ClearStatus();
        m_view.MessageBox(LoadUiString(MainText::NoVideoData), LoadUiString(MainText::Warning),
                          MainView::Icon::Exclamation, MainView::Buttons::Ok);
        return 0;
    }

    // Rows are only appended here, and the totals below address them by group number, so the list
    // has to be empty on entry or the texts land in the wrong rows.
    RecordingsView& ui = Ui();
    RecordingGroups groups(m_pRecFile);
    for (; entry != nullptr; entry = m_engine.GetNextFileInfo(o.Transport().Player(), entry)) {
        if (!groups.Add(*entry)) continue;
        const RecordingGroups::Row row = RecordingGroups::HeadRow(m_pRecFile[static_cast<size_t>(groups.Count() - 1)]);
        ui.AddListRow(row.text, row.image);
    }
    const int count = groups.Count();
    m_nLastFileIndx = count - 1;

    // Sized by files, not groups: each group holds at least one file, so a group number is always
    // below count.
    std::vector<double> durations(static_cast<size_t>(count)), sizes(static_cast<size_t>(count));
    // A second pass is needed because a head's row is added before the later files of its group
    // have been read.
    ComputeGroupTotals(durations.data(), sizes.data(), count);
    for (int i = 0; i < groups.GroupCount(); ++i) {
        std::string length, size;
        RecordingGroups::TotalTexts(durations[static_cast<size_t>(i)], sizes[static_cast<size_t>(i)], &length, &size);
        ui.SetListText(i, 3, length);
        ui.SetListText(i, 4, size);
    }
    for (int i = 0; i < count; ++i) {
        const STRUCT_REC_FILE& r = m_pRecFile[static_cast<size_t>(i)];
        VTRACE("%d SWet=%s FWet=%s\n", i + 1, RecordingGroups::FormatTime(r.m_tStart, kTimeFormat).c_str(),
               RecordingGroups::FormatTime(r.m_tEnd, kTimeFormat).c_str());
        VTRACE("%s\n", std::string(50, '-').c_str());
    }
    m_view.EnableControl(MainCtl::PositionSlider, true);
    m_view.EnableControl(MainCtl::VolumeSlider, true);
    if (m_view.HasMapWindow()) m_view.MapHideAndShow();
    // A move kind of 0 makes OpenCurrentFile return at once, so filling the list opens nothing
    // until CheckGridFileIndx has recorded a move. File 1 is already the current one by then.
    m_nMoveKind = m_nMoveCount = 0;
    m_nCurFileIndx = 1;
    return 1;
}

void RecordingsPart::ComputeGroupTotals(double* durations, double* sizes, int count)
{
    // The clamp keeps leftover records of a longer, earlier list out of the sums. Array entries
    // past the clamped count are not written.
    RecordingGroups::ComputeGroupTotals(m_pRecFile, durations, sizes, std::min(count, m_nLastFileIndx + 1));
}

int RecordingsPart::RowToFileIndex(int row) const
{
    return RecordingGroups::RowToFileIndex(m_pRecFile, m_nLastFileIndx, row);
}

void RecordingsPart::OpenCurrentFile()
{
    MainController& o = m_owner;
    TransportPart& transport = o.Transport();
    if (m_nMoveKind == 0) return;
    m_view.EnableControl(MainCtl::Grid, false);
    m_view.EnableControl(MainCtl::List, false);
    transport.NormalSpeed();
    m_view.EnableControl(MainCtl::Snapshot, true);
    const char kind = o.Sources().Kind();
    if (PlaysFromList(kind)) {
        m_engine.Stop(transport.Player());
        // The engine is given a 0-based index: current file 3 is played as index 2.
        m_engine.PlayIndex(transport.Player(), m_nCurFileIndx - 1);
        transport.ShowPaused();
        m_view.EnableControl(MainCtl::Grid, true);
        m_view.EnableControl(MainCtl::List, true);
        // The player's reports for the file it left are handled now; its
        // move to a next file is stale and dropped.
        m_view.DrainEngineReports();
    } else if (kind == 'F') {
        transport.OnStop();
        transport.OnPause();
        m_view.EnableControl(MainCtl::Grid, true);
        m_view.EnableControl(MainCtl::List, true);
    }
}

void RecordingsPart::OnListClick(int row)
{
    m_owner.Transport().RepeatOff();
    RecordingsView& ui = Ui();
    // Set before the range check, so a click below the last row is remembered as well, though it
    // opens nothing.
    m_nSelItem = row;
    if (row < 0 || row >= ui.ListRowCount()) return;
    const int f = RowToFileIndex(row);
    if (f < 0) return;
    // f is a record index from 0, while CheckGridFileIndx takes a file number from 1. It has to
    // run before OpenCurrentFile, which acts on the move kind it sets.
    UpdateGridScroll(f, true);
    CheckGridFileIndx(f + 1);
    OpenCurrentFile();
    m_view.EnableControl(MainCtl::List, true);
    // Done again after opening, because the list was disabled meanwhile and the focus has to end
    // up on it.
    ui.SelectListRow(row, true);
    m_view.FocusControl(MainCtl::List);
    m_nSelItem = row;
    if (m_view.HasMapWindow()) {
        m_view.MapStatusReady();
        m_view.MapCallScript(kCreateLine);
    }
}

void RecordingsPart::OnListDblClk(int row)
{
    MainController& o = m_owner;
    RecordingsView& ui = Ui();
    m_view.EnableControl(MainCtl::List, false);
    m_nSelItem = row;
    if (row >= 0 && row < ui.ListRowCount()) {
        const int f = RowToFileIndex(row);
        if (f >= 0) {
            UpdateGridScroll(f, true);
            // No file is opened in this handler: neither CheckGridFileIndx nor OpenCurrentFile is
            // called, so playback starts with whatever file is already current.
            o.Transport().PlayFromPaused();
            ui.SelectListRow(row, true);
            m_view.FocusControl(MainCtl::List);
            m_nSelItem = row;
            if (m_view.HasMapWindow()) m_view.MapStatusReady();
            // Blocks the UI thread for half a second while the list is still disabled.
            m_services.Sleep(500);
        }
    }
    m_view.EnableControl(MainCtl::List, true);
}

// ------------------------------------------------------------------ grid

int RecordingsPart::GetGridVisibleRows() const { return FileGridModel::VisibleRows(Ui().GridHeight()); }

void RecordingsPart::SetGridDate()
{
    VTRACE("CZTPLAYDlg::SetGridDate()\n");
    RecordingsView& ui = Ui();
    const STRUCT_UI_SET* set = ui.UiSet();
    // Without a set from the window, the compiled-in colours are used, so the model always has a
    // colour table.
    const FileGridModel model(m_pRecFile, m_nLastFileIndx, ui.GridVertical(), ui.GridHeight(), ui.GridLayoutWidth(),
                              (set != nullptr ? set : &kCompiledUiSet)->m_colors);
    ui.GridReset();
    m_view.EnableControl(MainCtl::Grid, false);
    try {
        // The allocation for a long list can fail here. The handler then leaves the grid reset and
        // disabled, with no cells written.
        ui.GridSetCounts(model.Rows(), model.Columns(), model.FixedRows(), model.FixedColumns());
    } catch (const std::bad_alloc& e) {
        (void)e;
        m_view.MessageBox("Out of memory.", std::string(), MainView::Icon::Stop, MainView::Buttons::Ok);
        return;
    }
    for (int row = 0; row < model.Rows(); ++row) ui.GridSetRowHeight(row, model.RowHeight(row));
    for (int column = 0; column < model.Columns(); ++column) ui.GridSetColumnWidth(column, model.ColumnWidth(column));
    // UpdateGridScroll multiplies by this width in the horizontal layout, so the grid has to be
    // built before it is scrolled. The vertical layout leaves the old value alone.
    if (!model.Vertical()) m_nGridColWidth = model.FileColumnWidth();
    for (int row = 0; row < model.Rows(); ++row)
        for (int column = 0; column < model.Columns(); ++column) ui.GridSetCell(row, column, model.Cell(row, column));
    ui.GridRefresh();
    // With no files the grid stays disabled and no cell or row is selected.
    if (m_nLastFileIndx < 0) return;
    ui.GridSetFocusCell(1, 1);
    ui.SelectListRow(0, true);
    m_view.FocusControl(MainCtl::List);
    m_nSelItem = ui.SelectedListRow();
    m_view.EnableControl(MainCtl::Grid, true);
}

void RecordingsPart::UpdateGridScroll(int index, bool setFocus)
{
    VTRACE("CZTPLAYDlg::UpdateGridScroll\n");
    RecordingsView& ui = Ui();
    if (ui.GridVertical()) {
        if (setFocus) ui.GridSetFocusCell(index + 1, 1);
        if (index == 0) {
            ui.GridSetScrollPos(RecordingsView::Vertical, 0);
            ui.GridSendScroll(RecordingsView::Vertical, RecordingsView::LineDown);
            ui.GridSendScroll(RecordingsView::Vertical, RecordingsView::LineUp);
        } else {
            const int top = ui.GridScrollPos(RecordingsView::Vertical) / FileGridModel::kRowHeight;
            const int visible = GetGridVisibleRows();
            // Scrolls only when the file lies outside the visible rows. With top 10 and 5 visible
            // rows, index 12 stays put; index 15 gives 15 - 5 >= 10 and moves to the offset of row
            // 10, followed by a line down. Index 3 would give a negative offset, which the clamp
            // turns into 0.
            if (index < top || index - visible >= top) {
                // Kept within the bar, so that the move is never refused.
                const int position = std::clamp((index - visible) * FileGridModel::kRowHeight, 0,
                                                std::max(0, ui.GridScrollMax(RecordingsView::Vertical)));
                ui.GridSetScrollPos(RecordingsView::Vertical, position);
                ui.GridSendScroll(RecordingsView::Vertical, RecordingsView::LineDown);
            }
        }
    } else {
        if (setFocus) ui.GridSetFocusCell(1, index);
        if (index == 0) {
            ui.GridSetScrollPos(RecordingsView::Horizontal, 0);
            ui.GridSendScroll(RecordingsView::Horizontal, RecordingsView::LineDown);
            ui.GridSendScroll(RecordingsView::Horizontal, RecordingsView::LineUp);
        } else {
            // Unlike the vertical case there is no visibility test, so the bar moves on each call:
            // index 4 with a column width of 60 goes to 180, then one step further.
            ui.GridSetScrollPos(RecordingsView::Horizontal, (index - 1) * m_nGridColWidth);
            ui.GridSendScroll(RecordingsView::Horizontal, RecordingsView::LineDown);
        }
    }
    ui.GridRefresh();
}

int RecordingsPart::Wrap(int number)
{
    RecordingsView& ui = Ui();
    const int count = ui.GridVertical() ? ui.GridRowCount() : ui.GridColumnCount();
    // A grid of one cell has nothing to come round to.
    if (number >= count && count > 1) number %= count - 1;
    return number;
}

void RecordingsPart::CheckGridFileIndx(int index)
{
    VTRACE("CZTPLAYDlg::CheckGridFileIndx\n");
    // After ResetCurrentFile the number is 0 and no move is recorded, which in turn keeps
    // OpenCurrentFile from acting.
    if (m_nCurFileIndx == 0 || index < 0) return;
    // The old group is deselected before the new one is selected; when both files share a group,
    // the reverse order would leave its row unselected.
    SelectGroupOf(m_nCurFileIndx - 1, false);
    if (index == m_nCurFileIndx) {
        m_nMoveKind = 1;
        m_nMoveCount = 0;
    } else if (index > m_nCurFileIndx) {
        // Kind 3 is forwards, 2 backwards and 1 the same file. From file 3 to 7 this stores kind 3
        // and count 4; from 7 to 2, kind 2 and count 5.
        m_nMoveKind = 3;
        m_nMoveCount = index - m_nCurFileIndx;
    } else {
        m_nMoveKind = 2;
        m_nMoveCount = m_nCurFileIndx - index;
    }
    m_nCurFileIndx = index;
    SelectGroupOf(index - 1, true);
    m_view.FocusControl(MainCtl::List);
}

void RecordingsPart::UpdateFileFocus()
{
    VTRACE("CZTPLAYDlg::UpdateFileFocus\n");
    if (m_nCurFileIndx < 1) return;
    RecordingsView& ui = Ui();
    const int selected = ui.SelectedListRow();
    if (selected >= 0) ui.SelectListRow(selected, false);
    // The row comes from the file number, not from the selection just cleared, so the list returns
    // to the playing group even if another row was picked.
    const int row = GroupOf(m_nCurFileIndx - 1);
    if (row >= 0) {
        ui.SelectListRow(row, true);
        m_view.FocusControl(MainCtl::List);
        m_nSelItem = row;
        ui.EnsureListRowVisible(row);
    }
    // The last file has no next file.
    const int next = GroupOf(m_nCurFileIndx);
    if (next >= 0 && next != row && m_view.HasMapWindow()) m_view.MapStatusMark();
    UpdateGridScroll(m_nCurFileIndx, false);
    m_nCurFileIndx = Wrap(m_nCurFileIndx);
    FocusCurrentCell();
}

void RecordingsPart::FocusCurrentCell()
{
    RecordingsView& ui = Ui();
    if (ui.GridVertical())
        ui.GridSetFocusCell(m_nCurFileIndx, 1);
    else
        ui.GridSetFocusCell(1, m_nCurFileIndx);
}

void RecordingsPart::OnPlayNext(int index)
{
    MainController& o = m_owner;
    VTRACE("CZTPLAYDlg::OnPlayNext %d\n", m_nCurFileIndx);
    if (m_nCurFileIndx >= 1) {
        // Swallows a single report while file 1 is current and clears the flag, so the next report
        // is handled normally.
        if (m_bSkipFirstPlayNext && m_nCurFileIndx == 1) {
            m_bSkipFirstPlayNext = 0;
            return;
        }
        // A late report of a list that has been replaced names no file.
        if (index < 0 || index > m_nLastFileIndx) return;
        RecordingsView& ui = Ui();
        // Read before m_nCurFileIndx changes below; afterwards the group being left could no
        // longer be told.
        const int before = GroupOf(m_nCurFileIndx - 1);
        const int now = GroupOf(index);
        if (before >= 0) ui.SelectListRow(before, false);
        ui.SelectListRow(now, true);
        m_view.FocusControl(MainCtl::List);
        m_nSelItem = now;
        ui.EnsureListRowVisible(now);
        if (o.Sources().LoadedFiles() > 1 && now != before && m_view.HasMapWindow()) m_view.MapStatusMark();
        UpdateGridScroll(index, false);
        m_nCurFileIndx = Wrap(index + 1);
        FocusCurrentCell();
    }
    const int cur = m_nCurFileIndx;
    // True when the current file is the first of its group: for file 5, records 4 and 3 are
    // compared. File 1 is left out because it has no predecessor.
    if (o.Sources().LoadedFiles() > 1 && cur > 1 && GroupOf(cur - 1) != GroupOf(cur - 2) && m_view.HasMapWindow())
        m_view.MapCallScript(kCreateLine);
}

int RecordingsPart::FocusFileCell()
{
    if (m_nLastFileIndx < 0 || m_bGridSelChanging) return -1;
    RecordingsView& ui = Ui();
    const CCellID focus = ui.GridFocusCell();
    if (focus.row < 1) return -1;
    const int index = ui.GridVertical() ? focus.row : focus.col;
    // The upper bound equals the number of files: with m_nLastFileIndx 4, numbers 1 to 5 pass.
    // Header cells and unused cells past the last file give -1.
    return index >= 1 && index < m_nLastFileIndx + 2 ? index : -1;
}

void RecordingsPart::OnLButtonDownGrid()
{
    VTRACE("CZTPLAYDlg::OnLButtonDownGrid\n");
    m_owner.Transport().RepeatOff();
    const int index = FocusFileCell();
    if (index < 0) return;
    CheckGridFileIndx(index);
    // OnLDButtonDownGrid sets this flag. The next press still updates the current file but stops
    // before OpenCurrentFile, which would halt the playback the double click began.
    if (m_bGridDblClk) {
        m_bGridDblClk = 0;
        return;
    }
    m_bGridSelChanging = 0;
    OpenCurrentFile();
    RecordingsView& ui = Ui();
    m_nSelItem = ui.SelectedListRow();
    if (m_nSelItem >= 0) ui.EnsureListRowVisible(m_nSelItem);
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
    m_view.UpdateWindow();
    m_view.RepaintWindow(false);
    // CheckGridFileIndx moved the focus to the list, so it is handed back to the grid that was
    // clicked.
    m_view.FocusControl(MainCtl::Grid);
    if (m_view.HasMapWindow()) m_view.MapCallScript(kCreateLine);
}

void RecordingsPart::OnLDButtonDownGrid()
{
    VTRACE("CZTPLAYDlg::OnLDButtonDownGrid\n");
    MainController& o = m_owner;
    if (FocusFileCell() < 0) return;
    // Only set once the focus is known to be on a file cell; otherwise a double click on a header
    // would swallow a later, genuine click.
    m_bGridDblClk = 1;
    o.Transport().PlayFromPaused();
    RecordingsView& ui = Ui();
    m_nSelItem = ui.SelectedListRow();
    if (m_nSelItem >= 0) ui.EnsureListRowVisible(m_nSelItem);
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
}

// A selection moving onto the header row blocks FocusFileCell, and with it both grid click
// handlers, until the selection moves to another row or ResetCurrentFile runs.
void RecordingsPart::OnGridSelChanging(int row) { m_bGridSelChanging = row == 0 ? 1 : 0; }

void RecordingsPart::ResetCurrentFile()
{
    m_nMoveKind = m_nMoveCount = m_nCurFileIndx = 0;
    m_bGridDblClk = m_bGridSelChanging = 0;
    // The records themselves stay in m_pRecFile; the -1 is what makes GroupOf treat them as
    // absent.
    m_nLastFileIndx = -1;
}

void RecordingsPart::ClearLocks(int first, int count)
{
    // The whole range must lie inside m_pRecFile, as no index is checked. All lock bits go, not
    // just those IsLocked tests, and the group numbers stay as they were.
    for (int i = first; i < first + count; ++i) m_pRecFile[static_cast<size_t>(i)].m_byLock = 0;
}

void RecordingsPart::SelectGroupOfRecord(int record)
{
    // Only the remembered row changes; the list's visible selection is not touched. The record
    // must not be negative, and one past the list leaves m_nSelItem as it was.
    if (record < static_cast<int>(m_pRecFile.size()) && record <= m_nLastFileIndx)
        m_nSelItem = m_pRecFile[static_cast<size_t>(record)].m_nGroup;
}
