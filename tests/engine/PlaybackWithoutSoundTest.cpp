// A card's play list played to its end through the flat interface when the
// sound device cannot be opened (the platform has no device at all, as SDL
// without a usable driver), with Fast and Slow asked for right after Play,
// during play and just before a hand-over. Every file is reached, the end
// report comes, and the play thread leaves without a trace loop behind it.
// Test thread; the engine's threads post to the rig's message log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/samplecard/RecordingCardBuilder.h"
#include "engine/CAudioRender.h"
#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/ZTEngineRig.h"
#include "platform/Clock.h"
#include "platform/SoundDevice.h"
#include "platform/Trace.h"

namespace {

const std::string kNoVideo = "PlayCtrl::ProcessBufferMode - @@@@@@@@@@@@@ No Video DATA @@@@@@@@@@@@@ \n";

// Two 3 s recordings of one group with sound, then one that was never
// closed (no index, no frame count), which the list passes over.
constexpr int kDamagedIndex = 2;

struct SpeedCase {
    const char* name;
    int firstFile;
    unsigned startMs;  // the first change this long after Play
    int step;          // +1 Fast, -1 Slow, 300 ms apart
    int presses;
};

const SpeedCase kCases[] = {
    {"Fast once right after Play", 0, 300, +1, 1},
    // A second of sound refused at normal speed is still held at the change.
    {"Fast once during play", 0, 1500, +1, 1},
    {"Fast twice during play", 0, 1500, +1, 2},
    // The next file's first second is already on hand.
    {"Fast once just before the hand-over", 0, 2800, +1, 1},
    {"Slow four times during play", 1, 2000, -1, 4},
};

size_t NoVideoTraces(const velkor::TraceCapture& traces) { return traces.Count(kNoVideo); }

}  // namespace

TEST(PlaybackWithoutSoundTest, TheListEndsAtEverySpeed)
{
    velkor::SetSoundDeviceFactory([] { return std::unique_ptr<velkor::SoundDevice>(); });
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.width = 640;
    spec.height = 240;
    spec.fps = 30;
    spec.seconds = 3;
    ASSERT_EQ(card.AddGroup(1, 2, spec).size(), 2u);
    RecordingSpec damaged = spec;
    damaged.group = 2;
    damaged.writeIndex = false;
    damaged.avihTotalFrames = 0;
    RecordingCardBuilder::AddSeconds(damaged.startTime, 600);
    ASSERT_EQ(card.AddRecording(damaged), kDamagedIndex);

    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(ZTCtrl::AudioOutput().HasBuffer()) << "the sound device opened after all";
    const std::string drive = rig.AddCardImage(card.Card(), "without_sound");
    ASSERT_FALSE(drive.empty());
    ASSERT_EQ(rig.OpenCard(drive), (ZTEngineRig::CardOpen{0, 0, 1, kDamagedIndex + 1}));

    for (const SpeedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ZT_SetSpeed(p, 4);
        ASSERT_EQ(ZT_PlayIndex(p, c.firstFile), 0);
        rig.log.WaitQuiet(200, 2000);
        rig.log.Clear();
        velkor::TraceCapture traces;
        const uint64_t playAt = velkor::TickCountMs();
        ASSERT_TRUE(ZT_Play(p));
        int speed = 4;
        for (int i = 0; i < c.presses; ++i) {
            velkor::SleepMs(static_cast<unsigned>(
                std::max<int64_t>(0, int64_t(playAt + c.startMs + 300u * i) - int64_t(velkor::TickCountMs()))));
            speed += c.step;
            ZT_SetSpeed(p, speed);
        }
        // At most 8 s of media at a fifth of the speed, with room for a
        // loaded machine; without the mend the list never ends.
        ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 30000)) << "the list did not end";
        const uint64_t endedAfter = velkor::TickCountMs() - playAt;
        for (int i = 0; i < 200 && ZT_IsPlaying(p); ++i) velkor::SleepMs(10);
        EXPECT_FALSE(ZT_IsPlaying(p));

        // Every file after the first was reached, the damaged one too.
        std::vector<intptr_t> next;
        for (const auto& r : rig.log.Of(WM_PLAY_NEXT)) next.push_back(r.lParam);
        std::vector<intptr_t> expected;
        for (int f = c.firstFile + 1; f <= kDamagedIndex; ++f) expected.push_back(f);
        EXPECT_EQ(next, expected);
        EXPECT_EQ(rig.log.Count(WM_PLAY_ENDED), 1u);

        // The play thread has left: no more traces of a loop without
        // pictures, which ran at most for the passes of the list's play.
        const size_t noVideo = NoVideoTraces(traces);
        velkor::SleepMs(300);
        EXPECT_EQ(NoVideoTraces(traces), noVideo) << "the play loop still runs after the end";
        std::printf("[%s] ended after %llu ms, %zu passes without a picture\n", c.name,
                    static_cast<unsigned long long>(endedAfter), noVideo);
    }
    velkor::SetSoundDeviceFactory(nullptr);
}
