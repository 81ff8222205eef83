/*
 * Holds a table of cells and shows it through a picture as large as the viewport. Sizes, hit tests
 * and scroll positions are worked out by the grid geometry, which is given the viewport's current
 * size before such questions; this class keeps the cell table in step with its counts and mirrors
 * its positions in Qt's scroll bars. Changes of layout or colour mark the picture dirty and the
 * next paint rebuilds it whole, while moves of focus, tracking and selection draw on the finished
 * picture directly. Mouse presses drive those moves and are reported through gridNotify.
 */
#include "ui/widgets/CGridCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

#include "platform/Trace.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/GdiDraw.h"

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
    // The user's moves of a bar, and a bar's own hold within its range.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { LiveGeometry().ScrollTo(SB_HORZ, value); });
    // Going through LiveGeometry makes the new position count against the viewport's present size.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { LiveGeometry().ScrollTo(SB_VERT, value); });
    UpdateScrollBars();
}

// ---------------------------------------------------------------- counts

bool CGridCtrl::SetRowCount(int rows)
{
    if (!m_geo.SetRowCount(rows)) return false;
    ResizeCells();
    // References to dropped rows are reset to no cell. Cutting 5 rows to 3 clears a focus on row 3
    // but keeps one on row 2.
    if (m_focus.row >= rows) m_focus = {};
    if (m_tracked.row >= rows) m_tracked = {};
    if (m_selected.row >= rows) m_selected = {};
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnCount(int cols)
{
    if (!m_geo.SetColumnCount(cols)) return false;
    ResizeCells();
    if (m_focus.col >= cols) m_focus = {};
    if (m_tracked.col >= cols) m_tracked = {};
    if (m_selected.col >= cols) m_selected = {};
    UpdateScrollBars();
    Invalidate();
    return true;
}

void CGridCtrl::ResizeCells()
{
    // Surviving cells keep their contents. Rows come first because a new row starts empty and gets
    // its columns in the loop below; new cells are tied to this grid, as a cell without one does
    // not draw.
    m_cells.resize(size_t(GetRowCount()));
    for (auto& row : m_cells) row.resize(size_t(GetColumnCount()), CGridCellBase(this));
}

bool CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0) return false;
    // The grid grows when asked for more fixed rows than it has: with 1 row, a call with 2 first
    // raises the row count to 2.
    if (rows > GetRowCount()) SetRowCount(rows);
    m_geo.SetFixedRowCount(rows);
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0) return false;
    if (cols > GetColumnCount()) SetColumnCount(cols);
    m_geo.SetFixedColumnCount(cols);
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (!m_geo.SetRowHeight(row, height)) return false;
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (!m_geo.SetColumnWidth(col, width)) return false;
    UpdateScrollBars();
    Invalidate();
    return true;
}

// ---------------------------------------------------------------- cells

bool CGridCtrl::SetItem(const GV_ITEM& item)
{
    // Only the fields named in the mask are written. Nothing is repainted here: the change shows
    // once something marks the picture dirty, such as SetRedraw(true), so many cells can be filled
    // for one repaint.
    if (!IsValid(item.row, item.col)) return false;
    CGridCellBase& cell = m_cells[size_t(item.row)][size_t(item.col)];
    if (item.mask & GVIF_TEXT) cell.text = item.strText;
    if (item.mask & GVIF_IMAGE) cell.image = item.iImage;
    if (item.mask & GVIF_STATE) cell.state = item.nState;
    if (item.mask & GVIF_BKCLR) cell.bkColor = item.crBkClr;
    if (item.mask & GVIF_FGCLR) cell.fgColor = item.crFgClr;
    return true;
}

const CGridCellBase* CGridCtrl::GetCell(int row, int col) const
{
    // The pointer leads into the cell table, so it must not be kept across a change of the counts
    // or DeleteAllItems.
    return IsValid(row, col) ? &m_cells[size_t(row)][size_t(col)] : nullptr;
}

void CGridCtrl::DeleteAllItems()
{
    m_cells.clear();
    m_geo.Clear();
    m_focus = m_tracked = m_selected = m_pressCell = {};
    m_pressed = false;
    // Moving a bar calls back into the geometry at once through valueChanged, so the cells, counts
    // and remembered cells are already cleared by now.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    Invalidate();
}

void CGridCtrl::ResetSelectedRange() { SetSelectedCell({}); }

void CGridCtrl::SetSelectedCell(const CCellID& cell)
{
    // Selecting the same cell again must stop here, since another highlight would flip its focus
    // frame.
    if (cell == m_selected) return;
    const CCellID old = m_selected;
    if (IsValid(old)) m_cells[size_t(old.row)][size_t(old.col)].state &= ~GVIS_SELECTED;
    // An invalid cell means no selection, which is how ResetSelectedRange clears it.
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
    // Null for -1 or an index past the list, which a cell takes as having no picture. The pointer
    // holds until the next SetImageList.
    return index >= 0 && index < m_images.size() ? &m_images[index] : nullptr;
}

// ---------------------------------------------------------------- geometry

GridGeometry& CGridCtrl::LiveGeometry() const
{
    // The size is handed over on each access instead of being remembered from the last resize, so
    // the answers fit the viewport as it is now.
    m_geo.SetViewport(viewport()->width(), viewport()->height());
    return m_geo;
}

const GridGeometry& CGridCtrl::Geometry() const { return LiveGeometry(); }

bool CGridCtrl::GetCellRect(int row, int col, QRect* rect) const
{
    GridGeometry::Rect r;
    if (!Geometry().CellRect(row, col, &r)) return false;
    // A caller may pass null just to learn whether the cell has a rectangle. On failure the output
    // is left untouched.
    if (rect) *rect = QRect(r.x, r.y, r.width, r.height);
    return true;
}

CCellID CGridCtrl::GetCellFromPt(const QPoint& point) const { return Geometry().CellFromPoint(point.x(), point.y()); }

// ---------------------------------------------------------------- scrolling

int CGridCtrl::GetScrollMax(int bar) const { return Geometry().ScrollMax(bar); }

int CGridCtrl::GetScrollPos32(int bar) const { return Geometry().ScrollPos(bar); }

bool CGridCtrl::SetScrollPos32(int bar, int pos, bool /*redraw*/)
{
    if (!LiveGeometry().SetScrollPos(bar, pos)) return false;
    // The repaint comes from the bar: when its value changes, Qt calls scrollContentsBy, which
    // marks the picture dirty. The redraw argument therefore has no effect.
    ShowScrollPos(bar);
    return true;
}

void CGridCtrl::Scroll(int bar, int code)
{
    LiveGeometry().Scroll(bar, code);
    ShowScrollPos(bar);
}

// The bar reports its new value back to ScrollTo, but Qt signals only real changes, so the
// exchange ends there. The callers have refreshed the geometry just before.
void CGridCtrl::ShowScrollPos(int bar)
{
    (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->setValue(m_geo.ScrollPos(bar));
}

void CGridCtrl::UpdateScrollBars()
{
    for (int bar : {SB_VERT, SB_HORZ}) {
        QScrollBar* sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
        const GridGeometry& geo = Geometry();
        // The range must precede the position, because a bar cuts its value to its range. If the
        // maximum drops from 100 to 40 with the bar at 80, the bar moves to 40 by itself and
        // reports that to the geometry.
        sb->setRange(0, geo.ScrollMax(bar));
        sb->setPageStep(geo.PageStep(bar));
        sb->setSingleStep(bar == SB_VERT ? GridGeometry::kDefaultRowHeight : GridGeometry::kDefaultColumnWidth);
        ShowScrollPos(bar);
    }
}

// Shifting the old pixels would not do, since fixed cells stay put while the others move under
// them; the picture is rebuilt.
void CGridCtrl::scrollContentsBy(int, int) { Invalidate(); }

// ---------------------------------------------------------------- focus

CCellID CGridCtrl::SetFocusCell(int row, int col)
{
    VTRACE("SetFocusCell: nRow = %d, nCol = %d, tmR = %d, tmC = %d)\n", row, col, GetRowCount(), GetColumnCount());
    const CCellID prev = m_focus;
    // The geometry has the last word on which cell gets the focus, so it may differ from the one
    // asked for. The previous focus is returned whether or not it moved.
    const CCellID cell = m_geo.FocusTarget(row, col);
    if (!cell.IsValid() || cell == m_focus) return prev;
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
    // A -1 in either place leaves the tracked cell as it is; it does not clear it.
    if (CCellID(row, col) == m_tracked || row == -1 || col == -1) return m_tracked;
    const CCellID old = m_tracked;
    m_tracked = m_geo.TrackedTarget(row, col);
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

void CGridCtrl::SetRedraw(bool allow)
{
    m_allowDraw = allow;
    // Switching drawing off holds back only the highlights; paints still happen, without the focus
    // row's highlight. Switching it on rebuilds the picture to make up for those left out.
    if (allow) Invalidate();
}

void CGridCtrl::OnPaint()
{
    const QSize size = viewport()->size();
    if (m_surface.size() != size) m_surface = QImage(size, QImage::Format_RGB32);
    // Cells need not fill the viewport, so the space beyond the last row and column gets its
    // colour here.
    m_surface.fill(velkor::gdi::ColorRefToRgb(m_gridBk));
    m_dirty = false;
    if (size.isEmpty()) return;
    // Scrolled cells first, then those fixed in one direction, then the
    // corner: each lies over what scrolls under it.
    const int rows = GetRowCount(), cols = GetColumnCount();
    const int fixedRows = GetFixedRowCount(), fixedCols = GetFixedColumnCount();
    for (int pass = 0; pass < 3; ++pass) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // The sum counts the directions in which a cell is fixed. With one fixed row and
                // one fixed column, cell (3, 2) is drawn in pass 0, (0, 2) in pass 1 and (0, 0) in
                // pass 2.
                if (int(r < fixedRows) + int(c < fixedCols) != pass) continue;
                QRect rect;
                if (!GetCellRect(r, c, &rect)) continue;
                m_cells[size_t(r)][size_t(c)].Draw(m_surface, r, c, rect, m_fixedTop, m_fixedBottom, m_fixedLight,
                                                   m_fixedDark, false, 1);
            }
        }
    }
    // Naming the picture as target makes the highlight draw without asking for another update,
    // which would queue a new paint from inside this one.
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
    // Clipping keeps the pixel access inside the picture; a rectangle wholly outside leaves both
    // loops with nothing to do.
    const QRect r = rect.intersected(img->rect());
    // The highlight removes its colour's bits and keeps the alpha byte: a channel of 0x40 turns
    // 0xFF into 0xBF. Repeating it changes nothing more inside the frame, whereas the XOR-drawn
    // frame flips with each call.
    const QRgb mask = ~velkor::gdi::ColorRefToRgb(colour) | 0xFF000000u;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) row[x] &= mask;
    }
    velkor::gdi::DrawFocusRectXor(*img, rect);
    if (!target) viewport()->update(rect);
    return true;
}

bool CGridCtrl::HighlightRow(int row, int col, QImage* target)
{
    if (!m_allowDraw || !IsValid(row, col)) return false;
    GridGeometry::Rect r;
    if (!Geometry().RowRect(row, &r)) return false;
    // A row that takes no highlight counts as success; false is left for drawing switched off, an
    // invalid cell or a row without a rectangle.
    if (!m_geo.RowTakesHighlight(row)) return true;
    return Highlight(QRect(r.x, r.y, r.width, r.height), kRowHighlight, target);
}

bool CGridCtrl::HighlightCell(int row, int col, QImage* target)
{
    if (!m_allowDraw || !IsValid(row, col)) return false;
    QRect rect;
    if (!GetCellRect(row, col, &rect)) return false;
    if (!m_geo.CellTakesHighlight(row, col)) return true;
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
    // The size test catches a viewport that has changed before the picture was marked dirty.
    // Below, source and target are the same rectangle, so nothing is scaled.
    if (m_dirty || m_surface.size() != viewport()->size()) OnPaint();
    QPainter p(viewport());
    p.drawImage(event->rect(), m_surface, event->rect());
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Ranges and page steps depend on the viewport's size, so they are worked out again after the
    // base class has handled the resize.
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
    // Set before the cell is checked, so a press beside the cells still ends in NM_CLICK, with an
    // invalid cell that receivers must expect.
    m_pressed = true;
    m_pressCell = GetCellFromPt(event->position().toPoint());
    if (!IsValid(m_pressCell)) return;
    // A copy, because a receiver of the signal may call DeleteAllItems, which resets m_pressCell.
    const CCellID cell = m_pressCell;
    emit gridNotify(GVN_SELCHANGING, cell.row, cell.col);
    // Only scrolling cells take focus and selection. A press on a fixed cell still sends both
    // notifications, so receivers can tell header clicks by the row or column.
    if (cell.row >= GetFixedRowCount() && cell.col >= GetFixedColumnCount()) {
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
    // The cell reported is the one pressed: pressing on row 2 and releasing over row 5 is a click
    // on row 2.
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
    // Qt sends a double click in place of the second press, so selection notifications are not
    // repeated. The full run is GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK, NM_DBLCLK, NM_CLICK.
    m_pressCell = GetCellFromPt(event->position().toPoint());
    if (IsValid(m_pressCell)) emit gridNotify(NM_DBLCLK, m_pressCell.row, m_pressCell.col);
}
