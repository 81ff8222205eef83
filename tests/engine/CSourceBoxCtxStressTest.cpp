// Stops of the card-job worker during a job, on a generated card whose
// fake disk holds one write until the test lets it go: a stop that gives up
// waiting leaves the job its device and data until its thread has ended
// (and the worker's destruction waits for it); a stop that waits ends a
// delete after the file it is writing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include "engine/AviEventCodes.h"
#include "engine/CSourceBoxCtx.h"
#include "engine/EngineMessages.h"
#include "fixtures/CardJobRig.h"

namespace {

using Ids = std::vector<uint32_t>;

RecordingSpec Small(uint8_t second)
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 2;
    s.seconds = 1;
    s.startTime[5] = second;
    return s;
}

// A fake disk whose write covering one address waits until released.
class GatedDisk : public velkor::FakeRawDiskBackend {
public:
    void BlockWriteAt(uint64_t address)
    {
        std::lock_guard<std::mutex> lock(m_gate);
        m_target = address;
        m_armed = true;
    }
    bool WaitBlocked(unsigned ms)
    {
        std::unique_lock<std::mutex> lock(m_gate);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_blocked; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_gate);
        m_released = true;
        m_cv.notify_all();
    }
    int64_t WriteSome(int handle, const void* data, size_t count, uint64_t position, int* error) override
    {
        {
            std::unique_lock<std::mutex> lock(m_gate);
            if (m_armed && position <= m_target && m_target < position + count) {
                m_armed = false;
                m_blocked = true;
                m_cv.notify_all();
                m_cv.wait(lock, [&] { return m_released; });
            }
        }
        return FakeRawDiskBackend::WriteSome(handle, data, count, position, error);
    }

private:
    std::mutex m_gate;
    std::condition_variable m_cv;
    uint64_t m_target = 0;
    bool m_armed = false, m_blocked = false, m_released = false;
};

struct Worker {
    explicit Worker(CardJobRig& rig) : box(&rig.owner) { box.SetVolumePath("\\\\.\\E:"); }
    CSourceBoxCtx box;
};

}  // namespace

TEST(CSourceBoxCtxStressTest, AStopThatGivesUpLeavesTheJobItsDeviceUntilItEnds)
{
    JobCardBuilder card;
    for (int i = 0; i < 3; ++i) card.Place(i, Small(uint8_t(i)), 0x02);
    CardJobRig rig(card);
    GatedDisk gated;
    gated.AddCard(CardJobRig::kDrive, card.Card(), CardJobRig::kLetter);
    velkor::ScopedRawDiskBackend scoped(gated);
    gated.BlockWriteAt(card.FileAddress(0));

    auto w = std::make_unique<Worker>(rig);
    std::vector<GroupJob> jobs = {MakeJob(0, 0, 3)};
    w->box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_DELETE_BY_GROUP);
    ASSERT_TRUE(w->box.Start());
    ASSERT_TRUE(gated.WaitBlocked(20000));
    EXPECT_FALSE(w->box.Start());  // one job at a time

    EXPECT_FALSE(w->box.Stop(50));
    EXPECT_FALSE(w->box.HasThread());
    w->box.CloseDevice();
    EXPECT_FALSE(w->box.IsDeviceOpen());
    EXPECT_EQ(gated.OpenHandles(), 1u);  // still the job's
    // No second job on the card while the first one still writes.
    w->box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_UNLOCK_BY_GROUP);
    EXPECT_FALSE(w->box.Start());
    EXPECT_EQ(gated.OpenHandles(), 1u);

    // The worker may be destroyed meanwhile: it waits for the thread.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gated.Release();
    });
    const auto t0 = std::chrono::steady_clock::now();
    w.reset();
    const auto waited = std::chrono::steady_clock::now() - t0;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(gated.OpenHandles(), 0u);
    // The job saw the stop after its blocked write: one file wiped, and
    // nothing reported after the stop.
    EXPECT_EQ(gated.ChangedSectors(CardJobRig::kDrive, card.Card()),
              (std::set<uint64_t>{card.DataStart() + 8192, card.FileAddress(0)}));
    EXPECT_TRUE(rig.owner.Ids().empty());
}

TEST(CSourceBoxCtxStressTest, AStopThatWaitsEndsTheDeleteAfterTheCurrentFile)
{
    JobCardBuilder card;
    for (int i = 0; i < 3; ++i) card.Place(i, Small(uint8_t(i)), 0x02);
    CardJobRig rig(card);
    GatedDisk gated;
    gated.AddCard(CardJobRig::kDrive, card.Card(), CardJobRig::kLetter);
    velkor::ScopedRawDiskBackend scoped(gated);
    gated.BlockWriteAt(card.FileAddress(1));

    Worker w(rig);
    std::vector<GroupJob> jobs = {MakeJob(0, 0, 3)};
    w.box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_DELETE_BY_GROUP);
    ASSERT_TRUE(w.box.Start());
    ASSERT_TRUE(gated.WaitBlocked(20000));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gated.Release();
    });
    w.box.CloseDevice();
    release.join();
    EXPECT_EQ(gated.OpenHandles(), 0u);
    EXPECT_EQ(rig.owner.Ids(), (Ids{WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_JOB_FINISHED}));
    EXPECT_EQ(gated.ChangedSectors(CardJobRig::kDrive, card.Card()),
              (std::set<uint64_t>{card.DataStart() + 8192, card.FileAddress(0), card.FileAddress(1)}));
}
