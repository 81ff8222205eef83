// The speed label drawn from its cache while both channels play: speed,
// display size, channel choice and turn change from the caller's thread,
// which also repaints, while the play thread draws (run under
// ThreadSanitizer too). VELKOR_STRESS_SECONDS sets the length of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/ZTEngineRig.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

TEST(SpeedLabelStressTest, SpeedAndSizeChangeWhileBothChannelsPlayAndRepaint)
{
    const char* env = std::getenv("VELKOR_STRESS_SECONDS");
    const unsigned seconds = env ? static_cast<unsigned>(std::atoi(env)) : 4;
    const unsigned seed = static_cast<unsigned>(velkor::TickCountMs());
    std::printf("seed %u, %u s\n", seed, seconds);
    std::mt19937 rng(seed);
    velkor::SetTraceHook([](const velkor::TraceLine&) {});

    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.width = 1280;
    spec.height = 480;  // both cameras side by side
    spec.fps = 10;
    spec.seconds = 3;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(card.AddRecording(spec), i);

    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string drive = rig.AddCardImage(card.Card(), "label_stress");
    ASSERT_FALSE(drive.empty());
    ASSERT_EQ(rig.OpenCard(drive), (ZTEngineRig::CardOpen{0, 0, 1, 2}));
    ASSERT_EQ(ZT_PlayIndex(p, 0), 0);
    ZT_SetChannelMode(rig.ctrl, 3);
    ASSERT_TRUE(ZT_Play(p));

    const uint64_t end = velkor::TickCountMs() + seconds * 1000ull;
    int calls = 0;
    while (velkor::TickCountMs() < end) {
        switch (rng() % 7) {
        case 0:
        case 1:
            ZT_SetSpeed(p, int(rng() % 9));
            break;
        case 2:
            rig.ctrl->SetDisplaySize(320 + int(rng() % 960), 240 + int(rng() % 480));
            break;
        case 3:
            ZT_RedrawVideo();
            break;
        case 4:
            ZT_SetChannelMode(rig.ctrl, int(rng() % 4));
            break;
        case 5:
            rig.ctrl->SetRotate180(int(rng() % 2));
            break;
        case 6:
            if (!ZT_IsPlaying(p)) {
                ZT_PlayIndex(p, 0);
                ZT_Play(p);
            }
            break;
        }
        ++calls;
        velkor::SleepMs(rng() % 15);
    }
    ZT_Stop(p);
    velkor::SetTraceHook(nullptr);
    EXPECT_GT(calls, 10);
    EXPECT_GT(rig.log.Count(WM_PLAY_POSITION), 0u);
}
