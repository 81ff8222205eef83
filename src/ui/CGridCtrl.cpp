/*
 * Draws a scrollable grid of cells with fixed rows and columns and reports mouse actions on it
 * through gridNotify. Cells are kept by row, then column, beside vectors of row heights and column
 * widths; the count methods resize these together so that their sizes agree. Setters of sizes and
 * colours call Invalidate, which marks m_surface stale, and paintEvent has OnPaint rebuild that
 * image before copying it out. Changes of focus, tracking and selection instead tint the finished
 * image directly through Highlight. Scroll positions live in the scroll bars and are read back for
 * each rectangle.
 */
#include "ui/CGridCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

#include "platform/Trace.h"
#include "ui/CColorListCtrl.h"
#include "ui/GdiDraw.h"

CGridCtrl::CGridCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    const QPalette pal = QApplication::palette();
    m_fixedTop = velkor::gdi::RgbToColorRef(pal.color(QPalette::Shadow).rgb());
    m_fixedBottom = velkor::gdi::RgbToColorRef(pal.color(QPalette::Light).rgb());
    m_fixedLight = m_fixedBottom;
    m_fixedDark = m_fixedTop;
    m_fixedBk = velkor::gdi::RgbToColorRef(pal.color(QPalette::Button).rgb());
    m_gridBk = velkor::gdi::RgbToColorRef(pal.color(QPalette::Window).rgb());
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    UpdateScrollBars();
}

// ---------------------------------------------------------------- counts

bool CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0) return false;
    // Rows that stay keep their height and cells; added ones get the default height and one cell
    // per column.
    m_rowHeights.resize(size_t(rows), m_defaultRowHeight);
    m_cells.resize(size_t(rows));
    for (auto& row : m_cells) row.resize(size_t(m_cols), CGridCellBase(this));
    m_rows = rows;
    m_fixedRows = std::min(m_fixedRows, rows);
    // A focused, tracked or selected cell in a removed row is dropped, so none of these ids points
    // past the end.
    if (m_focus.row >= rows) m_focus = {};
    if (m_tracked.row >= rows) m_tracked = {};
    if (m_selected.row >= rows) m_selected = {};
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0) return false;
    m_colWidths.resize(size_t(cols), m_defaultColWidth);
    for (auto& row : m_cells) row.resize(size_t(cols), CGridCellBase(this));
    m_cols = cols;
    m_fixedCols = std::min(m_fixedCols, cols);
    if (m_focus.col >= cols) m_focus = {};
    if (m_tracked.col >= cols) m_tracked = {};
    if (m_selected.col >= cols) m_selected = {};
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0) return false;
    // Grows the grid when needed, so that the fixed rows don't exceed the rows: asking for 3 in a
    // one-row grid creates two more.
    if (rows > m_rows) SetRowCount(rows);
    m_fixedRows = rows;
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0) return false;
    if (cols > m_cols) SetColumnCount(cols);
    m_fixedCols = cols;
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rows || height < 0) return false;
    m_rowHeights[size_t(row)] = height;
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_cols || width < 0) return false;
    m_colWidths[size_t(col)] = width;
    UpdateScrollBars();
    Invalidate();
    return true;
}

int CGridCtrl::GetRowHeight(int row) const { return row >= 0 && row < m_rows ? m_rowHeights[size_t(row)] : -1; }

int CGridCtrl::GetColumnWidth(int col) const { return col >= 0 && col < m_cols ? m_colWidths[size_t(col)] : -1; }

// ---------------------------------------------------------------- cells

bool CGridCtrl::SetItem(const GV_ITEM& item)
{
    if (!IsValid(item.row, item.col)) return false;
    CGridCellBase& cell = m_cells[size_t(item.row)][size_t(item.col)];
    // Only the fields named in the mask are written. The state is replaced as a whole, so a caller
    // that sets it also overwrites the GVIS_FOCUSED and GVIS_SELECTED bits kept by this class. No
    // repaint is requested: new values show once the surface is next rebuilt, for instance after
    // SetRedraw(true).
    if (item.mask & GVIF_TEXT) cell.text = item.strText;
    if (item.mask & GVIF_IMAGE) cell.image = item.iImage;
    if (item.mask & GVIF_STATE) cell.state = item.nState;
    if (item.mask & GVIF_BKCLR) cell.bkColor = item.crBkClr;
    if (item.mask & GVIF_FGCLR) cell.fgColor = item.crFgClr;
    return true;
}

// Returns a pointer into the cell vectors, to be used only until a count changes or DeleteAllItems
// runs; null for a position outside the grid.
const CGridCellBase* CGridCtrl::GetCell(int row, int col) const
{
    return IsValid(row, col) ? &m_cells[size_t(row)][size_t(col)] : nullptr;
}

void CGridCtrl::DeleteAllItems()
{
    m_cells.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_rows = m_cols = m_fixedRows = m_fixedCols = 0;
    m_focus = m_tracked = m_selected = m_pressCell = {};
    m_pressed = false;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    Invalidate();
}

void CGridCtrl::ResetSelectedRange() { SetSelectedCell({}); }

// One cell at most is selected, and its GVIS_SELECTED bit moves along with m_selected. An invalid
// id clears the selection, which is how ResetSelectedRange works.
void CGridCtrl::SetSelectedCell(const CCellID& cell)
{
    if (cell == m_selected) return;
    const CCellID old = m_selected;
    if (IsValid(old)) m_cells[size_t(old.row)][size_t(old.col)].state &= ~GVIS_SELECTED;
    m_selected = IsValid(cell) ? cell : CCellID();
    if (IsValid(m_selected)) m_cells[size_t(m_selected.row)][size_t(m_selected.col)].state |= GVIS_SELECTED;
    // The selection's single-cell redraws.
    if (IsValid(old)) HighlightCell(old.row, old.col);
    if (IsValid(m_selected)) HighlightCell(m_selected.row, m_selected.col);
}

void CGridCtrl::SetImageList(const QImage& strip, int imageWidth)
{
    m_images = CColorListCtrl::SplitImageStrip(strip, imageWidth);
    Invalidate();
}

const QPixmap* CGridCtrl::Image(int index) const
{
    return index >= 0 && index < m_images.size() ? &m_images[index] : nullptr;
}

// ---------------------------------------------------------------- geometry

int CGridCtrl::FixedExtent(int bar) const
{
    int sum = 0;
    if (bar == SB_VERT)
        for (int r = 0; r < m_fixedRows; ++r) sum += m_rowHeights[size_t(r)];
    else
        for (int c = 0; c < m_fixedCols; ++c) sum += m_colWidths[size_t(c)];
    return sum;
}

int CGridCtrl::TotalExtent(int bar) const
{
    int sum = 0;
    for (int v : bar == SB_VERT ? m_rowHeights : m_colWidths) sum += v;
    return sum;
}

// Offset of a row (column) in the content, before scrolling.
int CGridCtrl::CellStart(int bar, int index) const
{
    const std::vector<int>& sizes = bar == SB_VERT ? m_rowHeights : m_colWidths;
    int sum = 0;
    for (int i = 0; i < index && i < int(sizes.size()); ++i) sum += sizes[size_t(i)];
    return sum;
}

int CGridCtrl::TopLeftNonFixed(int bar) const
{
    const bool vert = bar == SB_VERT;
    const std::vector<int>& sizes = vert ? m_rowHeights : m_colWidths;
    const int count = vert ? m_rows : m_cols;
    int index = vert ? m_fixedRows : m_fixedCols;
    const int pos = GetScrollPos32(bar);
    // Walks from the first row that scrolls to the first one starting at or after the scroll
    // position. With 20-pixel rows, one of them fixed, and position 30, start goes 0, 20, 40 and
    // the result is row 3. The walk stops at the last row.
    int start = 0;
    while (start < pos && index < count - 1) start += sizes[size_t(index++)];
    return index;
}

// Gives the rectangle in viewport coordinates; only cells beyond the fixed ones are shifted by
// scrolling. With 20-pixel rows, one of them fixed, and position 30, row 3 lies at y = 30, row 2
// at 10 and partly under the fixed row, while row 1 ends at 9 and is refused. rect may be null,
// and is left untouched when the result is false.
bool CGridCtrl::GetCellRect(int row, int col, QRect* rect) const
{
    if (!IsValid(row, col)) return false;
    const int fixedH = FixedExtent(SB_VERT), fixedW = FixedExtent(SB_HORZ);
    int y = CellStart(SB_VERT, row), x = CellStart(SB_HORZ, col);
    if (row >= m_fixedRows) y -= GetScrollPos32(SB_VERT);
    if (col >= m_fixedCols) x -= GetScrollPos32(SB_HORZ);
    const QRect r(x, y, m_colWidths[size_t(col)], m_rowHeights[size_t(row)]);
    const QSize view = viewport()->size();
    // Outside the view, or wholly under the fixed rows or columns.
    if (r.bottom() < 0 || r.right() < 0 || r.top() >= view.height() || r.left() >= view.width()) return false;
    if (row >= m_fixedRows && r.bottom() < fixedH) return false;
    if (col >= m_fixedCols && r.right() < fixedW) return false;
    if (rect) *rect = r;
    return true;
}

CCellID CGridCtrl::GetCellFromPt(const QPoint& point) const
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            QRect cr;
            if (!GetCellRect(r, c, &cr)) continue;
            // Fixed cells lie over the scrolled ones.
            const bool underFixed = (r >= m_fixedRows && point.y() < FixedExtent(SB_VERT)) ||
                                    (c >= m_fixedCols && point.x() < FixedExtent(SB_HORZ));
            if (cr.contains(point) && !underFixed) return {r, c};
        }
    }
    return {};
}

// ---------------------------------------------------------------- scrolling

int CGridCtrl::GetScrollMax(int bar) const
{
    const int view = bar == SB_VERT ? viewport()->height() : viewport()->width();
    // Content 200 high in a view of 120 gives 80, which brings the end of the last row to the
    // bottom of the view.
    return std::max(0, TotalExtent(bar) - view);
}

int CGridCtrl::GetScrollPos32(int bar) const
{
    return bar == SB_VERT ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

bool CGridCtrl::SetScrollPos32(int bar, int pos, bool /*redraw*/)
{
    // Positions out of range are refused, not clamped, except that -1 counts as 0. A changed
    // scroll bar value leads to scrollContentsBy, which requests the redraw.
    if (pos > GetScrollMax(bar) || pos < -1) return false;
    (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->setValue(std::max(pos, 0));
    return true;
}

void CGridCtrl::Scroll(int bar, int code)
{
    const bool vert = bar == SB_VERT;
    const int pos = GetScrollPos32(bar), max = GetScrollMax(bar);
    // Fixed cells take up part of the view, so a page is what is left: a view 120 high with a
    // 20-pixel fixed row moves by 100. When nothing is left, the page steps still move by 1.
    const int page = (vert ? viewport()->height() : viewport()->width()) - FixedExtent(bar);
    const int topLeft = TopLeftNonFixed(bar);
    const int fixed = vert ? m_fixedRows : m_fixedCols;
    auto sizeOf = [&](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
    switch (code) {
    case SB_LINEDOWN:
        // The size getters return -1 for a bad index, which topLeft is when every row is fixed;
        // the inner max keeps that from scrolling backwards.
        if (pos < max && topLeft >= 0) SetScrollPos32(bar, std::min(max, pos + std::max(0, sizeOf(topLeft))));
        break;
    case SB_LINEUP:
        if (pos > 0 && topLeft > fixed) SetScrollPos32(bar, std::max(0, pos - std::max(0, sizeOf(topLeft - 1))));
        break;
    case SB_PAGEDOWN:
        if (pos < max) SetScrollPos32(bar, std::min(max, pos + std::max(1, page)));
        break;
    case SB_PAGEUP:
        if (pos > 0) SetScrollPos32(bar, std::max(0, pos - std::max(1, page)));
        break;
    case SB_TOP:
        SetScrollPos32(bar, 0);
        break;
    case SB_BOTTOM:
        SetScrollPos32(bar, max);
        break;
    default:
        break;
    }
}

void CGridCtrl::UpdateScrollBars()
{
    for (int bar : {SB_VERT, SB_HORZ}) {
        QScrollBar* sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
        const int view = bar == SB_VERT ? viewport()->height() : viewport()->width();
        // setRange also pulls the current position back into range, so a grid that shrinks can't
        // stay scrolled past its end.
        sb->setRange(0, GetScrollMax(bar));
        sb->setPageStep(std::max(1, view - FixedExtent(bar)));
        sb->setSingleStep(bar == SB_VERT ? m_defaultRowHeight : m_defaultColWidth);
    }
}

// Fixed cells stay where they are while the others move, so the image is rebuilt rather than
// shifted.
void CGridCtrl::scrollContentsBy(int, int) { Invalidate(); }

// ---------------------------------------------------------------- focus

CCellID CGridCtrl::SetFocusCell(int row, int col)
{
    VTRACE("SetFocusCell: nRow = %d, nCol = %d, tmR = %d, tmC = %d)\n", row, col, m_rows, m_cols);
    if (row >= m_rows || col >= m_cols || row < -1 || col < -1) return m_focus;
    const CCellID prev = m_focus;
    // A row or column of -1 leaves the focus as it is rather than clearing it.
    if (row == -1 || col == -1) return prev;
    // Fixed cells can't take the focus: (0, 0) with one fixed row becomes (1, 0). If every row or
    // column is fixed, the result is invalid and the focus stays.
    const CCellID cell(std::max(row, m_fixedRows), std::max(col, m_fixedCols));
    if (!IsValid(cell) || cell == m_focus) return prev;
    if (IsValid(prev)) {
        m_cells[size_t(prev.row)][size_t(prev.col)].state &= ~GVIS_FOCUSED;
        HighlightRow(prev.row, prev.col);
    }
    m_focus = cell;
    m_cells[size_t(cell.row)][size_t(cell.col)].state |= GVIS_FOCUSED;
    HighlightRow(cell.row, cell.col);
    return prev;
}

CCellID CGridCtrl::SetTrackedCell(int row, int col)
{
    if (CCellID(row, col) == m_tracked || row == -1 || col == -1) return m_tracked;
    const CCellID old = m_tracked;
    m_tracked = CCellID(std::max(row, m_fixedRows), std::max(col, m_fixedCols));
    if (IsValid(old)) HighlightRow(old.row, old.col);
    if (IsValid(m_tracked)) HighlightRow(m_tracked.row, m_tracked.col);
    return old;
}

// ---------------------------------------------------------------- painting

void CGridCtrl::Invalidate()
{
    m_dirty = true;
    viewport()->update();
}

// m_allowDraw holds back only the highlighting methods. A surface built while it is false lacks
// the focus row's tint, so turning it on has to rebuild the surface.
void CGridCtrl::SetRedraw(bool allow)
{
    m_allowDraw = allow;
    if (allow) Invalidate();
}

void CGridCtrl::OnPaint()
{
    const QSize size = viewport()->size();
    if (m_surface.size() != size) m_surface = QImage(size, QImage::Format_RGB32);
    m_surface.fill(velkor::gdi::ColorRefToRgb(m_gridBk));
    m_dirty = false;
    if (size.isEmpty()) return;
    // Scrolled cells first, then those fixed in one direction, then the
    // corner: each lies over what scrolls under it.
    for (int pass = 0; pass < 3; ++pass) {
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_cols; ++c) {
                // The sum is the cell's pass: with one fixed row and one fixed column, (4, 3)
                // gives 0, (0, 3) gives 1 and (0, 0) gives 2.
                if (int(r < m_fixedRows) + int(c < m_fixedCols) != pass) continue;
                QRect rect;
                if (!GetCellRect(r, c, &rect)) continue;
                m_cells[size_t(r)][size_t(c)].Draw(m_surface, r, c, rect, m_fixedTop, m_fixedBottom, m_fixedLight,
                                                   m_fixedDark, false, 1);
            }
        }
    }
    // Passing the surface as target makes Highlight draw at once and request no update, which from
    // inside a paint would schedule another one.
    if (IsValid(m_focus)) HighlightRow(m_focus.row, m_focus.col, &m_surface);
}

bool CGridCtrl::Highlight(const QRect& rect, uint32_t colour, QImage* target)
{
    QImage* img = target;
    if (!img) {
        // No surface to draw on yet: the full paint that is due highlights the focus row.
        if (m_dirty || m_surface.size() != viewport()->size()) {
            viewport()->update(rect);
            return true;
        }
        img = &m_surface;
    }
    const QRect r = rect.intersected(img->rect());
    // Clears the colour's bits in each pixel and keeps alpha: a red part of 0x30 turns 0xFF into
    // 0xCF. Repeating it changes nothing more, and a rebuild by OnPaint is what brings the cleared
    // bits back.
    const QRgb mask = ~velkor::gdi::ColorRefToRgb(colour) | 0xFF000000u;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) row[x] &= mask;
    }
    velkor::gdi::DrawFocusRectXor(*img, rect);
    if (!target) viewport()->update(rect);
    return true;
}

// The bar runs from the first to the last column, and both must be in view, or nothing is drawn
// and false is returned. col is only checked for validity. Fixed rows, and any grid with fixed
// columns, return true without a tint.
bool CGridCtrl::HighlightRow(int row, int col, QImage* target)
{
    if (!m_allowDraw || !IsValid(row, col)) return false;
    QRect first, last;
    if (!GetCellRect(row, 0, &first) || !GetCellRect(row, m_cols - 1, &last)) return false;
    if (row < m_fixedRows || m_fixedCols > 0) return true;
    return Highlight(QRect(first.topLeft(), last.bottomRight()), kRowHighlight, target);
}

bool CGridCtrl::HighlightCell(int row, int col, QImage* target)
{
    if (!m_allowDraw || !IsValid(row, col)) return false;
    QRect rect;
    if (!GetCellRect(row, col, &rect)) return false;
    if (row < m_fixedRows || col < m_fixedCols) return true;
    return Highlight(rect, kCellHighlight, target);
}

void CGridCtrl::SetFixedGradientColors(uint32_t top, uint32_t bottom)
{
    m_fixedTop = top;
    m_fixedBottom = bottom;
    Invalidate();
}

void CGridCtrl::SetFixedEdgeColors(uint32_t light, uint32_t dark)
{
    m_fixedLight = light;
    m_fixedDark = dark;
    Invalidate();
}

void CGridCtrl::SetGridBkColor(uint32_t colour)
{
    m_gridBk = colour;
    Invalidate();
}

void CGridCtrl::SetGridLineColor(uint32_t colour)
{
    m_gridLine = colour;
    Invalidate();
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    if (m_dirty || m_surface.size() != viewport()->size()) OnPaint();
    QPainter p(viewport());
    p.drawImage(event->rect(), m_surface, event->rect());
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    Invalidate();
}

// ---------------------------------------------------------------- mouse

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_pressCell = GetCellFromPt(event->position().toPoint());
    if (!IsValid(m_pressCell)) return;
    // Directly connected slots run before emit returns, and one that calls DeleteAllItems resets
    // m_pressCell; the copy keeps the coordinates for the rest of the method.
    const CCellID cell = m_pressCell;
    // GVN_SELCHANGING goes out before focus and selection move, GVN_SELCHANGED after. A press on a
    // fixed cell sends both, though neither moves.
    emit gridNotify(GVN_SELCHANGING, cell.row, cell.col);
    if (cell.row >= m_fixedRows && cell.col >= m_fixedCols) {
        SetFocusCell(cell);
        TrackClickedCell(cell.row, cell.col);
        SetSelectedCell(cell);
    } else {
        TrackClickedCell(-1, -1);
    }
    emit gridNotify(GVN_SELCHANGED, cell.row, cell.col);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // Reports the cell that was pressed, not the one under the mouse now. A press on empty space
    // gets here too, with an id that isn't valid.
    emit gridNotify(NM_CLICK, m_pressCell.row, m_pressCell.col);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The release that follows reports a click again.
    m_pressed = true;
    m_pressCell = GetCellFromPt(event->position().toPoint());
    // A full double click thus gives NM_CLICK, NM_DBLCLK, NM_CLICK; outside the cells only the two
    // clicks are sent.
    if (IsValid(m_pressCell)) emit gridNotify(NM_DBLCLK, m_pressCell.row, m_pressCell.col);
}
