// The recordings list and the file grid of the main window, as logic: the
// fill of the records and the list from the file player's list, the grid
// built from the records, the current file kept in view in both, and the
// handlers of list and grid clicks and of the player's move to the next
// file. It owns the records, the current, selected and last file index, the
// last move and the grid's click flags; others read them through the
// getters. It reads the source and drives the transport of its
// MainController's parts, reaches the list and the grid through the
// RecordingsView it is given at set-up (until then, and without one, a view
// of no controls), the other controls through MainView and the engine
// through MainEngine; it owns none of them and lives inside its
// MainController. UI thread only.
#pragma once

#include <vector>

#include "app/logic/RecordingsView.h"
#include "app/logic/StructRecFile.h"

class MainController;
class MainEngine;
class MainServices;
class MainView;

class RecordingsPart {
public:
    RecordingsPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services);

    // The list and the grid, set once at set-up; null: no controls. The
    // view outlives the part or is taken back (null) before it goes.
    void SetView(RecordingsView* ui) { m_pUi = ui; }

    // 1 when at least one file was listed, 0 (with a box) otherwise.
    int FillGroupList();
    void ComputeGroupTotals(double* durations, double* sizes, int count);
    int RowToFileIndex(int row) const;

    void SetGridDate();
    int GetGridVisibleRows() const;
    // index: a 0-based file index or a cell index, as the callers have it.
    void UpdateGridScroll(int index, bool setFocus);
    void UpdateFileFocus();
    // Makes cell index the current file and notes the move.
    void CheckGridFileIndx(int index);
    void OnPlayNext(int index);

    void OnListClick(int row);
    void OnListDblClk(int row);
    void OnLButtonDownGrid();
    void OnLDButtonDownGrid();
    void OnGridSelChanging(int row);
    // The file cell index of the grid's focus cell: -1 when no source is
    // loaded, while a selection change of row 0 is under way, for row 0 and
    // past the last file.
    int FocusFileCell();

    // The state others read. Records past LastFileIndx are stale; the
    // current file is a 1-based cell index, 0 before a fill.
    const std::vector<STRUCT_REC_FILE>& Records() const { return m_pRecFile; }
    int LastFileIndx() const { return m_nLastFileIndx; }
    int SelItem() const { return m_nSelItem; }
    int CurFileIndx() const { return m_nCurFileIndx; }
    int MoveKind() const { return m_nMoveKind; }
    int MoveCount() const { return m_nMoveCount; }
    int GridDblClk() const { return m_bGridDblClk; }
    int GridSelChanging() const { return m_bGridSelChanging; }
    // Nothing listed any more: the records go (FreeRecords), no move, no
    // current file, no grid flags and no last file (ResetCurrentFile), or
    // only the last file (ForgetList, before a refill).
    void FreeRecords() { m_pRecFile.clear(); }
    void ResetCurrentFile();
    void ForgetList() { m_nLastFileIndx = -1; }
    // An unlock ran: the records first .. first + count - 1 are unlocked.
    void ClearLocks(int first, int count);
    // The selected list row becomes the group of record `record` (when it is
    // listed).
    void SelectGroupOfRecord(int record);

    // Set while an open starts its first file: the player's first move, to
    // file 1, changes nothing.
    void SetSkipFirstPlayNext(bool skip) { m_bSkipFirstPlayNext = skip ? 1 : 0; }
    int SkipFirstPlayNext() const { return m_bSkipFirstPlayNext; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    RecordingsView& Ui();
    const RecordingsView& Ui() const;
    // The list row of a record's group, -1 past the last record.
    int GroupOf(int record) const;
    // A cell number past the grid's cells comes round again.
    int Wrap(int number);
    // Opens the current file after a click moved it.
    void OpenCurrentFile();
    void SelectGroupOf(int record, bool select);
    // The grid's focus cell on the current file; the scroll update before
    // it has asked the grid's one repaint, which draws the focus row.
    void FocusCurrentCell();

    MainController& m_owner;
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;
    RecordingsView m_noControls;
    RecordingsView* m_pUi = nullptr;

    std::vector<STRUCT_REC_FILE> m_pRecFile;
    int m_nLastFileIndx = -1;
    int m_nSelItem = 0;
    int m_nMoveKind = 0;
    int m_nMoveCount = 0;
    int m_nCurFileIndx = 0;
    int m_bGridDblClk = 0;
    int m_bGridSelChanging = 0;
    int m_bSkipFirstPlayNext = 0;
    // Width of the file columns in the horizontal form.
    int m_nGridColWidth = 0;
};
