// The main window's G-sensor graph floating over it, by real X input
// (xdotool) on the real window run application-modal as the program runs
// it, once on a bare display and once under openbox: the large view floats
// the graph over the window's bottom, and the dock button (hidden in the
// shipped skin, shown and placed here) floats it in the small view. Each
// time the floating graph names the main window as its owner
// (WM_TRANSIENT_FOR), is stacked above it (under openbox, by the manager's
// _NET_CLIENT_LIST_STACKING) and the screen shows the graph where it
// stands; it stays so through the views, docks back into the window as a
// plain child, and its button closes it, floating or docked. Under openbox
// the close box of the floating graph closes it too (the modal window does
// not hold back the input of a window it owns), and the graph opened in the
// large view floats there at once. The screenshots of each step are kept,
// named after the desktop.
//
// Screen points are taken from the X server's geometry of the windows: a
// window manager may leave Qt's own idea of a window's place behind. Test
// thread.
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowDesktopRig.h"
#include "WindowManagerRig.h"
#include "XInput.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "ui/widgets/CGSensor.h"

using namespace main_window_xvfb;
using xinput::Desktop;
using xinput::DesktopName;

namespace {

class PanelsXvfb : public MainWindowOnDesktop {
protected:
    // The graph's height, docked or floating (its frame aside).
    static constexpr int kPanelHeight = 54;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowOnDesktop::SetUp());
        RecordingSpec spec;
        spec.gsensor = RecordingFileBuilder::Samples(8);
        MakeCard(spec);
        UseCard();
        // The graph opens by its button, not at start.
        std::ofstream(SettingsPath()) << "[GSensor]\nEnable=0\n";
        ASSERT_NO_FATAL_FAILURE(OpenModal());
    }
    CGSensor* Graph() const { return window->Panels().GSensorWindow(); }

    // Where the X server shows the graph: a window of its own while it
    // floats, else its place in the main window.
    QRect GraphOnX() const
    {
        const CGSensor* graph = Graph();
        return graph->isWindow() ? xinput::XGeometry(xinput::XId(graph)) : OnScreenAsXHasIt(graph);
    }

    // The screen shows the graph as it paints itself, all over its area.
    bool ScreenShowsGraph() const
    {
        CGSensor* graph = Graph();
        if (graph == nullptr || !graph->isVisible()) return false;
        const QRect at = GraphOnX();
        if (at.size() != graph->size()) return false;
        // The part on the screen: a floating graph may reach past its edge.
        const QRect shown = at.intersected(window->screen()->geometry());
        if (shown.width() < 100 || shown.height() < graph->height()) return false;
        const QImage own =
            graph->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(shown.translated(-at.topLeft()));
        const QImage screen = GrabScreen().copy(shown).convertToFormat(QImage::Format_RGB32);
        return ChangedShare(own, screen, own.rect()) < 0.02;
    }

    // The floating graph is above the main window in the window manager's
    // stacking (a bare display has none: the pixels tell).
    bool StackedAboveTheWindow() const
    {
        if (GetParam() == Desktop::Bare) return true;
        return xinput::StackedAbove(xinput::XId(Graph()), window->winId());
    }

    // The graph floats in a window of its own, mapped, above the main
    // window, and the screen shows it; the picture is kept.
    void ExpectFloatingAndShown(const std::string& shot)
    {
        ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr && Graph()->isWindow() && Graph()->isVisible(); }, 3000))
            << "the graph does not float";
        EXPECT_EQ(Graph()->parentWidget(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return xinput::IsViewable(xinput::XId(Graph())); }, 3000)) << "not mapped";
        EXPECT_EQ(xinput::TransientFor(xinput::XId(Graph())), window->winId())
            << "the window system does not know its owner";
        EXPECT_TRUE(WaitFor([&] { return StackedAboveTheWindow(); }, 3000))
            << "the floating graph is stacked under the main window";
        EXPECT_TRUE(WaitFor([&] { return ScreenShowsGraph(); }, 3000)) << "the screen does not show the graph";
        EXPECT_TRUE(GrabScreen().save(Artifact(Shot(shot))));
    }

    // The floating graph whole in the manager's frame: its client area as
    // high as the docked panel, whatever the frame's height, and the
    // screen's pixels show its lowest row as the graph draws it. Where the
    // large view floats it, its frame ends 48 px above the main window's
    // bottom (± 1), inside the screen.
    void ExpectWholeInItsFrame(bool overTheWindowsBottom)
    {
        const unsigned long id = xinput::XId(Graph());
        const QRect screen = window->screen()->geometry();
        QRect client;
        QRect frame;
        QRect main;
        const bool placed = WaitFor(
            [&] {
                client = xinput::XGeometry(id);
                frame = xinput::XFrameGeometry(id);
                main = xinput::XFrameGeometry(window->winId());
                const bool where = !overTheWindowsBottom ||
                                   (std::abs(frame.bottom() - (main.bottom() - 48)) <= 1 && screen.contains(frame));
                return client.height() == kPanelHeight && Graph()->height() == kPanelHeight && where;
            },
            3000);
        const QMargins m = xinput::XFrameExtents(id);
        EXPECT_TRUE(placed) << "the graph's client area " << client.x() << "," << client.y() << " " << client.width()
                            << "x" << client.height() << " in a frame " << frame.x() << "," << frame.y() << " "
                            << frame.width() << "x" << frame.height() << " (extents " << m.left() << ", " << m.top()
                            << ", " << m.right() << ", " << m.bottom() << "), the main window's bottom at "
                            << main.bottom() + 1;
        // The lowest row of the plot, on the screen as in the graph's own
        // picture, and not a blank one.
        const int row = kPanelHeight - 1;
        const auto rowShown = [&] {
            const QImage own = Graph()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (own.height() != kPanelHeight) return false;
            const QRect shown = xinput::XGeometry(id);
            const QImage screenRow =
                GrabScreen().copy(shown.x(), shown.y() + row, shown.width(), 1).convertToFormat(QImage::Format_RGB32);
            return ChangedShare(own.copy(0, row, own.width(), 1), screenRow, QRect(0, 0, own.width(), 1)) < 0.02;
        };
        EXPECT_TRUE(WaitFor(rowShown, 3000)) << "the screen does not show the graph's lowest row";
    }

    void ExpectDockedAndShown(const std::string& shot)
    {
        ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr && !Graph()->isWindow() && Graph()->isVisible(); }, 3000))
            << "the graph did not dock";
        EXPECT_EQ(Graph()->parentWidget(), window.get());
        // A plain child, without a platform window left from floating.
        EXPECT_EQ(Graph()->windowHandle(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return ScreenShowsGraph(); }, 3000)) << "the screen does not show the docked graph";
        EXPECT_TRUE(GrabScreen().save(Artifact(Shot(shot))));
    }

    // A real click on one of the window's buttons, then the view it asks for.
    void ClickView(int button, int mode)
    {
        ASSERT_TRUE(ClickAsXHasIt(window->Control(button)));
        ASSERT_TRUE(WaitFor([&] { return window->Controller().LayoutMode() == mode; }, 3000)) << "no view " << mode;
        EXPECT_TRUE(WaitFor([&] { return xinput::XGeometry(window->winId()) == window->geometry(); }, 3000));
    }

    // The graph opened by a real click on its button, docked in the small
    // view with the card's samples drawn.
    void OpenGraph()
    {
        ASSERT_EQ(window->Controller().LayoutMode(), 2);
        ASSERT_EQ(Graph(), nullptr);
        ASSERT_TRUE(ClickAsXHasIt(window->Control(MainCtl::GSensor)));
        ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr; }, 3000)) << "the button opened no graph";
        ASSERT_TRUE(WaitFor([&] { return Graph()->DrawnCount() > 0; }, 10000)) << "the graph has no samples";
        ExpectDockedAndShown("GraphDockedSmallView.png");
    }

    void CloseGraph()
    {
        ASSERT_TRUE(ClickAsXHasIt(window->Control(MainCtl::GSensor)));
        EXPECT_TRUE(WaitFor([&] { return Graph() == nullptr; }, 3000)) << "its button did not close the graph";
        QApplication::processEvents();
    }

    // A real click on the close button openbox puts at the right end of a
    // window's title bar.
    void ClickCloseBox()
    {
        const unsigned long id = xinput::XId(Graph());
        const QRect frame = xinput::XFrameGeometry(id);
        const QMargins title = xinput::XFrameExtents(id);
        ASSERT_GT(title.top(), 4) << "no title bar";
        ASSERT_TRUE(xinput::Click(QPoint(frame.right() - title.top() / 2, frame.top() + title.top() / 2)));
    }

    std::string Shot(const std::string& what) const { return xinput::DesktopLabel(GetParam()) + what; }
};

}  // namespace

// The large view floats the graph over the window, above it and painted; the
// small view docks it back; floated again, its close box (under openbox) and
// its button close it.
TEST_P(PanelsXvfb, TheLargeViewFloatsTheGraphAboveTheWindow)
{
    OpenGraph();
    ClickView(MainCtl::LargeView, 0);
    ExpectFloatingAndShown("GraphFloatingLargeView.png");
    ExpectWholeInItsFrame(true);
    ClickView(MainCtl::SmallView, 2);
    ExpectDockedAndShown("GraphDockedAgainSmallView.png");
    ClickView(MainCtl::LargeView, 0);
    ExpectFloatingAndShown("GraphFloatingAgainLargeView.png");
    ExpectWholeInItsFrame(true);
    if (GetParam() != Desktop::Bare) {
        ClickCloseBox();
        EXPECT_TRUE(WaitFor([&] { return Graph() == nullptr; }, 3000)) << "its close box did not close the graph";
        ASSERT_TRUE(ClickAsXHasIt(window->Control(MainCtl::GSensor)));
        ASSERT_TRUE(WaitFor([&] { return Graph() != nullptr; }, 3000)) << "the button opened no graph";
        ExpectFloatingAndShown("GraphOpenedInTheLargeView.png");
        ExpectWholeInItsFrame(true);
    }
    CloseGraph();
}

// The dock button floats the graph in the small view; it stays floating,
// above the window, through the other views, and the button docks it back.
TEST_P(PanelsXvfb, TheDockButtonFloatsTheGraphAboveTheWindow)
{
    OpenGraph();
    // Hidden in the shipped skin: shown on the title strip, clear of the
    // other controls and of where the graph floats.
    QWidget* dock = window->Control(MainCtl::DockGSensor);
    ASSERT_NE(dock, nullptr);
    dock->move(480, 2);
    dock->show();
    dock->raise();
    QApplication::processEvents();
    ASSERT_TRUE(ClickAsXHasIt(dock));
    ExpectFloatingAndShown("GraphFloatedByItsButtonSmallView.png");
    ExpectWholeInItsFrame(false);
    ClickView(MainCtl::MediumView, 1);
    ExpectFloatingAndShown("GraphFloatedByItsButtonMediumView.png");
    ExpectWholeInItsFrame(false);
    ClickView(MainCtl::LargeView, 0);
    ExpectFloatingAndShown("GraphFloatedByItsButtonLargeView.png");
    ExpectWholeInItsFrame(false);
    ClickView(MainCtl::SmallView, 2);
    ExpectFloatingAndShown("GraphFloatedByItsButtonSmallViewAgain.png");
    ExpectWholeInItsFrame(false);
    ASSERT_TRUE(ClickAsXHasIt(dock));
    ExpectDockedAndShown("GraphDockedByItsButtonSmallView.png");
    CloseGraph();
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelsXvfb, xinput::AllDesktops(), DesktopName);
