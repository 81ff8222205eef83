// Helpers shared by the tests that show the map page in a real web view on
// a real display: the registration of our page scheme (before the
// application object exists), the page settings that load the stub map API
// from the scheme, bounded waits, scripts run in the page and waited for,
// and screenshots taken from the display and kept as artefacts. UI thread.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "mapweb/CGoogleMapDlg.h"
#include "mapweb/MapSchemeHandler.h"
#include "mapweb/MapWebPage.h"
#include "mapweb/MapWindowLibrary.h"
#include "ui/widgets/MapPageScheme.h"
#include "ui/widgets/MapPageSettings.h"

namespace mapwebtest {

// The scheme must be known before the first web profile.
const bool g_schemeRegistered = [] {
    MapWindowLibrary::RegisterScheme();
    return true;
}();

inline MapPageSettings StubSettings()
{
    MapPageSettings s;
    s.googleApiUrl = QStringLiteral("velkor-map://stub/maps-stub.js?callback=velkorMapApiReady");
    s.baiduApiUrl = QStringLiteral("velkor-map://stub/maps-stub.js");
    s.baiduConverterUrl = QStringLiteral("velkor-map://stub/convertor.js");
    return s;
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 15000) { return QTest::qWaitFor(done, ms); }

// The result of a script in the page's main world, waited for.
inline QVariant RunJs(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
    return result;
}

// What the screen shows of a widget (a window with its frame), grabbed from
// the display.
inline QImage ScreenShot(QWidget* w)
{
    QTest::qWait(300);
    const QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Keeps a picture as an artefact of the run.
inline void SaveArtifact(const QImage& image, const char* name)
{
    const QString path = qEnvironmentVariable("VELKOR_ARTIFACTS") + QLatin1Char('/') + QLatin1String(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// Distinct colours in a picture, up to a few: a blank page has one.
inline int Colours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 8; y += 3)
        for (int x = 0; x < image.width() && seen.size() < 8; x += 3) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

// Serves the stub map API to a map window's page and fails the running test
// on any script error the page reports.
inline void ServeStubPage(CGoogleMapDlg* map)
{
    map->SchemeHandler()->ServeHost(QStringLiteral("stub"),
                                    qEnvironmentVariable("VELKOR_SOURCE_DIR") + QStringLiteral("/tests/ui/mapstub"));
    QObject::connect(map->Page(), &MapWebPage::consoleMessage,
                     [](int level, const QString& message, int line, const QString& source) {
                         if (level == QWebEnginePage::ErrorMessageLevel)
                             ADD_FAILURE() << "console error " << source.toStdString() << ":" << line << ": "
                                           << message.toStdString();
                     });
}

// Waits for the stub page to come up with its bridge and marks its script
// state (window.velkorKept = 42), which a reload would lose.
inline void ExpectStubPageUp(CGoogleMapDlg* map)
{
    ASSERT_TRUE(WaitFor([&] { return map->PageConnected(); })) << "page did not come up";
    ASSERT_TRUE(WaitFor([&] { return RunJs(map->Page(), "typeof window.velkorStub").toString() == "object"; }));
    RunJs(map->Page(), "window.velkorKept = 42");
}

}  // namespace mapwebtest
