// The main window's layout without widgets: screen fit, the rectangles of
// every element after set-up's passes in each mode, with and without the
// list and the panels, docking, buttons, tooltips and colours.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LayoutFakes.h"
#include "app/logic/DlgTextLabel.h"
#include "common/UiText.h"
#include "platform/Trace.h"

using layout_test::FakeMainWindow;

namespace {

LayoutRect R(int32_t l, int32_t t, int32_t r, int32_t b) { return LayoutRect{l, t, r, b}; }
LayoutRect XYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return LayoutRect::FromXYWH(x, y, w, h); }

struct Placed {
    int32_t x;
    int32_t y;
};

Placed At(const layout_test::FakeState& s) { return Placed{s.rect.left, s.rect.top}; }

// The frames the window managers of the desktop tests draw around a
// floating panel (left, top, right, bottom): openbox's title of 20 and
// bottom edge of 5, xfwm4's title of 29 in edges of 5, metacity's title of
// 37 alone.
struct ManagerFrame {
    const char* name;
    LayoutMargins margins;
};
constexpr ManagerFrame kNoFrame{"none", {0, 0, 0, 0}};
constexpr ManagerFrame kOpenboxFrame{"openbox", {1, 20, 1, 5}};
constexpr ManagerFrame kManagerFrames[] = {
    kNoFrame, kOpenboxFrame, {"xfwm4", {5, 29, 5, 5}}, {"metacity", {0, 37, 0, 0}}};

// The window system frames a top-level fake: it learns its frame, and the
// window goes again to the place last asked for, as the Qt side places it
// once the frame is known.
void Frame(layout_test::FakeState& s, const LayoutMargins& frame)
{
    s.frame = frame;
    if (s.place) s.rect = s.place->FrameRect(frame);
}

LayoutRect ClientOf(const layout_test::FakeState& s)
{
    const LayoutMargins m = s.topLevel ? s.frame : LayoutMargins{};
    return LayoutRect{s.rect.left + m.left, s.rect.top + m.top, s.rect.right - m.right, s.rect.bottom - m.bottom};
}

// The layout modes that fit the available area, and the view buttons
// shown, as "LMS" for large, medium and small ("-" where not).
std::string FittingViews(const CObjLayout& layout)
{
    std::string views = "---";
    for (int mode = 0; mode < 3; ++mode)
        if (layout.ViewFits(mode)) views[static_cast<size_t>(mode)] = "LMS"[mode];
    return views;
}

std::string ShownViewButtons(FakeMainWindow& w)
{
    std::string views = "---";
    for (int mode = 0; mode < 3; ++mode)
        if (w.Button(LayoutId::kViewLarge + mode).s.shown) views[static_cast<size_t>(mode)] = "LMS"[mode];
    return views;
}

}  // namespace

// The screen's small-screen rules, the views whose body (936 x 625,
// 1148 x 745, 1280 x 815) fits the screen's available area, and the view
// buttons: shown where the screen is not small, for the views that fit,
// and only where more than one does.
TEST(CObjLayoutTest, ScreenFitTable)
{
    struct Case {
        LayoutSize screen;
        LayoutSize available;  // 0 x 0: the whole screen
        uint8_t small;
        int32_t height;
        const char* fits;
        const char* buttons;
        LayoutPoint origin = {};  // of the available area
    } cases[] = {
        {{1024, 768}, {}, 1, 736, "--S", "---"},
        {{800, 600}, {}, 0, 568, "---", "---"},
        {{1280, 720}, {}, 0, 568, "--S", "---"},
        {{1280, 600}, {}, 0, 568, "---", "---"},
        {{1280, 599}, {}, 0, 752, "---", "---"},
        {{1280, 767}, {}, 0, 568, "-MS", "---"},
        {{1280, 768}, {}, 0, 736, "-MS", "-MS"},
        {{1280, 800}, {}, 0, 752, "-MS", "-MS"},
        {{1366, 768}, {}, 0, 736, "-MS", "-MS"},
        // A 32-pixel panel leaves no room for the medium view.
        {{1366, 768}, {1366, 736}, 0, 736, "--S", "---"},
        {{1024, 1024}, {}, 0, 752, "--S", "---"},
        {{1025, 768}, {}, 0, 736, "--S", "---"},
        {{1440, 900}, {}, 0, 752, "LMS", "LMS"},
        {{1280, 1024}, {}, 0, 752, "LMS", "LMS"},
        {{1280, 1024}, {1280, 814}, 0, 752, "-MS", "-MS"},
        {{1920, 1080}, {}, 0, 752, "LMS", "LMS"},
        {{1920, 1080}, {1920, 1040}, 0, 752, "LMS", "LMS"},
        // Panels at the bottom, or at the top (the area's origin then lies
        // below the screen's): the area's size is what counts.
        {{1440, 900}, {1440, 856}, 0, 752, "LMS", "LMS"},
        {{1440, 900}, {1440, 856}, 0, 752, "LMS", "LMS", {0, 44}},
        {{1280, 800}, {1280, 772}, 0, 752, "-MS", "-MS", {0, 28}},
        {{1366, 768}, {1366, 740}, 0, 736, "--S", "---", {0, 28}},
        {{2560, 1440}, {}, 0, 752, "LMS", "LMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " available " << c.available);
        FakeMainWindow w(c.screen, c.available.width > 0 ? std::optional<LayoutSize>(c.available) : std::nullopt);
        w.availableOrigin = c.origin;
        w.SetUp();
        EXPECT_EQ(w.m_nScreenWidth, c.screen.width);
        EXPECT_EQ(w.m_nScreenHeight, c.screen.height);
        EXPECT_EQ(w.m_bSmallScreen, c.small);
        EXPECT_EQ(w.m_p_ui_set->m_rcWindow.height, c.height);
        EXPECT_EQ(FittingViews(w.layout), c.fits);
        EXPECT_EQ(ShownViewButtons(w), c.buttons);
    }

    // The next pass follows a panel that comes or goes.
    FakeMainWindow w({1366, 768}, LayoutSize{1366, 736});
    w.SetUp();
    ASSERT_EQ(ShownViewButtons(w), "---");
    w.available = w.screen;
    w.layout.Relayout(true);
    EXPECT_EQ(ShownViewButtons(w), "-MS");
    w.available = LayoutSize{1366, 736};
    w.layout.Relayout(true);
    EXPECT_EQ(ShownViewButtons(w), "---");
}

// The size the fit is judged by is the one the body settles on in each
// view, with the G-sensor panel docked or not, on a small screen too.
TEST(CObjLayoutTest, BodySizesAreTheSettledBodies)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    EXPECT_EQ(w.layout.BodySize(0), (LayoutSize{1280, 815}));
    EXPECT_EQ(w.layout.BodySize(1), (LayoutSize{1148, 745}));
    EXPECT_EQ(w.layout.BodySize(2), (LayoutSize{936, 625}));
    for (LayoutSize screen : {LayoutSize{1280, 1024}, LayoutSize{1024, 768}, LayoutSize{1366, 768}})
        for (bool docked : {false, true}) {
            SCOPED_TRACE(testing::Message() << screen << (docked ? " with the panel docked" : ""));
            FakeMainWindow v(screen);
            v.SetUp();
            if (docked) v.CreateGSensor();
            for (int mode : {1, 0, 2, 1}) {
                v.m_nLayoutMode = mode;
                for (int pass = 0; pass < 3; ++pass) v.layout.Relayout(true);
                const LayoutRect body = v.layout.Body().Rect();
                EXPECT_EQ((LayoutSize{body.Width(), body.Height()}), v.layout.BodySize(mode)) << "mode " << mode;
            }
        }
}

TEST(CObjLayoutTest, EachLayoutStartsFromTheCompiledRecord)
{
    FakeMainWindow a({1024, 768});
    a.SetUp();
    ASSERT_EQ(a.m_p_ui_set->m_rcWindow.height, 736);
    FakeMainWindow b({1920, 1080});
    EXPECT_EQ(b.m_p_ui_set->m_rcWindow.height, 752);
    EXPECT_EQ(kCompiledUiSet.m_rcWindow.height, 752);
    EXPECT_EQ(b.m_p_ui_set, b.layout.UiSet());
    EXPECT_EQ(b.layout.ColumnWidths().m_nCurrent[0], 0);
    EXPECT_EQ(b.layout.ColumnWidths().m_nInsert[2], 172);
}

// The window is kept inside the screen's available area on every screen,
// with panels on any edge: pushed back from the right and bottom edges,
// never before the left and top ones; on screens of ordinary widths a task
// bar's 32 pixels stay free below it unless a panel there takes them. A
// window that lies inside stays. The G-sensor graph the large view floats
// lies inside the area too, over the window's bottom.
TEST(CObjLayoutTest, BodyKeptInsideTheAvailableArea)
{
    struct Case {
        const char* name;
        LayoutSize screen;
        LayoutRect area;  // empty: the whole screen
        int mode;
        LayoutRect start;
        int32_t x;
        int32_t y;
    } cases[] = {
        {"pushed back by the overhang", {1280, 1024}, {}, 2, XYWH(500, 600, 936, 625), 344, 367},
        {"fits: stays", {1280, 1024}, {}, 2, XYWH(300, 200, 936, 625), 300, 200},
        {"larger than the screen: to x 1, y 0", {1024, 768}, {}, 0, XYWH(100, 50, 1280, 815), 1, 0},
        {"wide screen, inside: stays", {2560, 1440}, {}, 2, XYWH(1600, 800, 936, 625), 1600, 800},
        {"wide screen, inside its last 32 pixels: stays", {2560, 1440}, {}, 2, XYWH(0, 810, 936, 625), 0, 810},
        {"dragged to a wide screen's corner, then large", {2560, 1440}, {}, 0, XYWH(1512, 757, 936, 625), 1280, 625},
        {"past a wide screen's corner", {2560, 1440}, {}, 2, XYWH(2200, 1300, 936, 625), 1624, 815},
        {"off a wide screen's top-left", {2560, 1440}, {}, 2, XYWH(-300, -40, 936, 625), 0, 0},
        {"off the left and top", {1280, 1024}, {}, 1, XYWH(-20, -5, 936, 625), 0, 0},
        {"narrow screen", {640, 480}, {}, 2, XYWH(300, 300, 936, 625), 1, 0},
        {"44-pixel bottom panel, large", {1440, 900}, XYWH(0, 0, 1440, 856), 0, XYWH(252, 137, 936, 625), 160, 41},
        {"44-pixel bottom panel, 1280 x 1024",
         {1280, 1024},
         XYWH(0, 0, 1280, 980),
         0,
         XYWH(172, 199, 936, 625),
         0,
         165},
        {"20-pixel bottom panel: the task bar's room",
         {1280, 1024},
         XYWH(0, 0, 1280, 1004),
         0,
         XYWH(172, 199, 936, 625),
         0,
         177},
        {"wide screen, bottom panel", {2560, 1440}, XYWH(0, 0, 2560, 1396), 0, XYWH(1512, 757, 936, 625), 1280, 581},
        {"28-pixel top panel, medium", {1280, 800}, XYWH(0, 28, 1280, 772), 1, XYWH(172, 87, 936, 625), 132, 28},
        {"28-pixel top panel, small under it",
         {1280, 800},
         XYWH(0, 28, 1280, 772),
         2,
         XYWH(132, 23, 1148, 745),
         132,
         28},
        {"48-pixel left panel", {1440, 900}, XYWH(48, 0, 1392, 900), 0, XYWH(20, 20, 936, 625), 48, 20},
        {"right panel", {1920, 1080}, XYWH(0, 0, 1856, 1080), 2, XYWH(1000, 100, 936, 625), 920, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMainWindow w(c.screen, c.area.IsEmpty() ? std::nullopt
                                                    : std::optional<LayoutSize>({c.area.Width(), c.area.Height()}));
        w.availableOrigin = LayoutPoint{c.area.left, c.area.top};
        w.SetUp();
        w.CreateGSensor();
        // Framed as openbox frames it: 54 in a frame of 79.
        w.gsensorWindow.s.frame = kOpenboxFrame.margins;
        w.m_nLayoutMode = c.mode;
        w.self.s.rect = c.start;
        w.layout.Relayout(true);
        w.layout.Relayout(true);
        const LayoutRect body = w.layout.Body().Rect();
        EXPECT_EQ(body.left, c.x);
        EXPECT_EQ(body.top, c.y);
        EXPECT_EQ((LayoutSize{body.Width(), body.Height()}), w.layout.BodySize(c.mode));
        EXPECT_EQ(w.self.s.rect, body);
        if (c.mode != 0) continue;
        const LayoutRect graph = w.gsensorWindow.s.rect;
        const LayoutRect area = w.layout.AvailableArea();
        EXPECT_TRUE(w.gsensorWindow.s.topLevel);
        if (body.Width() > area.Width() || body.Height() > area.Height()) continue;
        EXPECT_EQ(KeptInside(graph, area), graph) << graph;
        EXPECT_EQ(graph, XYWH(body.left, body.bottom - 48 - 79, body.Width(), 79));
    }
}

// Where the window system puts the window elsewhere than the pass asked,
// the graph the large view floats follows it there, inside the available
// area; in the other views, and for a graph the user floated, nothing but
// the body's place changes.
TEST(CObjLayoutTest, FloatedGraphFollowsWhereTheWindowSystemPutTheWindow)
{
    FakeMainWindow w({2560, 1440});
    w.SetUp();
    w.CreateGSensor();
    w.gsensorWindow.s.frame = kOpenboxFrame.margins;
    w.m_nLayoutMode = 0;
    w.self.s.rect = XYWH(1512, 757, 936, 625);
    w.layout.Relayout(true);
    w.layout.Relayout(true);
    ASSERT_EQ(w.self.s.rect, XYWH(1280, 625, 1280, 815));
    ASSERT_EQ(w.gsensorWindow.s.rect, XYWH(1280, 1313, 1280, 79));

    // A manager that keeps the window 40 pixels off the edges.
    w.self.s.rect = XYWH(1240, 585, 1280, 815);
    w.layout.WindowPlaced(LayoutPoint{1240, 585});
    EXPECT_EQ(w.layout.Body().Rect(), XYWH(1240, 585, 1280, 815));
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(1240, 1273, 1280, 79));
    // Where it already is: nothing moves.
    const int moves = w.gsensorWindow.s.moves;
    w.layout.WindowPlaced(LayoutPoint{1240, 585});
    EXPECT_EQ(w.gsensorWindow.s.moves, moves);
    // Past the screen's bottom: the graph stays inside.
    w.self.s.rect = XYWH(1280, 700, 1280, 815);
    w.layout.WindowPlaced(LayoutPoint{1280, 700});
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(1280, 1361, 1280, 79));

    // Floated by the user: it stays.
    w.layout.GSensor().SetFloatingFlag(true);
    const LayoutRect put = w.gsensorWindow.s.rect;
    w.self.s.rect = XYWH(1000, 500, 1280, 815);
    w.layout.WindowPlaced(LayoutPoint{1000, 500});
    EXPECT_EQ(w.gsensorWindow.s.rect, put);
    EXPECT_EQ(w.layout.Body().Rect(), XYWH(1000, 500, 1280, 815));

    // The small view docks it: the body alone follows.
    w.layout.GSensor().SetFloatingFlag(false);
    w.m_nLayoutMode = 2;
    w.layout.Relayout(true);
    w.layout.Relayout(true);
    const LayoutRect docked = w.gsensorWindow.s.rect;
    w.self.s.rect = XYWH(900, 400, 936, 625);
    w.layout.WindowPlaced(LayoutPoint{900, 400});
    EXPECT_EQ(w.layout.Body().Rect(), XYWH(900, 400, 936, 625));
    EXPECT_EQ(w.gsensorWindow.s.rect, docked);
}

// A change of view moves the window only as far as its new size runs past
// the screen: the pass that sizes it from the list of the view before does
// not move it for good. Small, medium, large, small and medium again on
// 1280 x 1024, from places where each view fits and where it does not.
TEST(CObjLayoutTest, ViewChangesMoveTheWindowOnlyWhereItRunsPastTheScreen)
{
    struct Step {
        int mode;
        int32_t x;
        int32_t y;
    };
    struct Case {
        const char* name;
        LayoutRect start;  // in the small view
        Step steps[4];
    } cases[] = {
        {"from the screen's middle", XYWH(172, 199, 936, 625), {{1, 132, 199}, {0, 0, 177}, {2, 0, 177}, {1, 0, 177}}},
        {"from the top-left corner", XYWH(0, 0, 936, 625), {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
        {"from low on the screen", XYWH(300, 360, 936, 625), {{1, 132, 247}, {0, 0, 177}, {2, 0, 177}, {1, 0, 177}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMainWindow w({1280, 1024});
        w.SetUp();
        w.self.s.rect = c.start;
        w.layout.Relayout(true);
        ASSERT_EQ(w.self.s.rect, c.start);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "mode " << step.mode);
            w.m_nLayoutMode = step.mode;
            w.layout.Relayout(true);
            EXPECT_EQ(w.self.s.rect.left, step.x);
            EXPECT_EQ(w.self.s.rect.top, step.y);
            EXPECT_EQ(w.self.s.rect, w.layout.Body().Rect());
        }
    }
}

TEST(CObjLayoutTest, DefaultLayoutAfterSetUpPasses)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    CObjLayout& l = w.layout;
    EXPECT_EQ(l.View().Rect(), R(8, 38, 648, 398));
    EXPECT_EQ(w.display.s.rect, R(8, 38, 648, 398));
    EXPECT_EQ(l.Progress().Rect(), R(8, 378, 648, 398));
    EXPECT_EQ(w.progress.s.rect, R(8, 378, 648, 398));
    EXPECT_EQ(l.Slider().Rect(), XYWH(8, 398, 640, 11));
    EXPECT_EQ(w.position.s.rect, XYWH(8, 398, 640, 11));
    EXPECT_EQ(w.position.channel, 341u);
    EXPECT_EQ(w.position.activeChannel, 344u);
    EXPECT_EQ(l.List().Rect(), R(8, 409, 648, 569));
    EXPECT_EQ(w.list.s.rect, R(8, 409, 648, 569));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 38, 280, 531));
    EXPECT_EQ(w.grid.s.rect, XYWH(648, 38, 280, 531));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 936, 625));
    EXPECT_EQ(w.self.s.rect, XYWH(0, 0, 936, 625));
    EXPECT_TRUE(w.list.s.shown);
    EXPECT_TRUE(w.grid.s.shown);
    EXPECT_EQ(w.m_bGridVertical, 1);

    const int group2[] = {LayoutId::kSlow, LayoutId::kStop, LayoutId::kPause, LayoutId::kFast};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(At(w.Button(group2[k]).s).x, 298 + 45 * k);
        EXPECT_EQ(At(w.Button(group2[k]).s).y, 593);
    }
    const int group3[] = {LayoutId::kOpen, LayoutId::kSnapshot, LayoutId::kSave, LayoutId::kDelete, LayoutId::kToolBox};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(At(w.Button(group3[k]).s).x, 16 + 45 * k);
        EXPECT_EQ(At(w.Button(group3[k]).s).y, 593);
    }
    const int group4[] = {LayoutId::kRepeat,  LayoutId::kRotate, LayoutId::kKml,    LayoutId::kMap,
                          LayoutId::kGSensor, LayoutId::kRepair, LayoutId::kUnLock, LayoutId::kColorAdjust};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(At(w.Button(group4[k]).s).x, 728 + 24 * k);
        EXPECT_EQ(At(w.Button(group4[k]).s).y, 593);
    }
    const int group1[] = {LayoutId::kViewLarge, LayoutId::kViewMedium, LayoutId::kViewSmall};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(At(w.Button(group1[k]).s).x, 615 - 25 * k);
        EXPECT_EQ(At(w.Button(group1[k]).s).y, 22);
    }
    EXPECT_EQ(w.Button(LayoutId::kExit).s.rect, XYWH(886, 1, 45, 24));
    EXPECT_EQ(w.Button(LayoutId::kMinimize).s.rect, XYWH(861, 1, 45, 24));
    EXPECT_EQ(w.volumeIcon.s.rect, XYWH(540, 599, 16, 16));
    EXPECT_EQ(w.volume.s.rect, XYWH(560, 600, 100, 13));
    EXPECT_FALSE(w.link.s.shown);
    // Columns of a 640-wide list.
    EXPECT_EQ(w.list.columns, (std::array<int, 5>{101, 101, 181, 121, 131}));
    // The bottom row's buttons move with the body: T = 625 - 752.
    EXPECT_EQ(l.Buttons().Rect().top, -127);
}

TEST(CObjLayoutTest, OnePassLeavesTheListHigher)
{
    FakeMainWindow w({1280, 1024});
    w.layout.Build(&w);
    EXPECT_EQ(w.layout.List().Rect(), R(8, 398, 648, 558));
    EXPECT_EQ(w.layout.Body().Rect().Height(), 614);
    w.layout.Relayout(true);
    EXPECT_EQ(w.layout.List().Rect(), R(8, 409, 648, 569));
    EXPECT_EQ(w.layout.Body().Rect().Height(), 625);
    // The third pass changes nothing.
    w.layout.Relayout(true);
    EXPECT_EQ(w.layout.List().Rect(), R(8, 409, 648, 569));
    EXPECT_EQ(w.layout.Body().Rect().Height(), 625);
}

TEST(CObjLayoutTest, GSensorPanelDockedAndFloating)
{
    FakeMainWindow w({1280, 1024});
    w.layout.Build(&w);
    w.layout.Relayout(true);
    w.CreateGSensor();
    w.layout.Relayout(true);
    CObjLayout& l = w.layout;
    EXPECT_FALSE(w.gsensorWindow.s.topLevel);
    EXPECT_EQ(w.gsensorWindow.s.parent, &w.self);
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(9, 398, 637, 54));
    EXPECT_TRUE(w.gsensorWindow.s.shown);
    EXPECT_EQ(l.Slider().Rect(), XYWH(8, 452, 640, 11));
    EXPECT_EQ(l.List().Rect(), R(8, 463, 648, 569));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 38, 280, 531));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 936, 625));
    EXPECT_EQ(l.GSensorLastAction(), 1);

    // The user floats it: 54 in openbox's frame of 25.
    w.gsensorWindow.s.frame = kOpenboxFrame.margins;
    ASSERT_EQ(l.GSensor().SetDocking(w.LayoutGSensorWindow(), true), 1);
    l.Relayout(false);
    EXPECT_TRUE(w.gsensorWindow.s.topLevel);
    EXPECT_TRUE(w.gsensorWindow.s.thick);
    EXPECT_EQ(l.GSensor().Rect().Height(), 79);
    EXPECT_EQ(w.gsensorWindow.s.rect.Height(), 79);
    EXPECT_EQ(l.GSensor().Rect().Width(), 637);
    // The list and slider take the room back.
    EXPECT_EQ(l.List().Rect(), R(8, 409, 648, 569));
    l.Relayout(true);
    EXPECT_TRUE(w.gsensorWindow.s.topLevel);
    bool floating = false;
    EXPECT_EQ(l.GSensor().QueryFloating(w.LayoutGSensorWindow(), floating), 1);
    EXPECT_TRUE(floating);
}

TEST(CObjLayoutTest, MediumAndLargeModes)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    CObjLayout& l = w.layout;

    w.m_nLayoutMode = 1;
    l.Relayout(true);
    EXPECT_EQ(l.View().Rect(), R(8, 38, 856, 518));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 1148, 745));
    EXPECT_EQ(l.Grid().Rect(), XYWH(856, 38, 280, 651));
    EXPECT_EQ(l.List().Rect(), XYWH(8, 529, 848, 160));
    EXPECT_EQ(w.list.columns, (std::array<int, 5>{143, 143, 223, 163, 173}));
    EXPECT_EQ(w.position.channel, 342u);
    EXPECT_EQ(w.Button(LayoutId::kExit).s.rect.left, 1148 - 50);

    w.m_nLayoutMode = 0;
    l.Relayout(true);
    EXPECT_EQ(l.View().Rect(), R(0, 36, 1280, 756));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 1280, 815));
    EXPECT_FALSE(w.list.s.shown);
    EXPECT_FALSE(w.grid.s.shown);
    EXPECT_FALSE(l.Grid().IsVisible());
    EXPECT_EQ(l.Progress().Rect(), XYWH(0, 736, 1278, 20));
    EXPECT_EQ(l.Slider().Rect(), XYWH(0, 756, 1280, 11));
    EXPECT_EQ(w.position.channel, 343u);
    EXPECT_EQ(At(w.Button(LayoutId::kViewLarge).s).x, 1027);
    EXPECT_EQ(At(w.Button(LayoutId::kViewMedium).s).x, 1002);
    EXPECT_EQ(At(w.Button(LayoutId::kViewLarge).s).y, 20);
    EXPECT_EQ(At(w.Button(LayoutId::kSlow).s).y, 815 - 752 + 720);

    // Back to the small view.
    w.m_nLayoutMode = 2;
    l.Relayout(true);
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 936, 625));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 38, 280, 531));
    EXPECT_TRUE(w.list.s.shown);
    EXPECT_TRUE(w.grid.s.shown);
}

TEST(CObjLayoutTest, ListHidden)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    CObjLayout& l = w.layout;
    l.List().SetShown(false);
    l.Relayout(true);
    l.Relayout(true);
    EXPECT_FALSE(w.list.s.shown);
    EXPECT_EQ(l.View().Rect(), XYWH(1, 36, 640, 360));
    // Mode 2: body 936 wide, under the slider row.
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 936, 396 + 11 + 48));
    EXPECT_EQ(l.Grid().Rect(), XYWH(641, 36, 292, 455 - 84));

    w.m_nLayoutMode = 1;
    l.Relayout(true);
    l.Relayout(true);
    EXPECT_EQ(l.View().Rect(), XYWH(1, 36, 848, 480));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 848 + 4 + 292, 516 + 11 + 48));
    EXPECT_EQ(l.Grid().Rect(), XYWH(849, 36, 292, 575 - 84));
}

TEST(CObjLayoutTest, SmallScreenGSensorBesideTheView)
{
    FakeMainWindow w({1024, 768});
    w.layout.Build(&w);
    w.layout.Relayout(true);
    w.CreateGSensor();
    w.layout.Relayout(true);
    CObjLayout& l = w.layout;
    // As wide as the grid's column, not past the window's edge.
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(648, 38, 280, 54));
    EXPECT_EQ(w.gsensorWindow.s.rect.right, l.Grid().Rect().right);
    EXPECT_EQ(l.Slider().Rect(), XYWH(8, 398, 640, 11));
    EXPECT_EQ(l.List().Rect(), R(8, 409, 648, 569));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 92, 280, 477));
    EXPECT_EQ(l.Body().Rect(), XYWH(0, 0, 936, 625));

    // With the map docked the panel goes under the map.
    w.CreateMap();
    l.Relayout(true);
    EXPECT_EQ(w.mapWindow.s.rect, XYWH(648, 38, 280, 280));
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(648, 318, 280, 54));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 372, 280, 531 - 280 - 54));
}

// The slider belongs to the view: beside a shown G-sensor panel it is the
// panel's width (848) only as far as the view reaches, never over the grid.
TEST(CObjLayoutTest, SliderStaysUnderItsView)
{
    enum class Panel { NotShown, Wanted, Docked, Floating };
    struct Case {
        LayoutSize screen;
        int mode;
        Panel panel;
        LayoutRect slider;
    } cases[] = {
        {{1280, 1024}, 2, Panel::NotShown, XYWH(8, 398, 640, 11)},
        {{1280, 1024}, 2, Panel::Wanted, XYWH(8, 398, 640, 11)},
        {{1280, 1024}, 2, Panel::Docked, XYWH(8, 452, 640, 11)},
        {{1280, 1024}, 2, Panel::Floating, XYWH(8, 398, 640, 11)},
        {{1280, 1024}, 1, Panel::Docked, XYWH(8, 572, 848, 11)},
        {{1280, 1024}, 1, Panel::Floating, XYWH(8, 518, 848, 11)},
        {{1280, 1024}, 0, Panel::Docked, XYWH(0, 756, 1280, 11)},
        {{1024, 768}, 2, Panel::Docked, XYWH(8, 398, 640, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " mode " << c.mode << " panel "
                                        << static_cast<int>(c.panel));
        FakeMainWindow w(c.screen);
        w.layout.Build(&w);
        w.layout.Relayout(true);
        if (c.panel == Panel::NotShown) w.layout.GSensor().SetShown(false);
        if (c.panel == Panel::Docked || c.panel == Panel::Floating) w.CreateGSensor();
        if (c.panel == Panel::Floating) w.layout.GSensor().SetDocking(w.LayoutGSensorWindow(), true);
        w.m_nLayoutMode = c.mode;
        w.layout.Relayout(c.panel != Panel::Floating);
        w.layout.Relayout(c.panel != Panel::Floating);
        CObjLayout& l = w.layout;
        EXPECT_EQ(l.Slider().Rect(), c.slider);
        EXPECT_EQ(w.position.s.rect, c.slider);
        EXPECT_LE(l.Slider().Rect().right, l.View().Rect().right);
        if (l.Grid().IsVisible()) {
            EXPECT_LE(l.Slider().Rect().right, l.Grid().Rect().left);
        }
    }
}

TEST(CObjLayoutTest, MapDockedThenFloatingInTheLargeView)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    w.CreateMap();
    w.mapWindow.s.frame = kOpenboxFrame.margins;
    CObjLayout& l = w.layout;
    l.Relayout(true);
    EXPECT_FALSE(w.mapWindow.s.topLevel);
    EXPECT_EQ(w.mapWindow.s.parent, &w.self);
    EXPECT_EQ(w.mapWindow.s.rect, XYWH(648, 38, 280, 280));
    EXPECT_EQ(l.Grid().Rect(), XYWH(648, 318, 280, 251));
    EXPECT_EQ(l.MapLastAction(), 1);

    w.m_nLayoutMode = 0;
    l.Relayout(true);
    EXPECT_TRUE(w.mapWindow.s.topLevel);
    EXPECT_TRUE(w.mapWindow.s.thick);
    EXPECT_EQ(w.mapWindow.s.rect, XYWH(1280 - 300, 100, 290, 310));
    EXPECT_EQ(l.MapLastAction(), 2);
    EXPECT_FALSE(l.Map().IsFloating());
}

// A floating panel's client area is as high as the layout asks whatever
// frame the window manager draws around it, and its frame keeps the edge
// the layout places: the graph's bottom 48 above the main window's in the
// large view, its top where the user floated it in the other views, the
// map's top at 100 in the large view (its client the layout's 310 less the
// caption it counts). The frame is known when the panel is placed, or only
// once the window system has framed it, after it was placed for none.
TEST(CObjLayoutTest, FloatingPanelsKeepTheirClientHeightInEveryFrame)
{
    for (const ManagerFrame& f : kManagerFrames)
        for (bool framedFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.name << (framedFirst ? ", framed before" : ", framed after"));
            FakeMainWindow w({1280, 1024});
            w.SetUp();
            w.CreateGSensor();
            CObjLayout& l = w.layout;
            const LayoutMargins before = framedFirst ? f.margins : LayoutMargins{};
            layout_test::FakeState& graph = w.gsensorWindow.s;
            graph.frame = before;

            // Floated by the large view.
            w.m_nLayoutMode = 0;
            l.Relayout(true);
            Frame(graph, f.margins);
            ASSERT_TRUE(graph.topLevel);
            const LayoutRect body = w.self.ScreenRect();
            EXPECT_EQ(body, XYWH(0, 0, 1280, 815));
            EXPECT_EQ(ClientOf(graph).Height(), 54);
            EXPECT_EQ(graph.rect,
                      R(0, body.bottom - 48 - 54 - f.margins.top - f.margins.bottom, 1280, body.bottom - 48));
            // Placed again, it stays.
            l.Relayout(true);
            EXPECT_EQ(ClientOf(graph).Height(), 54);
            EXPECT_EQ(graph.rect.bottom, body.bottom - 48);
            EXPECT_EQ(l.GSensor().Rect(), graph.rect);

            // Docked in the small view, then floated by its button there and
            // taken to the medium view: its frame's top stays.
            w.m_nLayoutMode = 2;
            l.Relayout(true);
            ASSERT_FALSE(graph.topLevel);
            graph.frame = before;
            l.GSensor().SetDocking(w.LayoutGSensorWindow(), true);
            l.Relayout(false);
            Frame(graph, f.margins);
            const int32_t top = graph.rect.top;
            EXPECT_EQ(ClientOf(graph).Height(), 54);
            EXPECT_EQ(graph.rect.Height(), 54 + f.margins.top + f.margins.bottom);
            w.m_nLayoutMode = 1;
            l.Relayout(true);
            EXPECT_EQ(ClientOf(graph).Height(), 54);
            EXPECT_EQ(graph.rect.top, top);

            // The map floated by the large view.
            w.m_nLayoutMode = 2;
            l.GSensor().SetShown(false);
            w.CreateMap();
            w.mapWindow.s.frame = before;
            w.m_nLayoutMode = 0;
            l.Relayout(true);
            Frame(w.mapWindow.s, f.margins);
            ASSERT_TRUE(w.mapWindow.s.topLevel);
            EXPECT_EQ(ClientOf(w.mapWindow.s).Height(), 310 - 25);
            EXPECT_EQ(w.mapWindow.s.rect, XYWH(980, 100, 290, 285 + f.margins.top + f.margins.bottom));
        }
}

TEST(CObjLayoutTest, DockingPassFloatsOnceAndDocksBack)
{
    FakeMainWindow w({1280, 1024});
    w.layout.Build(&w);
    w.layout.Relayout(true);
    w.CreateGSensor();
    w.layout.Relayout(true);
    CObjLayout& l = w.layout;
    ASSERT_FALSE(w.gsensorWindow.s.topLevel);
    const int popups = w.gsensorWindow.s.popupChanges;
    w.gsensorWindow.s.frame = kOpenboxFrame.margins;

    w.m_nLayoutMode = 0;
    l.Relayout(true);
    EXPECT_TRUE(w.gsensorWindow.s.topLevel);
    EXPECT_EQ(w.gsensorWindow.s.popupChanges, popups + 1);
    // Without a parent, but owned by the main window, which it stays above.
    EXPECT_EQ(w.gsensorWindow.s.owner, &w.self);
    EXPECT_EQ(l.GSensorLastAction(), 2);
    EXPECT_FALSE(l.GSensor().IsFloating());
    // Across the bottom of the window, in openbox's frame.
    EXPECT_EQ(w.gsensorWindow.s.rect.Width(), 1280);
    EXPECT_EQ(w.gsensorWindow.s.rect.Height(), 79);
    l.Relayout(true);
    EXPECT_EQ(w.gsensorWindow.s.popupChanges, popups + 1);

    // Back to a docking mode: docked again.
    w.m_nLayoutMode = 2;
    l.Relayout(true);
    EXPECT_FALSE(w.gsensorWindow.s.topLevel);
    EXPECT_EQ(w.gsensorWindow.s.owner, nullptr);
    EXPECT_EQ(l.GSensorLastAction(), 1);
    l.Relayout(true);
    EXPECT_EQ(w.gsensorWindow.s.rect, XYWH(9, 398, 637, 54));

    // Floated by the user: it stays floating through the modes.
    l.GSensor().SetDocking(w.LayoutGSensorWindow(), true);
    l.Relayout(false);
    w.m_nLayoutMode = 0;
    l.Relayout(true);
    w.m_nLayoutMode = 1;
    l.Relayout(true);
    EXPECT_TRUE(w.gsensorWindow.s.topLevel);
    EXPECT_TRUE(l.GSensor().IsFloating());

    // Hidden: the pass forgets its last action.
    l.GSensor().SetShown(false);
    l.Relayout(true);
    EXPECT_EQ(l.GSensorLastAction(), 0);
}

TEST(CObjLayoutTest, PanelsNotYetMadeAreLeftAlone)
{
    FakeMainWindow w({1280, 1024});
    w.layout.Map().SetShown(true);
    w.SetUp();
    w.m_nLayoutMode = 0;
    w.layout.Relayout(true);
    for (const layout_test::FakeState* s : {&w.mapWindow.s, &w.gsensorWindow.s}) {
        EXPECT_EQ(s->moves, 0);
        EXPECT_FALSE(s->shown);
        EXPECT_EQ(s->childChanges + s->popupChanges, 0);
    }
    EXPECT_EQ(w.layout.Map().Rect(), XYWH(800, 8, 300, 300));
}

// The list width's shares by base width; the ID column then takes what its
// widest mark needs from StartTime, Length, Estimate Size and Resolution in
// turn, none below its base width. The fake list needs 10 pixels a byte:
// "000 -Damaged" 120, "000 -Locked" 110.
TEST(CObjLayoutTest, ColumnWidthsByListWidth)
{
    struct Case {
        int32_t width;
        int pixelsPerByte;
        std::array<int32_t, 5> columns;
    } cases[] = {
        {848, 0, {143, 143, 223, 163, 173}}, {640, 0, {101, 101, 181, 121, 131}},  {560, 0, {85, 85, 165, 105, 115}},
        {386, 0, {50, 50, 130, 70, 80}},     {848, 10, {143, 143, 223, 163, 173}}, {640, 10, {120, 101, 162, 121, 131}},
        {640, 17, {204, 101, 130, 70, 130}}, {640, 40, {305, 50, 130, 70, 80}},    {386, 10, {50, 50, 130, 70, 80}},
    };
    for (const Case& c : cases) {
        FakeMainWindow w({1280, 1024});
        w.list.cellPixelsPerByte = c.pixelsPerByte;
        w.SetUp();
        w.layout.View().SetRect(XYWH(8, 38, c.width, 300));
        w.layout.List().CalcRect();
        std::array<int32_t, 5> got{};
        std::copy(std::begin(w.layout.ColumnWidths().m_nCurrent), std::end(w.layout.ColumnWidths().m_nCurrent),
                  got.begin());
        EXPECT_EQ(got, c.columns) << c.width << " " << c.pixelsPerByte;
    }
}

TEST(CObjLayoutTest, ButtonsBitmapsDockButtonsAndRepeat)
{
    FakeMainWindow w({1280, 1024});
    velkor::TraceCapture trace;
    w.SetUp();
    for (const LayoutButtonSkin& skin : kLayoutButtonSkins) EXPECT_EQ(w.Button(skin.id).skin, skin.bitmap) << skin.id;
    EXPECT_EQ(w.layout.GSensorDockButton().Rect(), R(0, 0, 25, 20));
    EXPECT_EQ(w.layout.MapDockButton().Rect(), R(0, 0, 25, 20));
    for (int id : {LayoutId::kSpeedKmh, LayoutId::kSpeedMph, LayoutId::kDockMap, LayoutId::kDockGSensor})
        EXPECT_FALSE(w.Button(id).s.shown) << id;
    for (int id : {LayoutId::kOpen, LayoutId::kDelete, LayoutId::kMap, LayoutId::kKml, LayoutId::kGSensor,
                   LayoutId::kColorAdjust})
        EXPECT_TRUE(w.Button(id).s.shown) << id;
    EXPECT_EQ(w.Button(LayoutId::kSpeedKmh).s.rect.left, 710);
    EXPECT_EQ(w.layout.LastButtonSum(), 729);
    EXPECT_GT(w.playButtonUpdates, 0);
    EXPECT_TRUE(trace.Contains("ZTPLAYDlgUI Width=45 Height=24 right=45 left=0 top=0 bottom=24\n"));

    w.layout.SetRepeatState(1);
    EXPECT_EQ(w.Button(LayoutId::kRepeat).skin, 258u);
    w.layout.Relayout(true);
    EXPECT_EQ(w.Button(LayoutId::kRepeat).skin, 258u);
    w.layout.SetRepeatState(0);
    EXPECT_EQ(w.Button(LayoutId::kRepeat).skin, 257u);

    // Features switched off hide their buttons.
    w.m_p_ui_set->m_bMapEnable = 0;
    w.m_p_ui_set->m_bGsensorEnable = 0;
    w.layout.Relayout(true);
    for (int id : {LayoutId::kMap, LayoutId::kKml, LayoutId::kGSensor}) EXPECT_FALSE(w.Button(id).s.shown) << id;
}

TEST(CObjLayoutTest, BuildColoursTitleAndProgress)
{
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    EXPECT_EQ(w.self.s.title, "VelkorPlayer");
    EXPECT_EQ(w.progress.lower, 0);
    EXPECT_EQ(w.progress.upper, 100);
    EXPECT_EQ(w.progress.pos, 0);
    EXPECT_FALSE(w.progress.s.shown);
    EXPECT_EQ(w.progress.bar, 0x3F1B16u);
    EXPECT_EQ(w.progress.text, 0x000000u);
    EXPECT_EQ(w.progress.textBk, 0xFFFFFFu);
    EXPECT_EQ(w.progress.bk, 0xFFFFFFu);
    EXPECT_EQ(w.grid.bk, 0xFFFFFFu);
    EXPECT_EQ(w.grid.line, 0xC0C0C0u);
    EXPECT_EQ(w.textColor, 0x000000u);
    EXPECT_EQ(w.list.text, 0x000000u);
    EXPECT_EQ(w.list.bk, 0xFFFFFFu);
    EXPECT_EQ(w.list.colors, (std::array<uint32_t, 7>{1, 0xFFFFFF, 0x808080, 0x000000, 0xCCFFFF, 0x000000, 0xCCCCFF}));
    EXPECT_EQ(w.self.s.locks, 0);
}

TEST(CObjLayoutTest, ToolTipsFollowTheLanguage)
{
    const uint16_t before = GetUiLangId();
    SetUiLangId(1033);
    FakeMainWindow w({1280, 1024});
    w.SetUp();
    EXPECT_EQ(w.Button(LayoutId::kPause).s.toolTip, "Pause");
    EXPECT_EQ(w.Button(LayoutId::kRotate).s.toolTip, "Rotate 180\u00B0");
    EXPECT_EQ(w.Button(LayoutId::kKml).s.toolTip, "KML");
    EXPECT_EQ(w.Button(LayoutId::kExit).s.toolTip, "");

    SetUiLangId(1041);
    w.layout.UpdateToolTips();
    const std::pair<int, int> relabelled[] = {{1002, 107},   {1001, 109},   {32786, 106},  {1004, 110}, {1003, 111},
                                              {1096, 112},   {1095, 113},   {1014, 114},   {1112, 349}, {1113, 32791},
                                              {1127, 159},   {1115, 32793}, {1114, 32792}, {1126, 150}, {1121, 450},
                                              {1116, 32796}, {1117, 32795}, {1118, 32794}};
    for (const auto& [id, text] : relabelled) {
        EXPECT_EQ(w.Button(id).s.toolTip, LoadUiString(text)) << id;
        EXPECT_FALSE(w.Button(id).s.toolTip.empty()) << id;
    }
    EXPECT_EQ(w.Button(LayoutId::kRotate).s.toolTip, LoadUiString(148) + " 180\u00B0");
    EXPECT_NE(w.Button(LayoutId::kRotate).s.toolTip, "Rotate 180\u00B0");
    EXPECT_EQ(w.Button(LayoutId::kKml).s.toolTip, "KML");
    SetUiLangId(before);
}

TEST(CObjLayoutTest, GridRefilledWhenListedOrResized)
{
    FakeMainWindow w({1280, 1024});
    w.m_nLastFileIndx = 4;
    w.layout.Build(&w);
    // The first placement's refill, then one for the new height.
    EXPECT_EQ(w.refills, 2);
    w.layout.Relayout(true);
    EXPECT_EQ(w.refills, 3);  // 520 to 531 rows high
    w.layout.Relayout(true);
    EXPECT_EQ(w.refills, 3);
}

TEST(CObjLayoutTest, TextLabel)
{
    layout_test::FakeWindow owner;
    DlgTextLabel label;
    EXPECT_FALSE(label.IsVisible());
    EXPECT_TRUE(label.Rect().IsEmpty());
    label.SetOwner(&owner);
    label.SetTextColor(0x404040);
    label.SetRect(206, 20, 70, 16);
    EXPECT_EQ(label.GetLeft(), 206);
    EXPECT_EQ(label.GetTop(), 20);
    EXPECT_EQ(label.Rect(), R(206, 20, 276, 36));
    label.SetText("E 121.5");
    label.Show(true);
    EXPECT_TRUE(label.IsVisible());
    EXPECT_EQ(label.Text(), "E 121.5");
    EXPECT_EQ(label.TextColor(), 0x404040u);
}
