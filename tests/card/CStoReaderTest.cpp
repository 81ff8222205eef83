/*
 * Drives CStoReader over a fake raw disk and, in the last test, over a real image file behind
 * LinuxRawDiskBackend. ScopedRawDiskBackend puts the backend in place before a reader opens its
 * drive; the tests then position, read and write, and compare the results with the bytes on the
 * disk, the captured trace texts and the calls the backend saw. Failures are injected through the
 * fake, so the error paths run without a faulty device. The image test instead counts the
 * process's open descriptors.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "card/CStoReader.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "platform/LinuxRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;
using namespace velkor;

namespace {

constexpr uint64_t kSize = 1024 * 1024;
constexpr uint32_t kRW = GENERIC_READ | GENERIC_WRITE;

std::vector<uint8_t> Sector(uint8_t fill) { return std::vector<uint8_t>(512, fill); }

// Every sector of the fake disk is filled with its sector number (low byte),
// so a read shows where the position was.
class CStoReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fake.AddDisk(0, kSize);
        // The 2048 sectors share 256 fill values, so sectors 256 apart look alike. The positions
        // used in the tests differ in their low byte.
        for (uint64_t s = 0; s < kSize / 512; ++s) {
            auto bytes = Sector(static_cast<uint8_t>(s));
            m_fake.PutData(0, s * 512, bytes.data(), bytes.size());
        }
    }

    FakeRawDiskBackend m_fake;
    ScopedRawDiskBackend m_scoped{m_fake};
};

TEST_F(CStoReaderTest, PositioningIsCheckedAgainstTheDeviceSize)
{
    // The limit is checked before the rounding: kSize + 1 would round down to kSize, which is
    // allowed, yet it is refused without a repair trace. The last address would become a valid 700
    // if it were cut to 32 bits.
    struct Case {
        const char* name;
        uint64_t address;
        bool ok;
        // For a refused address this is 2048, where the reader stood before the call.
        uint64_t position;  // where the next read comes from
        const char* trace;  // expected trace, or nullptr for none
    } cases[] = {
        {"start", 0, true, 0, nullptr},
        {"sector 3", 1536, true, 1536, nullptr},
        {"stray address", 1000, true, 512, "repair address = 200\n"},
        {"last sector", kSize - 512, true, kSize - 512, nullptr},
        {"exactly the size", kSize, true, kSize, nullptr},
        {"one byte further", kSize + 1, false, 2048, nullptr},
        {"negative", static_cast<uint64_t>(-512), false, 2048, nullptr},
        {"stray 64-bit", 0x100000000ull + 700, false, 2048, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStoReader reader;
        ASSERT_TRUE(reader.OpenPhysicalDrive(0, kRW));
        // Sector 4 is none of the accepted targets, so the read below shows whether a refused call
        // moved the position.
        ASSERT_TRUE(reader.SetDevicePointer64(2048, FILE_BEGIN));

        TraceCapture traces;
        uint64_t newPos = 12345;
        EXPECT_EQ(reader.SetDevicePointer64(c.address, FILE_BEGIN, &newPos), c.ok);
        if (c.ok) {
            EXPECT_EQ(newPos, c.position);
        }
        if (c.trace) {
            EXPECT_EQ(traces.Texts(), std::vector<std::string>{c.trace});
        } else {
            EXPECT_TRUE(traces.Texts().empty());
        }

        std::vector<uint8_t> buf(512);
        // The size itself is accepted as a position but leaves nothing to read.
        if (c.position < kSize) {
            ASSERT_TRUE(reader.ReadDevice(buf.data(), 512));
            EXPECT_EQ(buf, Sector(static_cast<uint8_t>(c.position / 512)));
        } else {
            EXPECT_FALSE(reader.ReadDevice(buf.data(), 512));  // at the end
        }
    }
}

TEST_F(CStoReaderTest, LargeStrayAddressTracesAllItsDigits)
{
    // 8 GiB, so that an address beyond 32 bits fits. Rounding clears the low nine bits:
    // 0x123456789 becomes 0x123456600, and the trace must show all nine digits.
    m_fake.AddDisk(1, 0x200000000ull);
    CStoReader reader;
    ASSERT_TRUE(reader.OpenPhysicalDrive(1, kRW));
    TraceCapture traces;
    uint64_t pos = 0;
    ASSERT_TRUE(reader.SetDevicePointer64(0x123456789ull, FILE_BEGIN, &pos));
    EXPECT_EQ(pos, 0x123456600ull);
    EXPECT_TRUE(traces.Contains("repair address = 123456600\n"));
}

TEST_F(CStoReaderTest, TransfersAreExactAndFailuresAreReported)
{
    CStoReader reader;
    ASSERT_TRUE(reader.OpenPhysicalDrive(0, kRW));
    std::vector<uint8_t> buf(1024);

    // A read that ends beyond the device is a failure.
    ASSERT_TRUE(reader.SetDevicePointer64(kSize - 512, FILE_BEGIN));
    // Only 512 of the 1024 bytes are left; a partial read must not pass for success.
    EXPECT_FALSE(reader.ReadDevice(buf.data(), 1024));

    // Reads and writes advance the position.
    ASSERT_TRUE(reader.SetDevicePointer64(4096, FILE_BEGIN));
    auto data = Sector(0xAB);
    // The write fills sector 8 (4096 / 512) and moves on by 512, so the read after it gets the
    // untouched sector 9.
    ASSERT_TRUE(reader.WriteDevice(data.data(), 512));
    ASSERT_TRUE(reader.ReadDevice(buf.data(), 512));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 512), Sector(9));
    EXPECT_EQ(m_fake.GetData(0, 4096, 512), data);

    // A failing write traces the system error.
    TraceCapture traces;
    m_fake.FailWriteCall(1, EIO);
    EXPECT_FALSE(reader.WriteDevice(data.data(), 512));
    EXPECT_EQ(traces.Texts(), std::vector<std::string>{"WriteDevice GetLastError= 5\n"});

    // A failing read leaves the device open.
    m_fake.FailReadCall(1, EIO);
    EXPECT_FALSE(reader.ReadDevice(buf.data(), 512));
    EXPECT_TRUE(reader.IsOpen());

    // The plain positioning neither checks nor rounds.
    int64_t pos = 0;
    // This lies past the end and off a sector boundary, and is still taken unchanged; a negative
    // position is refused even here.
    EXPECT_TRUE(reader.SetDevicePointer(static_cast<int64_t>(kSize) + 1000, FILE_BEGIN, &pos));
    EXPECT_EQ(pos, static_cast<int64_t>(kSize) + 1000);
    EXPECT_FALSE(reader.SetDevicePointer(-1, FILE_BEGIN, &pos));

    // The size is learnt once per open: a failing size query after that
    // changes nothing, and one at the first positioning of an open refuses it.
    m_fake.SetSizeError(0, EIO);
    EXPECT_TRUE(reader.SetDevicePointer64(0, FILE_BEGIN));
    // Closing drops the known size, so the next open has to ask again and meets the error.
    reader.CloseDevice();
    ASSERT_TRUE(reader.OpenPhysicalDrive(0, kRW));
    EXPECT_FALSE(reader.SetDevicePointer64(0, FILE_BEGIN));
}

TEST_F(CStoReaderTest, ClosedReaderFails)
{
    CStoReader reader;
    std::vector<uint8_t> buf(512);
    TraceCapture traces;
    EXPECT_FALSE(reader.ReadDevice(buf.data(), 512));
    EXPECT_FALSE(reader.SetDevicePointer64(0, FILE_BEGIN));
    EXPECT_FALSE(reader.SetDevicePointer(0, FILE_BEGIN));
    EXPECT_EQ(traces.Texts(), std::vector<std::string>{});
    EXPECT_FALSE(reader.WriteDevice(buf.data(), 512));
    EXPECT_EQ(traces.Texts(), std::vector<std::string>{"m_hDevice == INVALID_HANDLE_VALUE\n"});
    // None of the four attempts got as far as the backend, and only the write left a trace.
    EXPECT_EQ(m_fake.Calls().size(), 0u);
}

TEST_F(CStoReaderTest, OpenCloseAndAccessDenied)
{
    {
        CStoReader reader;
        ASSERT_TRUE(reader.OpenPhysicalDrive(0, GENERIC_READ));
        EXPECT_FALSE(reader.OpenPhysicalDrive(0, kRW));  // open already: no second handle
        EXPECT_EQ(m_fake.OpenHandles(), 1u);
        std::vector<uint8_t> buf(512);
        EXPECT_FALSE(reader.WriteDevice(buf.data(), 512));  // read-only open
        reader.CloseDevice();
        reader.CloseDevice();  // harmless
        EXPECT_EQ(m_fake.OpenHandles(), 0u);
        ASSERT_TRUE(reader.OpenPhysicalDrive(0, kRW));  // and it opens again
        EXPECT_EQ(m_fake.OpenHandles(), 1u);
    }
    EXPECT_EQ(m_fake.OpenHandles(), 0u);  // the destructor closed it
    // CloseDevice flushes before closing.
    auto calls = m_fake.Calls();
    // Keeps size() - 2 from wrapping around. The last two calls come from the destructor, so it
    // flushes before closing as well.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].kind, FakeRawDiskBackend::CallKind::Flush);
    EXPECT_EQ(calls.back().kind, FakeRawDiskBackend::CallKind::Close);

    m_fake.SetOpenError(0, EACCES);
    CStoReader reader;
    EXPECT_FALSE(reader.OpenPhysicalDrive(0, kRW));
    EXPECT_TRUE(reader.LastOpenDenied());
    EXPECT_EQ(reader.LastError(), EACCES);
    // The fake has no drive 4. This failure must also clear the denied mark left by the open
    // before it.
    EXPECT_FALSE(reader.OpenPhysicalDrive(4, kRW));  // no such drive
    EXPECT_FALSE(reader.LastOpenDenied());
}

// The count includes the entries . and .. and the descriptor of the listing itself, so only the
// difference between two counts means anything. Answers 0 if the folder cannot be opened.
size_t OpenFdCount()
{
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// On a real image file: the destructor gives the descriptor back.
TEST(CStoReaderImageTest, DestructorClosesTheDescriptor)
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    fs::path dir = fs::path(tmp ? tmp : "/tmp") / "storeader";
    fs::create_directories(dir);
    fs::path image = dir / "card.img";
    {
        std::ofstream out(image, std::ios::binary);
        // One byte written at kSize - 1 gives a file of exactly 1 MiB without filling it. The
        // stream closes with the block, before a reader opens the image.
        out.seekp(static_cast<std::streamoff>(kSize - 1));
        out.put('\0');
    }
    setenv("VELKOR_TEST_STOREADER_IMAGES", image.string().c_str(), 1);
    LinuxRawDiskBackend backend("/nonexistent-sysfs", "/dev", "VELKOR_TEST_STOREADER_IMAGES");
    ScopedRawDiskBackend scoped(backend);

    size_t before = OpenFdCount();
    {
        // Nothing in this block calls CloseDevice: the descriptor has to go back when the
        // unique_ptr destroys the reader, which the count after the block checks.
        auto reader = std::make_unique<CStoReader>();
        ASSERT_TRUE(reader->OpenPhysicalDrive(0, kRW));
        EXPECT_EQ(OpenFdCount(), before + 1);
        ASSERT_TRUE(reader->SetDevicePointer64(kSize, FILE_BEGIN));
        EXPECT_FALSE(reader->SetDevicePointer64(kSize + 1, FILE_BEGIN));
        std::vector<uint8_t> buf(512);
        EXPECT_FALSE(reader->ReadDevice(buf.data(), 512));  // at the end: short read
    }
    EXPECT_EQ(OpenFdCount(), before);
    unsetenv("VELKOR_TEST_STOREADER_IMAGES");
}

}  // namespace
