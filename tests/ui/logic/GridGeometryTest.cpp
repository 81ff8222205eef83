// The grid's geometry on its own: extents and cell rectangles with fixed
// rows and columns and scrolling, the hit test where fixed cells lie over
// scrolled ones, scroll maxima, steps and the position guard, positions held
// when the content shrinks, and the focus and tracked cells' guards.
#include <gtest/gtest.h>

#include "ui/logic/GridGeometry.h"

namespace {

using Rect = GridGeometry::Rect;

// The main window's file grid in its vertical form: one fixed header row of
// 21 px over `files` rows of 24, columns 50 and 208, in a 280 x 526 view.
GridGeometry FileGrid(int files)
{
    GridGeometry g;
    g.SetRowCount(files + 1);
    g.SetColumnCount(2);
    g.SetFixedRowCount(1);
    g.SetRowHeight(0, 21);
    for (int r = 1; r <= files; ++r) g.SetRowHeight(r, 24);
    g.SetColumnWidth(0, 50);
    g.SetColumnWidth(1, 208);
    g.SetViewport(280, 526);
    return g;
}

}  // namespace

TEST(GridGeometryTest, CountsSizesAndTheirGuards)
{
    GridGeometry g;
    EXPECT_FALSE(g.SetRowCount(-1));
    EXPECT_TRUE(g.SetRowCount(3));
    EXPECT_TRUE(g.SetFixedColumnCount(2));  // raises the column count
    EXPECT_EQ(g.ColumnCount(), 2);
    EXPECT_EQ(g.RowHeight(2), GridGeometry::kDefaultRowHeight);
    EXPECT_EQ(g.ColumnWidth(1), GridGeometry::kDefaultColumnWidth);
    EXPECT_EQ(g.RowHeight(3), -1);
    EXPECT_FALSE(g.SetRowHeight(3, 10));
    EXPECT_FALSE(g.SetColumnWidth(0, -1));
    EXPECT_TRUE(g.SetColumnCount(1));  // the fixed columns follow the count down
    EXPECT_EQ(g.FixedColumnCount(), 1);
    g.Clear();
    EXPECT_EQ(g.RowCount() + g.ColumnCount() + g.FixedRowCount() + g.FixedColumnCount(), 0);
}

TEST(GridGeometryTest, CellRectanglesAndHitTest)
{
    GridGeometry g = FileGrid(40);
    EXPECT_EQ(g.FixedExtent(SB_VERT), 21);
    EXPECT_EQ(g.TotalExtent(SB_VERT), 21 + 40 * 24);
    EXPECT_EQ(g.FixedExtent(SB_HORZ), 0);
    EXPECT_EQ(g.CellStart(SB_VERT, 3), 21 + 2 * 24);
    ASSERT_TRUE(g.SetScrollPos(SB_VERT, 30));

    struct Case {
        int row, col;
        bool shown;
        Rect rect;
    };
    const Case cases[] = {
        {0, 1, true, {50, 0, 208, 21}},     // the header does not scroll
        {1, 0, false, {}},                  // wholly under the header (-9 .. 14)
        {2, 0, true, {0, 15, 50, 24}},      // partly under it
        {23, 1, true, {50, 519, 208, 24}},  // the last one in view, cut by its bottom
        {24, 1, false, {}},                 // below the view
        {41, 0, false, {}},                 // no such row
        {5, 2, false, {}},                  // no such column
    };
    for (const Case& c : cases) {
        Rect r;
        EXPECT_EQ(g.CellRect(c.row, c.col, &r), c.shown) << c.row << "," << c.col;
        if (c.shown) {
            EXPECT_EQ(r, c.rect) << c.row << "," << c.col;
        }
    }
    Rect row;
    ASSERT_TRUE(g.RowRect(2, &row));
    EXPECT_EQ(row, (Rect{0, 15, 258, 24}));

    struct Hit {
        int x, y;
        CCellID cell;
    };
    // The header lies over row 2 where they overlap; past the columns is no cell.
    for (const Hit h : {Hit{10, 16, {0, 0}}, Hit{10, 21, {2, 0}}, Hit{100, 40, {3, 1}}, Hit{270, 40, {}},
                        Hit{10, 520, {23, 0}}, Hit{-1, 40, {}}})
        EXPECT_EQ(g.CellFromPoint(h.x, h.y), h.cell) << h.x << "," << h.y;
}

TEST(GridGeometryTest, ScrollMaximaStepsAndTheGuard)
{
    GridGeometry g = FileGrid(100);
    const int max = 21 + 100 * 24 - 526;
    EXPECT_EQ(g.ScrollMax(SB_VERT), max);
    EXPECT_EQ(g.ScrollMax(SB_HORZ), 0);
    EXPECT_EQ(g.PageStep(SB_VERT), 526 - 21);

    // The position guard: one above the maximum or below -1 is refused and
    // changes nothing; -1 is 0.
    struct Set {
        int pos;
        bool accepted;
        int after;
    };
    for (const Set s :
         {Set{max + 1, false, 0}, Set{max, true, max}, Set{-2, false, max}, Set{-1, true, 0}, Set{216, true, 216}}) {
        EXPECT_EQ(g.SetScrollPos(SB_VERT, s.pos), s.accepted) << s.pos;
        EXPECT_EQ(g.ScrollPos(SB_VERT), s.after) << s.pos;
    }
    EXPECT_FALSE(g.SetScrollPos(SB_HORZ, 1));  // each bar has its own maximum

    struct Step {
        int from, code, to;
    };
    const Step steps[] = {
        {216, SB_LINEDOWN, 240},                                     // the top-left scrolled row, 24 px
        {240, SB_LINEUP, 216},                                       // the row above it
        {0, SB_LINEUP, 0},                                           // nothing above the top
        {0, SB_PAGEDOWN, 505},                                       // the view less the header
        {max, SB_LINEDOWN, max},                                     // nothing past the end
        {1500, SB_PAGEDOWN, max},                                    // held at the end
        {100, SB_PAGEUP, 0},                                         // held at the top
        {100, SB_BOTTOM, max},    {100, SB_TOP, 0}, {100, 99, 100},  // an unknown code does nothing
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(g.SetScrollPos(SB_VERT, s.from));
        g.Scroll(SB_VERT, s.code);
        EXPECT_EQ(g.ScrollPos(SB_VERT), s.to) << s.from << " code " << s.code;
    }
}

TEST(GridGeometryTest, PositionsStayWithinTheContentAsItShrinks)
{
    GridGeometry g = FileGrid(40);
    ASSERT_TRUE(g.SetScrollPos(SB_VERT, 400));
    g.SetViewport(280, 800);  // a taller view: the maximum falls to 181
    EXPECT_EQ(g.ScrollPos(SB_VERT), 21 + 40 * 24 - 800);
    g.SetRowCount(10);
    EXPECT_EQ(g.ScrollPos(SB_VERT), 0);
    g.ScrollTo(SB_VERT, 50);  // a bar's own move is held within its range too
    EXPECT_EQ(g.ScrollPos(SB_VERT), 0);
    g.SetViewport(280, 100);
    g.ScrollTo(SB_VERT, -5);
    EXPECT_EQ(g.ScrollPos(SB_VERT), 0);
    g.ScrollTo(SB_VERT, 500);
    EXPECT_EQ(g.ScrollPos(SB_VERT), g.ScrollMax(SB_VERT));
}

TEST(GridGeometryTest, FocusAndTrackedCellGuardsAndHighlights)
{
    GridGeometry g = FileGrid(5);  // rows 0 .. 5, one fixed row
    struct Case {
        int row, col;
        CCellID focus;
    };
    const Case cases[] = {
        {6, 1, {}},      // row equal to the row count: refused
        {-2, 1, {}},     // below -1: refused
        {1, 2, {}},      // no such column
        {-1, 1, {}},     // -1 in either: no change
        {3, -1, {}},     //
        {0, 0, {1, 0}},  // moved below the fixed row
        {4, 1, {4, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(g.FocusTarget(c.row, c.col), c.focus) << c.row << "," << c.col;
    EXPECT_EQ(g.TrackedTarget(0, 1), CCellID(1, 1));

    // One fixed row, no fixed column: row 0 takes no highlight, row 1 does.
    EXPECT_FALSE(g.RowTakesHighlight(0));
    EXPECT_TRUE(g.RowTakesHighlight(1));
    EXPECT_TRUE(g.CellTakesHighlight(1, 0));
    // With a fixed column no row is highlighted, and its cells are not.
    g.SetFixedColumnCount(1);
    EXPECT_FALSE(g.RowTakesHighlight(1));
    EXPECT_FALSE(g.CellTakesHighlight(1, 0));
    EXPECT_TRUE(g.CellTakesHighlight(1, 1));
    EXPECT_EQ(g.FocusTarget(3, 0), CCellID(3, 1));
}
