// The skinned dialog's drag on its own: which pointer ways after a press
// are clicks and which start a move, the window's place while the dialog
// moves it, and the hand-over to a window manager, played against a small
// model of the window system (with or without a manager, one that applies
// the dialog's placements a step late, one that holds the window at a
// screen edge, a toolkit whose idea of the window's place is stale).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/logic/SkinDragGesture.h"

namespace {

using Point = SkinDragGesture::Point;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The window system around the dialog, as the dialog sees it through its
// pointer events: the window's place on the server, the toolkit's idea of
// it (which the dialog's placements set at once), and a window manager
// that, once it has the move, keeps the window's offset from the pointer
// of the event it took the move at.
struct Desk {
    bool manager = false;
    bool lagging = false;  // a placement reaches the server after the next event
    // A manager that keeps the window on the screen holds its left edge at
    // this x at most, and says nothing of a placement it refused there.
    int rightmost = 1 << 20;
    int distance = 10;
    Point window{200, 150};
    Point belief{200, 150};
    Point pointer{500, 300};

    SkinDragGesture gesture;
    std::string steps;  // per event: N none, F follow, H handed over, h offered and refused, . the manager's
    bool pending = false;
    Point pendingPlace;
    bool managerMoves = false;
    Point managerArea, managerStart;

    void Press() { gesture.Press(pointer, window); }
    void Held(Point way)
    {
        pointer = pointer + way;
        if (managerMoves) {
            window = belief = InsideEdge(managerArea + (pointer - managerStart));
            steps += '.';
            return;
        }
        const Point made = window;
        if (pending) window = pendingPlace, pending = false;
        switch (gesture.Move(pointer, made, belief, true, distance)) {
        case SkinDragGesture::Step::None:
            steps += 'N';
            return;
        case SkinDragGesture::Step::Follow:
            steps += 'F';
            break;
        case SkinDragGesture::Step::HandToSystem:
            gesture.SystemMoveStarted(manager);
            if (manager) {
                // The toolkit names the event's pointer by its idea of the
                // window's place; the manager starts from the server's.
                managerMoves = true;
                managerStart = belief + (pointer - made);
                managerArea = window;
                steps += 'H';
                return;
            }
            steps += 'h';
            break;
        }
        Place(gesture.WindowFor(pointer));
    }
    void Place(Point at)
    {
        belief = at;
        if (lagging)
            pending = true, pendingPlace = InsideEdge(at);
        else
            window = InsideEdge(at);
    }
    Point InsideEdge(Point at) const { return {std::min(at.x, rightmost), at.y}; }
    void Unheld(Point way)
    {
        pointer = pointer + way;
        EXPECT_EQ(gesture.Move(pointer, window, belief, false, distance), SkinDragGesture::Step::None);
    }
    void Release()
    {
        gesture.Release();
        managerMoves = false;
        if (pending) window = pendingPlace, pending = false;
    }
};

}  // namespace

// A hand's tremble is a click; the way counts both axes; a drag distance
// of none still needs a pixel.
TEST(SkinDragGestureTest, WaysAfterAPressThatStartAMove)
{
    struct Case {
        const char* name;
        int distance;
        std::vector<Point> ways;  // held moves after the press, each from the one before
        const char* steps;
    };
    const Case cases[] = {
        {"a tremble of a pixel or two", 10, {{1, 0}, {1, 1}, {-1, 1}, {1, -2}}, "NNNN"},
        {"nine pixels across", 10, {{9, 0}}, "N"},
        {"ten pixels across", 10, {{10, 0}}, "F"},
        {"ten pixels up", 10, {{0, -10}}, "F"},
        {"five and four", 10, {{5, 4}}, "N"},
        {"six and four", 10, {{6, 4}}, "F"},
        {"there and back", 10, {{8, 0}, {-8, 0}, {0, 9}}, "NNN"},
        {"by small steps", 10, {{3, 0}, {3, 0}, {3, 0}, {1, 0}, {1, 0}}, "NNNFh"},
        {"no drag distance, no way", 0, {{0, 0}, {1, 0}}, "NF"},
        {"a drag distance of four", 4, {{2, 1}, {0, 1}}, "NF"},
    };
    for (const Case& c : cases) {
        Desk desk;
        desk.distance = c.distance;
        desk.Press();
        for (Point way : c.ways) desk.Held(way);
        EXPECT_EQ(desk.steps, c.steps) << c.name;
        EXPECT_EQ(desk.gesture.Armed(), desk.steps.find('F') == std::string::npos) << c.name;
    }
}

// From the start of the move the window stays under the pointer as at the
// press, the way before the start included; a manager takes the move only
// when that leaves the window within a pixel of its place.
TEST(SkinDragGestureTest, DragsLandUnderThePointer)
{
    struct Case {
        const char* name;
        bool manager, lagging;
        Point belief;  // the toolkit's idea of the window's place before the drag
        Point step;
        int count;
        const char* steps;  // the first events
        int offBy;          // at most, on each axis, at the end
    };
    const Case cases[] = {
        {"a manager, steps of a pixel", true, false, {200, 150}, {1, 1}, 100, "NNNNFH....", 1},
        {"a manager, steps of a pixel across", true, false, {200, 150}, {1, 0}, 100, "NNNNNNNNNFH...", 1},
        {"a manager, steps of ten pixels", true, false, {200, 150}, {10, 10}, 10, "FFFFFFFFFF", 0},
        {"a manager, steps of two pixels", true, false, {200, 150}, {2, 0}, 50, "NNNNFFFFFF", 0},
        {"a manager a step behind", true, true, {200, 150}, {1, 1}, 100, "NNNNFFFFFF", 0},
        {"a stale idea of the place", true, false, {0, 0}, {1, 1}, 100, "NNNNFH....", 1},
        {"no manager, steps of a pixel", false, false, {200, 150}, {1, 1}, 100, "NNNNFhFFFF", 0},
        {"no manager, steps of ten pixels", false, false, {200, 150}, {10, 10}, 10, "FFFFFFFFFF", 0},
    };
    for (const Case& c : cases) {
        Desk desk;
        desk.manager = c.manager;
        desk.lagging = c.lagging;
        desk.belief = c.belief;
        const Point pressedAt = desk.window;
        const Point from = desk.pointer;
        desk.Press();
        for (int i = 0; i < c.count; ++i) desk.Held(c.step);
        desk.Release();
        EXPECT_EQ(desk.steps.substr(0, std::string(c.steps).size()), c.steps) << c.name << ": " << desk.steps;
        EXPECT_LE(std::count(desk.steps.begin(), desk.steps.end(), 'H') +
                      std::count(desk.steps.begin(), desk.steps.end(), 'h'),
                  1)
            << c.name << ": offered once a press";
        const Point want = pressedAt + (desk.pointer - from);
        EXPECT_LE(std::abs(desk.window.x - want.x), c.offBy) << c.name;
        EXPECT_LE(std::abs(desk.window.y - want.y), c.offBy) << c.name;
        EXPECT_FALSE(desk.gesture.Following()) << c.name;
    }
}

// A manager that keeps the window on the screen holds it at the edge a drag
// pushed it past, and the toolkit keeps the refused place: the push is never
// handed over while the window is held (the manager would take it with the
// pointer off by the refused way). The drag back starts from where the
// server has the window, as the dialog takes it from the press, and follows
// the pointer from there, handed over once the toolkit's idea has caught up.
TEST(SkinDragGestureTest, ADragBackFromAWindowHeldAtAnEdgeFollowsThePointer)
{
    struct Case {
        const char* name;
        Point pushStep;
        int pushCount;
        Point backStep;
        int backCount;
        const char* backSteps;  // the drag back's first events
    };
    const Case cases[] = {
        {"pushed fast, dragged back slowly", {50, 0}, 10, {-1, 0}, 100, "NNNNNNNNNFH."},
        {"pushed fast, dragged back fast", {50, 0}, 10, {-20, 0}, 5, "FFFFF"},
        {"pushed slowly, dragged back fast", {1, 0}, 500, {-20, 0}, 5, "FFFFF"},
    };
    for (const Case& c : cases) {
        Desk desk;
        desk.manager = true;
        desk.rightmost = desk.window.x + 200;
        desk.Press();
        for (int i = 0; i < c.pushCount; ++i) desk.Held(c.pushStep);
        desk.Release();
        EXPECT_EQ(desk.window.x, desk.rightmost) << c.name << ": not held at the edge";
        const std::string push = desk.steps;
        const size_t handed = push.find('H');
        if (handed != std::string::npos) {
            EXPECT_EQ(push.find_first_not_of('.', handed + 1), std::string::npos) << c.name << ": " << push;
        }

        desk.steps.clear();
        const Point pressedAt = desk.window;
        const Point from = desk.pointer;
        desk.Press();
        for (int i = 0; i < c.backCount; ++i) desk.Held(c.backStep);
        desk.Release();
        EXPECT_EQ(desk.steps.substr(0, std::string(c.backSteps).size()), c.backSteps) << c.name << ": " << desk.steps;
        const Point want = pressedAt + (desk.pointer - from);
        EXPECT_LE(std::abs(desk.window.x - want.x), 1) << c.name << ": at " << desk.window.x << ", not " << want.x;
        EXPECT_EQ(desk.window.y, want.y) << c.name;
    }
}

// A move without the button ends the gesture, as a release does; each
// press starts afresh, and asks for a manager again.
TEST(SkinDragGestureTest, TheButtonEndsTheGestureAndEachPressStartsAfresh)
{
    Desk desk;
    desk.Held({20, 0});
    EXPECT_EQ(desk.steps, "N") << "no press";

    desk.Press();
    desk.Held({20, 0});
    EXPECT_TRUE(desk.gesture.Following());
    desk.Unheld({5, 0});
    EXPECT_FALSE(desk.gesture.Following());
    desk.Held({20, 0});
    EXPECT_EQ(desk.steps, "NFN");

    desk.steps.clear();
    desk.Press();
    desk.Release();
    desk.Held({20, 0});
    EXPECT_EQ(desk.steps, "N") << "released";

    // No manager took the first drag; the next drag offers its move again.
    for (bool manager : {false, true}) {
        desk.steps.clear();
        desk.manager = manager;
        desk.Press();
        for (int i = 0; i < 12; ++i) desk.Held({1, 0});
        desk.Release();
        EXPECT_EQ(desk.steps, manager ? "NNNNNNNNNFH." : "NNNNNNNNNFhF");
    }

    // A new press forgets a drag under way.
    desk.steps.clear();
    desk.Press();
    desk.Held({30, 0});
    const Point window = desk.window;
    desk.Press();
    desk.Held({4, 0});
    EXPECT_EQ(desk.steps, "FN");
    EXPECT_EQ(desk.window, window);
}

// Only a press that the dialog took itself arms the drag; the presses its
// children keep, releases it never sees and double clicks end it, so that
// the moves a child leaves to the dialog with the button held (a press on
// the picture or a button, a drag from there) move nothing. The window sees
// every press before the dialog: "P" a press of the skin (the window's, then
// the dialog's), "C" one a child kept (the window's only), "R" a release
// anywhere, "D" the second press of a double click on the skin and the
// double click, "m" a held move of 3 pixels, "M" one of 20.
TEST(SkinDragGestureTest, OnlyAPressOfTheDialogArmsTheDrag)
{
    struct Case {
        const char* name;
        const char* events;
        const char* steps;
    };
    const Case cases[] = {
        {"a press of the skin and a drag", "PMM", "FF"},
        {"a press a child kept", "CmMM", "NNN"},
        {"a double click, then a child's press and drag", "PRDRCmMM", "NNN"},
        {"a double click whose release went elsewhere", "PRDmMM", "NNN"},
        {"a drag of the skin after a double click", "PRDRPMM", "FF"},
        {"a press of the skin, a release it did not see, a child's moves", "PRMM", "NN"},
        {"a press of the skin, then one a child kept", "PCMM", "NN"},
    };
    for (const Case& c : cases) {
        Desk desk;
        for (const char* e = c.events; *e != '\0'; ++e) {
            switch (*e) {
            case 'P':
                desk.gesture.PressElsewhere();
                desk.Press();
                break;
            case 'C':
                desk.gesture.PressElsewhere();
                break;
            case 'R':
                desk.Release();
                break;
            case 'D':
                desk.gesture.PressElsewhere();
                desk.Press();
                desk.gesture.DoubleClick();
                break;
            case 'm':
                desk.Held({3, 0});
                break;
            case 'M':
                desk.Held({20, 0});
                break;
            }
        }
        EXPECT_EQ(desk.steps, c.steps) << c.name;
    }
}
