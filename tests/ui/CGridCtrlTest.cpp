// The file grid: highlight pixels on its surface, the range guards, the
// tracked cell, scrolling in pixels and the order of its notifications.
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/GdiDraw.h"

namespace {

// Fully opaque white. QImage::pixel returns alpha 0xFF for an opaque surface, so the top byte must
// be set here for the comparisons to hold.
constexpr QRgb kWhite = 0xFFFFFFFF;

// rows x 2 columns (50 and 100 px), rows 24 px, one fixed row, shown 200 x 200.
struct Grid {
    CGridCtrl grid;
    explicit Grid(int rows = 6, int fixedCols = 0, int cols = 2)
    {
        // Without a frame the whole 200 x 200 is viewport. The scroll maxima below subtract
        // exactly 200 and would be off by the frame's width otherwise.
        grid.setFrameShape(QFrame::NoFrame);
        grid.SetRowCount(rows);
        grid.SetColumnCount(cols);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(fixedCols);
        for (int r = 0; r < rows; ++r) grid.SetRowHeight(r, 24);
        for (int c = 0; c < cols; ++c) grid.SetColumnWidth(c, c == 0 ? 50 : 100);
        grid.SetFixedGradientColors(0x806060, 0x202020);
        grid.SetFixedEdgeColors(0x606060, 0);
        grid.resize(200, 200);
        grid.show();
        // Painted directly, so a test can read the surface at once without running the event loop.
        grid.OnPaint();
    }
    // Surface and viewport share one coordinate system: points from GetCellRect serve here and
    // also as mouse positions.
    QRgb At(int x, int y) const { return grid.Surface().pixel(x, y); }
    // A blank pixel well inside cell (row, col).
    QPoint Inside(int row, int col) const
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. For a cell that is not visible the failure is recorded, but the returned point is
        // meaningless.
        QRect r;
        EXPECT_TRUE(grid.GetCellRect(row, col, &r));
        // Eight pixels in from the right end keeps clear of the cell borders and of the focus
        // rectangle, which have other colours than the cell's background.
        return r.topLeft() + QPoint(r.width() - 8, 8);
    }
    // Changes only the background, since the mask names no other field. The colour is 0x00BBGGRR,
    // the reverse byte order of QRgb. Paint afterwards before reading pixels.
    void SetBk(int row, int col, uint32_t colour)
    {
        GV_ITEM item;
        item.row = row;
        item.col = col;
        item.mask = GVIF_BKCLR;
        item.crBkClr = colour;
        grid.SetItem(item);
    }
};

}  // namespace

TEST(CGridCtrlTest, RowAndCellHighlightDarkenByTheirMasks)
{
    struct Case {
        uint32_t background;  // 0x00BBGGRR
        QRgb row;
        QRgb cell;
    };
    // The expected colours are the background ANDed per channel with (B2, B4, BF) for a row and
    // (BF, BF, BF) for a cell. For 0xCCCCFF, red is FF and green and blue are CC: the row gives FF
    // & B2 = B2, CC & B4 = 84, CC & BF = 8C, and the cell gives BF, 8C, 8C.
    for (const Case c : {Case{0xFFFFFF, qRgb(0xB2, 0xB4, 0xBF), qRgb(0xBF, 0xBF, 0xBF)},
                         Case{0xCCFFFF, qRgb(0xB2, 0xB4, 0x8C), qRgb(0xBF, 0xBF, 0x8C)},
                         Case{0xCCCCFF, qRgb(0xB2, 0x84, 0x8C), qRgb(0xBF, 0x8C, 0x8C)}}) {
        // A new grid for each colour, because highlights stay on the surface and would darken the
        // next case's pixels.
        Grid g;
        g.SetBk(2, 0, c.background);
        g.SetBk(2, 1, c.background);
        g.SetBk(3, 1, c.background);
        g.grid.OnPaint();
        const QPoint p = g.Inside(2, 1), q = g.Inside(2, 0), cell = g.Inside(3, 1);
        EXPECT_EQ(g.At(p.x(), p.y()), velkor::gdi::ColorRefToRgb(c.background));
        // The column argument does not limit the darkening: called with column 1, it must also
        // change q in column 0.
        EXPECT_TRUE(g.grid.HighlightRow(2, 1));
        EXPECT_EQ(g.At(p.x(), p.y()), c.row);
        EXPECT_EQ(g.At(q.x(), q.y()), c.row);
        // Row 3 is used here because row 2 already carries the row mask, and the two masks would
        // mix.
        EXPECT_TRUE(g.grid.HighlightCell(3, 1));
        EXPECT_EQ(g.At(cell.x(), cell.y()), c.cell);
        // Only that cell: its neighbour in column 0 keeps white.
        const QPoint left = g.Inside(3, 0);
        EXPECT_EQ(g.At(left.x(), left.y()), kWhite);
    }
}

// ANDing with the same mask a second time changes nothing, so repeated redraws of a focused row
// must not make it darker step by step.
TEST(CGridCtrlTest, HighlightTwiceEqualsOnceInsideTheFocusRectangle)
{
    Grid g;
    QRect first, last;
    ASSERT_TRUE(g.grid.GetCellRect(2, 0, &first));
    ASSERT_TRUE(g.grid.GetCellRect(2, 1, &last));
    // Spans both columns, from the top left of the first cell to the bottom right of the last, as
    // the focus rectangle goes round the row and not round one cell.
    const QRect row(first.topLeft(), last.bottomRight());
    g.grid.HighlightRow(2, 0);
    // A deep copy, so that the second highlight cannot alter the image it is compared with.
    const QImage once = g.grid.Surface().copy();
    g.grid.HighlightRow(2, 0);
    const QImage twice = g.grid.Surface();
    // QRect's bottom() and right() are the last pixels inside, so these bounds leave out a ring
    // one pixel wide where the focus rectangle lies. ASSERT ends the test at the first difference
    // instead of reporting thousands.
    for (int y = row.top() + 1; y < row.bottom(); ++y)
        for (int x = row.left() + 1; x < row.right(); ++x) ASSERT_EQ(twice.pixel(x, y), once.pixel(x, y));
    // The focus rectangle is an inversion: the second drawing takes it away.
    int changed = 0;
    for (int x = row.left(); x <= row.right(); ++x) changed += twice.pixel(x, row.top()) != once.pixel(x, row.top());
    EXPECT_GT(changed, 0);
}

TEST(CGridCtrlTest, NoRowHighlightOnAFixedRowNorWithAFixedColumn)
{
    {
        Grid g;
        const QImage before = g.grid.Surface().copy();
        // True does not mean that something was drawn: a fixed row is accepted and skipped. Only
        // the comparison of the surfaces shows that.
        EXPECT_TRUE(g.grid.HighlightRow(0, 0));
        EXPECT_EQ(g.grid.Surface(), before);
        EXPECT_TRUE(g.grid.HighlightRow(1, 0));
        // All of row 1 darkens, both columns.
        for (int col : {0, 1}) {
            const QPoint p = g.Inside(1, col);
            EXPECT_EQ(g.At(p.x(), p.y()), qRgb(0xB2, 0xB4, 0xBF));
        }
        const QPoint p = g.Inside(2, 1);
        EXPECT_EQ(g.At(p.x(), p.y()), kWhite);
    }
    {
        // One fixed column is enough to turn row highlighting off, even for an ordinary row and a
        // cell outside that column. The call still answers true.
        Grid g(6, 1);
        const QImage before = g.grid.Surface().copy();
        EXPECT_TRUE(g.grid.HighlightRow(2, 1));
        EXPECT_EQ(g.grid.Surface(), before);
    }
    {
        Grid g;
        g.grid.SetRedraw(false);
        EXPECT_FALSE(g.grid.HighlightRow(2, 1));
        EXPECT_FALSE(g.grid.HighlightCell(2, 1));
        g.grid.SetRedraw(true);
        // Redraw is back on before this call, so the false can only come from the range check: six
        // rows are numbered 0 to 5.
        EXPECT_FALSE(g.grid.HighlightRow(6, 1));
    }
}

TEST(CGridCtrlTest, AfterFocusMovesAFullPaintLeavesOnlyTheFocusRowDark)
{
    Grid g;
    // Row 2 comes last and is the focus row that the full paint must keep dark.
    for (int row : {1, 3, 4, 2}) g.grid.SetFocusCell(row, 1);
    // The single-cell redraws only darkened: rows the focus left stay dark.
    const QPoint r3 = g.Inside(3, 1);
    EXPECT_EQ(g.At(r3.x(), r3.y()), qRgb(0xB2, 0xB4, 0xBF));
    // A full paint redraws the cells from their stored colours, which removes the darkening left
    // on rows 1, 3 and 4, and then highlights the focus row alone.
    g.grid.OnPaint();
    for (int row = 1; row < 6; ++row) {
        const QPoint p = g.Inside(row, 1);
        EXPECT_EQ(g.At(p.x(), p.y()), row == 2 ? qRgb(0xB2, 0xB4, 0xBF) : kWhite) << row;
    }
    // The fixed row keeps its gradient and edges.
    EXPECT_EQ(g.At(0, 0), velkor::gdi::ColorRefToRgb(0x606060));
    // Column 0 is 50 px wide, so x = 49 is its last pixel and shows the second edge colour; (0, 0)
    // shows the first.
    EXPECT_EQ(g.At(49, 12), velkor::gdi::ColorRefToRgb(0));
}

TEST(CGridCtrlTest, FocusGuards)
{
    Grid g;
    g.grid.SetFocusCell(2, 1);
    ASSERT_EQ(g.grid.GetFocusCell(), CCellID(2, 1));
    // Both ends of each index: 6 and 2 are one past the last row and column, -2 is below the
    // range, and a lone -1 beside a valid index is refused as well. A refused call leaves the
    // focus alone.
    for (const auto& [row, col] :
         std::vector<std::pair<int, int>>{{6, 1}, {-2, 1}, {2, 2}, {2, -2}, {-1, 1}, {3, -1}}) {
        g.grid.SetFocusCell(row, col);
        EXPECT_EQ(g.grid.GetFocusCell(), CCellID(2, 1)) << row << "," << col;
    }
    // The answer is the previous focus; a fixed row moves down to the first row.
    EXPECT_EQ(g.grid.SetFocusCell(0, 0), CCellID(2, 1));
    EXPECT_EQ(g.grid.GetFocusCell(), CCellID(1, 0));
    // The focus is also kept as a state bit in the cell, which has to move together with the
    // remembered position.
    EXPECT_EQ(g.grid.GetCell(1, 0)->state & GVIS_FOCUSED, GVIS_FOCUSED);
    EXPECT_EQ(g.grid.GetCell(2, 1)->state & GVIS_FOCUSED, 0u);
}

TEST(CGridCtrlTest, TrackedCellGuards)
{
    Grid g(6, 1);
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID());
    // Cell (0, 0) lies in the fixed row and the fixed column, so both indexes move to the first
    // free cell, (1, 1). As with the focus, the answer is the previous cell, also when the call is
    // refused.
    EXPECT_EQ(g.grid.SetTrackedCell(0, 0), CCellID());
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID(1, 1));
    EXPECT_EQ(g.grid.SetTrackedCell(-1, 5), CCellID(1, 1));
    EXPECT_EQ(g.grid.SetTrackedCell(3, -1), CCellID(1, 1));
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID(1, 1));
    EXPECT_EQ(g.grid.SetTrackedCell(4, 1), CCellID(1, 1));
    // Setting the same cell again answers that cell, since it is now the previous one.
    EXPECT_EQ(g.grid.SetTrackedCell(4, 1), CCellID(4, 1));
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID(4, 1));
}

TEST(CGridCtrlTest, ScrollPositionsArePixelsWithEachBarsOwnMaximum)
{
    // 20 rows of 24 in a 200-px view: vertical maximum 480 - 200.
    Grid g(20);
    EXPECT_EQ(g.grid.GetScrollMax(SB_VERT), 20 * 24 - 200);
    EXPECT_EQ(g.grid.GetScrollMax(SB_HORZ), 0);
    const int max = g.grid.GetScrollMax(SB_VERT);
    // The maximum is 280, so 281 is refused rather than cut down to 280. Below zero, -2 is refused
    // too, but -1 is accepted and lands on 0.
    EXPECT_FALSE(g.grid.SetScrollPos32(SB_VERT, max + 1));
    EXPECT_TRUE(g.grid.SetScrollPos32(SB_VERT, max));
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), max);
    EXPECT_FALSE(g.grid.SetScrollPos32(SB_VERT, -2));
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), max);
    EXPECT_TRUE(g.grid.SetScrollPos32(SB_VERT, -1));
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), 0);
    // Line steps are one row height; the top row scrolls under the fixed row.
    g.grid.SendVScroll(SB_LINEDOWN);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), 24);
    g.grid.SendVScroll(SB_LINEDOWN);
    g.grid.SendVScroll(SB_LINEUP);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), 24);
    g.grid.SendVScroll(SB_BOTTOM);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), max);
    // Unlike a direct set, a line step at the end is harmless: the position stays at 280 instead
    // of passing it.
    g.grid.SendVScroll(SB_LINEDOWN);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), max);
    g.grid.SendVScroll(SB_TOP);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), 0);
    // The horizontal bar is bounded by its own maximum, not the vertical one.
    Grid wide(2, 1, 12);
    for (int c = 0; c < 12; ++c) wide.grid.SetColumnWidth(c, c == 0 ? 44 : 80);
    // 44 + 880 - 200 = 724. The two rows need only 48 px, so the vertical maximum is 0, and a
    // mix-up of the bars would refuse the 160 below.
    const int hmax = 44 + 11 * 80 - 200;
    EXPECT_EQ(wide.grid.GetScrollMax(SB_VERT), 0);
    EXPECT_EQ(wide.grid.GetScrollMax(SB_HORZ), hmax);
    EXPECT_TRUE(wide.grid.SetScrollPos32(SB_HORZ, 160));
    EXPECT_FALSE(wide.grid.SetScrollPos32(SB_HORZ, hmax + 1));
    // One step is 80, the width of the scrolling columns, and not the 44 of the fixed one: 160
    // becomes 240.
    wide.grid.SendHScroll(SB_LINERIGHT);
    EXPECT_EQ(wide.grid.GetScrollPos32(SB_HORZ), 240);
    wide.grid.SendHScroll(SB_LINELEFT);
    EXPECT_EQ(wide.grid.GetScrollPos32(SB_HORZ), 160);
}

TEST(CGridCtrlTest, ScrolledRowsMoveUnderTheFixedRow)
{
    Grid g(20);
    GV_ITEM item;
    item.row = 3;
    item.col = 1;
    item.mask = GVIF_BKCLR;
    item.crBkClr = 0x0000FF;
    g.grid.SetItem(item);
    g.grid.SetScrollPos32(SB_VERT, 48);
    g.grid.OnPaint();
    // Row 3 starts at 3 * 24 - 48 = 24, just under the fixed row.
    EXPECT_EQ(g.At(100, 24 + 5), qRgb(0xFF, 0, 0));
    EXPECT_EQ(g.grid.GetCellFromPt(QPoint(100, 24 + 5)), CCellID(3, 1));
    // Row 2 starts at 2 * 24 - 48 = 0 and lies wholly behind the fixed row, so it has no visible
    // rectangle, and a click at y = 5 hits row 0. The null pointer asks only for the yes or no.
    EXPECT_FALSE(g.grid.GetCellRect(2, 1, nullptr));
    EXPECT_EQ(g.grid.GetCellFromPt(QPoint(100, 5)), CCellID(0, 1));
    EXPECT_FALSE(g.grid.GetCellRect(1, 1, nullptr));
}

TEST(CGridCtrlTest, DeleteAllItemsForgetsCellsScrollAndRememberedCells)
{
    Grid g(20);
    // Scroll, focus and tracked cell are all set away from their defaults first, or the checks
    // after the deletion would pass without any reset.
    g.grid.SetScrollPos32(SB_VERT, 48);
    g.grid.SetFocusCell(4, 1);
    g.grid.SetTrackedCell(4, 1);
    g.grid.DeleteAllItems();
    EXPECT_EQ(g.grid.GetRowCount(), 0);
    EXPECT_EQ(g.grid.GetColumnCount(), 0);
    EXPECT_EQ(g.grid.GetFixedRowCount(), 0);
    EXPECT_EQ(g.grid.GetScrollPos32(SB_VERT), 0);
    EXPECT_EQ(g.grid.GetFocusCell(), CCellID());
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID());
    EXPECT_EQ(g.grid.GetCell(0, 0), nullptr);
}

TEST(CGridCtrlTest, ClickNotifiesInOrderWithTheFocusAlreadyMoved)
{
    Grid g;
    std::vector<std::pair<int, int>> seen;  // code, row
    std::vector<int> focusAtClick;
    QObject::connect(&g.grid, &CGridCtrl::gridNotify, [&](int code, int row, int) {
        seen.emplace_back(code, row);
        // The focus is read inside the notification, because a handler of the click relies on it
        // being current at that moment; reading it after the release would not show the order.
        if (code == NM_CLICK || code == NM_DBLCLK) focusAtClick.push_back(g.grid.GetFocusCell().row);
    });
    const QPoint p = g.Inside(3, 1);
    QTest::mousePress(g.grid.viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(g.grid.viewport(), Qt::LeftButton, {}, p);
    const std::vector<std::pair<int, int>> expected{{GVN_SELCHANGING, 3}, {GVN_SELCHANGED, 3}, {NM_CLICK, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(focusAtClick, std::vector<int>{3});
    EXPECT_EQ(g.grid.GetTrackedCell(), CCellID(3, 1));
    EXPECT_EQ(g.grid.GetSelectedCell(), CCellID(3, 1));

    // A press on the fixed row reports row 0 and moves no focus.
    seen.clear();
    focusAtClick.clear();
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    const std::vector<std::pair<int, int>> header{{GVN_SELCHANGING, 0}, {GVN_SELCHANGED, 0}, {NM_CLICK, 0}};
    EXPECT_EQ(seen, header);
    // The click on the header is reported with row 0 while the focus is still on row 3, so a
    // handler must take the row from the notification to tell the two apart.
    EXPECT_EQ(focusAtClick, std::vector<int>{3});

    // A double click: press, release, double click, release.
    seen.clear();
    const QPoint q = g.Inside(4, 0);
    QTest::mousePress(g.grid.viewport(), Qt::LeftButton, {}, q);
    QTest::mouseRelease(g.grid.viewport(), Qt::LeftButton, {}, q);
    // The double click is sent as a single event, so that the sequence of four events is exactly
    // the one listed. It brings NM_DBLCLK without a new selection change, and the release after it
    // brings a second NM_CLICK.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(q), g.grid.viewport()->mapToGlobal(QPointF(q)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.grid.viewport(), &dbl);
    QTest::mouseRelease(g.grid.viewport(), Qt::LeftButton, {}, q);
    const std::vector<std::pair<int, int>> dblSeq{
        {GVN_SELCHANGING, 4}, {GVN_SELCHANGED, 4}, {NM_CLICK, 4}, {NM_DBLCLK, 4}, {NM_CLICK, 4}};
    EXPECT_EQ(seen, dblSeq);
    EXPECT_EQ(g.grid.GetFocusCell().row, 4);
}

TEST(CGridCtrlTest, CellTextImageAndColours)
{
    Grid g;
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(0, 0xFF, 0));
    // The strip holds two images of 16 px, and each has its top left pixel in the key colour: x =
    // 0 for image 0 and x = 16 for image 1, which the cell uses.
    strip.setPixel(0, 0, qRgb(0xFF, 0, 0xFF));  // the key colour
    strip.setPixel(16, 0, qRgb(0xFF, 0, 0xFF));
    g.grid.SetImageList(strip, 16);
    GV_ITEM item;
    item.row = 2;
    item.col = 1;
    item.mask = GVIF_TEXT | GVIF_IMAGE | GVIF_FGCLR | GVIF_BKCLR;
    item.strText = QStringLiteral("G1-2");
    item.iImage = 1;
    item.crFgClr = 0x0000FF;
    item.crBkClr = 0xCCFFFF;
    EXPECT_TRUE(g.grid.SetItem(item));
    // Row 9 of 6 is out of range, and the item is refused.
    item.row = 9;
    EXPECT_FALSE(g.grid.SetItem(item));
    g.grid.OnPaint();
    QRect r;
    ASSERT_TRUE(g.grid.GetCellRect(2, 1, &r));
    EXPECT_EQ(g.At(r.left() + 4, r.center().y()), qRgb(0, 0xFF, 0));     // the image at the left
    // The image is drawn 2 px right and 3 px down from the cell's corner, so this is its pixel (0,
    // 0). The background 0xCCFFFF reads as red FF, green FF, blue CC.
    EXPECT_EQ(g.At(r.left() + 2, r.top() + 3), qRgb(0xFF, 0xFF, 0xCC));  // its key pixel shows the cell
    bool red = false;
    // Starts past the image, which ends at 2 + 16 = 18. The limits allow for smoothed glyph edges,
    // yet neither the background (green FF) nor the image (red 0) can meet them.
    for (int x = r.left() + 22; x < r.right(); ++x)
        for (int y = r.top(); y < r.bottom(); ++y) red = red || (qRed(g.At(x, y)) > 0xC0 && qGreen(g.At(x, y)) < 0x80);
    EXPECT_TRUE(red);
    EXPECT_EQ(g.At(r.right() - 3, r.top() + 3), qRgb(0xFF, 0xFF, 0xCC));
}
