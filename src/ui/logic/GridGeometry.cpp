// Extents, hit test, scroll steps and guards of the grid; see GridGeometry.h.
#include "ui/logic/GridGeometry.h"

#include <algorithm>

// Keeps the row and column sizes of a grid and derives from them where cells lie in the viewport
// and how far the content scrolls. Two rules hold between calls: each size vector is as long as
// its count, and a fixed count never exceeds its count, so the extents can index without checks.
// Setters that change counts, sizes or the viewport end in ClampScroll, because the scroll maximum
// follows from all of them. Rectangles, hit tests and scroll steps are computed afresh from the
// sizes on each call.
bool GridGeometry::SetRowCount(int rows)
{
    if (rows < 0) return false;
    m_rowHeights.resize(size_t(rows), kDefaultRowHeight);
    m_rows = rows;
    m_fixedRows = std::min(m_fixedRows, rows);
    ClampScroll();
    return true;
}

bool GridGeometry::SetColumnCount(int cols)
{
    if (cols < 0) return false;
    // Columns that remain keep their widths; only added ones get the default.
    m_colWidths.resize(size_t(cols), kDefaultColumnWidth);
    m_cols = cols;
    m_fixedCols = std::min(m_fixedCols, cols);
    ClampScroll();
    return true;
}

bool GridGeometry::SetFixedRowCount(int rows)
{
    if (rows < 0) return false;
    // Grows the grid before the fixed count is stored, since FixedExtent reads that many heights
    // without a bounds check.
    if (rows > m_rows) SetRowCount(rows);
    m_fixedRows = rows;
    ClampScroll();
    return true;
}

bool GridGeometry::SetFixedColumnCount(int cols)
{
    if (cols < 0) return false;
    if (cols > m_cols) SetColumnCount(cols);
    m_fixedCols = cols;
    ClampScroll();
    return true;
}

bool GridGeometry::SetRowHeight(int row, int height)
{
    // A height of 0 is accepted; such a row contains no point and is never hit.
    if (row < 0 || row >= m_rows || height < 0) return false;
    m_rowHeights[size_t(row)] = height;
    ClampScroll();
    return true;
}

bool GridGeometry::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_cols || width < 0) return false;
    m_colWidths[size_t(col)] = width;
    ClampScroll();
    return true;
}

int GridGeometry::RowHeight(int row) const { return row >= 0 && row < m_rows ? m_rowHeights[size_t(row)] : -1; }

int GridGeometry::ColumnWidth(int col) const { return col >= 0 && col < m_cols ? m_colWidths[size_t(col)] : -1; }

// The viewport size survives, so the grid can be filled again without another SetViewport.
void GridGeometry::Clear()
{
    m_rowHeights.clear();
    m_colWidths.clear();
    m_rows = m_cols = m_fixedRows = m_fixedCols = 0;
    m_scroll[0] = m_scroll[1] = 0;
}

void GridGeometry::SetViewport(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    ClampScroll();
}

int GridGeometry::FixedExtent(int bar) const
{
    const int fixed = bar == SB_VERT ? m_fixedRows : m_fixedCols;
    int sum = 0;
    for (int i = 0; i < fixed; ++i) sum += Sizes(bar)[size_t(i)];
    return sum;
}

int GridGeometry::TotalExtent(int bar) const
{
    int sum = 0;
    for (int v : Sizes(bar)) sum += v;
    return sum;
}

// An index past the end gives the whole extent, and a negative one gives 0.
int GridGeometry::CellStart(int bar, int index) const
{
    const std::vector<int>& sizes = Sizes(bar);
    int sum = 0;
    for (int i = 0; i < index && i < int(sizes.size()); ++i) sum += sizes[size_t(i)];
    return sum;
}

// Adds up non-fixed sizes until the scroll position is reached, so a partly hidden row is passed
// over. With one fixed row, heights of 20 and position 30, start goes 0, 20, 40 and the result is
// row 3. The search stops at the last row; when every row is fixed, the result is the row count,
// which is no valid row.
int GridGeometry::TopLeftNonFixed(int bar) const
{
    const bool vert = bar == SB_VERT;
    const std::vector<int>& sizes = Sizes(bar);
    const int count = vert ? m_rows : m_cols;
    int index = vert ? m_fixedRows : m_fixedCols;
    const int pos = ScrollPos(bar);
    int start = 0;
    while (start < pos && index < count - 1) start += sizes[size_t(index++)];
    return index;
}

bool GridGeometry::CellRect(int row, int col, Rect* rect) const
{
    if (!IsValid(row, col)) return false;
    int y = CellStart(SB_VERT, row), x = CellStart(SB_HORZ, col);
    // Only non-fixed cells move with the scroll position; fixed ones stay at their content offset.
    if (row >= m_fixedRows) y -= ScrollPos(SB_VERT);
    if (col >= m_fixedCols) x -= ScrollPos(SB_HORZ);
    const Rect r{x, y, m_colWidths[size_t(col)], m_rowHeights[size_t(row)]};
    // Outside the view, or wholly under the fixed rows or columns.
    if (r.Bottom() < 0 || r.Right() < 0 || r.y >= m_viewHeight || r.x >= m_viewWidth) return false;
    // Bottom is the last pixel inside the cell. Under a fixed height of 20, a row ending at 19 is
    // hidden, and one ending at 20 still shows one line.
    if (row >= m_fixedRows && r.Bottom() < FixedExtent(SB_VERT)) return false;
    if (col >= m_fixedCols && r.Right() < FixedExtent(SB_HORZ)) return false;
    if (rect) *rect = r;
    return true;
}

// Needs both end cells visible, so it fails once the first or last column is scrolled out of view.
bool GridGeometry::RowRect(int row, Rect* rect) const
{
    Rect first, last;
    if (!CellRect(row, 0, &first) || !CellRect(row, m_cols - 1, &last)) return false;
    // Right and Bottom are inclusive, hence the + 1: two columns of 64 from x 0 end at 127 and
    // give width 128.
    if (rect) *rect = Rect{first.x, first.y, last.Right() - first.x + 1, last.Bottom() - first.y + 1};
    return true;
}

// Tests cells row by row and returns the first match. With a fixed height of 20, a scrolled row
// covering y 5 to 24 is hit at 20 but not at 19.
CCellID GridGeometry::CellFromPoint(int x, int y) const
{
    const int fixedH = FixedExtent(SB_VERT), fixedW = FixedExtent(SB_HORZ);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            Rect cr;
            if (!CellRect(r, c, &cr)) continue;
            // Fixed cells lie over the scrolled ones.
            const bool underFixed = (r >= m_fixedRows && y < fixedH) || (c >= m_fixedCols && x < fixedW);
            if (cr.Contains(x, y) && !underFixed) return {r, c};
        }
    }
    return {};
}

int GridGeometry::ScrollMax(int bar) const
{
    const int view = bar == SB_VERT ? m_viewHeight : m_viewWidth;
    return std::max(0, TotalExtent(bar) - view);
}

int GridGeometry::PageStep(int bar) const
{
    const int view = bar == SB_VERT ? m_viewHeight : m_viewWidth;
    // A view of 150 with a fixed part of 20 pages by 130. The minimum of 1 keeps paging moving
    // when the fixed part fills the view.
    return std::max(1, view - FixedExtent(bar));
}

bool GridGeometry::SetScrollPos(int bar, int pos)
{
    // A refused position leaves the old one in place, whereas ScrollTo moves to the nearest limit.
    if (pos > ScrollMax(bar) || pos < -1) return false;
    m_scroll[Index(bar)] = std::max(pos, 0);
    return true;
}

void GridGeometry::ScrollTo(int bar, int pos) { m_scroll[Index(bar)] = std::clamp(pos, 0, ScrollMax(bar)); }

void GridGeometry::Scroll(int bar, int code)
{
    const bool vert = bar == SB_VERT;
    const int pos = ScrollPos(bar), max = ScrollMax(bar);
    const int topLeft = TopLeftNonFixed(bar);
    const int fixed = vert ? m_fixedRows : m_fixedCols;
    auto sizeOf = [&](int i) { return vert ? RowHeight(i) : ColumnWidth(i); };
    // The line, page and end codes have the same values for both bars, so these cases serve
    // horizontal steps too. Each step is limited beforehand because SetScrollPos would refuse an
    // overshoot and the last, shorter step would be lost.
    switch (code) {
    case SB_LINEDOWN:
        // The step is the size of the row TopLeftNonFixed gives; the lower limit of 0 absorbs the
        // -1 returned for a row that does not exist.
        if (pos < max && topLeft >= 0) SetScrollPos(bar, std::min(max, pos + std::max(0, sizeOf(topLeft))));
        break;
    case SB_LINEUP:
        // Steps by the row before it: with heights of 20, position 30 goes to 10. The second test
        // keeps a fixed row's size from being used.
        if (pos > 0 && topLeft > fixed) SetScrollPos(bar, std::max(0, pos - std::max(0, sizeOf(topLeft - 1))));
        break;
    case SB_PAGEDOWN:
        if (pos < max) SetScrollPos(bar, std::min(max, pos + PageStep(bar)));
        break;
    case SB_PAGEUP:
        if (pos > 0) SetScrollPos(bar, std::max(0, pos - PageStep(bar)));
        break;
    case SB_TOP:
        SetScrollPos(bar, 0);
        break;
    case SB_BOTTOM:
        SetScrollPos(bar, max);
        break;
    default:
        break;
    }
}

CCellID GridGeometry::FocusTarget(int row, int col) const
{
    if (row >= m_rows || col >= m_cols || row < -1 || col < -1) return {};
    if (row == -1 || col == -1) return {};
    const CCellID cell(std::max(row, m_fixedRows), std::max(col, m_fixedCols));
    // With one fixed row and column, (0, 0) becomes (1, 1); if all rows are fixed, the moved cell
    // lies past the end and is refused.
    return IsValid(cell.row, cell.col) ? cell : CCellID();
}

// Unlike FocusTarget, the result is not checked against the counts, and (-1, -1) becomes the first
// non-fixed cell.
CCellID GridGeometry::TrackedTarget(int row, int col) const
{
    return CCellID(std::max(row, m_fixedRows), std::max(col, m_fixedCols));
}

// Pulls a position back when the content shrinks or the view grows: if the maximum falls from 50
// to 30, position 50 becomes 30.
void GridGeometry::ClampScroll()
{
    for (int bar : {SB_HORZ, SB_VERT}) m_scroll[Index(bar)] = std::clamp(m_scroll[Index(bar)], 0, ScrollMax(bar));
}
