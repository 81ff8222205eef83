// The recordings list (1034) and the file grid (1033) as the main window's
// logic drives them, without a toolkit: rows with their texts, image and
// selection, and the grid's counts, sizes, cells, focus cell and scroll
// positions (pixels). Every call has a neutral default, so a window without
// these controls, or a test that watches only some calls, implements what
// it needs. Enabling and focusing go through MainView's control calls.
// The Qt implementation is QtRecordingsView. UI thread only; texts UTF-8.
#pragma once

#include <array>
#include <string>

#include "app/logic/FileGridModel.h"
#include "ui/logic/CCellID.h"

struct STRUCT_UI_SET;

class RecordingsView {
public:
    enum Bar { Horizontal = 0, Vertical = 1 };
    enum ScrollCode { LineUp = 0, LineDown = 1 };  // also line left and right

    virtual ~RecordingsView() = default;

    // --- the list ---
    virtual int ListRowCount() const { return 0; }
    // Appends a row with columns 0 to 4, the image of column 0 and an
    // unchecked box.
    virtual void AddListRow(const std::array<std::string, 5>& /*texts*/, int /*image*/) {}
    virtual void SetListText(int /*row*/, int /*column*/, const std::string& /*text*/) {}
    // The first row that is selected and focused, -1 for none.
    virtual int SelectedListRow() const { return -1; }
    // Gives a row the selected and focused state, or takes its selection.
    virtual void SelectListRow(int /*row*/, bool /*select*/) {}
    virtual void EnsureListRowVisible(int /*row*/) {}

    // --- the grid ---
    // The grid's form: one file per row (the layout turns it so).
    virtual bool GridVertical() const { return true; }
    virtual int GridHeight() const { return 0; }
    // Width of the grid's rectangle in the layout.
    virtual int GridLayoutWidth() const { return 0; }
    // The colour list of the layout's settings record; null for the
    // compiled-in one.
    virtual const STRUCT_UI_SET* UiSet() const { return nullptr; }
    // Empties the grid: no cell, selection, scroll position or remembered
    // cell survives.
    virtual void GridReset() {}
    // May throw std::bad_alloc.
    virtual void GridSetCounts(int /*rows*/, int /*columns*/, int /*fixedRows*/, int /*fixedColumns*/) {}
    virtual void GridSetRowHeight(int /*row*/, int /*height*/) {}
    virtual void GridSetColumnWidth(int /*column*/, int /*width*/) {}
    virtual void GridSetCell(int /*row*/, int /*column*/, const FileGridCell& /*cell*/) {}
    virtual void GridRefresh() {}
    virtual int GridRowCount() const { return 0; }
    virtual int GridColumnCount() const { return 0; }
    virtual void GridSetFocusCell(int /*row*/, int /*column*/) {}
    virtual CCellID GridFocusCell() const { return {}; }
    virtual int GridScrollPos(Bar /*bar*/) const { return 0; }
    virtual int GridScrollMax(Bar /*bar*/) const { return 0; }
    // False when the grid refuses the position.
    virtual bool GridSetScrollPos(Bar /*bar*/, int /*position*/) { return false; }
    virtual void GridSendScroll(Bar /*bar*/, ScrollCode /*code*/) {}
};
