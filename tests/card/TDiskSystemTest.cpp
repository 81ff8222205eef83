// The card volume: Init's result codes and traces, the entry list with the
// lock-map overlay, card file windows by name, CloseAll, and the monitor that
// reports a lost card.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "card/CardLayout.h"
#include "card/TDiskFileIO.h"
#include "card/TDiskSystem.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "platform/Trace.h"

namespace {

using velkor::FakeRawDiskBackend;
using Clock = std::chrono::steady_clock;

// The tests run TDiskSystem against a fake drive backend. They build a card image, load it as
// drive 0 under letter 'D', call Init and compare what the volume reports with what the builder
// wrote. The fake records backend calls and counts open handles, which shows how the device was
// opened and released. Init starts a monitor thread, so conditions that depend on it are polled
// with WaitFor. The last test uses an image file on disk instead.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline, so a condition met during the final sleep still counts
    // and ms = 0 still tests it once.
    return done();
}

class TDiskSystemTest : public ::testing::Test {
protected:
    TDiskSystemTest() : m_scope(m_fake) {}

    // Puts the image on drive 0 with volume letter 'D'.
    void Load(const CardImageBuilder& b)
    {
        m_fake.AddCard(0, b);
        m_fake.AddVolume('D', 0);
    }

    // Must stay declared before m_scope: members are built in this order and destroyed in reverse,
    // so m_scope refers to a live fake for its whole life.
    FakeRawDiskBackend m_fake;
    velkor::ScopedRawDiskBackend m_scope;
};

void ExpectClosed(TDiskSystem& volume, FakeRawDiskBackend& fake)
{
    EXPECT_EQ(volume.IsOpen(), 0);
    EXPECT_EQ(volume.GetDriveNumber(), -1);
    EXPECT_FALSE(volume.IsAlive());
    EXPECT_EQ(fake.OpenHandles(), 0u);
}

}  // namespace

// Each row has one defect and names the code Init must return: -1 for the letter, -2 or -8 for the
// open, -3 for sector 0, -4 for the boot sectors, -5 for the label and -6 for the directory load.
// The trace narrows down the failing step within a shared code.
TEST_F(TDiskSystemTest, InitResultCodes)
{
    using Build = std::function<void(CardImageBuilder&, FakeRawDiskBackend&)>;
    struct Case {
        const char* what;
        CardImageBuilder::Options options;
        Build change;
        int openError;  // every open of the drive fails with it
        char letter;
        int expected;
        const char* trace;
    };
    CardImageBuilder::Options plain;
    CardImageBuilder::Options inSector1;
    inSector1.firstBootInSector1 = true;
    // Turns an edit of the recorder volume's boot sector into a Build. Fields the edit leaves
    // alone keep their good values. f is captured by value because the returned lambda outlives
    // this call.
    auto vbrField = [](std::function<void(BootSector&)> f) {
        return [f](CardImageBuilder& b, FakeRawDiskBackend&) {
            BootSector s = b.RecorderBootSector();
            f(s);
            b.SetRecorderBootSector(s);
        };
    };
    auto firstField = [](std::function<void(BootSector&)> f) {
        return [f](CardImageBuilder& b, FakeRawDiskBackend&) {
            BootSector s = b.FirstBootSector();
            f(s);
            b.SetFirstBootSector(s);
        };
    };
    // The loop calls change for every row, and calling an empty std::function throws, so rows
    // without damage need this no-op.
    Build none = [](CardImageBuilder&, FakeRawDiskBackend&) {};
    const Case cases[] = {
        {"letter that is no disk", plain, none, 0, 'Q', -1, "TDiskSystem::Init() - Open drive Q failed \n"},
        {"drive does not open", plain, none, ENXIO, 'D', -2, "TDiskSystem::Init() - Open Physical ID 0 failed \n"},
        {"access denied", plain, none, EACCES, 'D', -8, "TDiskSystem::Init() - Open Physical ID 0 failed \n"},
        {"not permitted", plain, none, EPERM, 'D', -8, "TDiskSystem::Init() - Open Physical ID 0 failed \n"},
        {"sector 0 unreadable", plain, [](CardImageBuilder&, FakeRawDiskBackend& f) { f.FailReadAt(0); }, 0, 'D', -3,
         "TDiskSystem::LoadMBR() - Read MBR data failed \n"},
        {"sector 0 without signature", plain,
         [](CardImageBuilder& b, FakeRawDiskBackend&) {
             BootSector s = b.Sector0();
             s.SetSignature(0);
             b.SetSector0(s);
         },
         0, 'D', -3, "TDiskSystem::LoadMBR() - Signature !=0xAA55 \n"},
        {"sector 1 unreadable", inSector1, [](CardImageBuilder&, FakeRawDiskBackend& f) { f.FailReadAt(512); }, 0, 'D',
         -4, "TDiskSystem::LoadVBR() - Read First Partition Failed 2\n"},
        {"sector 1 without signature", inSector1, firstField([](BootSector& s) { s.SetSignature(0); }), 0, 'D', -4,
         "TDiskSystem::LoadVBR() - bs_fat_1.bs_fat1.Signature !=0xAA55 1-2\n"},
        {"first volume of unknown type", plain,
         firstField([](BootSector& s) { s.SetTextAt(BootSector::kOffFilSysType16, "NTFS ", 5); }), 0, 'D', -4,
         "TDiskSystem::LoadVBR() - Unknown File System Type 1\n"},
        {"recorder volume unreadable", plain,
         [](CardImageBuilder&, FakeRawDiskBackend& f) { f.FailReadAt(CardLayout::VBR_START_ADDR); }, 0, 'D', -4,
         "TDiskSystem::LoadVBR() - Read Second Partition Failed \n"},
        {"recorder volume of unknown type", plain,
         vbrField([](BootSector& s) { s.SetTextAt(BootSector::kOffFilSysType32, "EXFAT", 5); }), 0, 'D', -4,
         "TDiskSystem::LoadVBR() - Unknown File System Type 2\n"},
        {"nothing at 128 MiB", plain, vbrField([](BootSector& s) { s = BootSector(); }), 0, 'D', -4,
         "TDiskSystem::LoadVBR() - Unknown File System Type 2\n"},
        {"recorder volume without signature", plain, vbrField([](BootSector& s) { s.SetSignature(0); }), 0, 'D', -4,
         "TDiskSystem::LoadVBR() - bs_fat_1.bs_fat1.Signature !=0xAA55 2-3\n"},
        {"no ZTFS label", plain, firstField([](BootSector& s) { s.SetTextAt(43, "NO NAME    ", 11); }), 0, 'D', -5,
         "TDiskSystem::Init() - Not ZT Disk Format \n"},
        {"label at 71 on a FAT16 volume", plain, firstField([](BootSector& s) {
             // FAT16 keeps its volume label at byte 43 and FAT32 at byte 71. A ZTFS label at 71
             // must therefore not count on this FAT16 volume.
             s.SetTextAt(43, "NO NAME    ", 11);
             s.SetTextAt(71, "ZTFS", 4);
         }),
         0, 'D', -5, "TDiskSystem::Init() - Not ZT Disk Format \n"},
        {"BytsPerSec 1024", plain, vbrField([](BootSector& s) { s.SetBytsPerSec(1024); }), 0, 'D', -6,
         "TDiskSystem::LoadFileEntry() - Get VBR Size 0 \n"},
        {"FATSz32 above 0xFFFFF", plain, vbrField([](BootSector& s) { s.SetFATSz32(0x100000); }), 0, 'D', -6,
         "TDiskSystem::Init() - Load file entry failed \n"},
        {"data start beyond the card", plain, vbrField([](BootSector& s) {
             // 0xFFFF reserved sectors plus 255 FATs of 0xFFFFF sectors give 267452160 sectors,
             // about 127.5 GiB. FATSz32 stays one below the value the previous row rejects, so
             // this row tests the sum, not the field.
             s.SetRsvdSecCnt(0xFFFF);
             s.SetNumFATs(255);
             s.SetFATSz32(0xFFFFF);
         }),
         0, 'D', -6, "TDiskSystem::Init() - Load file entry failed \n"},
        {"directory unreadable", plain,
         [](CardImageBuilder& b, FakeRawDiskBackend& f) { f.FailReadAt(static_cast<uint64_t>(b.DataStart()) + 100); },
         0, 'D', -6, "TDiskSystem::LoadFileEntry() - Read File Entry Failed \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake is shared by the rows, so a read failure planned for one row would otherwise
        // hit the next.
        m_fake.ClearFailures();
        CardImageBuilder b(c.options);
        b.AddRecordingFiles(3);
        c.change(b, m_fake);
        Load(b);
        if (c.openError) m_fake.SetOpenError(0, c.openError);
        TDiskSystem volume;
        velkor::TraceCapture traces;
        EXPECT_EQ(volume.Init(c.letter), c.expected);
        EXPECT_TRUE(traces.Contains(c.trace)) << "traces: " << ::testing::PrintToString(traces.Texts());
        // Runs while the volume still exists, so a failed Init has to release the handles itself
        // and can't leave them to the destructor.
        ExpectClosed(volume, m_fake);
    }
}

TEST_F(TDiskSystemTest, InitOpensTheCardReadOnlyAndStartsTheMonitor)
{
    CardImageBuilder b;
    b.AddRecordingFiles(3);
    Load(b);
    TDiskSystem volume;
    velkor::TraceCapture traces;
    ASSERT_EQ(volume.Init('D'), 0);
    EXPECT_TRUE(traces.Contains("TDiskSystem::Init() - Open drive D , Physical ID 0 , Partition ID 0 \n"));
    EXPECT_EQ(volume.IsOpen(), 1);
    EXPECT_EQ(volume.GetDriveNumber(), 0);
    EXPECT_EQ(volume.GetDataStart(), b.DataStart());
    EXPECT_EQ(volume.GetFirstVolumeType(), '1');
    EXPECT_EQ(volume.GetRecorderVolumeType(), '3');
    EXPECT_TRUE(volume.IsAlive());
    for (const auto& call : m_fake.Calls()) {
        if (call.kind == FakeRawDiskBackend::CallKind::Open) {
            EXPECT_FALSE(call.writable);
        }
    }
    ASSERT_EQ(volume.GetEntryList().size(), 3u);
    EXPECT_EQ(volume.GetEntryList()[2].Name(), "PICT0003");
}

TEST_F(TDiskSystemTest, MonitorProbesWithFreshUncachedReadOnlyHandles)
{
    CardImageBuilder b;
    b.AddRecordingFiles(1);
    Load(b);
    TDiskSystem volume;
    // Three probes must fit into the 3000 ms wait below; at the default 1.6 s they would take 4.8
    // s. Set before Init, which starts the monitor.
    volume.SetMonitorTiming(5, 2);
    ASSERT_EQ(volume.Init('D'), 0);
    // Drops the opens made by Init, so the ones counted from here on come from the monitor.
    m_fake.ClearCalls();
    auto opens = [&] {
        size_t n = 0;
        for (const auto& call : m_fake.Calls()) n += call.kind == FakeRawDiskBackend::CallKind::Open;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return opens() >= 3; }, 3000));
    // Stops the monitor first, so the record no longer grows while it is checked.
    volume.CloseAll();
    size_t probes = 0;
    for (const auto& call : m_fake.Calls()) {
        if (call.kind != FakeRawDiskBackend::CallKind::Open) continue;
        ++probes;
        EXPECT_FALSE(call.writable);
        EXPECT_TRUE(call.direct);
    }
    EXPECT_GE(probes, 3u);
    volume.CloseDevice();
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
}

// An entry is listed when bit 0x20 is set and bits 0x10 and 0x80 are clear. SUBDIR (0x30) and
// PICT0003 (0xA0) have 0x20 but also an excluding bit, PICT0004 (0x01) and PICT0006 (0x80) lack
// it, and PICT0005 (0x21) shows that the read-only bit does not matter.
TEST_F(TDiskSystemTest, EntryFilterAndLockMapPairsFollowListPositions)
{
    CardImageBuilder b;
    struct Row {
        const char* name;
        uint8_t attribute;
    } rows[] = {{"PICT0001", 0x20}, {"SUBDIR", 0x30},   {"PICT0003", 0xA0}, {"PICT0004", 0x01},
                {"PICT0005", 0x21}, {"PICT0006", 0x80}, {"PICT0007", 0x20}};
    for (const auto& r : rows) {
        CardImageBuilder::Entry e;
        e.name = r.name;
        e.attribute = r.attribute;
        b.AddEntry(e);
    }
    // Pair k holds group 0x40 + k and flags k, so a byte shows which pair it came from. PICT0005
    // is directory entry 4 but list entry 1, so it must get 0x41 and 1, not 0x44 and 4.
    for (uint32_t k = 0; k < 7; ++k) b.SetLockPair(k, static_cast<uint8_t>(0x40 + k), static_cast<uint8_t>(k));
    Load(b);
    TDiskSystem volume;
    ASSERT_EQ(volume.Init('D'), 0);

    const auto& list = volume.GetEntryList();
    ASSERT_EQ(list.size(), 3u);
    const int dirIndex[3] = {0, 4, 6};
    for (size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE(k);
        DirectoryEntry d = b.EntryAt(dirIndex[k]);
        EXPECT_EQ(list[k].Name(), d.Name());
        EXPECT_EQ(list[k].bytes[11], k);         // lock flags of pair k
        EXPECT_EQ(list[k].bytes[12], k);         // sequence
        EXPECT_EQ(list[k].bytes[24], 0x40 + k);  // group byte of pair k
        EXPECT_EQ(list[k].bytes[25], 0);
        for (int i = 0; i < 32; ++i) {
            if (i != 11 && i != 12 && i != 24 && i != 25) {
                EXPECT_EQ(list[k].bytes[i], d.bytes[i]) << "byte " << i;
            }
        }
    }
}

TEST_F(TDiskSystemTest, FullDirectoryAndReload)
{
    CardImageBuilder::Options o;
    o.cardBytes = 40ull << 30;  // room for 256 files
    CardImageBuilder b(o);
    ASSERT_EQ(b.AddRecordingFiles(256), 0);
    b.SetLockPair(255, 9, 0x08);
    Load(b);
    TDiskSystem volume;
    ASSERT_EQ(volume.Init('D'), 0);
    ASSERT_EQ(volume.GetEntryList().size(), 256u);
    EXPECT_EQ(volume.GetEntryList()[255].Sequence(), 255);
    EXPECT_EQ(volume.GetEntryList()[255].LockFlags(), 0x08);

    // A later load sees changed lock flags.
    uint8_t unlocked[2] = {9, 0};
    // Two bytes per pair put pair 255 at 255 * 2 = 510. The group stays 9 and the flags go from
    // 0x08 to 0, written straight to the loaded card while the volume is open.
    m_fake.PutData(0, static_cast<uint64_t>(b.DataStart()) + CardLayout::kLockMapOffset + 510, unlocked, 2);
    ASSERT_EQ(volume.LoadFileEntry(), 0);
    // Still 256 and not 512: a reload replaces the list instead of adding to it.
    EXPECT_EQ(volume.GetEntryList().size(), 256u);
    EXPECT_EQ(volume.GetEntryList()[255].LockFlags(), 0);
}

// A failed lock map read is not fatal, unlike a failed directory read, which gives -6: the files
// stay listed and their lock bytes are 0.
TEST_F(TDiskSystemTest, UnreadableLockMapLeavesZeroedLockBytes)
{
    CardImageBuilder b;
    b.AddRecordingFiles(4);
    for (uint32_t k = 0; k < 4; ++k) b.SetLockPair(k, 0x77, 0x0A);
    Load(b);
    // The bad byte lies in pair 1 (bytes 2 and 3). Pair 0 comes before it, yet its entry must be
    // zeroed too, so no partly read map is used.
    m_fake.FailReadAt(static_cast<uint64_t>(b.DataStart()) + CardLayout::kLockMapOffset + 3);
    TDiskSystem volume;
    velkor::TraceCapture traces;
    ASSERT_EQ(volume.Init('D'), 0);
    EXPECT_TRUE(traces.Contains("TDiskSystem::LoadFileEntry() - Read Lock Map Failed \n"));
    ASSERT_EQ(volume.GetEntryList().size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(volume.GetEntryList()[k].LockFlags(), 0);
        EXPECT_EQ(volume.GetEntryList()[k].LockMapGroup(), 0);
        EXPECT_EQ(volume.GetEntryList()[k].Sequence(), k);
    }
}

// Clusters count from 2 and are 0x8000 bytes here, so a window's base is DataStart + (cluster - 2)
// * 0x8000. Cluster 3 gives d + 0x8000. When a name occurs twice, the earlier entry wins, which
// the base and size of the first PICT0001 prove.
TEST_F(TDiskSystemTest, OpenFileEntrySetsTheWindowOfTheFirstMatchingEntry)
{
    CardImageBuilder b;
    CardImageBuilder::Entry first, second, far;
    first.name = "PICT0001";
    first.cluster = 3;
    first.size = 0x08000000;
    second.name = "PICT0001";
    second.cluster = 4099;
    second.size = 0x1000;
    far.name = "PICT0009";
    // FAT32 stores the cluster number in two 16-bit halves. If the high half were dropped, 0x10003
    // would become 3 and the window would land on the first file.
    far.cluster = 0x10003;  // high word in use
    far.size = 0x2000;
    b.AddEntry(first);
    b.AddEntry(second);
    b.AddEntry(far);
    Load(b);
    TDiskSystem volume;
    ASSERT_EQ(volume.Init('D'), 0);
    const int64_t d = b.DataStart();

    // Names shorter than 8 characters don't match as prefixes: PICT000 finds nothing although the
    // three entries begin with it.
    struct Case {
        const char* name;
        int result;
        int64_t base;
        uint32_t size;
    } cases[] = {
        {"PICT0001", 0, d + 0x8000, 0x08000000},
        {"PICT0001.AVI", 0, d + 0x8000, 0x08000000},  // the first 8 characters count
        {"PICT0009", 0, d + 0x10001ll * 0x8000, 0},   // beyond the card's end: an empty window
        {"PICT000", -1, 0, 0},
        {"PICT0002", -1, 0, 0},
        {"", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDiskFileIO w;
        // A position set beforehand, so the Tell check below would show one that opening had
        // failed to reset.
        w.Seek(77, 0);
        ASSERT_EQ(volume.OpenFileEntry(c.name, &w, 'r'), c.result);
        if (c.result != 0) {
            EXPECT_EQ(w.IsOpen(), 0);
            continue;
        }
        EXPECT_EQ(w.GetBase(), c.base);
        EXPECT_EQ(w.GetSize(), c.size);
        EXPECT_EQ(w.Tell(0), 0);
        EXPECT_EQ(volume.OpenFileCount(), 1u);
        EXPECT_EQ(w.Close(), 0);
        EXPECT_EQ(volume.OpenFileCount(), 0u);
    }

    // 'w' opens the device for writing, 'r' only for reading.
    TDiskFileIO r, w;
    m_fake.ClearCalls();
    ASSERT_EQ(volume.OpenFileEntry("PICT0001", &r, 'r'), 0);
    ASSERT_EQ(volume.OpenFileEntry("PICT0001", &w, 'w'), 0);
    auto calls = m_fake.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].writable);
    EXPECT_TRUE(calls[1].writable);
    EXPECT_EQ(volume.OpenFileCount(), 2u);
    EXPECT_EQ(volume.CloseFileEntry(&r), 0);
    EXPECT_EQ(volume.OpenFileCount(), 1u);
}

TEST_F(TDiskSystemTest, CloseAllClosesWindowsKeepsEntriesAndStopsTheMonitor)
{
    CardImageBuilder b;
    b.AddRecordingFiles(2);
    Load(b);
    TDiskSystem volume;
    std::atomic<int> removals{0};
    volume.SetRemovalCallback([&](int) { ++removals; });
    volume.CloseAll();  // nothing open: nothing happens
    ASSERT_EQ(volume.Init('D'), 0);
    TDiskFileIO a, c;
    ASSERT_EQ(volume.OpenFileEntry("PICT0001", &a, 'r'), 0);
    ASSERT_EQ(volume.OpenFileEntry("PICT0002", &c, 'r'), 0);

    volume.CloseAll();
    EXPECT_EQ(a.IsOpen(), 0);
    EXPECT_EQ(c.IsOpen(), 0);
    EXPECT_EQ(volume.OpenFileCount(), 0u);
    EXPECT_EQ(volume.GetDriveNumber(), -1);
    EXPECT_FALSE(volume.IsAlive());
    EXPECT_EQ(volume.GetEntryList().size(), 2u);
    TDiskFileIO late;
    EXPECT_EQ(volume.OpenFileEntry("PICT0001", &late, 'r'), -1);
    EXPECT_EQ(a.Close(), 0);  // a window closed from outside stays harmless
    // Stopping the monitor through CloseAll must not be reported as a lost card.
    EXPECT_EQ(removals.load(), 0);
    volume.CloseDevice();
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
}

TEST_F(TDiskSystemTest, InitOnAnOpenCardClosesWindowsAndStopsTheMonitor)
{
    CardImageBuilder b;
    b.AddRecordingFiles(2);
    Load(b);
    TDiskSystem volume;
    ASSERT_EQ(volume.Init('D'), 0);
    TDiskFileIO a, c;
    ASSERT_EQ(volume.OpenFileEntry("PICT0001", &a, 'r'), 0);
    ASSERT_EQ(volume.OpenFileEntry("PICT0002", &c, 'w'), 0);

    // Again on the same card: the windows are closed, a new monitor runs.
    ASSERT_EQ(volume.Init('D'), 0);
    EXPECT_EQ(a.IsOpen(), 0);
    EXPECT_EQ(c.IsOpen(), 0);
    EXPECT_EQ(volume.OpenFileCount(), 0u);
    EXPECT_TRUE(volume.IsAlive());
    EXPECT_EQ(m_fake.OpenHandles(), 1u);  // only the volume's own

    // A failing Init on an open card leaves it closed with no monitor.
    ASSERT_EQ(volume.OpenFileEntry("PICT0001", &a, 'r'), 0);
    // 'Q' is no volume, so Init fails at its first step, yet the card that was open before must be
    // given up as well.
    EXPECT_EQ(volume.Init('Q'), -1);
    EXPECT_EQ(a.IsOpen(), 0);
    ExpectClosed(volume, m_fake);
}

TEST_F(TDiskSystemTest, DestructorStopsTheMonitorAndReleasesWindows)
{
    CardImageBuilder b;
    b.AddRecordingFiles(1);
    Load(b);
    TDiskFileIO outliving;
    ::testing::internal::CaptureStdout();
    {
        TDiskSystem volume;
        ASSERT_EQ(volume.Init('D'), 0);
        ASSERT_TRUE(volume.IsAlive());
        ASSERT_EQ(volume.OpenFileEntry("PICT0001", &outliving, 'r'), 0);
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Panic"), std::string::npos) << out;
    EXPECT_EQ(outliving.IsOpen(), 0);
    // The volume is gone by now, so Close on the window it released must succeed without it.
    EXPECT_EQ(outliving.Close(), 0);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
}

TEST_F(TDiskSystemTest, MonitorReportsARemovedDiskWithinItsDefaultPeriod)
{
    CardImageBuilder b;
    b.AddRecordingFiles(1);
    Load(b);
    TDiskSystem volume;
    std::atomic<int> calls{0}, value{0};
    volume.SetRemovalCallback([&](int v) {
        // Stored before the count goes up, so a test thread that sees calls > 0 also sees the
        // value of that call.
        value = v;
        ++calls;
    });
    ASSERT_EQ(volume.Init('D'), 0);
    // Taken after Init has started the monitor, so part of the first 1.6 s may have passed
    // already. The lower limit of 1400 ms leaves room for that.
    auto start = Clock::now();
    m_fake.RemoveDisk(0);
    ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }, 4000));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 1400);  // 16 x 100 ms after the start
    EXPECT_LT(elapsed, 3500);  // 1.6 s, with room for a loaded machine
    // The callback can run before the monitor has ended, so its end is waited for, not checked at
    // once.
    EXPECT_TRUE(WaitFor([&] { return !volume.IsAlive(); }, 1000));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(value.load(), 1);
    volume.CloseAll();
    volume.CloseDevice();
}

// On a card image file through the Linux backend.
TEST(TDiskSystemImageTest, OpensByDriveLetterAndReportsALostImageOnce)
{
    // Each loss defeats a simpler probe. A deleted file can still be read through a handle that is
    // already open, so the path must be opened anew; a file cut to 100 bytes still opens, but no
    // longer holds even one 512-byte sector.
    enum class Loss { Delete, Truncate };
    for (Loss loss : {Loss::Delete, Loss::Truncate}) {
        SCOPED_TRACE(loss == Loss::Delete ? "deleted" : "truncated");
        CardImageBuilder b;
        b.AddRecordingFiles(3);
        const uint8_t riff[4] = {'R', 'I', 'F', 'F'};
        // Marks the start of the third file, so the read through the window below proves that
        // PICT0003 maps to the right place in the image.
        b.WriteAt(b.FileAddress(3), riff, 4);
        std::string path = ScratchPath("tdisksystem_card_" + std::to_string(::getpid()) + ".img");
        ASSERT_TRUE(b.Save(path));
        // Names the image for the backend, so it has to be set before Init looks up the letter.
        setenv("VELKOR_CARD_IMAGES", path.c_str(), 1);
        char letter = CardImageBuilder::LetterOfImage(path);
        ASSERT_NE(letter, 0);

        TDiskSystem volume;
        volume.SetMonitorTiming(10, 5);
        std::atomic<int> calls{0}, value{0};
        volume.SetRemovalCallback([&](int v) {
            value = v;
            ++calls;
        });
        ASSERT_EQ(volume.Init(letter), 0);
        ASSERT_EQ(volume.GetEntryList().size(), 3u);
        EXPECT_EQ(volume.GetEntryList()[1].Name(), "PICT0002");
        TDiskFileIO w;
        ASSERT_EQ(volume.OpenFileEntry("PICT0003", &w, 'r'), 0);
        uint8_t head[4];
        ASSERT_EQ(w.Read(head, 4), 4u);
        EXPECT_EQ(std::memcmp(head, riff, 4), 0);

        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a few good probes
        EXPECT_EQ(calls.load(), 0);
        if (loss == Loss::Delete)
            ASSERT_EQ(::unlink(path.c_str()), 0);
        else
            ASSERT_EQ(::truncate(path.c_str(), 100), 0);
        ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }, 3000));
        EXPECT_TRUE(WaitFor([&] { return !volume.IsAlive(); }, 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(value.load(), 1);

        volume.CloseAll();
        EXPECT_EQ(w.IsOpen(), 0);
        volume.CloseDevice();
        // Undone for the next round and later tests. The unlink after it finds nothing in the
        // delete round, which does no harm.
        unsetenv("VELKOR_CARD_IMAGES");
        ::unlink(path.c_str());
    }
}
