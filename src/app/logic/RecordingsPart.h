// The recordings list and the file grid of the main window, as logic: the
// fill of the records and the list from the file player's list, the grid
// built from the records, the current file kept in view in both, and the
// handlers of list and grid clicks and of the player's move to the next
// file. It works on the main window's public members (records, indices,
// flags) and reaches the controls through MainView and its
// RecordingsView, the engine through MainEngine; it owns none of them and
// lives inside its MainController. UI thread only.
#pragma once

#include "app/logic/RecordingsView.h"

class MainController;
class MainEngine;
class MainServices;
class MainView;

class RecordingsPart {
public:
    RecordingsPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services);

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

    // Width of the file columns in the horizontal form.
    int m_nGridColWidth = 0;

private:
    RecordingsView& Ui();
    const RecordingsView& Ui() const;
    // The list row of a record's group, -1 past the last record.
    int GroupOf(int record) const;
    // A cell number past the grid's cells comes round again.
    int Wrap(int number);
    void RepeatOff();
    // Opens the current file after a click moved it.
    void OpenCurrentFile();
    void SelectGroupOf(int record, bool select);

    MainController& m_owner;
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;
    RecordingsView m_noControls;
};
