// The map on the real main window, on a real display, with the real engine
// on a card image: the Map button opens the map docked beside the view (the
// page on our scheme with the stub map API, the network probe answering
// "up"); the dock command the window handles (WM_DOCK_CHILD 165, posted to
// the window as the map's own message is, and the map's double click) floats
// and docks it twice. After every move the page keeps its script state, is
// not loaded again and is not blank, and the docked map sits where the
// layout puts it, with the grid under it. The G-sensor graph floats and
// docks once by its message (183). The large view floats both, painted;
// the small view docks them back. Screenshots docked and floating.
// Under openbox, xfwm4 and metacity, with the window run application-modal
// as the program runs it and real clicks (xdotool) on its buttons, the
// large view floats the map and the graph above the window: each names the
// window as its owner (WM_TRANSIENT_FOR), the manager stacks it above, and
// each has the client height the layout asks for in the manager's frame;
// the small view docks them back, and the Map button closes the map.
// Runs with the leak and new/delete size checks off (tests/CMakeLists.txt).
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowXvfbRig.h"
#include "PanelFakes.h"
#include "WindowManagerRig.h"
#include "XInput.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/windows/EngineReportEvent.h"
#include "app/logic/MainIds.h"
#include "app/logic/MainPanels.h"
#include "engine/EngineMessages.h"
#include "engine/GpsValEntry.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CGSensor.h"
#include "mapweb/CGoogleMapDlg.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/MapPageScheme.h"
#include "mapweb/MapSchemeHandler.h"
#include "mapweb/MapWebPage.h"
#include "ui/MapWebTestSupport.h"

namespace fs = std::filesystem;
using namespace mapwebtest;

namespace {

QRect ToQRect(const LayoutRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The dock command as the window receives it: a posted message.
void PostDock(CZTPLAYDlg* window, uintptr_t dialog)
{
    QCoreApplication::postEvent(window, new EngineReportEvent(WM_DOCK_CHILD, dialog, 0));
}

// What the screen shows of a panel, where the X server has it: its own
// window while it floats, else its place in the main window.
QImage ScreenOnX(const QWidget* panel)
{
    QTest::qWait(300);
    const QRect r = main_window_xvfb::OnScreenAsXHasIt(panel);
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// A fix of the card's track as the player posts it: the page draws the
// group's track from the card, and its marker.
void ExpectTrackDrawn(CZTPLAYDlg* window, CGoogleMapDlg* map)
{
    auto* fix = new _GpsValEntry;
    fix->valid = 1;
    fix->lat = 22.5583;
    fix->lng = 114.0354;
    fix->speed = 30;
    fix->heading = 90;
    QCoreApplication::postEvent(window, new EngineReportEvent(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(fix)));
    EXPECT_TRUE(WaitFor([&] {
        return RunJs(map->Page(), "velkorStub.polylines.length > 0 && velkorStub.markers.length > 0").toBool();
    })) << "no track or marker on the page";
}

// A folder of the test's own (named from prefix and the process) with a
// card of one group of two recordings that carry a GPS track, named in
// VELKOR_CARD_IMAGES; empty when the card could not be written.
fs::path TrackCard(const std::string& prefix)
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path dir = fs::path(tmp ? tmp : "/tmp") / (prefix + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.gps = RecordingFileBuilder::Track(20);
    card.AddGroup(1, 2, spec);
    if (!card.Save((dir / "card.img").string())) return fs::path();
    setenv("VELKOR_CARD_IMAGES", (dir / "card.img").c_str(), 1);
    return dir;
}

}  // namespace

TEST(CZTPLAYDlgMapWebXvfbTest, MapDocksAndFloatsTwiceKeepingItsPage)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(main_window_xvfb::g_noRealDisks);
    const fs::path dir = TrackCard("main-window-map-");
    ASSERT_FALSE(dir.empty());

    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    FakeNetworkProbe probe;
    window->Panels().SetNetworkProbe(&probe);
    window->Panels().SetMapPageSettings(StubSettings());
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    ASSERT_EQ(window->Controller().ControlState(), 3);
    CObjLayout& layout = window->GetLayout();
    ASSERT_NE(window->Panels().GSensorWindow(), nullptr) << "the graph is docked at start";

    // The Map button: the map docked beside the view, the grid under it.
    QTest::mouseClick(window->Button(MainCtl::Map), Qt::LeftButton);
    auto* map = qobject_cast<CGoogleMapDlg*>(window->Panels().MapWindow());
    ASSERT_NE(map, nullptr);
    ServeStubPage(map);
    int loads = 0;
    QObject::connect(map->Page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    ASSERT_NO_FATAL_FAILURE(ExpectStubPageUp(map));
    ExpectTrackDrawn(window.get(), map);
    loads = 0;
    EXPECT_EQ(probe.asked.size(), 1u);

    const QRect dockedPlace(648, 38, 280, 280);
    const auto expectDocked = [&] {
        EXPECT_FALSE(map->isWindow());
        EXPECT_EQ(map->parentWidget(), window.get());
        EXPECT_TRUE(map->isVisible());
        EXPECT_EQ(map->geometry(), ToQRect(layout.Map().Rect()));
        EXPECT_EQ(map->geometry(), dockedPlace);
        EXPECT_EQ(window->FileGrid()->geometry().top(), dockedPlace.bottom() + 1);
        EXPECT_LT(window->PositionSliderCtrl()->geometry().right(), window->FileGrid()->geometry().left());
        EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
        EXPECT_TRUE(WaitFor([&] { return Colours(ScreenShot(map)) > 2; }, 8000)) << "docked map is blank";
    };
    expectDocked();
    SaveArtifact(ScreenShot(window.get()), "MainWindowMapDocked.png");

    const std::function<void()> dockMessage = [&] { PostDock(window.get(), MainPanels::kMapDialog); };
    const std::function<void()> doubleClick = [&] {
        QWidget* target = map->View()->focusProxy() ? map->View()->focusProxy() : map->View();
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        (round == 0 ? dockMessage : doubleClick)();
        ASSERT_TRUE(WaitFor([&] { return map->isWindow() && map->isVisible(); }));
        QTest::qWait(200);
        EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
        EXPECT_TRUE(WaitFor([&] { return Colours(ScreenShot(map)) > 2; }, 8000)) << "floating map is blank";
        if (round == 0)
            SaveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "MainWindowMapFloating.png");

        (round == 0 ? dockMessage : doubleClick)();
        ASSERT_TRUE(WaitFor([&] { return !map->isWindow() && map->isVisible(); }));
        QTest::qWait(200);
        expectDocked();
    }
    EXPECT_EQ(loads, 0) << "the page was loaded again";
    EXPECT_EQ(window->Panels().MapWindow(), map);

    // The graph floats and docks back by its message.
    CGSensor* graph = window->Panels().GSensorWindow();
    PostDock(window.get(), MainPanels::kGSensorDialog);
    ASSERT_TRUE(WaitFor([&] { return graph->isWindow() && graph->isVisible(); }));
    PostDock(window.get(), MainPanels::kGSensorDialog);
    ASSERT_TRUE(WaitFor([&] { return !graph->isWindow() && graph->isVisible(); }));
    EXPECT_EQ(graph->geometry(), ToQRect(layout.GSensor().Rect()));
    EXPECT_EQ(map->geometry(), dockedPlace);
    EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);

    // The large view floats both over the window, painted, the page kept;
    // the small view docks them back.
    QTest::mouseClick(window->Button(MainCtl::LargeView), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return map->isWindow() && graph->isWindow(); }));
    EXPECT_TRUE(WaitFor([&] { return Colours(ScreenShot(graph)) > 2; }, 8000)) << "floating graph is blank";
    EXPECT_TRUE(WaitFor([&] { return Colours(ScreenShot(map)) > 2; }, 8000)) << "floating map is blank";
    EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
    SaveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "MainWindowPanelsLargeView.png");
    QTest::mouseClick(window->Button(MainCtl::SmallView), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !map->isWindow() && !graph->isWindow(); }));
    QTest::qWait(200);
    expectDocked();
    EXPECT_EQ(graph->geometry(), ToQRect(layout.GSensor().Rect()));
    EXPECT_EQ(loads, 0) << "the page was loaded again";

    // The Map button again closes it; the grid takes its place back.
    QTest::mouseClick(window->Button(MainCtl::Map), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return window->Panels().MapWindow() == nullptr; }));
    EXPECT_EQ(window->FileGrid()->geometry().top(), 38);
    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
    fs::remove_all(dir);
}

class FloatingMapXvfb : public testing::TestWithParam<xinput::Desktop> {};

TEST_P(FloatingMapXvfb, TheFloatingMapStaysAboveTheWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(main_window_xvfb::g_noRealDisks);
    std::unique_ptr<xinput::WindowManager> manager;
    ASSERT_NO_FATAL_FAILURE(xinput::StartDesktop(GetParam(), manager));
    const std::string desktop = xinput::DesktopLabel(GetParam());
    const fs::path dir = TrackCard("main-window-map-" + desktop + "-");
    ASSERT_FALSE(dir.empty());

    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    FakeNetworkProbe probe;
    window->Panels().SetNetworkProbe(&probe);
    window->Panels().SetMapPageSettings(StubSettings());
    // As exec() runs the program's window: application-modal.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The manager places and maps the window in its own time.
    ASSERT_TRUE(WaitFor([&] { return xinput::XGeometry(window->winId()).topLeft() == window->pos(); }, 5000));
    QTest::qWait(300);
    CGSensor* graph = window->Panels().GSensorWindow();
    ASSERT_NE(graph, nullptr) << "the graph is docked at start";

    ASSERT_TRUE(main_window_xvfb::ClickAsXHasIt(window->Button(MainCtl::Map)));
    ASSERT_TRUE(WaitFor([&] { return window->Panels().MapWindow() != nullptr; }, 5000)) << "the button opened no map";
    auto* map = qobject_cast<CGoogleMapDlg*>(window->Panels().MapWindow());
    ASSERT_NE(map, nullptr);
    ServeStubPage(map);
    ASSERT_NO_FATAL_FAILURE(ExpectStubPageUp(map));
    EXPECT_FALSE(map->isWindow());
    ExpectTrackDrawn(window.get(), map);

    // The large view: both float, owned by the window and stacked above it.
    ASSERT_TRUE(main_window_xvfb::ClickAsXHasIt(window->Button(MainCtl::LargeView)));
    ASSERT_TRUE(WaitFor([&] { return map->isWindow() && graph->isWindow(); }, 5000)) << "the panels do not float";
    for (const QWidget* panel : {static_cast<const QWidget*>(map), static_cast<const QWidget*>(graph)}) {
        SCOPED_TRACE(panel == map ? "map" : "graph");
        EXPECT_EQ(panel->parentWidget(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return xinput::IsViewable(xinput::XId(panel)); }, 3000)) << "not mapped";
        EXPECT_EQ(xinput::TransientFor(xinput::XId(panel)), window->winId())
            << "the window system does not know its owner";
        EXPECT_TRUE(WaitFor([&] { return xinput::StackedAbove(xinput::XId(panel), window->winId()); }, 3000))
            << "stacked under the main window";
    }
    // Whole in the manager's frame, whatever its height: the graph as high
    // as docked, the map the large view's 310 less the caption it counts;
    // the frame's edge that the layout places where it puts it (the map's
    // top, the graph's bottom), inside the screen.
    CObjLayout& layout = window->GetLayout();
    struct Floating {
        const QWidget* panel;
        const CObjLayoutBase& element;
        int height;
        bool top;
    };
    for (const Floating& f :
         {Floating{map, layout.Map(), 310 - 25, true}, Floating{graph, layout.GSensor(), 54, false}}) {
        SCOPED_TRACE(f.panel == map ? "map" : "graph");
        QRect client;
        QRect frame;
        EXPECT_TRUE(WaitFor(
            [&] {
                client = xinput::XGeometry(xinput::XId(f.panel));
                frame = xinput::XFrameGeometry(xinput::XId(f.panel));
                const LayoutRect asked = f.element.Rect();
                const bool edge = f.top ? frame.top() == asked.top : frame.bottom() + 1 == asked.bottom;
                return client.height() == f.height && f.panel->height() == f.height && edge;
            },
            3000))
            << "the client area is " << client.width() << "x" << client.height() << " in a frame at " << frame.x()
            << "," << frame.y() << " " << frame.width() << "x" << frame.height() << ", the layout's "
            << f.element.Rect();
        EXPECT_TRUE(window->screen()->geometry().contains(frame));
    }
    EXPECT_TRUE(WaitFor([&] { return Colours(ScreenOnX(map)) > 2; }, 8000)) << "floating map is blank";
    EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
    SaveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                 (desktop + "MainWindowPanelsLargeView.png").c_str());

    // The small view docks them back: a double click on the skin, as the
    // floating map, where the large view puts it, covers the view buttons
    // of a window that stands that low on the screen. Then the Map button
    // closes the map.
    const QPoint skin = main_window_xvfb::BareSkinOnX(*window, xinput::XFrameGeometry(xinput::XId(map)));
    ASSERT_GE(skin.x(), 0) << "no bare skin";
    ASSERT_TRUE(xinput::DoubleClickTaken(
        skin, 150, [&] { return !map->isWindow() && !graph->isWindow(); }, 5000))
        << "the panels do not dock";
    EXPECT_EQ(map->parentWidget(), window.get());
    EXPECT_EQ(graph->parentWidget(), window.get());
    EXPECT_TRUE(WaitFor([&] { return Colours(ScreenOnX(map)) > 2; }, 8000)) << "docked map is blank";
    EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
    SaveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                 (desktop + "MainWindowPanelsSmallView.png").c_str());
    ASSERT_TRUE(main_window_xvfb::ClickAsXHasIt(window->Button(MainCtl::Map)));
    EXPECT_TRUE(WaitFor([&] { return window->Panels().MapWindow() == nullptr; }, 5000)) << "the button left the map";
    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FloatingMapXvfb,
                         testing::Values(xinput::Desktop::Openbox, xinput::Desktop::Xfwm4, xinput::Desktop::Metacity),
                         xinput::DesktopName);
