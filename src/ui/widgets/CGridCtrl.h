// The file grid: a scrolled table of text cells with fixed rows and columns
// at the top and left, the program's fixed-cell gradient and edge colours,
// a dark highlight over the focus cell's row, a tracked cell that clicks
// set, scroll helpers and range guards.
//
// A retained picture stands for the window surface: OnPaint renders every
// visible cell into it and then highlights the focus row; single-cell
// redraws (a focus or tracked cell change, a selection change) only darken
// the row or cell on that picture and ask a repaint of its rectangle, so
// cell content is drawn by the full paint alone. paintEvent only copies the
// picture (rendering it first when a full paint is due).
//
// Counts, sizes, scroll positions, cell rectangles, hit test, scroll steps
// and the focus guards are its GridGeometry's, whose scroll positions the
// scroll bars show (pixels of the scrolled part). Notifications go to
// gridNotify in the order the press, release and double click make them.
// UI thread; the grid owns its cells and images.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QVector>

#include <cstdint>
#include <vector>

#include "ui/logic/CCellID.h"
#include "ui/widgets/CGridCellBase.h"
#include "ui/logic/GridGeometry.h"

// Item fields that CGridCtrl::SetItem takes.
constexpr uint32_t GVIF_TEXT = 0x0001;
constexpr uint32_t GVIF_IMAGE = 0x0002;
constexpr uint32_t GVIF_STATE = 0x0008;
constexpr uint32_t GVIF_BKCLR = 0x0010;
constexpr uint32_t GVIF_FGCLR = 0x0020;

struct GV_ITEM {
    int row = 0;
    int col = 0;
    uint32_t mask = 0;
    uint32_t nState = 0;
    int iImage = -1;
    uint32_t crBkClr = CLR_DEFAULT;
    uint32_t crFgClr = CLR_DEFAULT;
    QString strText;
};

// Notification codes of gridNotify.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int GVN_SELCHANGING = -100;
constexpr int GVN_SELCHANGED = -101;

class CGridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr uint32_t kRowHighlight = 0x404B4D;
    static constexpr uint32_t kCellHighlight = 0x404040;

    explicit CGridCtrl(QWidget* parent = nullptr);

    // --- counts and sizes (false when refused) ---
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int cols);
    int GetRowCount() const { return m_geo.RowCount(); }
    int GetColumnCount() const { return m_geo.ColumnCount(); }
    int GetFixedRowCount() const { return m_geo.FixedRowCount(); }
    int GetFixedColumnCount() const { return m_geo.FixedColumnCount(); }
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetRowHeight(int row) const { return m_geo.RowHeight(row); }
    int GetColumnWidth(int col) const { return m_geo.ColumnWidth(col); }

    // --- cells ---
    bool SetItem(const GV_ITEM& item);
    const CGridCellBase* GetCell(int row, int col) const;
    bool IsValid(int row, int col) const { return m_geo.IsValid(row, col); }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    // Empties the grid: no rows, columns, cells, scroll position, focus,
    // tracked or selected cell are left.
    void DeleteAllItems();
    void ResetSelectedRange();
    CCellID GetSelectedCell() const { return m_selected; }
    // A strip of images side by side, each imageWidth wide, keyed on the
    // colour of its pixel (0, 0).
    void SetImageList(const QImage& strip, int imageWidth);
    const QPixmap* Image(int index) const;

    // --- repaint ---
    // A full paint at the next chance (the window's invalidation).
    void Invalidate();
    void Refresh() { Invalidate(); }
    // Drawing allowed (the window's redraw switch); on again invalidates.
    void SetRedraw(bool allow);
    bool IsDrawAllowed() const { return m_allowDraw; }
    // Renders every visible cell into the surface, then highlights the
    // focus row on it.
    void OnPaint();
    const QImage& Surface() const { return m_surface; }

    // --- focus, tracked cell ---
    // Refuses row >= rows, col >= cols, or either below -1 (the focus stays).
    // Otherwise moves the focus to the cell (moved to the first non-fixed row
    // and column); -1 in either, or the current focus cell, changes nothing.
    // Answers the previous focus cell.
    CCellID SetFocusCell(int row, int col);
    CCellID SetFocusCell(const CCellID& cell) { return SetFocusCell(cell.row, cell.col); }
    CCellID GetFocusCell() const { return m_focus; }
    CCellID SetTrackedCell(int row, int col);
    CCellID TrackClickedCell(int row, int col) { return SetTrackedCell(row, col); }
    CCellID GetTrackedCell() const { return m_tracked; }

    // --- highlights on the surface (target null: the grid's own) ---
    bool HighlightRow(int row, int col, QImage* target = nullptr);
    bool HighlightCell(int row, int col, QImage* target = nullptr);

    // --- scrolling ---
    int GetScrollPos32(int bar) const;
    // Refuses a position above the bar's maximum or below -1.
    bool SetScrollPos32(int bar, int pos, bool redraw = true);
    int GetScrollMax(int bar) const;
    void SendHScroll(int code) { Scroll(SB_HORZ, code); }
    void SendVScroll(int code) { Scroll(SB_VERT, code); }

    // --- the fixed cells' look (0x00BBGGRR) ---
    void SetFixedGradientColors(uint32_t top, uint32_t bottom);
    void SetFixedEdgeColors(uint32_t light, uint32_t dark);
    uint32_t GetFixedGradientTop() const { return m_fixedTop; }
    uint32_t GetFixedGradientBottom() const { return m_fixedBottom; }
    uint32_t GetFixedLightEdge() const { return m_fixedLight; }
    uint32_t GetFixedDarkEdge() const { return m_fixedDark; }
    uint32_t GetTextColor() const { return 0x000000; }
    uint32_t GetTextBkColor() const { return 0xFFFFFF; }
    uint32_t GetFixedTextColor() const { return 0x000000; }
    uint32_t GetFixedBkColor() const { return m_fixedBk; }
    uint32_t GetGridLineColor() const { return m_gridLine; }
    uint32_t GetGridBkColor() const { return m_gridBk; }
    // The colour of the area past the last cell and of the lines between cells.
    void SetGridBkColor(uint32_t colour);
    void SetGridLineColor(uint32_t colour);

    // The cell's rectangle in the viewport; false when the cell is not
    // valid or lies outside the view.
    bool GetCellRect(int row, int col, QRect* rect) const;
    // The geometry with the viewport's size as it is now.
    const GridGeometry& Geometry() const;
    // The cell under a viewport point, (-1, -1) for none.
    CCellID GetCellFromPt(const QPoint& point) const;

signals:
    void gridNotify(int code, int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool Highlight(const QRect& rect, uint32_t colour, QImage* target);
    // The geometry with the viewport's size as it is now.
    GridGeometry& LiveGeometry() const;
    void Scroll(int bar, int code);
    // The bar shows the geometry's position.
    void ShowScrollPos(int bar);
    void UpdateScrollBars();
    void SetSelectedCell(const CCellID& cell);
    void ResizeCells();

    mutable GridGeometry m_geo;
    std::vector<std::vector<CGridCellBase>> m_cells;
    CCellID m_focus;
    CCellID m_tracked;
    CCellID m_selected;
    CCellID m_pressCell;
    bool m_pressed = false;
    QVector<QPixmap> m_images;
    QImage m_surface;
    bool m_dirty = true;
    bool m_allowDraw = true;
    uint32_t m_fixedTop;
    uint32_t m_fixedBottom;
    uint32_t m_fixedLight;
    uint32_t m_fixedDark;
    uint32_t m_fixedBk;
    uint32_t m_gridBk;
    uint32_t m_gridLine = 0xC0C0C0;
};
