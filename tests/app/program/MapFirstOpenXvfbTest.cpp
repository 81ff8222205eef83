// The map's web engine comes with its first opening. This program is built
// as the player is (the window's modules in the program, its symbols
// exported, beside libvelkor_mapweb.so) and links neither the map library
// nor the web engine, so that the map window can only come through the
// loader. With the main window up on a card image, listed and paused on its
// first picture, nothing of the web engine, the map library or Mesa's
// software rasteriser is mapped; a real click on the Map button (the network
// probe answering "up") docks the map beside the view, and only then are the
// library and the web engine mapped. A screenshot with the map docked.
// Runs with the leak and new/delete size checks off, as the web view tests.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PanelFakes.h"
#include "XInput.h"
#include "app/logic/MainIds.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "app/windows/CZTPLAYDlg.h"
#include "ui/widgets/CLmSkinButton.h"

namespace fs = std::filesystem;

namespace {

const bool g_noRealDisks = [] {
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path sys = fs::path(tmp ? tmp : "/tmp") / "map-first-open-sys";
    fs::create_directories(sys / "block");
    return setenv("VELKOR_SYSFS_ROOT", sys.c_str(), 1) == 0;
}();

// Whether a shared object whose file name holds `part` is mapped.
bool Mapped(const char* part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(part);
}

}  // namespace

TEST(MapFirstOpenXvfbTest, TheWebEngineComesWithTheFirstMap)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(g_noRealDisks);
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("map-first-open-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.gps = RecordingFileBuilder::Track(20);
    card.AddGroup(1, 2, spec);
    ASSERT_TRUE(card.Save((dir / "card.img").string()));
    setenv("VELKOR_CARD_IMAGES", (dir / "card.img").c_str(), 1);

    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    FakeNetworkProbe probe;
    window->Panels().SetNetworkProbe(&probe);
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(500);
    ASSERT_EQ(window->Panels().MapWindow(), nullptr);

    for (const char* part : {"libvelkor_mapweb", "libQt6WebEngineCore", "libQt6Quick", "swrast_dri", "libLLVM"})
        EXPECT_FALSE(Mapped(part)) << part << " is mapped before the map was opened";

    CLmSkinButton* button = window->Button(MainCtl::Map);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(xinput::Click(button->mapToGlobal(button->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panels().MapWindow() != nullptr; }, 20000))
        << "the Map button opened no map";
    QDialog* dialog = window->Panels().MapWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 10000));
    EXPECT_FALSE(dialog->isWindow()) << "the map opens docked";
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(probe.asked.size(), 1u);
    EXPECT_TRUE(Mapped("libvelkor_mapweb"));
    EXPECT_TRUE(Mapped("libQt6WebEngineCore"));

    QTest::qWait(1000);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/map-first-open.png")));

    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
}
