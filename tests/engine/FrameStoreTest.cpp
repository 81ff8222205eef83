/*
 * Checks the video and audio frame stores, mostly through the base they share: a fixed storage
 * that StoreFrame fills through a write pointer held by the caller, and a queue of _frame_t
 * records beside it. Init has to succeed first, because without storage taking, peeking and
 * storing all fail. TakeStorage hands out the start of the storage and empties the queue, while
 * Get removes one record and PeekStorage leaves the count as it is. Reset returns the position to
 * -1 and raises the sync event only if Init switched sync on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/CABuffer2.h"
#include "engine/CVBuffer2.h"

namespace {

// Makes Init fail on demand, so the path without storage can be reached without exhausting memory.
uint8_t* FailingAlloc(size_t) { return nullptr; }
void NoFree(uint8_t*) {}

TEST(FrameStoreTest, InitTakeAndPositions)
{
    CVBuffer2 video;
    EXPECT_EQ(video.GetPosition(0), -1);
    ASSERT_TRUE(video.Init(CVBuffer2::kStorageSize, CVBuffer2::kParam, 1));
    EXPECT_EQ(video.GetStorageSize(), 0x300000u);
    EXPECT_EQ(video.GetParam(), 0x40000);
    EXPECT_EQ(video.GetSync(), 1);
    EXPECT_EQ(video.GetPosition(0), -1);
    EXPECT_EQ(video.GetPosition(1), -1);

    // The fields get nonzero values first, so a zero after the take can only come from
    // TakeStorage.
    _frame_t f;
    f.fspeed = 7;
    f.fsize = 99;
    f.ftype = ft_mjpeg;
    f.ftime = 1234;
    ASSERT_TRUE(video.TakeStorage(&f));
    EXPECT_EQ(f.fdata, video.GetStorage());
    EXPECT_EQ(f.fsize, 0u);
    EXPECT_EQ(f.ftype, 0u);
    EXPECT_EQ(f.ftime, 0u);
    EXPECT_EQ(f.fspeed, 7u) << "fspeed is left as it was";
    EXPECT_EQ(video.GetPosition(0), 0);

    _frame_t g;
    ASSERT_TRUE(video.TakeStorage(&g));
    EXPECT_EQ(g.fdata, f.fdata) << "every take restarts from the storage start";

    video.Reset();
    EXPECT_EQ(video.GetPosition(0), -1);
    EXPECT_TRUE(video.TakeSyncSignal()) << "Reset signals the sync event when sync is set";
    EXPECT_FALSE(video.TakeSyncSignal()) << "auto-reset";
}

TEST(FrameStoreTest, FailedInitLeavesNoStorage)
{
    CABuffer2 audio;
    audio.SetAllocator(FailingAlloc, NoFree);
    EXPECT_FALSE(audio.Init(CABuffer2::kStorageSize, CABuffer2::kParam, 1));
    _frame_t f;
    // Any non-null address will do here: the failed take has to overwrite it with null, so a
    // caller can't go on with a stale pointer.
    f.fdata = reinterpret_cast<uint8_t*>(&f);
    f.fspeed = 3;
    EXPECT_FALSE(audio.TakeStorage(&f));
    EXPECT_EQ(f.fdata, nullptr);
    EXPECT_EQ(f.fspeed, 3u);
    EXPECT_FALSE(audio.PeekStorage(&f));
    uint8_t* wp = nullptr;
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(audio.StoreFrame(&wp, data, 4), nullptr) << "no storage: nothing is copied";
}

// The write pointer goes back to the start once a frame ends at or beyond the
// wrap mark; the largest frame the reader passes always fits behind the mark.
TEST(FrameStoreTest, StoreFrameWrapsAtTheMarkAndNeverWritesPastTheEnd)
{
    struct Case {
        bool video;
        uint32_t wrapMark;
        uint32_t tail;  // largest frame that fits behind the mark
    };
    // Mark and tail add up to the storage size: 0xC0000 + 0x240000 = 0x300000 for video, 352800 +
    // 88200 = 441000 for audio.
    for (const Case c : {Case{true, 0xC0000u, 0x240000u}, Case{false, 352800u, 88200u}}) {
        CVBuffer2 v;
        CABuffer2 a;
        CBuffer2& store = c.video ? static_cast<CBuffer2&>(v) : static_cast<CBuffer2&>(a);
        ASSERT_TRUE(store.Init(c.video ? CVBuffer2::kStorageSize : CABuffer2::kStorageSize, 0x40000, 1));
        EXPECT_EQ(store.GetWrapMark(), c.wrapMark);
        EXPECT_EQ(store.GetWrapMark() + c.tail, store.GetStorageSize());
        _frame_t f;
        ASSERT_TRUE(store.TakeStorage(&f));
        uint8_t* start = f.fdata;
        // One byte more than the tail, because the write pointer below starts one byte before the
        // mark: wrapMark - 1 + tail + 1 is exactly the storage size.
        std::vector<uint8_t> big(c.tail + 1, 0xAB);

        // The highest write pointer lies just below the mark; the largest
        // frame from there ends at the very end of the storage.
        std::vector<uint8_t> bigger(c.tail + 2, 0xAB);
        uint8_t* wp = start + c.wrapMark - 1;
        EXPECT_EQ(store.StoreFrame(&wp, bigger.data(), c.tail + 2), nullptr) << "one byte too many";
        // A refused frame must leave the write pointer where it was, so the next frame can still
        // use the place.
        EXPECT_EQ(wp, start + c.wrapMark - 1);
        uint8_t* got = store.StoreFrame(&wp, big.data(), c.tail + 1);
        EXPECT_EQ(got, start + c.wrapMark - 1);
        EXPECT_EQ(wp, start) << "past the mark: back to the start";

        wp = start;
        // 100 bytes from the start end far below the mark, so the pointer just moves on instead of
        // wrapping.
        got = store.StoreFrame(&wp, big.data(), 100);
        EXPECT_EQ(got, start);
        EXPECT_EQ(wp, start + 100);
        EXPECT_EQ(std::memcmp(start, big.data(), 100), 0);

        uint8_t outside = 0;
        uint8_t* bad = &outside;
        EXPECT_EQ(store.StoreFrame(&bad, big.data(), 1), nullptr) << "pointer outside the storage";
    }
}

TEST(FrameStoreTest, QueueKeepsRecordsInOrderAndTakeEmptiesIt)
{
    CVBuffer2 video;
    ASSERT_TRUE(video.Init(CVBuffer2::kStorageSize, CVBuffer2::kParam, 0));
    EXPECT_EQ(video.GetFrameLimit(), 3600);
    _frame_t a, b, out;
    a.findex = 1;
    b.findex = 2;
    video.Put(a);
    video.Put(b);
    EXPECT_EQ(video.GetCount(), 2);
    ASSERT_TRUE(video.PeekStorage(&out));
    EXPECT_EQ(video.GetCount(), 2) << "Peek keeps the queue";
    ASSERT_TRUE(video.Get(&out));
    EXPECT_EQ(out.findex, 1u);
    // One record is still queued after the Get, so the count of 0 below shows that the take itself
    // drops what is left.
    ASSERT_TRUE(video.TakeStorage(&out));
    EXPECT_EQ(video.GetCount(), 0);
    EXPECT_FALSE(video.Get(&out));
    video.Reset();
    EXPECT_FALSE(video.TakeSyncSignal()) << "sync off: no signal";
}

}  // namespace
