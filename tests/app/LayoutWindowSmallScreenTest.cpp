// The layout on real widgets, on a 1024 x 768 screen.
#include "LayoutWindowChecks.h"

using layout_test::LayoutTestWindow;

namespace {
// Initialised before main, so the platform variable is changed before QApplication reads it. It is
// false when the tests don't run on the offscreen platform, and the first test reports that.
const bool g_screen = layout_test::UseOffscreenScreen(1024, 768);
}

TEST(LayoutWindowSmallScreenTest, ScreenFromTheConfigFile)
{
    ASSERT_TRUE(g_screen);
    EXPECT_EQ(QtLayoutGeometry::PrimaryScreenSize(), (LayoutSize{1024, 768}));
}

TEST(LayoutWindowSmallScreenTest, PanelBesideTheView)
{
    LayoutTestWindow w;
    w.show();
    w.layout.Build(&w);
    w.layout.Relayout(true);
    w.CreatePanel();
    w.layout.Relayout(true);
    QApplication::processEvents();
    EXPECT_EQ(w.m_bSmallScreen, 1);
    EXPECT_EQ(w.m_p_ui_set->m_rcWindow.height, 736);
    // The panel takes the top of the right column, which starts where the view ends, 8 + 640 =
    // 648. The grid follows at 38 + 54 = 92 and is 477 high, ending at 569 like the list at 409 +
    // 160.
    EXPECT_EQ(w.panel->geometry(), QRect(648, 38, 280, 54));
    EXPECT_EQ(w.position->geometry(), QRect(8, 398, 640, 11));
    EXPECT_EQ(w.list->geometry(), QRect(8, 409, 640, 160));
    EXPECT_EQ(w.grid->geometry(), QRect(648, 92, 280, 477));
    // The view size buttons are hidden on the small screen.
    for (int id : {LayoutId::kViewLarge, LayoutId::kViewMedium, LayoutId::kViewSmall})
        EXPECT_FALSE(w.buttons.at(id)->isVisibleTo(&w)) << id;
}

TEST(LayoutWindowSmallScreenTest, EachModeWithoutPanel)
{
    LayoutTestWindow w;
    layout_test::RunModes(w, false, "layout-1024x768");
}

TEST(LayoutWindowSmallScreenTest, EachModeWithDockedPanel)
{
    LayoutTestWindow w;
    layout_test::RunModes(w, true, "layout-1024x768");
}

TEST(LayoutWindowSmallScreenTest, PanelDocksFloatsAndDocksAgain)
{
    LayoutTestWindow w;
    layout_test::DockFloatDock(w, QRect(648, 38, 280, 54));
}
