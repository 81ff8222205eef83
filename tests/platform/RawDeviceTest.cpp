/*
 * Exercises opening, transfers, seeking and error reporting of RawDevice over two backends: the
 * Linux one, working on ordinary files laid out as devices and an image, and a fake that can be
 * told to fail, interrupt or shorten calls. RawDevice calls never name a backend; the
 * ScopedRawDiskBackend in each test selects it. The order is therefore backend, scope, device, and
 * local objects are destroyed in reverse, so devices go before the backend they use.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "fixtures/FakeRawDiskBackend.h"
#include "platform/LinuxRawDiskBackend.h"
#include "platform/RawDevice.h"
#include "fixtures/ScopedRawDiskBackend.h"

namespace fs = std::filesystem;
using namespace velkor;

namespace {

// Each byte is 7 more than the one before, modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd, the
// sequence repeats only after 256 bytes, and a piece of 100 bytes put in the wrong neighbouring
// place shows up in a comparison.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Real files through the Linux backend: a card image named in the
// environment and a "device node" of a fake sysfs tree.
class LinuxRawDeviceTest : public ::testing::Test {
protected:
    static constexpr const char* kVar = "VELKOR_TEST_RAW_IMAGES";
    static constexpr uint64_t kSize = 1024 * 1024;

    void SetUp() override
    {
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        m_root = fs::path(tmp ? tmp : "/tmp") /
                 ("rawdevice-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "sys/block/sdb");
        fs::create_directories(m_root / "sys/block/sda");
        fs::create_directories(m_root / "dev");
        std::ofstream(m_root / "sys/block/sdb/removable") << "1\n";
        // sysfs gives sizes in 512-byte sectors, so 1048576 bytes become 2048.
        std::ofstream(m_root / "sys/block/sdb/size") << kSize / 512 << "\n";
        std::ofstream(m_root / "sys/block/sda/removable") << "0\n";
        std::ofstream(m_root / "sys/block/sda/size") << kSize / 512 << "\n";
        MakeFile(m_root / "dev/sdb", kSize);
        // sda has a node and a size just like sdb, so only its removable flag can keep it out of
        // the list.
        MakeFile(m_root / "dev/sda", kSize);
        m_image = m_root / "card.img";
        MakeFile(m_image, kSize);
        setenv(kVar, m_image.string().c_str(), 1);
        m_backend = std::make_unique<LinuxRawDiskBackend>((m_root / "sys").string(), (m_root / "dev").string(), kVar);
    }
    // The scope objects live in the test bodies and are gone by now, so the backend is no longer
    // selected when it is released.
    void TearDown() override
    {
        m_backend.reset();
        unsetenv(kVar);
    }

    // size must be at least 1, because the file gets its length from a single byte written at size
    // - 1.
    static void MakeFile(const fs::path& path, uint64_t size)
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(size - 1));
        out.put('\0');
    }

    fs::path m_root, m_image;
    std::unique_ptr<LinuxRawDiskBackend> m_backend;
};

TEST_F(LinuxRawDeviceTest, ExactTransfersOnDeviceNodeAndImage)
{
    ScopedRawDiskBackend scoped(*m_backend);
    auto volumes = RawDevice::ListVolumes();
    ASSERT_EQ(volumes.size(), 2u);  // sdb and the image; never the fixed sda
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.diskNode);
        RawDevice dev;
        ASSERT_EQ(dev.Open(v.driveNumber, RawAccess::ReadWrite), RawOpenResult::Opened);
        uint64_t size = 0;
        ASSERT_TRUE(dev.GetSize(&size));
        EXPECT_EQ(size, kSize);

        auto data = Pattern(4096, 3);
        // Offset 1044480 plus 4096 bytes ends exactly at the end of the disk, the last position
        // where this transfer still fits.
        ASSERT_TRUE(dev.WriteAt(kSize - 4096, data.data(), data.size()));
        ASSERT_TRUE(dev.Flush());
        std::vector<uint8_t> back(4096);
        ASSERT_TRUE(dev.ReadAt(kSize - 4096, back.data(), back.size()));
        EXPECT_EQ(back, data);

        // Through the current position.
        ASSERT_TRUE(dev.Seek(static_cast<int64_t>(kSize - 4096)));
        std::vector<uint8_t> two(512);
        ASSERT_TRUE(dev.Read(two.data(), 512));
        // Seek sets 1044480 and reading 512 bytes moves the position on to 1044992.
        EXPECT_EQ(dev.Position(), kSize - 3584);

        // A read across the end fails and reports how far it got.
        size_t done = 0;
        std::vector<uint8_t> big(1024);
        // Only half of the 1024 bytes lie before the end. The call returns false, but done still
        // tells that 512 arrived.
        EXPECT_FALSE(dev.ReadAt(kSize - 512, big.data(), big.size(), &done));
        EXPECT_EQ(done, 512u);
        EXPECT_NE(dev.LastError(), 0);
        // A write across the end fails and the card does not grow.
        EXPECT_FALSE(dev.WriteAt(kSize, big.data(), 512));
        dev.Close();
        // Unlike a block device, a regular file would grow when written at its end, so the
        // unchanged length shows that nothing got through.
        EXPECT_EQ(fs::file_size(v.diskNode), kSize);
    }
}

TEST_F(LinuxRawDeviceTest, ReadOnlyOpenRefusesWritesAndUnknownNumbersDoNotOpen)
{
    ScopedRawDiskBackend scoped(*m_backend);
    RawVolumeInfo image;
    // sdb has no partitions and takes D as a single volume, which leaves E for the image.
    ASSERT_TRUE(RawDevice::FindVolume('E', &image));
    ASSERT_TRUE(image.isImage);

    RawDevice dev;
    ASSERT_EQ(dev.Open(image.driveNumber, RawAccess::Read), RawOpenResult::Opened);
    // The refused second open must leave the first one usable, since the read below still goes
    // through it.
    EXPECT_EQ(dev.Open(image.driveNumber, RawAccess::Read), RawOpenResult::NotOpened);  // already open
    uint8_t sector[512] = {1};
    EXPECT_FALSE(dev.WriteAt(0, sector, sizeof sector));
    EXPECT_TRUE(dev.ReadAt(0, sector, sizeof sector));

    // Uncached transfers are for block devices; an image opens without them.
    RawDevice uncached;
    ASSERT_EQ(uncached.Open(image.driveNumber, RawAccess::Read, /*direct=*/true), RawOpenResult::Opened);
    // Direct I/O on Linux normally wants aligned buffers and whole blocks. A buffer shifted by one
    // byte and a length of 300 therefore pass only if the image is read through the cache.
    EXPECT_TRUE(uncached.ReadAt(512, sector + 1, 300));
    uncached.Close();

    RawDevice other;
    // Only two disks are listed, so 7 was never given out.
    EXPECT_EQ(other.Open(7, RawAccess::Read), RawOpenResult::NotOpened);
    EXPECT_EQ(other.Open(-1, RawAccess::Read), RawOpenResult::NotOpened);
    EXPECT_FALSE(other.IsOpen());

    // The image is gone: its number no longer opens.
    dev.Close();
    fs::remove(m_image);
    EXPECT_EQ(other.Open(image.driveNumber, RawAccess::Read), RawOpenResult::NotOpened);
}

TEST(FakeRawDeviceTest, AccessDeniedAndOtherOpenFailures)
{
    FakeRawDiskBackend fake;
    ScopedRawDiskBackend scoped(fake);
    fake.AddDisk(0, 1 << 20);
    fake.AddDisk(1, 1 << 20);
    fake.AddDisk(2, 1 << 20);
    fake.SetOpenError(0, EACCES);
    fake.SetOpenError(1, EPERM);
    // With writeOnly set, the error applies to read-write opens alone: drive 2 fails with EROFS
    // for ReadWrite but opens for Read.
    fake.SetOpenError(2, EROFS, /*writeOnly=*/true);

    // EACCES and EPERM both count as AccessDenied, while other errors give NotOpened. LastError
    // keeps the exact code in either case and is 0 after a successful open.
    struct Case {
        int drive;
        RawAccess access;
        RawOpenResult result;
        int error;
    } cases[] = {
        {0, RawAccess::ReadWrite, RawOpenResult::AccessDenied, EACCES},
        {1, RawAccess::Read, RawOpenResult::AccessDenied, EPERM},
        {2, RawAccess::ReadWrite, RawOpenResult::NotOpened, EROFS},
        {2, RawAccess::Read, RawOpenResult::Opened, 0},
        {5, RawAccess::Read, RawOpenResult::NotOpened, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        // A new device for each case starts without an old error, and its destructor closes the
        // one that opened. The handle count after the loop depends on that.
        RawDevice dev;
        EXPECT_EQ(dev.Open(c.drive, c.access), c.result);
        EXPECT_EQ(dev.LastError(), c.error);
    }
    EXPECT_EQ(fake.OpenHandles(), 0u);
}

TEST(FakeRawDeviceTest, TransfersContinueOverInterruptsAndPartialMoves)
{
    FakeRawDiskBackend fake;
    ScopedRawDiskBackend scoped(fake);
    fake.AddDisk(0, 1 << 20);
    RawDevice dev;
    ASSERT_EQ(dev.Open(0, RawAccess::ReadWrite), RawOpenResult::Opened);

    // At 100 bytes a call, 1024 bytes take ten full pieces and one of 24. An interrupted call
    // moves nothing and has to be repeated at the same offset.
    fake.SetMaxTransfer(100);
    fake.InjectInterrupts(2);
    auto data = Pattern(1024, 9);
    ASSERT_TRUE(dev.WriteAt(4096, data.data(), data.size()));
    EXPECT_EQ(fake.GetData(0, 4096, 1024), data);

    fake.InjectInterrupts(1);
    std::vector<uint8_t> back(1024);
    ASSERT_TRUE(dev.ReadAt(4096, back.data(), back.size()));
    EXPECT_EQ(back, data);
    EXPECT_EQ(fake.WriteCount(), 2u + 11u);  // two interrupted calls, then 11 pieces
}

TEST(FakeRawDeviceTest, InjectedFailuresAndCallRecord)
{
    FakeRawDiskBackend fake;
    ScopedRawDiskBackend scoped(fake);
    fake.AddDisk(3, 64 * 1024);
    RawDevice dev;
    ASSERT_EQ(dev.Open(3, RawAccess::ReadWrite), RawOpenResult::Opened);
    uint8_t buf[1024] = {};

    // Calls are counted from 1, so the first read passes, the second fails and the third passes
    // again.
    fake.FailReadCall(2, EIO);
    EXPECT_TRUE(dev.ReadAt(0, buf, 512));
    EXPECT_FALSE(dev.ReadAt(512, buf, 512));
    EXPECT_EQ(dev.LastError(), EIO);
    EXPECT_TRUE(dev.ReadAt(512, buf, 512));  // only that one call

    // The failing byte is at 8792. A write of 512 bytes from 8192 ends at 8703 and misses it,
    // while one of 1024 bytes ends at 9215 and covers it.
    fake.FailWriteAt(8192 + 600, ENOSPC);
    EXPECT_TRUE(dev.WriteAt(8192, buf, 512));
    EXPECT_FALSE(dev.WriteAt(8192, buf, 1024));
    EXPECT_EQ(dev.LastError(), ENOSPC);

    // Reading the last sector works, one more byte fails (end of the disk).
    EXPECT_TRUE(dev.ReadAt(64 * 1024 - 512, buf, 512));
    EXPECT_FALSE(dev.ReadAt(64 * 1024 - 512, buf, 513));

    // Failed calls are recorded too, with ok false, so reads[1] is the injected failure.
    auto reads = fake.Reads();
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(reads[0].position, 0u);
    EXPECT_EQ(reads[0].size, 512u);
    EXPECT_TRUE(reads[0].ok);
    EXPECT_FALSE(reads[1].ok);
    EXPECT_EQ(reads[1].driveNumber, 3);
    auto writes = fake.Writes();
    // The failed write appears as one call with its full size of 1024, not as a shorter write up
    // to the bad byte.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].size, 1024u);
    EXPECT_FALSE(writes[1].ok);

    // The disk disappears while its handle is open. Reads fail from then on, but the handle still
    // has to be closed before the count drops to 0.
    fake.RemoveDisk(3);
    EXPECT_FALSE(dev.ReadAt(0, buf, 512));
    dev.Close();
    EXPECT_EQ(fake.OpenHandles(), 0u);
    EXPECT_EQ(dev.Open(3, RawAccess::Read), RawOpenResult::NotOpened);
}

TEST(FakeRawDeviceTest, SeekMovesFromStartCurrentAndEnd)
{
    FakeRawDiskBackend fake;
    ScopedRawDiskBackend scoped(fake);
    fake.AddDisk(0, 10000);
    RawDevice dev;
    uint64_t pos = 0;
    EXPECT_FALSE(dev.Seek(0, 0, &pos));  // closed
    ASSERT_EQ(dev.Open(0, RawAccess::Read), RawOpenResult::Opened);

    // The cases share one device, so each starts where the one before ended: 1000, then 1024, then
    // 0. whence 0, 1 and 2 mean start, current position and end, so -100 from the end of 10000
    // gives 9900. A target below zero or an unknown whence such as 7 is refused and leaves the
    // position unchanged.
    struct Case {
        int64_t distance;
        int whence;
        bool ok;
        uint64_t position;
    } cases[] = {
        {1000, 0, true, 1000}, {24, 1, true, 1024},      {-1024, 1, true, 0}, {-1, 1, false, 0},
        {-100, 2, true, 9900}, {-20000, 2, false, 9900}, {5, 7, false, 9900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(dev.Seek(c.distance, c.whence, &pos), c.ok);
        EXPECT_EQ(dev.Position(), c.position);
    }
}

}  // namespace
