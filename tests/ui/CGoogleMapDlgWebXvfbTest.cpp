// The map window on a real display with the real web engine, offline: the
// pages come from our scheme and load the stub map API from a second host
// of it. Checks what reaches the page (values, track, calls) and in which
// order, what a page of another origin gets (nothing), the lost-page
// rebuild, and the window's own messages; saves screenshots. Every wait is
// bounded; a Qt warning or a console error of a page fails the test. Runs
// with the leak and new/delete size checks off (see tests/CMakeLists.txt).
#include "mapweb/CGoogleMapDlg.h"

#include <QCloseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWebEngineView>

#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapWebTestSupport.h"
#include "engine/EngineMessages.h"
#include "ui/logic/GoogleMapModel.h"
#include "ui/logic/MapOwner.h"
#include "ui/widgets/MapPageScheme.h"
#include "mapweb/MapSchemeHandler.h"
#include "mapweb/MapWebPage.h"

namespace {

using namespace mapwebtest;

struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class FakeOwner : public MapOwner {
public:
    std::vector<std::pair<int, uint32_t>> records;  // group, frames
    std::map<int, std::vector<_GpsValEntry>> fixes;
    int group = 0;
    int current = 1;
    std::vector<Message> messages;
    std::vector<std::pair<int, int>> toggles;
    int rebuilds = 0;

    int RecordCount() const override { return static_cast<int>(records.size()); }
    int RecordGroup(int i) const override { return records.at(i).first; }
    uint32_t RecordFrames(int i) const override { return records.at(i).second; }
    int CurrentGroup() const override { return group; }
    int CurrentFileNumber() const override { return current; }
    bool ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int) override
    {
        auto it = fixes.find(first);
        *out = it == fixes.end() ? std::vector<_GpsValEntry>{} : it->second;
        return !out->empty();
    }
    void SendMapMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        messages.push_back({message, wParam, lParam});
    }
    void ToggleMapWindow(int mode, int option) override { toggles.emplace_back(mode, option); }
    void RebuildMap() override { ++rebuilds; }
};

_GpsValEntry Fix(uint32_t index, double lat, double lng, uint8_t valid = 1)
{
    _GpsValEntry e;
    e.index = index;
    e.valid = valid;
    e.lat = lat;
    e.lng = lng;
    e.speed = 42.5;
    e.heading = 90;
    return e;
}

QString StubDir() { return qEnvironmentVariable("VELKOR_SOURCE_DIR") + QStringLiteral("/tests/ui/mapstub"); }

// One map window of either kind on the stub, shown, its page loaded and its
// bridge connected.
struct MapRig {
    FakeOwner owner;
    std::unique_ptr<CGoogleMapDlg> dlg;
    bool loaded = false;

    explicit MapRig(int mapKind, bool show = true)
    {
        dlg = std::make_unique<CGoogleMapDlg>(nullptr, &owner, 0, mapKind, StubSettings());
        dlg->SchemeHandler()->ServeHost(QStringLiteral("stub"), StubDir());
        QObject::connect(dlg->Page(), &MapWebPage::consoleMessage,
                         [](int level, const QString& message, int line, const QString& source) {
                             if (level == QWebEnginePage::ErrorMessageLevel)
                                 ADD_FAILURE() << "console error " << source.toStdString() << ":" << line << ": "
                                               << message.toStdString();
                         });
        QObject::connect(dlg->Page(), &QWebEnginePage::loadFinished, [this](bool ok) { loaded = ok; });
        if (show) {
            dlg->move(40, 40);
            dlg->show();
        }
        EXPECT_TRUE(WaitFor([this] { return loaded && dlg->PageConnected(); })) << "page did not come up";
    }
    MapWebPage* Page() const { return dlg->Page(); }
    QVariant Js(const QString& script) const { return RunJs(dlg->Page(), script); }
    QString Input(const char* id) const
    {
        return Js(QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(id))).toString();
    }
};

QImage SaveShot(QWidget* w, const char* name)
{
    const QImage shot = ScreenShot(w);
    SaveArtifact(shot, name);
    return shot;
}

// Pixels of a drawn track line (red, or blue over red where played) in a
// shot of the stub's map: neither its paper and grid nor the marker's red.
int TrackLinePixels(const QImage& shot)
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool marker = c.red() > 200 && c.green() < 100 && c.blue() < 80;
            if (c.green() < 180 && !marker) ++count;
        }
    }
    return count;
}

// A decimal-comma locale for the numeric category, compiled once into the
// build tree when none is installed (localedef takes seconds); empty when
// there is none to be had. Spawned without fork: the web engine's threads
// may hold the allocator's locks.
std::string CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) return name;
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/map-locale";
    const std::string target = made + "/de_DE.UTF-8";
    if (!std::filesystem::exists(target + "/LC_NUMERIC")) {
        std::filesystem::create_directories(made);
        char* args[] = {const_cast<char*>("localedef"),
                        const_cast<char*>("-i"),
                        const_cast<char*>("de_DE"),
                        const_cast<char*>("-f"),
                        const_cast<char*>("UTF-8"),
                        const_cast<char*>(target.c_str()),
                        nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, args, environ) != 0) return {};
        // Bounded: a stuck localedef fails this case, not the whole run.
        bool ended = false;
        for (int waited = 0; waited < 120000 && !ended; waited += 50) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) QTest::qWait(50);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "localedef did not end within 120 s";
            return {};
        }
        if (!std::filesystem::exists(target + "/LC_NUMERIC")) return {};
    }
    setenv("LOCPATH", made.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : std::string();
}

// A pushed fix reads back from the page's inputs as the program wrote it,
// also while the program runs under a decimal-comma locale; the page's
// external methods answer from the pushed state.
void PushedFixReadsBackLocaleFree()
{
    MapRig r(0);
    const std::string comma = CommaLocale();
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const bool isComma = std::string(probe) == "1,5";
    EXPECT_EQ(r.dlg->UpdatePosition(Fix(7, 22.75, 25.051871), 1), CGoogleMapDlg::UpdateResult::Updated);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    ASSERT_FALSE(comma.empty()) << "no decimal-comma locale";
    ASSERT_TRUE(isComma) << comma;
    EXPECT_TRUE(WaitFor([&] { return r.Input("map_x") == QLatin1String("25.051871"); }))
        << r.Input("map_x").toStdString();
    EXPECT_EQ(r.Input("map_y"), "22.75");
    EXPECT_EQ(r.Input("map_speed"), "42.5");
    EXPECT_EQ(r.Input("map_status"), "running");
    EXPECT_EQ(r.Input("map_showInfo"), "1");
    EXPECT_EQ(r.Js("window.external.JS2C_GetJpgNum()").toString(), "0");
    EXPECT_EQ(r.Js("window.external.JS2C_GetData()").toString(), QString::fromUtf8("\u4f60\u597d\u54c7\uff01"));
    EXPECT_EQ(r.Js("window.external.JS2C_GetDataList().join(',')").toString(), "hello,world");
    // The second host of our scheme served the map API.
    EXPECT_EQ(r.Js("typeof window.velkorStub").toString(), "object");
    r.dlg->SetStatusPause();
    EXPECT_TRUE(WaitFor([&] { return r.Input("map_status") == QLatin1String("pause"); }));
}

// After each Createline the page's red line is the filtered track of the
// current group: the track and the call travel in one message, so no call
// ever draws the track before.
void CreatelineDrawsTheFilteredTrack()
{
    MapRig r(0);
    r.owner.records = {{0, 100}, {0, 200}, {1, 50}, {1, 60}};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        r.owner.group = round % 2;
        r.owner.current = round % 2 ? 4 : 2;
        const double base = 25.0 + round * 0.001;
        const int first = round % 2 ? 2 : 0;
        r.owner.fixes[first] = {Fix(0, base, 121.0), Fix(10, base + 0.03, 121.0), Fix(20, base, 121.0)};
        r.owner.fixes[first + 1] = {Fix(3, base + 0.0005, 121.0005), Fix(400, base + 0.001, 121.001)};
        FakeOwner expectOwner = r.owner;
        GoogleMapModel expect(0, &expectOwner, &expectOwner, 0, 1033);
        const std::vector<double> track = expect.JS2C_GetGPSData();

        const int linesBefore = r.Js("velkorStub.polylines.length").toInt();
        r.dlg->CallJScript(QStringLiteral("Createline"));
        ASSERT_TRUE(WaitFor([&] { return r.Js("velkorStub.polylines.length").toInt() > linesBefore; }));
        const QJsonArray drawn =
            QJsonDocument::fromJson(r.Js("JSON.stringify((function(){ var l = "
                                         "velkorStub.polylines[velkorStub.polylines.length - 1];"
                                         " return [l.strokeColor].concat(l.path.map(function(p){ return "
                                         "[p.lat(), p.lng()]; })); })())")
                                        .toString()
                                        .toUtf8())
                .array();
        ASSERT_EQ(drawn.size(), static_cast<int>(track.size() / 3) + 1);
        EXPECT_EQ(drawn[0].toString(), "#FF0000");
        for (size_t i = 0; i + 2 < track.size(); i += 3) {
            const QJsonArray p = drawn[static_cast<int>(i / 3) + 1].toArray();
            EXPECT_EQ(p[0].toDouble(), track[i]);
            EXPECT_EQ(p[1].toDouble(), track[i + 1]);
        }
        EXPECT_EQ(r.Js("window.external.JS2C_GetGPSData().length").toInt(), static_cast<int>(track.size()));
        EXPECT_EQ(r.Input("m_recMidindx"), QString::number(expect.Values().m_recMidindx));
    }
    // The map starts far from the track and follows the fixes: the page's
    // next cycle pans to a fix on the track, with the played part in blue.
    const double lat = 25.0 + 19 * 0.001 + 0.0005, lng = 121.0005;
    r.dlg->UpdatePosition(Fix(1, lat, lng), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return r
                .Js(QStringLiteral("velkorStub.maps[0].center.lat() === %1 && velkorStub.maps[0].center.lng() === %2")
                        .arg(lat, 0, 'g', 17)
                        .arg(lng, 0, 'g', 17))
                .toBool();
        },
        8000));
    EXPECT_GT(TrackLinePixels(SaveShot(r.dlg.get(), "CGoogleMapDlg-track.png")), 150);
}

// A page that asks for the track before any was pushed gets an empty array;
// the program then pushes one and the page's next cycle draws it.
void TrackAskedForBeforeAnyWasPushed()
{
    MapRig r(0);
    r.owner.records = {{0, 100}};
    r.owner.fixes[0] = {Fix(0, 25.05, 121.52), Fix(10, 25.0505, 121.5205)};
    EXPECT_EQ(r.Js("window.external.JS2C_GetGPSData().length").toInt(), 0);
    r.dlg->UpdatePosition(Fix(5, 25.05, 121.52), 0);
    ASSERT_TRUE(WaitFor([&] { return r.Js("velkorStub.polylines.length").toInt() >= 1; }, 10000));
    EXPECT_EQ(r.Js("velkorStub.polylines[0].path.length").toInt(), 2);
}

// Navigated away, the window answers "page lost" and asks its owner for a
// rebuild once, after the call has returned.
void PageLostAsksTheOwnerOnceAfterTheCall()
{
    MapRig r(0);
    r.loaded = false;
    r.Page()->load(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(WaitFor([&] { return r.loaded; }));
    EXPECT_EQ(r.dlg->UpdatePosition(Fix(1, 25.0, 121.0), 0), CGoogleMapDlg::UpdateResult::PageLost);
    EXPECT_EQ(r.owner.rebuilds, 0);
    EXPECT_EQ(r.dlg->UpdatePosition(Fix(2, 25.0, 121.0), 0), CGoogleMapDlg::UpdateResult::PageLost);
    QTest::qWait(50);
    EXPECT_EQ(r.owner.rebuilds, 1);
    EXPECT_EQ(r.dlg->Model().Values().map_x, 0);
}

// A page of another origin, on our scheme's second host or a data address,
// has no web channel: its window.external answers nothing and no state of
// ours reaches it. Back on our page the bridge works again.
void ForeignPageGetsNoBridge()
{
    MapRig r(0);
    r.owner.records = {{0, 100}};
    r.owner.fixes[0] = {Fix(0, 25.05, 121.52), Fix(10, 25.0505, 121.5205)};
    r.dlg->CallJScript(QStringLiteral("Createline"));
    ASSERT_TRUE(WaitFor([&] { return r.Js("window.external.JS2C_GetGPSData().length").toInt() == 7; }));
    const QUrl foreign[] = {QUrl(QStringLiteral("velkor-map://stub/foreign.html")),
                            QUrl(QStringLiteral("data:text/html,<input type=hidden id=map_x value=unset>"))};
    for (const QUrl& url : foreign) {
        SCOPED_TRACE(url.toString().toStdString());
        r.loaded = false;
        r.Page()->load(url);
        ASSERT_TRUE(WaitFor([&] { return r.loaded; }));
        EXPECT_FALSE(r.Page()->ChannelAttached());
        // Whatever channel the page can reach holds no object.
        r.Js("window.seen = null; if (typeof qt === 'undefined' || !qt.webChannelTransport) window.seen = '';"
             " else new QWebChannel(qt.webChannelTransport, function (c) { window.seen = "
             "Object.keys(c.objects).join(); });");
        EXPECT_TRUE(WaitFor([&] { return r.Js("window.seen !== null").toBool(); }, 5000));
        EXPECT_EQ(r.Js("window.seen").toString(), "");
        EXPECT_EQ(r.Js("JSON.stringify(window.external.JS2C_GetGPSData())").toString(), "[]");
        EXPECT_EQ(r.Js("window.external.JS2C_GetJpgNum()").toString(), "");
        r.dlg->CallJScript(QStringLiteral("Createline"));
        r.dlg->SetStatusStop();
        EXPECT_EQ(r.dlg->UpdatePosition(Fix(3, 25.0, 121.0), 0), CGoogleMapDlg::UpdateResult::PageLost);
        QTest::qWait(200);
        EXPECT_EQ(r.Input("map_x"), "unset");
        EXPECT_EQ(r.Js("JSON.stringify(window.external.JS2C_GetGPSData())").toString(), "[]");
    }
    r.loaded = false;
    r.Page()->load(MapPageScheme::PageUrl(0));
    ASSERT_TRUE(WaitFor([&] { return r.loaded && r.dlg->PageConnected(); }));
    EXPECT_TRUE(r.Page()->ChannelAttached());
    EXPECT_EQ(r.Input("map_status"), "stop");
}

// The second service's page: the marker follows a pushed fix through the
// converter; Createline finds no such function there and changes nothing.
void SecondServicePageFollowsTheFix()
{
    MapRig r(1);
    EXPECT_EQ(r.Input("start_lat"), "22.541327324575");
    r.owner.records = {{0, 100}};
    r.owner.fixes[0] = {Fix(0, 22.54, 113.93)};
    r.dlg->CallJScript(QStringLiteral("Createline"));
    r.dlg->UpdatePosition(Fix(4, 22.55, 113.94), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return r.Js("velkorStub.calls.some(function(c){ return c.name === 'translate'; })").toBool(); }, 8000));
    EXPECT_EQ(r.Js("velkorStub.polylines.length").toInt(), 0);
    EXPECT_EQ(r.Js("velkorStub.markers[0].position.lat").toDouble(), 22.55 + 0.006);
    SaveShot(r.dlg.get(), "CGoogleMapDlg-second.png");
}

// The window: fixed at its template size, a double click on the page asks
// the owner to dock it (8042, 165), the close box only tells the owner
// (8041) and the window stays, Esc asks the owner to close the map; all of
// it after the event, not inside it.
void WindowMessagesAndSize()
{
    MapRig r(0);
    const QSize size = CGoogleMapDlg::TemplateClientSize();
    EXPECT_EQ(r.dlg->minimumSize(), size);
    EXPECT_EQ(r.dlg->maximumSize(), size);
    EXPECT_EQ(r.dlg->size(), size);
    EXPECT_EQ(r.dlg->windowTitle(), "Google Map");

    QWidget* proxy = r.dlg->View()->focusProxy();
    ASSERT_NE(proxy, nullptr);
    const QPoint centre = proxy->rect().center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, proxy->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(proxy, &dbl);
    EXPECT_TRUE(r.owner.messages.empty());
    QTest::qWait(20);
    ASSERT_EQ(r.owner.messages.size(), 1u);
    EXPECT_EQ(r.owner.messages[0].message, WM_DOCK_CHILD);
    EXPECT_EQ(r.owner.messages[0].message, 8042u);
    EXPECT_EQ(r.owner.messages[0].wParam, 165u);
    EXPECT_EQ(r.owner.messages[0].lParam, 0);

    r.owner.messages.clear();
    EXPECT_FALSE(r.dlg->close());
    QTest::qWait(20);
    ASSERT_EQ(r.owner.messages.size(), 1u);
    EXPECT_EQ(r.owner.messages[0].message, 8041u);
    EXPECT_EQ(r.owner.messages[0].wParam, 0u);
    EXPECT_TRUE(r.dlg->isVisible());

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(r.dlg.get(), &esc);
    QTest::qWait(20);
    EXPECT_EQ(r.owner.toggles, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(r.dlg->isVisible());

    r.owner.records = {{0, 100}};
    r.owner.fixes[0] = {Fix(0, 25.0518, 121.5280), Fix(60, 25.0522, 121.5290), Fix(120, 25.0530, 121.5296),
                        Fix(180, 25.0541, 121.5299)};
    r.dlg->CallJScript(QStringLiteral("Createline"));
    r.dlg->UpdatePosition(Fix(70, 25.0523, 121.5291), 0);
    WaitFor([&] { return r.Js("velkorStub.polylines.length").toInt() >= 2; }, 5000);
    SaveShot(r.dlg.get(), "CGoogleMapDlg.png");
}

}  // namespace

// One program for all cases: the web engine takes seconds to start.
TEST(CGoogleMapDlgWebXvfbTest, MapWindowOnTheStubApi)
{
    const std::pair<const char*, void (*)()> cases[] = {
        {"PushedFixReadsBackLocaleFree", PushedFixReadsBackLocaleFree},
        {"CreatelineDrawsTheFilteredTrack", CreatelineDrawsTheFilteredTrack},
        {"TrackAskedForBeforeAnyWasPushed", TrackAskedForBeforeAnyWasPushed},
        {"PageLostAsksTheOwnerOnceAfterTheCall", PageLostAsksTheOwnerOnceAfterTheCall},
        {"ForeignPageGetsNoBridge", ForeignPageGetsNoBridge},
        {"SecondServicePageFollowsTheFix", SecondServicePageFollowsTheFix},
        {"WindowMessagesAndSize", WindowMessagesAndSize},
    };
    for (const auto& [name, run] : cases) {
        // Named on the log as it starts, so that a run that stops in the web
        // engine shows where.
        std::fprintf(stderr, "case %s\n", name);
        SCOPED_TRACE(name);
        run();
    }
}
