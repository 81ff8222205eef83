// The card file window: its read paths through whole sectors and the one-
// sector cache, writes, positioning, the device operations' traces, and the
// open by name through the card volume.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "card/CardLayout.h"
#include "card/TDiskFileIO.h"
#include "card/TDiskSystem.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "platform/Trace.h"

namespace {

using velkor::FakeRawDiskBackend;

// 1 MiB, so the window from 0x10000 to 0x30000 lies well inside the disk, with patterned bytes
// before and after it.
constexpr uint64_t kDiskBytes = 1 << 20;
constexpr int64_t kBase = 0x10000;  // window start (sector-aligned, like a cluster)
constexpr uint32_t kSize = 0x20000;

// The product alone repeats every 256 bytes, which would make all sectors equal and hide a read
// from the wrong one. The quotient shifts the pattern along the disk: address 0 gives 0, address
// 512 gives 3584 + 1, masked to 1.
uint8_t Pattern(uint64_t address) { return static_cast<uint8_t>((address * 7 + address / 509) & 0xFF); }

class TDiskFileIOTest : public ::testing::Test {
protected:
    TDiskFileIOTest() : m_scope(m_fake)
    {
        m_fake.AddDisk(0, kDiskBytes);
        std::vector<uint8_t> bytes(kDiskBytes);
        for (uint64_t i = 0; i < kDiskBytes; ++i) bytes[i] = Pattern(i);
        m_fake.PutData(0, 0, bytes.data(), bytes.size());
    }

    // Clears the recorded calls last, so a test counts only the device traffic after the open. The
    // assertion leaves this helper alone on failure; the calling test goes on.
    void OpenWindow(TDiskFileIO& w, uint32_t access = velkor::GENERIC_READ)
    {
        ASSERT_TRUE(w.OpenDevice(0, access));
        w.SetWindow(kBase, kSize);
        m_fake.ClearCalls();
    }

    // Reads n bytes at window offset pos and checks them against the disk.
    void ExpectRead(TDiskFileIO& w, int64_t pos, uint32_t n)
    {
        std::vector<uint8_t> buffer(n);
        w.Seek(pos, 0);
        ASSERT_EQ(w.Read(buffer.data(), n), n);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(buffer[i], Pattern(static_cast<uint64_t>(kBase + pos) + i)) << "byte " << i;
        EXPECT_EQ(w.Tell(0), pos + n);
    }

    // Declared before the scope that refers to it, so it is built first and destroyed last.
    FakeRawDiskBackend m_fake;
    velkor::ScopedRawDiskBackend m_scope;
};

}  // namespace

// Each case states what its reads cost on the device and which sector stays cached. A request
// inside one sector loads that sector into the cache; one that covers whole sectors or crosses a
// boundary is read at once and caches nothing. For example, 12 bytes at 506 end at 518, so sectors
// 0 and 1 come in one 1024-byte read, and the later 4 bytes at 500 still need a 512-byte cache
// fill.
TEST_F(TDiskFileIOTest, ReadPaths)
{
    struct Step {
        int64_t pos;
        uint32_t n;
    };
    struct Case {
        const char* what;
        std::vector<Step> reads;
        // The device reads the steps cost: (address, size) each.
        std::vector<std::pair<uint64_t, size_t>> deviceReads;
        int64_t cachedAfter;  // device address of the cached sector, -1 none
    } cases[] = {
        {"two 8-byte reads in one sector", {{10, 8}, {30, 8}}, {{kBase, 512}}, kBase},
        {"a whole sector at a sector start goes straight", {{512, 512}}, {{kBase + 512, 512}}, -1},
        {"several sectors at a sector start", {{1024, 2048}}, {{kBase + 1024, 2048}}, -1},
        {"512 at offset 100 spans two sectors", {{100, 512}}, {{kBase, 1024}}, -1},
        {"12 at 506 fills no cache", {{506, 12}, {500, 4}}, {{kBase, 1024}, {kBase, 512}}, kBase},
        {"a read at the sector's last byte", {{511, 1}, {0, 511}}, {{kBase, 512}}, kBase},
        {"the cache survives a seek elsewhere",
         {{8, 8}, {4096, 512}, {16, 4}},
         {{kBase, 512}, {kBase + 4096, 512}},
         kBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case starts with an empty cache, so no case profits from the
        // sector of the one before.
        TDiskFileIO w;
        OpenWindow(w);
        for (const auto& s : c.reads) ExpectRead(w, s.pos, s.n);
        auto reads = m_fake.Reads();
        ASSERT_EQ(reads.size(), c.deviceReads.size());
        for (size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].position, c.deviceReads[i].first) << i;
            EXPECT_EQ(reads[i].size, c.deviceReads[i].second) << i;
        }
        EXPECT_EQ(w.CachedSector(), c.cachedAfter);
    }
}

// Tells direct reads from cached ones by the memory address the fake recorded: a device read that
// lands wholly inside the caller's buffer was not copied through the cache.
TEST_F(TDiskFileIOTest, LongReadsGoStraightIntoTheBufferButForTheirPartialEndSectors)
{
    struct Case {
        const char* what;
        int64_t headerPos;  // a small read before (the chunk header), -1 none
        int64_t pos;
        uint32_t n;
        int partialEnds;  // ends of the request inside a sector
    } cases[] = {
        {"whole sectors", -1, 1024, 8192, 0},
        {"unaligned start", -1, 100, 8092, 1},
        {"unaligned end", -1, 512, 3000, 1},
        {"both ends, as a frame after its chunk header", 4096, 4104, 60001, 2},
        {"both ends, nothing cached", -1, 4104, 60001, 2},
        {"three sectors with one whole", -1, 300, 1000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDiskFileIO w;
        OpenWindow(w);
        if (c.headerPos >= 0) ExpectRead(w, c.headerPos, 8);
        // Drops the header read from the record, while its sector stays cached and may serve the
        // start of the long read.
        m_fake.ClearCalls();
        const uint64_t bounceBefore = w.BounceBytes();
        std::vector<uint8_t> buffer(c.n);
        w.Seek(c.pos, 0);
        ASSERT_EQ(w.Read(buffer.data(), c.n), c.n);
        for (uint32_t i = 0; i < c.n; ++i)
            ASSERT_EQ(buffer[i], Pattern(static_cast<uint64_t>(kBase + c.pos) + i)) << "byte " << i;

        const uintptr_t from = reinterpret_cast<uintptr_t>(buffer.data()), to = from + c.n;
        uint64_t straight = 0;
        size_t elsewhere = 0;
        for (const auto& r : m_fake.Reads()) {
            if (r.memory >= from && r.memory + r.size <= to) {
                straight += r.size;
            } else {
                ++elsewhere;
                EXPECT_EQ(r.size, 512u);  // one partial sector through the cache
            }
        }
        const int64_t a = kBase + c.pos, end = a + c.n;
        // Rounds the start up and the end down to sector bounds. For 60001 bytes at 4104, in
        // window offsets, that is 4608 to 64000, so 59392 bytes must arrive directly; the
        // remaining 504 at the front and 105 at the back are the partial ends.
        const int64_t wholeFirst = (a + 511) / 512 * 512, wholeEnd = end / 512 * 512;
        EXPECT_EQ(straight, static_cast<uint64_t>(wholeEnd - wholeFirst));
        // An upper bound and not an exact count, because a partial end whose sector is already
        // cached costs no device read.
        EXPECT_LE(elsewhere, static_cast<size_t>(c.partialEnds));
        EXPECT_LE(w.BounceBytes() - bounceBefore, 512u * c.partialEnds);
        EXPECT_EQ(w.Tell(0), c.pos + c.n);
    }
}

TEST_F(TDiskFileIOTest, FailedReadKeepsPositionAndLeavesNoCachedSector)
{
    struct Case {
        const char* what;
        int64_t pos;
        uint32_t n;
    } cases[] = {{"cache fill", 20, 8}, {"direct", 512, 512}, {"span", 100, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDiskFileIO w;
        OpenWindow(w);
        // This sector is touched by none of the cases, so the cache cannot answer the read that is
        // meant to fail.
        ExpectRead(w, 4096 + 8, 4);  // something cached elsewhere
        velkor::TraceCapture traces;
        m_fake.FailReadCall(1, EIO);
        uint8_t buffer[512];
        w.Seek(c.pos, 0);
        EXPECT_EQ(w.Read(buffer, c.n), 0u);
        EXPECT_EQ(w.Tell(0), c.pos);
        EXPECT_TRUE(traces.Contains("TDiskFileIO::ReadDevice - ReadFile GetLastError= 5\n"));
        // Only the 8-byte case goes through the cache. A failed fill must not leave its sector
        // marked as cached, or the retry would deliver bytes that never arrived. The 512-byte
        // cases make no claim about the cache.
        if (c.n < 512) {
            EXPECT_EQ(w.CachedSector(), -1);
        }
        // The next read goes to the device again and delivers the bytes.
        size_t before = m_fake.ReadCount();
        ExpectRead(w, c.pos, c.n);
        EXPECT_EQ(m_fake.ReadCount(), before + 1);
    }
}

TEST_F(TDiskFileIOTest, WriteDropsTheCachedSector)
{
    TDiskFileIO w;
    OpenWindow(w, velkor::GENERIC_READ | velkor::GENERIC_WRITE);
    uint8_t small[8];
    w.Seek(0, 0);
    ASSERT_EQ(w.Read(small, 8), 8u);
    ASSERT_EQ(w.CachedSector(), kBase);

    // The pattern at the window start begins with 0x80, so a stale cached sector could not pass
    // for the 0xA5 written here.
    std::vector<uint8_t> sector(512, 0xA5);
    w.Seek(0, 0);
    ASSERT_EQ(w.Write(sector.data(), 512), 512);
    EXPECT_EQ(w.Tell(0), 512);
    EXPECT_EQ(w.CachedSector(), -1);

    w.Seek(0, 0);
    ASSERT_EQ(w.Read(small, 8), 8u);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 8), std::vector<uint8_t>(8, 0xA5));
    EXPECT_EQ(m_fake.GetData(0, kBase, 512), sector);
}

// A write must start on a sector, cover whole sectors and end within the window. The position near
// the largest offset guards the end check itself: adding 512 to it exceeds the 64-bit range by
// one, so a plain sum of position and size would overflow.
TEST_F(TDiskFileIOTest, RefusedWritesWriteNothingAndKeepThePosition)
{
    std::vector<uint8_t> data(1024, 0x3C);
    struct Case {
        const char* what;
        int64_t pos;
        uint32_t n;
        bool writable;
    } cases[] = {
        {"past the window's end", kSize - 512, 1024, true},
        {"not at a sector start", 100, 512, true},
        {"not whole sectors", 512, 100, true},
        {"negative position", -512, 512, true},
        {"position near the largest offset", std::numeric_limits<int64_t>::max() - 511, 512, true},
        {"read-only device", 0, 512, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDiskFileIO w;
        OpenWindow(w, c.writable ? velkor::GENERIC_READ | velkor::GENERIC_WRITE : velkor::GENERIC_READ);
        w.Seek(c.pos, 0);
        EXPECT_EQ(w.Write(data.data(), c.n), -1);
        EXPECT_EQ(w.Tell(0), c.pos);
        // Counts successful writes and not calls, so a refusal may come from the window or from
        // the device, as long as no byte changes.
        size_t okWrites = 0;
        for (const auto& call : m_fake.Writes()) okWrites += call.ok;
        EXPECT_EQ(okWrites, 0u);
    }
    TDiskFileIO w;
    OpenWindow(w, velkor::GENERIC_READ | velkor::GENERIC_WRITE);
    w.Seek(kSize - 512, 0);
    EXPECT_EQ(w.Write(data.data(), 512), 512);  // up to the end is fine
    EXPECT_EQ(m_fake.GetData(0, kBase + kSize - 512, 512), std::vector<uint8_t>(512, 0x3C));
}

TEST_F(TDiskFileIOTest, SeekAndTellWithWhence2AnswerTheSizeWithoutMoving)
{
    TDiskFileIO w;
    OpenWindow(w);
    EXPECT_EQ(w.Seek(1234, 0), 1234);
    EXPECT_EQ(w.Seek(0, 2), kSize);
    EXPECT_EQ(w.Tell(2), kSize);
    EXPECT_EQ(w.Tell(0), 1234);
    // Any other whence is absolute.
    EXPECT_EQ(w.Seek(100, 1), 100);
    EXPECT_EQ(w.Tell(1), 100);
    // Positions are 64-bit.
    EXPECT_EQ(w.Seek(int64_t(5) << 32, 0), int64_t(5) << 32);
    EXPECT_EQ(w.Tell(0), int64_t(5) << 32);
}

TEST_F(TDiskFileIOTest, DeviceOperations)
{
    velkor::TraceCapture traces;
    TDiskFileIO w;
    EXPECT_FALSE(w.WriteDevice("x", 1));
    EXPECT_TRUE(traces.Contains("TDiskFileIO::WriteDevice - m_hDevice == INVALID_HANDLE_VALUE\n"));
    uint8_t buffer[512];
    w.SetWindow(kBase, kSize);
    EXPECT_EQ(w.Read(buffer, 8), 0u);  // closed
    // The first call already left the same text in the capture, so without the clear the next
    // check would pass even if Write traced nothing.
    traces.Clear();
    EXPECT_EQ(w.Write(buffer, 512), -1);
    EXPECT_TRUE(traces.Contains("TDiskFileIO::WriteDevice - m_hDevice == INVALID_HANDLE_VALUE\n"));

    m_fake.SetOpenError(0, EACCES);
    EXPECT_FALSE(w.OpenDevice(0, velkor::GENERIC_READ));
    EXPECT_TRUE(w.LastOpenDenied());
    // The trace prints the error code in hexadecimal: EACCES is 13, hence d, and ENOSPC further
    // down is 28, hence 1c.
    EXPECT_TRUE(traces.Contains("TDiskFileIO::OpenDevice - CreateFile GetLastError= d\n"));
    m_fake.ClearFailures();
    // A second failure for another reason must also reset the denied flag that the first one set.
    m_fake.SetOpenError(0, ENXIO);
    EXPECT_FALSE(w.OpenDevice(0, velkor::GENERIC_READ));
    EXPECT_FALSE(w.LastOpenDenied());
    m_fake.ClearFailures();

    ASSERT_TRUE(w.OpenDevice(0, velkor::GENERIC_READ | velkor::GENERIC_WRITE));
    EXPECT_FALSE(w.OpenDevice(0, velkor::GENERIC_READ));  // open already: no second handle
    EXPECT_EQ(m_fake.OpenHandles(), 1u);

    int64_t moved = 0;
    // The pointer is rounded down to a sector start: 1000 becomes 512. It is a device address, not
    // a window offset; the byte read next is 1, whereas 512 into the window would hold 129.
    EXPECT_TRUE(w.SetDevicePointer64(1000, velkor::FILE_BEGIN, &moved));
    EXPECT_EQ(moved, 512);
    ASSERT_TRUE(w.ReadDevice(buffer, 512));
    EXPECT_EQ(buffer[0], Pattern(512));

    m_fake.FailWriteCall(1, ENOSPC);
    EXPECT_FALSE(w.WriteDevice(buffer, 512));
    EXPECT_TRUE(traces.Contains("TDiskFileIO::WriteDevice - WriteDevice GetLastError= 1c\n"));

    w.CloseDevice();
    EXPECT_EQ(w.IsOpen(), 0);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
    w.CloseDevice();  // harmless
}

// Opening by name goes through the process's card volume.
TEST_F(TDiskFileIOTest, OpenByNameThroughTheCardVolume)
{
    CardImageBuilder b;
    b.AddRecordingFiles(2);
    const uint8_t riff[4] = {'R', 'I', 'F', 'F'};
    b.WriteAt(b.FileAddress(2), riff, 4);
    // Disk 0 is taken by the fixture's pattern disk, so the card becomes disk 1 and drive E is
    // mapped to it.
    m_fake.AddCard(1, b);
    m_fake.AddVolume('E', 1);
    TDiskSystem& volume = TDiskSystem::Global();
    ASSERT_EQ(volume.Init('E'), 0);

    struct Case {
        const char* mode;
        bool opens;
        // Mode letters are case-sensitive and append is refused. With "wb" the device is opened
        // writable but the recording is not emptied: the size and the first four bytes checked
        // below are the same as for "rb".
        bool writable;
    } cases[] = {{"rb", true, false},  {"r", true, false}, {"wb", true, true}, {"a", false, false},
                 {"ab", false, false}, {"", false, false}, {"R", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TDiskFileIO w;
        m_fake.ClearCalls();
        void* handle = w.Open("PICT0002", c.mode);
        EXPECT_EQ(handle != nullptr, c.opens);
        EXPECT_EQ(w.IsOpen() != 0, c.opens);
        if (!c.opens) continue;
        auto calls = m_fake.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().kind, FakeRawDiskBackend::CallKind::Open);
        EXPECT_EQ(calls.front().writable, c.writable);
        EXPECT_EQ(volume.OpenFileCount(), 1u);
        EXPECT_EQ(w.Seek(0, 2), 0x08000000);
        // The size query before left the position at 0, so the next read starts at the file's
        // first bytes.
        EXPECT_EQ(w.Tell(0), 0);
        uint8_t head[4];
        ASSERT_EQ(w.Read(head, 4), 4u);
        EXPECT_EQ(std::memcmp(head, riff, 4), 0);
        EXPECT_EQ(w.Close(), 0);
        EXPECT_EQ(volume.OpenFileCount(), 0u);
    }

    // A window destroyed while open leaves the list too.
    {
        TDiskFileIO w;
        ASSERT_NE(w.Open("PICT0001", "rb"), nullptr);
        ASSERT_NE(w.Open("PICT0002", "rb"), nullptr);  // reopening closes first
        // One entry and not two: reopening took the first file off the volume's list before adding
        // the second.
        EXPECT_EQ(volume.OpenFileCount(), 1u);
    }
    EXPECT_EQ(volume.OpenFileCount(), 0u);

    TDiskFileIO missing;
    // The card was built with two recordings, so this name is not found and the open answers null.
    EXPECT_EQ(missing.Open("PICT0009", "rb"), nullptr);
    // The volume is shared by the whole process while the fake belongs to this test, so its files
    // and device are closed before the fixture goes away.
    volume.CloseAll();
    volume.CloseDevice();
}
