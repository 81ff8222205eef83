// The reader's reads from a card: the frames and sound chunks of a
// recording laid out as the recorder writes them go from the device
// straight into the player's data windows; only the partial sectors at the
// ends of a chunk pass through the card window's one-sector cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/samplecard/RecordingCardBuilder.h"
#include "card/TDiskSystem.h"
#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "fixtures/ZTEngineRig.h"

namespace {

constexpr int kDrive = 1;
constexpr char kLetter = 'D';

}  // namespace

TEST(CardReadAheadTest, ChunksAreReadIntoTheDataWindowsWithoutACopy)
{
    struct Case {
        const char* what;
        bool sectorChunks;
        uint32_t minFrameBytes;
    } cases[] = {
        {"sector-aligned chunks, as the recorder writes them", true, 40000},
        {"chunks packed one after another", false, 30001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCardBuilder card;
        RecordingSpec spec;
        spec.fps = 10;
        spec.seconds = 2;
        spec.sectorChunks = c.sectorChunks;
        spec.minFrameBytes = c.minFrameBytes;
        ASSERT_EQ(card.AddRecording(spec), 0);

        velkor::FakeRawDiskBackend fake;
        fake.AddCard(kDrive, card.Card());
        fake.AddVolume(kLetter, kDrive);
        velkor::ScopedRawDiskBackend scoped(fake);
        ZTEngineRig rig;
        MediaPlayCtrl* p = rig.player;
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(rig.OpenCard(DrivePath(kLetter)).files, 1);
        ASSERT_EQ(ZT_PlayIndex(p, 0), 0);
        ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 1, 5000));

        fake.ClearCalls();
        ASSERT_TRUE(ZT_Play(p));
        ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 20000));
        ZT_Pause(p);

        // What the read-ahead read: straight into a window, or one sector
        // into the cache. Its thread is the one that reads into the windows;
        // the pictures shown paused, before Play and after the end, are
        // read by other threads into buffers of their own.
        const auto reads = fake.Reads();
        const auto intoWindow = [&](const velkor::FakeRawDiskBackend::Call& r) {
            return p->InDataWindows(reinterpret_cast<const void*>(r.memory), r.size);
        };
        const auto first = std::find_if(reads.begin(), reads.end(), intoWindow);
        ASSERT_NE(first, reads.end());
        uint64_t straight = 0, cached = 0;
        size_t largeElsewhere = 0;
        for (const auto& r : reads) {
            if (r.thread != first->thread) continue;
            if (intoWindow(r))
                straight += r.size;
            else if (r.size == 512)
                cached += r.size;
            else
                ++largeElsewhere;
        }
        EXPECT_EQ(largeElsewhere, 0u);
        const uint64_t chunks = spec.fps * spec.seconds + spec.seconds;
        EXPECT_GT(straight, uint64_t(spec.fps * spec.seconds - 1) * (c.minFrameBytes - 1024));
        // At most the two partial end sectors of each chunk and its header.
        EXPECT_LE(cached, chunks * 3 * 512);
        ZT_Close(p);
        ZT_StopSource(rig.ctrl);
        ZT_CloseDisk();
        TDiskSystem::Global().CloseDevice();  // before the fake disk goes
    }
}
