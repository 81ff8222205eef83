// Engine reports posted as events that own their payloads: delivery in
// posting order, the drain that drops WM_PLAY_NEXT, and the payloads freed
// whether handled, dropped or never delivered (the sanitizer build checks
// for leaks).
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
#include "engine/EngineMessages.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "media/GSensorHeader.h"
#include "ui/logic/ProfileFile.h"

namespace {

// The controller with the list's and the panels' handlers recorded.
class RecordingController : public MainController {
public:
    using MainController::MainController;
    std::vector<std::string> handled;
    void OnPlayNext(int index) override { handled.push_back("PlayNext " + std::to_string(index)); }
    void OnGpsSample(void* sample) override
    {
        handled.push_back("Gps " + std::to_string(static_cast<_GpsValEntry*>(sample) != nullptr));
    }
};

}  // namespace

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
    RecordingController ctl(view, engine, services, settings);

    ReportReceiver receiver;
    EngineReportPump pump(&receiver,
                          [&](uint32_t message, uintptr_t w, intptr_t l) { ctl.OnEngineMessage(message, w, l); });
    receiver.pump = &pump;
    view.onDrain = [&] { pump.Drain(); };
    EngineNotifySink sink(&receiver);
    ctl.Source().m_chSourceKind = 'C';

    sink.PostNotify(WM_PLAY_NEXT, 0, 4);
    sink.PostNotify(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(new _GpsValEntry{}));
    sink.PostNotify(WM_SOURCE_LOST, 0, 0);
    // The loss comes first here, as the card monitor reports it directly.
    ctl.OnEngineMessage(WM_SOURCE_LOST, 0, 0);
    EXPECT_EQ(ctl.handled, (std::vector<std::string>{"Gps 1"}));
    // The second loss, delivered by the drain inside the first, did nothing.
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "StopSource"), 1);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(ctl.handled, (std::vector<std::string>{"Gps 1"}));
}
