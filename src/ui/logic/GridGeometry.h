// The file grid's geometry without a toolkit: row and column counts, the
// fixed rows and columns at the top and left, row heights and column widths,
// the viewport's size and the two scroll positions; from them the cell
// rectangles in the viewport, the cell under a point, the scroll maxima and
// steps, and the guards of the focus and tracked cells. CGridCtrl keeps one
// and mirrors its scroll positions on its scroll bars; a test view keeps one
// and answers as the real grid would.
//
// Scroll positions are pixels of the scrolled (non-fixed) part, kept within
// 0 .. the maximum (the content size less the viewport size) as a scroll
// bar keeps them. Bars and scroll codes are the platform's SB_* values.
// One thread (the UI thread); the owner holds it by value.
#pragma once

#include <vector>

#include "ui/logic/CCellID.h"

// Scroll bars and scroll codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;

class GridGeometry {
public:
    static constexpr int kDefaultRowHeight = 20;
    static constexpr int kDefaultColumnWidth = 64;

    // A rectangle in viewport pixels (x, y its top-left corner).
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        int Right() const { return x + width - 1; }
        int Bottom() const { return y + height - 1; }
        bool Contains(int px, int py) const { return px >= x && px <= Right() && py >= y && py <= Bottom(); }
        bool operator==(const Rect&) const = default;
    };

    // --- counts and sizes (false when refused: a negative value, or a row
    // or column that does not exist). New rows and columns get the default
    // size; a fixed count above the count raises the count. ---
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int cols);
    int RowCount() const { return m_rows; }
    int ColumnCount() const { return m_cols; }
    int FixedRowCount() const { return m_fixedRows; }
    int FixedColumnCount() const { return m_fixedCols; }
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    // -1 for a row or column that does not exist.
    int RowHeight(int row) const;
    int ColumnWidth(int col) const;
    bool IsValid(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }
    // No rows, columns or scroll position are left.
    void Clear();

    void SetViewport(int width, int height);
    int ViewportWidth() const { return m_viewWidth; }
    int ViewportHeight() const { return m_viewHeight; }

    // --- extents (bar SB_VERT: rows, SB_HORZ: columns) ---
    int FixedExtent(int bar) const;
    int TotalExtent(int bar) const;
    // Offset of a row (column) in the content, before scrolling.
    int CellStart(int bar, int index) const;
    // The first non-fixed row (column) whose start is at or past the scroll
    // position.
    int TopLeftNonFixed(int bar) const;

    // The cell's rectangle in the viewport; false when the cell is not
    // valid, lies outside the view or wholly under the fixed rows or columns.
    bool CellRect(int row, int col, Rect* rect) const;
    // The rectangle from cell (row, 0) to cell (row, last column); false
    // when either cannot be had.
    bool RowRect(int row, Rect* rect) const;
    // The cell under a viewport point (fixed cells lie over the scrolled
    // ones), (-1, -1) for none.
    CCellID CellFromPoint(int x, int y) const;

    // --- scrolling ---
    int ScrollPos(int bar) const { return m_scroll[Index(bar)]; }
    int ScrollMax(int bar) const;
    // The viewport less the fixed part, at least 1.
    int PageStep(int bar) const;
    // Refuses a position above the bar's maximum or below -1; -1 is 0.
    bool SetScrollPos(int bar, int pos);
    // Any position, held within 0 .. the maximum (a scroll bar's move).
    void ScrollTo(int bar, int pos);
    // A line, page, top or bottom step (SB_* code); other codes do nothing.
    void Scroll(int bar, int code);

    // --- cells the grid's guards give ---
    // Where SetFocusCell(row, col) puts the focus: refused (-1, -1) for a
    // row or column at or past the count or below -1, or -1 in either;
    // otherwise the cell moved to the first non-fixed row and column,
    // (-1, -1) when that is not valid.
    CCellID FocusTarget(int row, int col) const;
    // The tracked cell a click on (row, col) sets: moved to the first
    // non-fixed row and column.
    CCellID TrackedTarget(int row, int col) const;
    // The focus row's highlight darkens a row only in a grid without fixed
    // columns and below the fixed rows; a cell's only outside both.
    bool RowTakesHighlight(int row) const { return row >= m_fixedRows && m_fixedCols == 0; }
    bool CellTakesHighlight(int row, int col) const { return row >= m_fixedRows && col >= m_fixedCols; }

private:
    static int Index(int bar) { return bar == SB_VERT ? 1 : 0; }
    const std::vector<int>& Sizes(int bar) const { return bar == SB_VERT ? m_rowHeights : m_colWidths; }
    void ClampScroll();

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_scroll[2] = {0, 0};  // by Index(bar)
};
