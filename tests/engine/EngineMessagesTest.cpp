// The engine's report contract: which messages own a heap payload, and that
// FreeNotifyPayload frees exactly those (a wrong type, a double free or a
// free of a plain value fails under AddressSanitizer; a payload left behind
// fails the leak check at exit).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/NotifyTarget.h"
#include "engine/EngineMessages.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "engine/SnapshotFailure.h"
#include "engine/ZTCtrl.h"
#include "media/GSensorHeader.h"

namespace {

struct Case {
    uint32_t message;
    bool owns;
    intptr_t lParam;  // for a message without a payload: a value it carries
};

uint8_t g_markBlock[16];  // stands in for a user block in the audio window

std::vector<Case> EveryMessage()
{
    auto* samples = new GSensorSampleArray(40);
    auto* header = new GSensorHeader;
    header->size = 320;
    return {
        {WM_PLAY_ENDED, false, 0},
        {WM_JOB_FINISHED, false, 0},
        {WM_JOB_PROGRESS, false, 0},
        {WM_PLAY_NEXT, false, 3},
        {WM_GPS_SAMPLE, true, reinterpret_cast<intptr_t>(new _GpsValEntry{12, 1, 51.5, -0.1, 40, 90})},
        {WM_PLAYER_ERROR, false, -9},
        {WM_REPAIR_COMPLETE, false, 0},
        {WM_GPS_CLEAR, false, 0},
        {WM_GSENSOR_DATA, true, reinterpret_cast<intptr_t>(samples)},
        {WM_GSENSOR_HEADER, true, reinterpret_cast<intptr_t>(header)},
        {WM_PLAY_POSITION, false, 1799},
        {WM_POSITION_RANGE, false, 1800},
        {WM_POSITION_REDRAW, false, 0},
        {WM_GSENSOR_CLOSED, false, 0},
        {WM_MAP_CLOSED, false, 0},
        {WM_DOCK_CHILD, false, 0},
        {WM_SOURCE_LOST, false, 0},
        {WM_SAVE_STARTED, false, 0},
        {WM_EVENT_MARK, false, reinterpret_cast<intptr_t>(g_markBlock)},
        {WM_JOB_NOTICE, false, JOB_NOTICE_DISK_FULL},
        {WM_SNAPSHOT_FAILED, true, reinterpret_cast<intptr_t>(new SnapshotFailure{"/p/shot.jpg", 28})},
    };
}

// Keeps what is posted, as a window's queue does until it is drained.
class QueueTarget : public NotifyTarget {
public:
    void PostNotify(uint32_t message, uintptr_t, intptr_t lParam) override { posted.push_back({message, lParam}); }
    std::vector<std::pair<uint32_t, intptr_t>> posted;
};

}  // namespace

TEST(EngineMessagesTest, FreeNotifyPayloadFreesExactlyWhatAMessageOwns)
{
    std::set<uint32_t> ids;
    for (const Case& c : EveryMessage()) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(ids.insert(c.message).second) << "id used twice";
        EXPECT_EQ(NotifyOwnsPayload(c.message), c.owns);
        FreeNotifyPayload(c.message, c.lParam);
    }
    // A message the engine does not post, with a value that is no pointer.
    FreeNotifyPayload(9027, 12345);
    EXPECT_EQ(g_markBlock[0], 0);
}

TEST(EngineMessagesTest, NullPayloadsAreLeftAlone)
{
    for (uint32_t message : {WM_GPS_SAMPLE, WM_GSENSOR_DATA, WM_GSENSOR_HEADER, WM_SNAPSHOT_FAILED})
        FreeNotifyPayload(message, 0);
}

TEST(EngineMessagesTest, QueueDrainedAtShutdownFreesEveryPayload)
{
    QueueTarget target;
    ZTCtrl ctrl;
    ctrl.SetNotifyTarget(&target);
    const std::vector<Case> cases = EveryMessage();
    for (const Case& c : cases) ctrl.PostNotify(c.message, c.lParam);
    ctrl.SendNotify(WM_GPS_SAMPLE, reinterpret_cast<intptr_t>(new _GpsValEntry{}));
    ASSERT_EQ(target.posted.size(), cases.size() + 1);
    for (const auto& [message, lParam] : target.posted) FreeNotifyPayload(message, lParam);
}

TEST(EngineMessagesTest, PostWithoutNotifyTargetFreesThePayload)
{
    ZTCtrl ctrl;
    for (const Case& c : EveryMessage()) ctrl.PostNotify(c.message, c.lParam);
    ctrl.SendNotify(WM_GSENSOR_HEADER, reinterpret_cast<intptr_t>(new GSensorHeader));
}
