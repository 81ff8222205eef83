// The layout on real widgets, on a 1280 x 1024 screen.
#include "LayoutWindowChecks.h"

using layout_test::LayoutTestWindow;

namespace {
// The size has to be set here, at static initialisation: once the application exists, the platform
// has already read its screen.
const bool g_screen = layout_test::UseOffscreenScreen(1280, 1024);
}

TEST(LayoutWindowTest, ScreenFromTheConfigFile)
{
    ASSERT_TRUE(g_screen);
    EXPECT_EQ(QtLayoutGeometry::PrimaryScreenSize(), (LayoutSize{1280, 1024}));
    // Button 224 is one quarter of its bitmap, 25 wide, which is also the step between minimize at
    // 861 and exit at 886 in the next test.
    EXPECT_EQ(QtLayoutGeometry::SkinBitmapSize(224).width / 4, 25);
}

TEST(LayoutWindowTest, ControlsFollowTheLayout)
{
    LayoutTestWindow w;
    w.show();
    w.SetUp();
    QApplication::processEvents();
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 936, 625));
    // The rectangles join without gaps: the view ends at 38 + 360 = 398 where the slider starts,
    // the slider at 409 where the list starts, and list and grid both end at 569.
    EXPECT_EQ(w.display->geometry(), QRect(8, 38, 640, 360));
    EXPECT_EQ(w.list->geometry(), QRect(8, 409, 640, 160));
    EXPECT_EQ(w.grid->geometry(), QRect(648, 38, 280, 531));
    EXPECT_EQ(w.position->geometry(), QRect(8, 398, 640, 11));
    EXPECT_EQ(w.buttons.at(LayoutId::kExit)->pos(), QPoint(886, 1));
    EXPECT_EQ(w.buttons.at(LayoutId::kMinimize)->pos(), QPoint(861, 1));
    EXPECT_EQ(w.buttons.at(LayoutId::kOpen)->pos(), QPoint(16, 593));
    // The shares 101 and 181 of a 640 list, the ID column widened for its marks
    // at StartTime's cost.
    EXPECT_GE(w.list->columnWidth(0), 101);
    EXPECT_EQ(w.list->columnWidth(0) + w.list->columnWidth(2), 101 + 181);
    EXPECT_TRUE(w.buttons.at(LayoutId::kViewLarge)->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QString("VelkorPlayer"));
    EXPECT_FALSE(w.buttons.at(LayoutId::kOpen)->toolTip().isEmpty());
}

TEST(LayoutWindowTest, EachModeWithoutPanel)
{
    LayoutTestWindow w;
    layout_test::RunModes(w, false, "layout-1280x1024");
}

TEST(LayoutWindowTest, EachModeWithDockedPanel)
{
    LayoutTestWindow w;
    layout_test::RunModes(w, true, "layout-1280x1024");
}

TEST(LayoutWindowTest, PanelDocksFloatsAndDocksAgain)
{
    LayoutTestWindow w;
    // Here the docked panel starts at y 398, the bottom of the view in ControlsFollowTheLayout,
    // and is 637 wide, not the 280 of the right column.
    layout_test::DockFloatDock(w, QRect(9, 398, 637, 54));
}
