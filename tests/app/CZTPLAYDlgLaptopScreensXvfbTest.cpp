// The main window's views on the screens of laptops and desktops (1366 x
// 768, 1280 x 800, 1440 x 900, 1280 x 1024, and 2560 x 1600 at twice the
// scale, Xft.dpi 192, which is 1280 x 800 in Qt's pixels), each run on a
// display of that size (tests/CMakeLists.txt), bare and under openbox (the
// last under openbox only); and under openbox and xfwm4 with a desktop
// panel on an edge (44 pixels at the bottom of 1440 x 900 and 1280 x 1024,
// 28 at the top of 1280 x 800, named by VELKOR_DESKTOP_PANEL), which the
// work area leaves out. The window runs application-modal as the program
// runs it with its G-sensor graph open. By real X input (xdotool), a click
// on each shown view button and two double clicks on the bare skin change
// the view; from its first place on and after each change the X server has
// the window at the view's size (936 x 625, 1148 x 745 or 1280 x 815 in
// Qt's pixels), the window, its shown buttons and a floating graph inside
// the work area (the screen's available area), and only the buttons of the
// views that fit there (all three, or medium and small). The double click
// switches between the small view and the largest one that fits. Under a
// manager the graph floating in the large view, moved by its title bar,
// stays where it was put. A screenshot of the largest view is kept per
// screen and desktop.
//
// On 2560 x 1440, bare and under openbox and xfwm4: the small window
// dragged by its skin to the screen's lower right (+700, +350 from its
// first place, still whole) and switched to the large view, by its button
// and by the skin's double click, lies inside the screen there, its graph
// floating over its bottom inside the screen, and a click on Play plays.
//
// Points and rectangles are the X server's (its pixels; Qt's are as many
// times larger as the screen's scale). Test thread.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

#include <memory>
#include <string>

#include "DesktopPanelRig.h"
#include "MainWindowDesktopRig.h"
#include "WindowManagerRig.h"
#include "XInput.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "ui/widgets/CGSensor.h"

using namespace main_window_xvfb;
using xinput::Desktop;
using xinput::DesktopName;

namespace {

// The window's size in each view (0 large, 1 medium, 2 small), in Qt's pixels.
const QSize kViewSizes[3] = {QSize(1280, 815), QSize(1148, 745), QSize(936, 625)};

// The views that fit each screen (in Qt's pixels) beside its panel (none,
// "bottom44", "top28"), as "LMS" for large, medium and small, "-" where one
// does not.
struct ScreenViews {
    QSize screen;
    const char* panel;
    const char* views;
};
const ScreenViews kScreens[] = {
    {QSize(1366, 768), "", "-MS"},      {QSize(1280, 800), "", "-MS"},         {QSize(1440, 900), "", "LMS"},
    {QSize(1280, 1024), "", "LMS"},     {QSize(1440, 900), "bottom44", "LMS"}, {QSize(1280, 1024), "bottom44", "LMS"},
    {QSize(1280, 800), "top28", "-MS"},
};

// The panel of the run (VELKOR_DESKTOP_PANEL), as "bottom44"; empty for none.
QString PanelName() { return qEnvironmentVariable("VELKOR_DESKTOP_PANEL"); }

class LaptopScreensXvfb : public MainWindowOnDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowOnDesktop::SetUp());
        if (!PanelName().isEmpty()) {
            ASSERT_NE(GetParam(), Desktop::Bare) << "a panel needs a manager that honours its strut";
            ASSERT_NO_FATAL_FAILURE(xinput::StartPanel(xinput::DesktopPanel::Parse(PanelName()), panel));
        }
        RecordingSpec recording;
        recording.gsensor = RecordingFileBuilder::Samples(8);
        MakeCard(recording);
        UseCard();
        ASSERT_NO_FATAL_FAILURE(OpenModal());
    }
    void TearDown() override
    {
        MainWindowOnDesktop::TearDown();
        panel.reset();
    }
    qreal Scale() const { return window->devicePixelRatioF(); }
    QRect InXPixels(const QRect& r) const { return QRect(r.topLeft() * Scale(), r.size() * Scale()); }
    // The work area the manager announces; the screen's available area
    // where none is (a bare display), which Qt has from that work area.
    QRect AvailableOnX() const
    {
        const QRect area = xinput::WorkArea();
        return area.isValid() ? area : InXPixels(window->screen()->availableGeometry());
    }
    CGSensor* Graph() const { return window->Panels().GSensorWindow(); }

    // The screen as the file names have it: "1366x768", "2560x1600dpi192".
    std::string ScreenLabel() const
    {
        const QRect screen = InXPixels(window->screen()->geometry());
        std::string label = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        if (Scale() != 1.0) label += "dpi" + std::to_string(qRound(96 * Scale()));
        return label + PanelName().toStdString();
    }

    // The view is shown at its size where Qt has the window, and it, its
    // shown buttons and the floating graph lie inside the available area,
    // with the buttons of the views that fit; the view shown is checked so
    // when it is not the one expected.
    void ExpectViewInside(int mode, const std::string& views)
    {
        EXPECT_TRUE(WaitFor([&] { return window->Controller().LayoutMode() == mode; }, 3000))
            << "not the view " << mode << " but " << window->Controller().LayoutMode();
        // Whichever view came, it must lie inside.
        mode = window->Controller().LayoutMode();
        const QSize size = kViewSizes[mode] * Scale();
        QRect at;
        EXPECT_TRUE(WaitFor(
            [&] {
                at = WindowOnX();
                return at.size() == size && at.topLeft() == window->pos() * Scale();
            },
            3000))
            << "the window at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        const QRect area = AvailableOnX();
        EXPECT_TRUE(area.contains(at)) << "the window at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height();
        for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
            const QWidget* button = window->Button(skin.id);
            if (button == nullptr || !button->isVisible()) continue;
            const QRect b = OnScreenAsXHasIt(button);
            EXPECT_TRUE(area.contains(b)) << "button " << skin.id << " at " << b.x() << "," << b.y();
        }
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(window->Button(LayoutId::kViewLarge + m)->isVisible(), views[static_cast<size_t>(m)] != '-')
                << "the button of the view " << m;
        // The large view floats the graph; wherever it floats, it is inside.
        ASSERT_NE(Graph(), nullptr);
        if (mode == 0) {
            EXPECT_TRUE(WaitFor([&] { return Graph()->isWindow() && Graph()->isVisible(); }, 3000))
                << "the graph does not float";
        }
        if (Graph()->isWindow()) {
            const unsigned long id = xinput::XId(Graph());
            EXPECT_TRUE(WaitFor([&] { return xinput::IsViewable(id); }, 3000)) << "the floating graph is not mapped";
            QRect frame;
            EXPECT_TRUE(WaitFor(
                [&] {
                    frame = xinput::XFrameGeometry(id);
                    return area.contains(frame);
                },
                3000))
                << "the floating graph at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                << frame.height();
        }
    }

    // The floating graph lies over the window's bottom, as the X server has
    // them both.
    void ExpectGraphOverTheWindow()
    {
        const QRect at = WindowOnX();
        const QRect frame = xinput::XFrameGeometry(xinput::XId(Graph()));
        EXPECT_TRUE(at.contains(frame)) << "the graph at " << frame.x() << "," << frame.y() << " " << frame.width()
                                        << "x" << frame.height() << ", the window at " << at.x() << "," << at.y();
        EXPECT_TRUE(xinput::StackedAbove(xinput::XId(Graph()), window->winId()) || GetParam() == Desktop::Bare)
            << "the graph is stacked below the window";
    }

    // A real click on Play plays (nothing covers it); a click on Pause
    // pauses again.
    void ExpectPlayPlays()
    {
        ASSERT_TRUE(WaitFor([&] { return window->IsControlEnabled(MainCtl::PausePlay); }, 10000)) << "no Play";
        ASSERT_TRUE(ClickAsXHasIt(window->Button(MainCtl::PausePlay)));
        EXPECT_TRUE(WaitFor([&] { return window->Controller().Transport().Paused() == 0; }, 3000)) << "not playing";
        Rest();
        ASSERT_TRUE(ClickAsXHasIt(window->Button(MainCtl::PausePlay)));
        EXPECT_TRUE(WaitFor([&] { return window->Controller().Transport().Paused() == 1; }, 3000)) << "not paused";
        Rest();
    }

    // The window dragged by its bare skin to `to` (its top-left as the X
    // server has it).
    void DragWindowTo(QPoint to)
    {
        const QPoint skin = BareSkinOnX(*window);
        ASSERT_GE(skin.x(), 0) << "no bare skin";
        const QPoint from = WindowOnX().topLeft();
        ASSERT_TRUE(xinput::Drag(skin, skin + (to - from)));
        QRect at;
        EXPECT_TRUE(WaitFor(
            [&] {
                at = WindowOnX();
                return (at.topLeft() - to).manhattanLength() <= 2;
            },
            3000))
            << "dragged to " << at.x() << "," << at.y();
        Rest();
    }

    // The floating graph, moved up by its title bar, stays where it was put
    // (its placement into its frame does not take it back).
    void ExpectMovedGraphStays()
    {
        const unsigned long id = xinput::XId(Graph());
        const QRect frame = xinput::XFrameGeometry(id);
        const int title = xinput::XFrameExtents(id).top();
        ASSERT_GT(title, 4) << "no title bar";
        const QPoint grip(frame.center().x(), frame.top() + title / 2);
        ASSERT_TRUE(xinput::Drag(grip, grip - QPoint(0, 60)));
        const QPoint to = frame.topLeft() - QPoint(0, 60);
        EXPECT_TRUE(WaitFor([&] { return xinput::XFrameGeometry(id).topLeft() == to; }, 3000)) << "not moved";
        QTest::qWait(500);
        const QRect now = xinput::XFrameGeometry(id);
        EXPECT_EQ(now.topLeft(), to) << "the graph went to " << now.x() << "," << now.y();
    }

    std::unique_ptr<xinput::DesktopPanel> panel;
};

}  // namespace

TEST_P(LaptopScreensXvfb, EachViewLiesInsideTheScreen)
{
    const QSize screen = window->screen()->geometry().size();
    std::string views;
    for (const ScreenViews& s : kScreens)
        if (s.screen == screen && PanelName() == QLatin1String(s.panel)) views = s.views;
    ASSERT_FALSE(views.empty()) << "no views known for " << screen.width() << "x" << screen.height();
    ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr && Graph()->isVisible(); }, 5000)) << "no G-sensor graph";
    ASSERT_NO_FATAL_FAILURE(ExpectViewInside(2, views));

    // Each shown view button, largest first.
    for (int mode = 0; mode < 3; ++mode) {
        if (views[static_cast<size_t>(mode)] == '-') continue;
        SCOPED_TRACE(testing::Message() << "the button of the view " << mode);
        ASSERT_TRUE(ClickAsXHasIt(window->Button(LayoutId::kViewLarge + mode)));
        ASSERT_NO_FATAL_FAILURE(ExpectViewInside(mode, views));
        if (mode == 0 && GetParam() != Desktop::Bare) {
            ASSERT_NO_FATAL_FAILURE(ExpectMovedGraphStays());
        }
        Rest();
    }

    // The skin's double click: to the largest view that fits, and back.
    const int largest = static_cast<int>(views.find_first_not_of('-'));
    for (int mode : {largest, 2}) {
        SCOPED_TRACE(testing::Message() << "the double click to the view " << mode);
        const QPoint skin = BareSkinOnX(*window);
        ASSERT_GE(skin.x(), 0) << "no bare skin";
        EXPECT_TRUE(xinput::DoubleClickTaken(skin, 150, [&] { return window->Controller().LayoutMode() == mode; }));
        ASSERT_NO_FATAL_FAILURE(ExpectViewInside(mode, views));
        if (mode == largest) {
            QTest::qWait(300);
            EXPECT_TRUE(GrabScreen().save(
                Artifact("Screen" + ScreenLabel() + xinput::DesktopLabel(GetParam()) + "LargestView.png")));
        }
        Rest();
    }
}

TEST_P(LaptopScreensXvfb, AWindowDraggedToTheCornerTakesTheLargeViewInsideTheScreen)
{
    ASSERT_EQ(window->screen()->geometry().size(), QSize(2560, 1440));
    ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr && Graph()->isVisible(); }, 5000)) << "no G-sensor graph";
    ASSERT_NO_FATAL_FAILURE(ExpectViewInside(2, "LMS"));
    const QPoint corner = WindowOnX().topLeft() + QPoint(700, 350);

    SCOPED_TRACE("the large-view button");
    ASSERT_NO_FATAL_FAILURE(DragWindowTo(corner));
    ASSERT_TRUE(ClickAsXHasIt(window->Button(LayoutId::kViewLarge)));
    ASSERT_NO_FATAL_FAILURE(ExpectViewInside(0, "LMS"));
    ASSERT_NO_FATAL_FAILURE(ExpectGraphOverTheWindow());
    EXPECT_TRUE(GrabScreen().save(
        Artifact("Screen2560x1440" + std::string(xinput::DesktopLabel(GetParam())) + "DraggedLargeView.png")));
    Rest();
    ASSERT_NO_FATAL_FAILURE(ExpectPlayPlays());

    SCOPED_TRACE("the skin's double click");
    ASSERT_TRUE(ClickAsXHasIt(window->Button(LayoutId::kViewSmall)));
    ASSERT_NO_FATAL_FAILURE(ExpectViewInside(2, "LMS"));
    Rest();
    ASSERT_NO_FATAL_FAILURE(DragWindowTo(corner));
    const QPoint skin = BareSkinOnX(*window);
    ASSERT_GE(skin.x(), 0) << "no bare skin";
    EXPECT_TRUE(xinput::DoubleClickTaken(skin, 150, [&] { return window->Controller().LayoutMode() == 0; }));
    ASSERT_NO_FATAL_FAILURE(ExpectViewInside(0, "LMS"));
    ASSERT_NO_FATAL_FAILURE(ExpectGraphOverTheWindow());
    Rest();
    ASSERT_NO_FATAL_FAILURE(ExpectPlayPlays());
}

INSTANTIATE_TEST_SUITE_P(Desktops, LaptopScreensXvfb, testing::Values(Desktop::Bare, Desktop::Openbox, Desktop::Xfwm4),
                         DesktopName);
