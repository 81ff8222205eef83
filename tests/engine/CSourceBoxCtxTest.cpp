// The card-job worker on generated cards: what a start scans, the messages
// of each job through the worker (with their failure paths) and the job
// that a second SetGroupEvent cannot replace. Stops during a job:
// CSourceBoxCtxStressTest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/LittleEndian.h"
#include "engine/AviEventCodes.h"
#include "engine/CSourceBoxCtx.h"
#include "engine/EngineMessages.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/ScratchPath.h"

namespace {

using Ids = std::vector<uint32_t>;

// A short recording of 2 frames a second. Group and start second are the parts the tests vary,
// because the play list is ordered by them.
RecordingSpec Small(uint8_t group, uint8_t second, uint32_t seconds = 1)
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 2;
    s.seconds = seconds;
    s.group = group;
    s.startTime[5] = second;
    return s;
}

// Has neither an index nor a frame count in its header, which gives the repair job something to
// do.
RecordingSpec Unfinished()
{
    RecordingSpec s = Small(1, 0, 2);
    s.writeIndex = false;
    s.avihTotalFrames = 0;
    return s;
}

// Polls every 2 ms. The condition is tested before the deadline, so a job that is already done
// succeeds even with a wait of 0; false means it was still not done after the given time.
bool WaitUntil(const std::function<bool()>& done, unsigned ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A worker over the rig's owner, with the rig's volume.
struct Worker {
    // The box keeps the address of the rig's owner, so the rig has to be declared before the
    // worker and outlive it.
    explicit Worker(CardJobRig& rig) : box(&rig.owner) { box.SetVolumePath("\\\\.\\E:"); }
    // False means either that the start was refused or that the thread didn't end in time. True
    // says only that the thread has ended, not that the job succeeded; that shows in the owner's
    // messages. The box still holds the ended thread until CloseDevice.
    bool Run(std::vector<GroupJob>& jobs, int code)
    {
        box.SetGroupEvent(jobs.data(), int(jobs.size()), code);
        if (!box.Start()) return false;
        return WaitUntil([&] { return box.ThreadEnded(); });
    }
    CSourceBoxCtx box;
};

// Counts the open calls logged since the last ClearCalls. A start that scans the card adds one, a
// start on a device already open adds none.
size_t Opens(const velkor::FakeRawDiskBackend& fake)
{
    size_t n = 0;
    for (const auto& c : fake.Calls()) n += c.kind == velkor::FakeRawDiskBackend::CallKind::Open;
    return n;
}

}  // namespace

// Runs each job on a card of its own, with and without a fault, and compares the complete list of
// messages in order. In the failing rows WM_PLAYER_ERROR comes last, but WM_JOB_FINISHED may stand
// before it: an unlock whose lock map can't be written posts both. A listener can't take the
// finish message alone as success.
TEST(CSourceBoxCtxTest, EachJobsMessagesThroughTheWorker)
{
    const std::string out = ScratchPath("worker-jobs");
    ::mkdir(out.c_str(), 0755);
    struct Case {
        const char* name;
        int code;
        bool unfinished;  // the card's recording (else a finished one, locked)
        // Applied after the worker is built and before it starts, so it can also undo what the
        // constructor set, such as the volume path. Null leaves the card and the worker as they
        // are.
        std::function<void(CardJobRig&, Worker&, JobCardBuilder&)> fault;
        Ids ids;
    };
    const std::vector<Case> cases = {
        {"save",
         AVI_EVENT_RECORD_BY_GROUP,
         false,
         nullptr,
         {WM_SAVE_STARTED, WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_JOB_FINISHED}},
        {"save without the card's volume",
         AVI_EVENT_RECORD_BY_GROUP,
         false,
         [](CardJobRig&, Worker& w, JobCardBuilder&) { w.box.SetVolumePath(""); },
         {WM_SAVE_STARTED, WM_PLAYER_ERROR}},
        {"save, card unreadable",
         AVI_EVENT_RECORD_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder& c) { r.fake.FailReadAt(c.FileAddress(0) + 1024); },
         {WM_SAVE_STARTED, WM_PLAYER_ERROR}},
        {"delete", AVI_EVENT_DELETE_BY_GROUP, false, nullptr, {WM_JOB_PROGRESS, WM_JOB_FINISHED}},
        {"delete, lock map not written",
         AVI_EVENT_DELETE_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder& c) { r.fake.FailWriteAt(c.DataStart() + 8192); },
         {WM_JOB_FINISHED, WM_PLAYER_ERROR}},
        {"delete, wipe fails",
         AVI_EVENT_DELETE_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder& c) { r.fake.FailWriteAt(c.FileAddress(0)); },
         {WM_PLAYER_ERROR}},
        {"unlock", AVI_EVENT_UNLOCK_BY_GROUP, false, nullptr, {WM_JOB_FINISHED}},
        {"unlock, lock map not written",
         AVI_EVENT_UNLOCK_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder& c) { r.fake.FailWriteAt(c.DataStart() + 8192); },
         {WM_JOB_FINISHED, WM_PLAYER_ERROR}},
        {"unlock, volume stays mounted",
         AVI_EVENT_UNLOCK_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.unmountAnswer = false; },
         {WM_PLAYER_ERROR}},
        {"repair",
         AVI_EVENT_REPAIR_BY_GROUP,
         true,
         nullptr,
         {WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_REPAIR_COMPLETE, WM_JOB_FINISHED}},
        {"repair refused",
         AVI_EVENT_REPAIR_BY_GROUP,
         true,
         [](CardJobRig& r, Worker&, JobCardBuilder& c) {
             // Zeroes four bytes at offset 504 of the recording on the fake disk. The repair then
             // gives the file up after its first progress message and reports no completion.
             uint8_t zero[4] = {};
             r.fake.PutData(CardJobRig::kDrive, c.FileAddress(0) + 504, zero, 4);
         },
         {WM_JOB_PROGRESS, WM_PLAYER_ERROR}},
        {"repair, write fails",
         AVI_EVENT_REPAIR_BY_GROUP,
         true,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.fake.FailWriteCall(1); },
         {WM_JOB_PROGRESS, WM_PLAYER_ERROR}},
        // What the card has not confirmed is not reported as done.
        {"delete, card not flushed",
         AVI_EVENT_DELETE_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.fake.FailFlush(); },
         {WM_JOB_PROGRESS, WM_PLAYER_ERROR}},
        {"unlock, card not flushed",
         AVI_EVENT_UNLOCK_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.fake.FailFlush(); },
         {WM_JOB_FINISHED, WM_PLAYER_ERROR}},
        {"repair, card not flushed",
         AVI_EVENT_REPAIR_BY_GROUP,
         true,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.fake.FailFlush(); },
         {WM_JOB_PROGRESS, WM_PLAYER_ERROR}},
        {"KML", AVI_EVENT_KML_BY_GROUP, false, nullptr, {WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_JOB_FINISHED}},
        {"KML without a player",
         AVI_EVENT_KML_BY_GROUP,
         false,
         [](CardJobRig& r, Worker&, JobCardBuilder&) { r.owner.playerSourceType = 0; },
         {WM_PLAYER_ERROR}},
        {"a code that no job has", AVI_EVENT_REPAIR, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobCardBuilder card;
        // The repair rows need the recording without an index; the other rows get a finished one
        // of 2 seconds.
        card.Place(0, c.unfinished ? Unfinished() : Small(1, 0, 2), 0x02);
        CardJobRig rig(card);
        Worker w(rig);
        if (c.fault) c.fault(rig, w, card);
        // The row's index in the table names its target, so the saves don't share files: the first
        // row writes to "/0" under the directory, the second to "/1". This works because c refers
        // to the element itself; a copy would have an unrelated address.
        std::vector<GroupJob> jobs = {MakeJob(0, 0, 1, out + "/" + std::to_string(&c - cases.data()))};
        ASSERT_TRUE(w.Run(jobs, c.code));
        EXPECT_EQ(rig.owner.Ids(), c.ids);
        // Whatever the fault was, the error message carries the same value, -9, so the listener
        // can't tell the causes apart by it.
        for (const auto& [id, l] : rig.owner.Messages()) {
            if (id == WM_PLAYER_ERROR) {
                EXPECT_EQ(l, -9);
            }
        }
        // The KML export reads through the player: no scan, no device.
        EXPECT_EQ(Opens(rig.fake), c.code == AVI_EVENT_KML_BY_GROUP ? 0u : 1u);
        // A job that reports its card writes done has flushed them first.
        if (!c.ids.empty() && c.ids.back() == WM_JOB_FINISHED && rig.fake.WriteCount() > 0) {
            // Finds the last write in the log and then looks for a flush from there on. A flush
            // that came before the last write doesn't count, since it says nothing about the data
            // written after it.
            const auto calls = rig.fake.Calls();
            size_t lastWrite = 0;
            for (size_t i = 0; i < calls.size(); ++i)
                if (calls[i].kind == velkor::FakeRawDiskBackend::CallKind::Write) lastWrite = i;
            bool flushed = false;
            for (size_t i = lastWrite; i < calls.size(); ++i)
                flushed = flushed || calls[i].kind == velkor::FakeRawDiskBackend::CallKind::Flush;
            EXPECT_TRUE(flushed);
        }
        // The thread has ended by now but is still held; closing drops it and gives back the
        // device handle.
        w.box.CloseDevice();
        EXPECT_EQ(rig.fake.OpenHandles(), 0u);
        EXPECT_FALSE(w.box.HasThread());
    }
}

// Three ways for a start to fail before any job runs: a card of another kind, a card without
// recordings and a drive that can't be opened. The owner hears nothing in these cases; the caller
// learns it from the return value.
TEST(CSourceBoxCtxTest, AFailedStartPostsNothing)
{
    {
        JobCardBuilder card;
        card.Place(0, Small(1, 0), 0x02);
        // Changed before the rig is built on the card, so the scan meets it from the start.
        card.Card().WriteAt(43, "FAT1", 4);  // not a recorder card
        CardJobRig rig(card);
        Worker w(rig);
        std::vector<GroupJob> jobs = {MakeJob(0, 0, 1)};
        w.box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_DELETE_BY_GROUP);
        // Starts at a value that isn't expected, so that the -7 below must come from the scan.
        int code = 1;
        EXPECT_FALSE(w.box.ScanCard(&code));
        EXPECT_EQ(code, -7);
        EXPECT_FALSE(w.box.Start());
        EXPECT_FALSE(w.box.HasThread());
        EXPECT_FALSE(w.box.IsDeviceOpen());
        EXPECT_EQ(rig.fake.OpenHandles(), 0u);
        EXPECT_TRUE(rig.owner.Ids().empty());
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
    }
    {
        // Here the scan itself works and finds nothing to do. Unlike the card of another kind,
        // whose device is closed again at once, this one stays open and the test has to close it.
        JobCardBuilder card;  // a recorder card without recordings
        CardJobRig rig(card);
        Worker w(rig);
        std::vector<GroupJob> jobs = {MakeJob(0, 0, 1)};
        w.box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_UNLOCK_BY_GROUP);
        EXPECT_FALSE(w.box.Start());
        EXPECT_TRUE(w.box.IsDeviceOpen());  // only the source's stop closes it
        w.box.CloseDevice();
        EXPECT_EQ(rig.fake.OpenHandles(), 0u);
        EXPECT_TRUE(rig.owner.Ids().empty());
    }
    {
        JobCardBuilder card;
        card.Place(0, Small(1, 0), 0x02);
        CardJobRig rig(card);
        // A drive that can't be opened gives -1, distinct from the -7 of a card that opens but
        // isn't the recorder's.
        rig.fake.SetOpenError(CardJobRig::kDrive);
        Worker w(rig);
        int code = 0;
        EXPECT_FALSE(w.box.ScanCard(&code));
        EXPECT_EQ(code, -1);
        std::vector<GroupJob> jobs = {MakeJob(0, 0, 1)};
        w.box.SetGroupEvent(jobs.data(), 1, AVI_EVENT_REPAIR_BY_GROUP);
        EXPECT_FALSE(w.box.Start());
        EXPECT_TRUE(rig.owner.Ids().empty());
    }
}

// The play list is sorted by group and then by start time, not by place on the card. Slot 1 is
// group 0xA and comes first; slots 2 and 0 are both group 0xB and follow by their seconds, 3
// before 5, which gives 1, 2, 0.
TEST(CSourceBoxCtxTest, StartScansAndListsTheFilesAsTheWindowsShowThem)
{
    JobCardBuilder card;
    card.Place(0, Small(0xB, 5), 0x02);
    card.Place(1, Small(0xA, 1), 0x02);
    card.Place(2, Small(0xB, 3), 0x02);
    CardJobRig rig(card);
    Worker w(rig);
    std::vector<GroupJob> jobs = {MakeJob(1, 0, 1)};
    ASSERT_TRUE(w.Run(jobs, AVI_EVENT_UNLOCK_BY_GROUP));
    EXPECT_TRUE(w.box.IsDeviceOpen());  // until the source is stopped
    EXPECT_EQ(w.box.GetDataStart(), card.DataStart());
    std::vector<int> order;
    for (const FileEntry& f : w.box.GetPlayList()) order.push_back(f.DirectoryIndex());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    // The stop forgets the file list and the data start, not the play list.
    w.box.CloseDevice();
    EXPECT_TRUE(w.box.GetFileList().empty());
    EXPECT_EQ(w.box.GetDataStart(), 0u);
    EXPECT_EQ(w.box.GetPlayList().size(), 3u);
}

// With files on disk as the player's source, an unlock restores the write permission of the file
// and leaves the card alone, even though the rig has one.
TEST(CSourceBoxCtxTest, DiskSourcesAreNotScanned)
{
    const std::string dir = ScratchPath("worker-disk");
    ::mkdir(dir.c_str(), 0755);
    // A file left read-only by an earlier run is made writable first, as opening it for writing
    // could fail otherwise. It is set to 0444 only after it has been closed.
    const std::string file = dir + "/a.avi";
    ::chmod(file.c_str(), 0644);
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ::chmod(file.c_str(), 0444);

    JobCardBuilder card;
    card.Place(0, Small(1, 0), 0x02);
    CardJobRig rig(card);
    rig.owner.playerSourceType = 1;
    rig.owner.playerFiles = {file};
    Worker w(rig);
    std::vector<GroupJob> jobs = {MakeJob(0, 0, 1)};
    ASSERT_TRUE(w.Run(jobs, AVI_EVENT_UNLOCK_BY_GROUP));
    EXPECT_EQ(rig.owner.Ids(), Ids{WM_JOB_FINISHED});
    EXPECT_EQ(Opens(rig.fake), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. 0444 has become 0644: the owner may write again, the
    // others still only read.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// SetGroupEvent takes a job only while no thread is held, and a thread that has ended is still
// held until the source is stopped. The first job is made to fail so that its parameters survive
// and can be seen running again.
TEST(CSourceBoxCtxTest, ASecondJobWhileAThreadIsHeldIsIgnored)
{
    JobCardBuilder card;
    card.Place(0, Small(1, 0), 0x02);
    card.Place(1, Small(2, 1), 0x02);
    CardJobRig rig(card);
    rig.fake.FailWriteAt(card.DataStart() + 8192);  // the first job fails: no reset of its parameters
    Worker w(rig);
    std::vector<GroupJob> first = {MakeJob(0, 0, 1)};
    ASSERT_TRUE(w.Run(first, AVI_EVENT_UNLOCK_BY_GROUP));
    EXPECT_EQ(rig.owner.Ids(), (Ids{WM_JOB_FINISHED, WM_PLAYER_ERROR}));
    // Failure, call log and messages are cleared so that the checks below see only the second run.
    rig.fake.ClearFailures();
    rig.fake.ClearCalls();
    rig.owner.Clear();

    std::vector<GroupJob> second = {MakeJob(1, 1, 1)};
    // The answer is true although the job wasn't taken; only the job code shows that the unlock is
    // still the one set.
    EXPECT_TRUE(w.box.SetGroupEvent(second.data(), 1, AVI_EVENT_DELETE_BY_GROUP));
    EXPECT_EQ(w.box.GetJobCode(), AVI_EVENT_UNLOCK_BY_GROUP);
    // A start runs the first job again, on the open device, without a scan.
    ASSERT_TRUE(w.box.Start());
    ASSERT_TRUE(WaitUntil([&] { return w.box.ThreadEnded(); }));
    EXPECT_EQ(rig.owner.Ids(), Ids{WM_JOB_FINISHED});
    EXPECT_EQ(Opens(rig.fake), 0u);
    // A scan would read the start of the card, so the absence of reads at position 0 shows that
    // the earlier scan's results were used.
    for (const auto& r : rig.fake.Reads()) EXPECT_NE(r.position, 0u);
    // Only the lock map's sector differs. Recording 1, which the ignored delete was aimed at, is
    // untouched.
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()), std::set<uint64_t>{card.DataStart() + 8192});
    // After a successful job its parameters are cleared.
    EXPECT_EQ(w.box.GetJobCode(), 0);

    // Once the source is stopped the next job is taken.
    w.box.CloseDevice();
    rig.owner.Clear();
    ASSERT_TRUE(w.Run(second, AVI_EVENT_DELETE_BY_GROUP));
    EXPECT_EQ(rig.owner.Ids(), (Ids{WM_JOB_PROGRESS, WM_JOB_FINISHED}));
    // The comparison is with the card as it was built, so the change made by the earlier unlock
    // still counts. New is the first sector of recording 1; recording 0 isn't in the set.
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()),
              (std::set<uint64_t>{card.DataStart() + 8192, card.FileAddress(1)}));
}

// A stop that keeps the device forgets the data start; a write job started
// on that device (no rescan) must not take the card's layout for 0.
TEST(CSourceBoxCtxTest, AWriteJobWithoutADataStartWritesNothing)
{
    // The lock map is written at the data start plus 8192. With a data start of 0 that would be
    // byte 8192 of the card, outside the recorder's data area, so each of the three writing jobs
    // has to refuse.
    for (int code : {AVI_EVENT_DELETE_BY_GROUP, AVI_EVENT_UNLOCK_BY_GROUP, AVI_EVENT_REPAIR_BY_GROUP}) {
        SCOPED_TRACE(code);
        JobCardBuilder card;
        card.Place(0, Unfinished(), 0x02);
        CardJobRig rig(card);
        Worker w(rig);
        std::vector<GroupJob> jobs = {MakeJob(0, 0, 1)};
        ASSERT_TRUE(w.Run(jobs, AVI_EVENT_KML_BY_GPSLOG));  // a start that scans and runs no job
        ASSERT_TRUE(w.box.IsDeviceOpen());
        // Unlike CloseDevice, this stop leaves the device open. The next start therefore skips the
        // scan, and nothing sets the data start again.
        w.box.Stop(CSourceBoxCtx::kStopWaitMs);
        ASSERT_TRUE(w.box.IsDeviceOpen());
        ASSERT_EQ(w.box.GetDataStart(), 0u);
        rig.fake.ClearCalls();
        rig.owner.Clear();
        // The start itself succeeds and the thread runs to its end; the refusal happens inside the
        // job and is reported by message.
        ASSERT_TRUE(w.Run(jobs, code));
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
        EXPECT_TRUE(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()).empty());
        const Ids ids = rig.owner.Ids();
        ASSERT_FALSE(ids.empty());
        // Only the last message is checked, because a job may post others before it gives up.
        EXPECT_EQ(ids.back(), WM_PLAYER_ERROR);
        // The job gives up before it asks for the volume to be unmounted, so a refused job doesn't
        // take the card away from the system.
        EXPECT_EQ(rig.unmounts, 0);
        w.box.CloseDevice();
    }
}
