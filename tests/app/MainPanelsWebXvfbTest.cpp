// The map and G-sensor panels in a real main window on a real display: the
// layout's test window with the panels' Qt side and the main window's logic
// over a scripted engine, the map page on our scheme with the stub map API
// and the network probe answering "up". The map and the graph dock and
// float twice each (by the dock message, the map's own double click and
// the dock button); the page is neither loaded again nor blank, and its
// script state survives. The GPS area shows a fix. Screenshots are saved.
// Runs with the leak and new/delete size checks off (tests/CMakeLists.txt).
#include <QTest>
#include <QWebEngineView>

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "LayoutTestWindow.h"
#include "PanelFakes.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/windows/QtGpsInfoLabels.h"
#include "app/windows/QtMainPanels.h"
#include "engine/EngineMessages.h"
#include "ui/widgets/CGSensor.h"
#include "mapweb/CGoogleMapDlg.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/widgets/MapPageScheme.h"
#include "mapweb/MapSchemeHandler.h"
#include "mapweb/MapWebPage.h"
#include "ui/MapWebTestSupport.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

using namespace mapwebtest;

QRect ToQRect(const LayoutRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The layout's test window with the panels' windows as its map and G-sensor.
class PanelTestWindow : public layout_test::LayoutTestWindow {
public:
    QtMainPanels* panels = nullptr;
    LayoutWindow* LayoutMapWindow() override { return panels ? panels->LayoutMapWindow() : nullptr; }
    LayoutWindow* LayoutGSensorWindow() override { return panels ? panels->LayoutGSensorWindow() : nullptr; }
};

// The main window's view: layout passes go to the test window's layout,
// panel calls to the panels' Qt side.
class PanelWindowView : public FakeMainView {
public:
    PanelTestWindow* window = nullptr;
    QtMainPanels* panels = nullptr;
    MainPanelView* PanelView() override { return panels; }
    bool HasMapWindow() const override { return panels->HasMapWindow(); }
    bool HasGSensorWindow() const override { return panels->HasGSensorWindow(); }
    void Relayout(bool redraw) override { window->layout.Relayout(redraw); }
    void ShowControl(int id, bool show) override
    {
        FakeMainView::ShowControl(id, show);
        if (auto it = window->buttons.find(id); it != window->buttons.end()) it->second->setVisible(show);
    }
    void ClearGpsLabels() override { panels->ClearGpsLabels(); }
    void MapNoSignal() override { panels->MapNoSignal(); }
    void DestroyPanels() override { panels->DestroyPanels(); }
};

}  // namespace

TEST(MainPanelsWebXvfbTest, MapAndGraphDockAndFloatInTheWindow)
{
    const fs::path dir = fs::path(qEnvironmentVariable("VELKOR_TEST_TMP", QStringLiteral("/tmp")).toStdString()) /
                         ("panels-xvfb-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ProfileFile settings((dir / "Default_Folder.ini").string());
    settings.WriteString("GSensor", "Enable", "0");

    PanelTestWindow window;
    PanelWindowView view;
    FakeMainEngine engine;
    FakeMainServices services;
    services.userLang = 1033;
    MainController controller(view, engine, services, settings);
    QtMainPanels panels(&window, controller, settings, &window);
    FakeNetworkProbe probe;
    panels.SetNetworkProbe(&probe);
    panels.SetMapPageSettings(StubSettings());
    view.window = &window;
    view.panels = &panels;
    window.panels = &panels;

    window.SetUp();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(controller.OnInitDialog());
    // The map's owner reads fixes through the window's engine, for its player.
    engine.gpsTracks[3] = {_GpsValEntry{}};
    std::vector<_GpsValEntry> track;
    EXPECT_TRUE(panels.ReadGpsTrack(&track, 3, 1));
    EXPECT_EQ(track.size(), 1u);
    EXPECT_EQ(engine.calls.back(), "GetGpsTrackByGroup 1 3 1");

    // The map: made docked beside the view, its page on the stub API.
    controller.OnSkinButton(MainCtl::Map);
    auto* map = qobject_cast<CGoogleMapDlg*>(panels.MapWindow());
    ASSERT_NE(map, nullptr);
    ServeStubPage(map);
    int loads = 0;
    QObject::connect(map->Page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    ASSERT_NO_FATAL_FAILURE(ExpectStubPageUp(map));
    loads = 0;
    EXPECT_FALSE(map->isWindow());
    EXPECT_EQ(map->parentWidget(), &window);
    EXPECT_EQ(map->geometry(), ToQRect(window.layout.Map().Rect()));
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(probe.asked.size(), 1u);

    // A fix: the area shows it, the page gets it.
    _GpsValEntry fix;
    fix.valid = 1;
    fix.lat = 25.0478;
    fix.lng = 121.5319;
    fix.speed = 42;
    fix.heading = 100;
    controller.OnEngineMessage(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(&fix));
    EXPECT_TRUE(panels.GpsItemWidget(MainPanelView::GpsItem::SatelliteOn)->isVisible());
    EXPECT_TRUE(panels.GpsItemWidget(MainPanelView::GpsItem::Compass)->isVisible());
    EXPECT_TRUE(panels.GpsItemWidget(MainPanelView::GpsItem::Caption)->isVisible());
    EXPECT_TRUE(window.buttons.at(MainCtl::SpeedKmh)->isVisible());
    EXPECT_EQ(window.buttons.at(MainCtl::SpeedKmh)->pos(), QPoint(516, 19));
    EXPECT_TRUE(
        WaitFor([&] { return RunJs(map->Page(), "document.getElementById('map_y').value").toString() == "25.0478"; }));
    EXPECT_TRUE(WaitFor([&] { return Colours(ScreenShot(map)) > 2; }, 8000)) << "docked map is blank";
    SaveArtifact(ScreenShot(&window), "panels-map-docked.png");

    // Float and dock twice: by the dock message, then by a double click on
    // the page (the map's own message, queued).
    const std::function<void()> dockMessage = [&] { controller.OnEngineMessage(WM_DOCK_CHILD, 165, 0); };
    const std::function<void()> doubleClick = [&] {
        QWidget* target = map->View()->focusProxy() ? map->View()->focusProxy() : map->View();
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        QTest::qWait(50);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        (round == 0 ? dockMessage : doubleClick)();
        ASSERT_TRUE(WaitFor([&] { return map->isWindow() && map->isVisible(); }));
        QTest::qWait(200);
        EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
        const QImage floating = ScreenShot(map);
        if (round == 0) SaveArtifact(floating, "panels-map-floating.png");
        EXPECT_GT(Colours(floating), 2) << "floating map is blank";

        (round == 0 ? dockMessage : doubleClick)();
        ASSERT_TRUE(WaitFor([&] { return !map->isWindow() && map->isVisible(); }));
        EXPECT_EQ(map->parentWidget(), &window);
        EXPECT_EQ(map->geometry(), ToQRect(window.layout.Map().Rect()));
        EXPECT_EQ(RunJs(map->Page(), "window.velkorKept").toInt(), 42);
        EXPECT_GT(Colours(ScreenShot(map)), 2) << "docked map is blank";
    }
    EXPECT_EQ(loads, 0) << "the page was loaded again";
    EXPECT_EQ(panels.MapWindow(), map);

    // The graph: docked under the view, floated and docked by its button.
    controller.OnSkinButton(MainCtl::GSensor);
    CGSensor* graph = panels.GSensorWindow();
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->isWindow());
    EXPECT_EQ(graph->geometry(), ToQRect(window.layout.GSensor().Rect()));
    EXPECT_EQ(graph->BackColor(), 0x281414u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        controller.OnSkinButton(MainCtl::DockGSensor);
        ASSERT_TRUE(WaitFor([&] { return graph->isWindow() && graph->isVisible(); }));
        if (round == 0) SaveArtifact(ScreenShot(graph), "panels-gsensor-floating.png");
        controller.OnEngineMessage(WM_DOCK_CHILD, 183, 0);
        ASSERT_TRUE(WaitFor([&] { return !graph->isWindow() && graph->isVisible(); }));
    }
    SaveArtifact(ScreenShot(&window), "panels-both-docked.png");

    // The floating graph's close box closes it through the window.
    controller.OnSkinButton(MainCtl::DockGSensor);
    ASSERT_TRUE(WaitFor([&] { return graph->isWindow(); }));
    graph->close();
    ASSERT_TRUE(WaitFor([&] { return panels.GSensorWindow() == nullptr; }));
    EXPECT_FALSE(controller.Panels().GSensorWindowWanted() && panels.HasGSensorWindow());

    // The map's close box closes the map and hides the area.
    map->close();
    ASSERT_TRUE(WaitFor([&] { return panels.MapWindow() == nullptr; }));
    EXPECT_FALSE(panels.GpsItemWidget(MainPanelView::GpsItem::Compass)->isVisible());
    EXPECT_FALSE(window.buttons.at(MainCtl::SpeedKmh)->isVisible());
    controller.OnDestroy();
    fs::remove_all(dir);
}
