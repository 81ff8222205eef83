// Transport calls in random order from the caller's thread while the play,
// reader and next-file threads run: nothing may hang or crash (run under
// ThreadSanitizer too). VELKOR_STRESS_SECONDS sets the length of the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include "fixtures/FakeDecoder.h"
#include "fixtures/NullAudioSink.h"
#include "fixtures/RecordingPlayer.h"
#include "fixtures/RecordingVideoOutput.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

// Drives one player through randomly drawn transport calls while a watchdog thread times each of
// them. The two threads share three atomics: callStart holds the tick at which the running call
// began, or 0 between calls, currentOp names the call and done ends the watchdog. After the timed
// loop the player is stopped and its codecs closed, still under the watchdog, and only then are
// the results checked.
TEST(PlaybackStressTest, RandomTransportCallsNeverHang)
{
    const char* env = std::getenv("VELKOR_STRESS_SECONDS");
    const unsigned seconds = env ? static_cast<unsigned>(std::atoi(env)) : 10;
    const unsigned seed = static_cast<unsigned>(velkor::TickCountMs());
    std::printf("seed %u, %u s\n", seed, seconds);
    std::mt19937 rng(seed);

    // Keep the traces of the play loop out of the log.
    velkor::SetTraceHook([](const velkor::TraceLine&) {});

    auto library = std::make_shared<FakeDecoder::Library>();
    std::vector<ListFileInfo> list;
    for (int i = 0; i < 4; ++i) {
        FakeDecoder::File f;
        f.fps = 30;
        // 45, 60, 75 and 90 frames, that is 1.5 to 3 s at 30 fps, short enough for file ends to
        // fall among the calls.
        f.frames = 45 + 15 * i;
        if (i == 2) f.openResult = 9;  // one entry never opens
        const std::string path = "s" + std::to_string(i) + ".avi";
        library->Add(path, f);
        list.push_back({path, 1});
    }
    FakeDecoder a(library), b(library);
    RecordingVideoOutput video;
    NullAudioSink audio;
    auto player = std::make_unique<RecordingPlayer>(&video, &audio);
    player->SetCodecs(&a, &b);
    player->SetPlayList(list);
    ASSERT_EQ(player->PlayIndex(0), 0);

    // A call that does not return within 20 s is a hang.
    std::atomic<uint64_t> callStart{0};
    std::atomic<int> currentOp{-1};
    std::atomic<bool> done{false};
    // Once this thread runs, use EXPECT rather than ASSERT: an early return would destroy a
    // joinable std::thread, which terminates the process.
    std::thread watchdog([&] {
        while (!done.load()) {
            // Read once: if callStart went to 0 between the test and the subtraction, the whole
            // tick count would pass for a hang.
            const uint64_t start = callStart.load();
            if (start && velkor::TickCountMs() - start > 20000) {
                std::fprintf(stderr, "hang in operation %d (seed %u)\n", currentOp.load(), seed);
                std::abort();
            }
            velkor::SleepMs(100);
        }
    });

    const uint64_t end = velkor::TickCountMs() + seconds * 1000ull;
    int calls = 0;
    while (velkor::TickCountMs() < end) {
        const int op = static_cast<int>(rng() % 12);
        // Stored before callStart, so that a hang is reported under its own operation.
        currentOp.store(op);
        callStart.store(velkor::TickCountMs());
        switch (op) {
        case 0:
        case 1:
            player->Play();
            break;
        case 2:
            player->Pause();
            break;
        case 3:
            player->Stop();
            break;
        case 4:
        case 5:
            // Frames 0 to 119, so some targets lie past the end of even the longest file (90
            // frames).
            player->Seek(static_cast<int>(rng() % 120));
            break;
        case 6:
            player->SetSpeed(static_cast<int>(rng() % 9));
            break;
        case 7:
            // -1 to 3: before the list, or any entry, including entry 2, which fails to open.
            player->PlayIndex(static_cast<int>(rng() % 5) - 1);
            break;
        case 8:
            // The start may come after the end, as in (3, 1).
            player->SetPlayRange(static_cast<int>(rng() % 4), static_cast<int>(rng() % 4));
            break;
        case 9:
            player->SetSpeed(4);
            break;
        case 10:
            player->SetPlayList(list);
            break;
        case 11:
            audio.SetMode(rng() % 2 ? NullAudioSink::Mode::RealTime : NullAudioSink::Mode::Frozen);
            break;
        }
        // Cleared before the sleep, so that idle time is not counted as part of a call.
        callStart.store(0);
        ++calls;
        velkor::SleepMs(rng() % 40);
    }
    // Stop, the wait and the close share one allowance of 20 s.
    callStart.store(velkor::TickCountMs());
    player->Stop();
    EXPECT_TRUE(player->WaitStopped(20000));
    player->CloseCodecs();
    callStart.store(0);
    // Must precede the join, which would otherwise never return; the watchdog notices within about
    // 100 ms.
    done.store(true);
    watchdog.join();
    velkor::SetTraceHook(nullptr);
    EXPECT_GT(calls, 10);
    EXPECT_EQ(a.Overlaps() + b.Overlaps(), 0) << "a codec used by two threads at once";
    EXPECT_EQ(player->GetPlayState(), PlayCtrl::kStateIdle);
}

}  // namespace
