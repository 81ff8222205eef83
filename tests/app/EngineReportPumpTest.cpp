// Engine reports posted as events that own their payloads: delivery in
// posting order, the drain that drops WM_PLAY_NEXT (with the controller's
// table handing the others to their parts), and the payloads freed whether
// handled, dropped or never delivered (the sanitizer build checks for
// leaks).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "MainFakes.h"
#include "ReportReceiver.h"
#include "app/windows/EngineNotifySink.h"
#include "app/windows/EngineReportEvent.h"
#include "app/windows/EngineReportPump.h"
#include "app/logic/MainController.h"
#include "app/logic/MainPanels.h"
#include "engine/EngineMessages.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "media/GSensorHeader.h"
#include "ui/logic/ProfileFile.h"

TEST(EngineReportPumpTest, DeliversInOrderAndTheDrainDropsPlayNext)
{
    ReportReceiver receiver;
    std::vector<std::string> seen;
    EngineReportPump pump(&receiver, [&](uint32_t message, uintptr_t, intptr_t lParam) {
        seen.push_back(std::to_string(message) + ":" + std::to_string(lParam != 0));
    });
    receiver.pump = &pump;
    EngineNotifySink sink(&receiver);

    sink.PostNotify(WM_POSITION_RANGE, 0, 0);
    sink.PostNotify(WM_PLAY_NEXT, 0, 1);
    sink.PostNotify(WM_GSENSOR_DATA, 0, reinterpret_cast<intptr_t>(new GSensorSampleArray(3)));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(seen, (std::vector<std::string>{"8038:0", "8027:1", "8035:1"}));

    seen.clear();
    sink.PostNotify(WM_PLAY_NEXT, 0, 2);
    sink.PostNotify(WM_GSENSOR_HEADER, 0, reinterpret_cast<intptr_t>(new GSensorHeader{}));
    sink.PostNotify(WM_POSITION_REDRAW, 0, 0);
    pump.Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"8036:1", "8039:0"}));
    // Nothing of it is left waiting.
    seen.clear();
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(seen.empty());

    // Reports still waiting when the window goes are freed with it.
    sink.PostNotify(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(new _GpsValEntry{}));
    sink.PostNotify(WM_GSENSOR_DATA, 0, reinterpret_cast<intptr_t>(new GSensorSampleArray(2)));
}

TEST(EngineReportPumpTest, SourceLostDropsAWaitingPlayNextAndHandlesAWaitingGpsSample)
{
    const std::string dir = testing::TempDir() + "pump-settings";
    ProfileFile settings(dir + "/Default_Folder.ini");
    FakeMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    MainController ctl(view, engine, services, settings);
    // The GPS information area shown: a sample's longitude reaches its text.
    ctl.Panels().ShowMapInfoArea(true);

    // The reports the window hands to the controller.
    std::vector<uint32_t> handled;
    ReportReceiver receiver;
    EngineReportPump pump(&receiver, [&](uint32_t message, uintptr_t w, intptr_t l) {
        handled.push_back(message);
        ctl.OnEngineMessage(message, w, l);
    });
    receiver.pump = &pump;
    view.onDrain = [&] { pump.Drain(); };
    EngineNotifySink sink(&receiver);
    ctl.Source().m_chSourceKind = 'C';

    sink.PostNotify(WM_PLAY_NEXT, 0, 4);
    sink.PostNotify(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(new _GpsValEntry{0, 1, 50.0, 10.0, 30.0, 0.0}));
    sink.PostNotify(WM_SOURCE_LOST, 0, 0);
    // The loss comes first here, as the card monitor reports it directly.
    ctl.OnEngineMessage(WM_SOURCE_LOST, 0, 0);
    EXPECT_EQ(handled, (std::vector<uint32_t>{WM_GPS_SAMPLE, WM_SOURCE_LOST}));
    EXPECT_EQ(ctl.Panels().GpsLabel(MainPanels::Longitude).Text().rfind("10.0000 E", 0), 0u);
    // The second loss, delivered by the drain inside the first, did nothing.
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "StopSource"), 1);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(handled, (std::vector<uint32_t>{WM_GPS_SAMPLE, WM_SOURCE_LOST}));
}
