// The progress bar's numbers on their own: the filled width, fill edge and
// percentage by range and position, which position changes ask for a
// redraw, and the equal bounds that draw nothing.
#include <string>

#include <gtest/gtest.h>

#include "ui/logic/ProgressText.h"

TEST(ProgressTextTest, FillEdgeAndPercentage)
{
    struct Case {
        int lower, upper, pos, width;
        int filled, edge;  // the edge of a bar from x 10
        const char* text;
    };
    const Case cases[] = {
        {0, 100, 37, 200, 74, 84, "37%"},      // 37 of 0..100 on 200 px
        {0, 100, 29, 200, 58, 68, "29%"},      // whole fractions come out whole
        {0, 100, 150, 200, 300, 210, "150%"},  // past the end: the edge is held at the bar's end
        {0, 100, -20, 200, -40, 9, "-20%"},    // and before its start
        {-50, 50, 0, 200, 100, 110, "50%"},
        {0, 3, 1, 200, 66, 76, "33%"},  // truncated
        {0, 100, 100, 1, 1, 11, "100%"},
        {100, 0, 25, 200, 150, 160, "75%"},  // bounds the wrong way round still divide
        {5, 5, 5, 200, 0, 10, ""},           // equal bounds: nothing to show
    };
    for (const Case& c : cases) {
        ProgressText p;
        p.SetRange(c.lower, c.upper);
        p.SetPos(c.pos, c.width);
        EXPECT_EQ(p.FilledWidth(), c.filled) << c.lower << ".." << c.upper << " at " << c.pos;
        EXPECT_EQ(p.Percentage(), std::string(c.text)) << c.lower << ".." << c.upper << " at " << c.pos;
        if (c.lower != c.upper) {
            EXPECT_EQ(p.FillEdge(10, c.width), c.edge) << c.lower << ".." << c.upper << " at " << c.pos;
        }
        EXPECT_EQ(p.Drawable(), c.upper > c.lower) << c.lower << ".." << c.upper;
    }
}

TEST(ProgressTextTest, RedrawOnlyWhenTheFilledWidthChanges)
{
    struct Step {
        int pos, width;
        bool redraw;
    };
    // 0..1000 on 200 px: five positions a pixel.
    const Step steps[] = {
        {0, 200, true},     // the first position: nothing drawn yet
        {4, 200, false},    // less than a pixel
        {5, 200, true},     // one pixel
        {9, 200, false},    //
        {9, 400, true},     // the same position on a wider bar
        {1000, 400, true},  //
        {1000, 400, false},
    };
    ProgressText p;
    p.SetRange(0, 1000);
    EXPECT_EQ(p.FilledWidth(), -1);
    for (const Step& s : steps) EXPECT_EQ(p.SetPos(s.pos, s.width), s.redraw) << s.pos << " on " << s.width;
    EXPECT_EQ(p.Pos(), 1000);
    // A resize forgets the width, so the same position redraws.
    p.Resized();
    EXPECT_EQ(p.FilledWidth(), -1);
    EXPECT_TRUE(p.SetPos(1000, 400));
    // Equal bounds store a width of 0 and ask for no redraw.
    p.SetRange(7, 7);
    EXPECT_FALSE(p.SetPos(3, 400));
    EXPECT_EQ(p.FilledWidth(), 0);
    EXPECT_EQ(p.Pos(), 3);
}
