// The slider's scale on its own: value to pixel and back on the worked
// examples and the degenerate ranges, the drag with its grab offset and its
// ends, and the key steps clamped by the position setter.
#include <gtest/gtest.h>

#include "ui/logic/SliderScale.h"

namespace {

SliderScale Scale(int minimum, int maximum, int width, int thumb, int left = 0, int right = 0)
{
    SliderScale s;
    s.SetRange(minimum, maximum);
    s.SetWidth(width);
    s.SetThumbWidth(thumb);
    s.SetMargins(left, right);
    return s;
}

}  // namespace

TEST(SliderScaleTest, ValueToPixelAndBack)
{
    struct Case {
        int minimum, maximum, width, thumb, left, right;
        int value, pixel;
    };
    const Case cases[] = {
        {-80, 100, 74, 13, 0, 0, 10, 36},     // 0 + trunc(61 x 90 / 180) + 6
        {-80, 100, 74, 13, 0, 0, -80, 6},     // the left end
        {-80, 100, 74, 13, 0, 0, 100, 67},    // the right end: width - thumb + thumb / 2
        {0, 10, 100, 13, 0, 0, 5, 49},        // the volume slider: 0 + trunc(87 x 5 / 10) + 6
        {0, 1799, 640, 11, 0, 0, 50, 22},     // the position slider: trunc(629 x 50 / 1799) + 5
        {0, 100, 120, 10, 7, 3, 50, 62},      // margins: 7 + trunc(100 x 0.5) + 5
        {0, 0, 640, 11, 0, 0, 0, 5},          // one value: the leftmost place
        {-100, 100, 100, 13, 0, 0, -50, 27},  // truncated toward zero: trunc(21.75) + 6
    };
    for (const Case& c : cases) {
        const SliderScale s = Scale(c.minimum, c.maximum, c.width, c.thumb, c.left, c.right);
        EXPECT_EQ(s.ValueToPixel(c.value), c.pixel) << c.minimum << ".." << c.maximum << " " << c.value;
        if (c.maximum != c.minimum) {
            EXPECT_EQ(s.PixelToValue(s.ValueToPixel(c.maximum)), c.maximum) << c.minimum << ".." << c.maximum;
        }
    }
    // A thumb as wide as its travel gives the minimum.
    EXPECT_EQ(Scale(5, 50, 13, 13).PixelToValue(40), 5);
    EXPECT_EQ(Scale(-80, 100, 74, 13).PixelToValue(36), 8);  // trunc(-80 + 30 / 61 x 180): not back to 10
}

TEST(SliderScaleTest, PositionIsClampedToTheMaximumThenTheMinimum)
{
    SliderScale s = Scale(0, 100, 74, 13);
    EXPECT_EQ(s.SetPos(150), s.ValueToPixel(100));
    EXPECT_EQ(s.Pos(), 100);
    s.SetPos(-3);
    EXPECT_EQ(s.Pos(), 0);
    // A range whose maximum lies below its minimum: the minimum wins.
    s.SetRange(10, 5);
    s.SetPos(7);
    EXPECT_EQ(s.Pos(), 10);
}

TEST(SliderScaleTest, DragKeepsTheGrabOffsetAndStopsAtTheEnds)
{
    struct Case {
        const char* what;
        int press, move;  // pointer x at the press and after the move
        int centre;       // the thumb centre then
        bool moved;       // the move was reported
    };
    // Range 0..61 in 74 px with a 13 px thumb (one value a pixel); value 10
    // puts the thumb centre at 16.
    const Case cases[] = {
        {"3 px right of the centre keeps the distance", 19, 29, 26, true},
        {"20 px away jumps to the click, then follows", 36, 40, 40, true},
        {"a press on the centre that does not move", 16, 16, 16, false},
        {"past the right end stops at width - thumb / 2", 16, 200, 67, true},
        {"past the left end stops at thumb / 2", 16, -200, 6, true},
    };
    for (const Case& c : cases) {
        SliderScale s = Scale(0, 61, 74, 13);
        s.SetPos(10);
        s.BeginDrag(c.press);
        EXPECT_TRUE(s.Dragging());
        s.DragTo(c.press);  // the press itself moves the thumb to the pointer
        EXPECT_EQ(s.DragTo(c.move), c.moved) << c.what;
        EXPECT_EQ(s.ValueToPixel(s.Pos()), c.centre) << c.what;
        EXPECT_TRUE(s.EndDrag()) << c.what;
        EXPECT_FALSE(s.EndDrag()) << c.what;
    }
    // The ends are the range's ends.
    SliderScale end = Scale(-80, 100, 74, 13);
    end.BeginDrag(36);
    end.DragTo(500);
    EXPECT_EQ(end.Pos(), 100);
    end.DragTo(-500);
    EXPECT_EQ(end.Pos(), -80);
}

TEST(SliderScaleTest, KeySteps)
{
    struct Case {
        SliderScale::Key key;
        int target;
    };
    // Position 10 of -100..100 with a page of 25.
    const Case cases[] = {
        {SliderScale::Key::PageUp, -15}, {SliderScale::Key::PageDown, 35}, {SliderScale::Key::End, 100},
        {SliderScale::Key::Home, -100},  {SliderScale::Key::Left, 9},      {SliderScale::Key::Up, 9},
        {SliderScale::Key::Right, 11},   {SliderScale::Key::Down, 11},
    };
    for (const Case& c : cases) {
        SliderScale s = Scale(-100, 100, 100, 13);
        EXPECT_EQ(s.SetPageSize(25), 20);
        s.SetPos(10);
        EXPECT_EQ(s.KeyTarget(c.key), c.target) << int(c.key);
    }
    // The setter holds a step past an end.
    SliderScale s = Scale(0, 10, 100, 13);
    s.SetPageSize(25);
    s.SetPos(9);
    s.SetPos(s.KeyTarget(SliderScale::Key::PageDown));
    EXPECT_EQ(s.Pos(), 10);
    s.SetPos(s.KeyTarget(SliderScale::Key::PageUp));
    EXPECT_EQ(s.Pos(), 0);
}
