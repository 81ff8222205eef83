// Format Card and Remove Card Format on the in-memory raw disk: the writes in
// their order, the bytes of the layout, the progress, the volume operations
// around the writes, the refusals that write nothing, and a failure at each
// transfer in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "card/BootSector.h"
#include "card/CDiskSystem.h"
#include "card/CardImage.h"
#include "card/CardLayout.h"
#include "card/DirectoryEntry.h"
#include "card/InformationRecord.h"
#include "card/SettingsSector.h"
#include "common/LittleEndian.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "platform/VolumeControl.h"

using velkor::FakeRawDiskBackend;
using velkor::VolumeControl;

namespace {

constexpr uint64_t kSmallest = 0x400001;  // 2 GiB + 512 bytes
constexpr uint64_t kVbr = 0x8000000;

struct Progress {
    std::vector<int> values;
    static void Callback(void* user, int percent) { static_cast<Progress*>(user)->values.push_back(percent); }
};

struct VolumeCall {
    VolumeControl::Operation op;
    size_t callIndex;  // the backend's calls made before it
};

// In a folder of this process: tests of this file run side by side.
std::string WriteProgramFile(const std::string& name, size_t size)
{
    const std::string folder = ScratchPath("card-format-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A card of the given size as drive 0, volume D, with a small program.
class CardFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "EST5", 1);
        tzset();
        m_programPath = WriteProgramFile("VelkorPlayer", kProgramSize);
        m_previousObserver =
            VolumeControl::SetObserver([this](VolumeControl::Operation op, const velkor::RawVolumeInfo&) {
                m_volumeCalls.push_back({op, m_fake.Calls().size()});
                return m_volumeAnswer;
            });
    }
    void TearDown() override
    {
        VolumeControl::SetObserver(m_previousObserver);
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(m_programPath).parent_path(), ec);
    }

    void AddCard(uint64_t sectors)
    {
        m_fake.AddDisk(0, sectors * 512);
        m_fake.AddVolume('D', 0);
    }

    bool Format(CDiskSystem& tools, int* error, Progress* progress = nullptr)
    {
        tools.SetProgramPath(m_programPath);
        const std::vector<uint8_t> image = CardImage::Build();
        return tools.FormatCard("D:\\", image.data(), static_cast<uint32_t>(image.size()),
                                progress ? &Progress::Callback : nullptr, progress, error);
    }

    std::vector<uint8_t> Data(uint64_t at, size_t n) const { return m_fake.GetData(0, at, n); }
    uint32_t U32At(uint64_t at) const { return LittleEndian::U32(Data(at, 4).data()); }

    std::vector<std::pair<uint64_t, size_t>> WriteRanges() const
    {
        std::vector<std::pair<uint64_t, size_t>> out;
        for (const auto& c : m_fake.Writes()) out.emplace_back(c.position, c.size);
        return out;
    }

    static constexpr size_t kProgramSize = 40000;  // three clusters of 16 KiB

    FakeRawDiskBackend m_fake;
    velkor::ScopedRawDiskBackend m_scope{m_fake};
    std::string m_programPath;
    std::vector<VolumeCall> m_volumeCalls;
    bool m_volumeAnswer = true;
    VolumeControl::Observer m_previousObserver;
};

// The writes of a format of the smallest card, in order.
std::vector<std::pair<uint64_t, size_t>> ExpectedSmallestWrites()
{
    CDiskSystem::Fat32Plan p;
    EXPECT_TRUE(CDiskSystem::PlanFat32(kSmallest, 2, &p));
    std::vector<std::pair<uint64_t, size_t>> w;
    w.emplace_back(0, 49152);                        // card image
    w.emplace_back(kVbr, p.reservedSectors * 512);   // reserved region
    for (uint32_t s = 0; s < p.fatSectors; s += 64)  // FAT in 32 KiB runs
        w.emplace_back((0x40000ull + p.reservedSectors + s) * 512, std::min(64u, p.fatSectors - s) * 512);
    const uint64_t d = (0x40000ull + p.dataStartSector) * 512;
    w.emplace_back(d, 32768);                                                  // root cluster
    w.emplace_back(kVbr, 512);                                                 // boot sector completed
    w.emplace_back(d, 512);                                                    // directory of 14 entries
    w.emplace_back(d + 8704, 512);                                             // information record
    w.emplace_back((0x40000ull + p.reservedSectors) * 512, 14 * 16384 + 512);  // chains
    for (uint32_t n = 1; n <= 14; ++n) w.emplace_back(d + (3 + 4096ull * (n - 1) - 2) * 0x8000, 512);
    w.emplace_back(d + 9216, 512);  // settings
    w.emplace_back(0x7800000, 512);
    w.emplace_back(0x7D00000, 512);
    w.emplace_back(96 * 512, 3 * 16384);  // program data, clusters 2-4
    w.emplace_back(4 * 512, 512);         // FAT 1
    w.emplace_back(34 * 512, 512);        // FAT 2
    w.emplace_back(64 * 512, 512);        // root directory entries
    return w;
}

TEST_F(CardFormat, SmallestCardGetsTheWholeLayoutInOrder)
{
    AddCard(kSmallest);
    // Patterns where the format must zero (first sectors) and must not touch.
    std::vector<uint8_t> pattern(1024, 0x5A);
    const uint64_t d = 0x8040000;
    for (uint32_t n = 1; n <= 14; ++n)
        m_fake.PutData(0, d + (3 + 4096ull * (n - 1) - 2) * 0x8000, pattern.data(), 1024);
    m_fake.PutData(0, 0x9000000, pattern.data(), 512);
    m_fake.PutData(0, 0x7800200, pattern.data(), 512);

    CDiskSystem tools;
    Progress progress;
    int error = 99;
    ASSERT_TRUE(Format(tools, &error, &progress));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(tools.FileCount(), 14u);
    EXPECT_EQ(tools.DataStartSector(), 512u);
    EXPECT_EQ(tools.Heads(), 66);
    EXPECT_EQ(tools.SectorsPerTrack(), 63);
    EXPECT_EQ(tools.Cylinders(), 945);
    EXPECT_EQ(WriteRanges(), ExpectedSmallestWrites());
    EXPECT_EQ(m_fake.OpenHandles(), 0u);

    // Progress: 5, one step per file from 5 toward 98, then 100.
    std::vector<int> expected{5};
    double x = 5.0;
    for (int i = 0; i < 14; ++i, x += 93.0 / 14) expected.push_back(static_cast<int>(x));
    expected.push_back(100);
    EXPECT_EQ(progress.values, expected);
    EXPECT_EQ(progress.values[14], 91);

    // Sector 0: the image with the card's sectors as TotSec32.
    std::vector<uint8_t> image = CardImage::Build();
    LittleEndian::PutU32(image.data() + 32, kSmallest);
    std::vector<uint8_t> head = Data(0, 49152);
    // (the program copy changed the FAT and root sectors since)
    EXPECT_EQ(0, std::memcmp(head.data(), image.data(), 4 * 512));

    // The recorder volume's boot sector, FSInfo and copies.
    const BootSector vbr(Data(kVbr, 512).data());
    const uint8_t jump[3] = {0xE9, 0, 0};
    EXPECT_EQ(0, std::memcmp(vbr.bytes, jump, 3));
    for (int i = 3; i < 11; ++i) EXPECT_EQ(vbr.bytes[i], 0);
    EXPECT_EQ(vbr.BytsPerSec(), 512);
    EXPECT_EQ(vbr.SecPerClus(), 64);
    EXPECT_EQ(vbr.RsvdSecCnt(), 32);
    EXPECT_EQ(vbr.NumFATs(), 1);
    EXPECT_EQ(vbr.RootEntCnt(), 0);
    EXPECT_EQ(vbr.TotSec16(), 0);
    EXPECT_EQ(vbr.bytes[21], 0xF8);
    EXPECT_EQ(vbr.FATSz16(), 0);
    EXPECT_EQ(LittleEndian::U16(vbr.bytes + 24), 63);
    EXPECT_EQ(LittleEndian::U16(vbr.bytes + 26), 66);
    EXPECT_EQ(LittleEndian::U32(vbr.bytes + 28), 0u);
    EXPECT_EQ(vbr.TotSec32(), 3929310u);
    EXPECT_EQ(vbr.FATSz32(), 480u);
    EXPECT_EQ(LittleEndian::U32(vbr.bytes + 40), 0u);
    EXPECT_EQ(LittleEndian::U32(vbr.bytes + 44), 2u);
    EXPECT_EQ(LittleEndian::U16(vbr.bytes + 48), 1);
    EXPECT_EQ(LittleEndian::U16(vbr.bytes + 50), 6);
    for (int i = 52; i < 66; ++i) EXPECT_EQ(vbr.bytes[i], 0) << i;
    EXPECT_EQ(vbr.bytes[66], 0x29);
    EXPECT_EQ(LittleEndian::U32(vbr.bytes + 67), 0x12345678u);
    EXPECT_EQ(0, std::memcmp(vbr.bytes + 71, "NO NAME\0\0\0\0", 11));
    EXPECT_EQ(0, std::memcmp(vbr.bytes + 82, "ZTFS    ", 8));
    for (int i = 90; i < 510; ++i) EXPECT_EQ(vbr.bytes[i], 0) << i;
    EXPECT_TRUE(vbr.HasSignature());
    EXPECT_EQ(Data(kVbr + 6 * 512, 512), Data(kVbr, 512));
    const std::vector<uint8_t> fsinfo = Data(kVbr + 512, 512);
    EXPECT_EQ(LittleEndian::U32(fsinfo.data()), 0x41615252u);
    EXPECT_EQ(LittleEndian::U32(fsinfo.data() + 484), 0x61417272u);
    EXPECT_EQ(LittleEndian::U32(fsinfo.data() + 488), 0xFFFFFFFFu);
    EXPECT_EQ(LittleEndian::U32(fsinfo.data() + 492), 2u);
    EXPECT_EQ(LittleEndian::U32(fsinfo.data() + 508), 0xAA550000u);
    EXPECT_EQ(Data(kVbr + 7 * 512, 512), fsinfo);
    for (int s : {2, 3, 4, 5, 8, 31}) EXPECT_EQ(Data(kVbr + s * 512, 512), std::vector<uint8_t>(512, 0)) << s;

    // FAT: entries 0-2, then 4095 links and an end per file.
    const uint64_t fat = kVbr + 32 * 512;
    const std::vector<uint8_t> fatStart = Data(fat, 12);
    const std::vector<uint8_t> wantStart{0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_EQ(fatStart, wantStart);
    const std::vector<uint8_t> fatBytes = Data(fat, 480 * 512);
    for (uint32_t c = 3; c < 3 + 14 * 4096; ++c) {
        const uint32_t want = (c - 2) % 4096 == 0 ? 0x0FFFFFFF : c + 1;
        ASSERT_EQ(LittleEndian::U32(fatBytes.data() + 4 * c), want) << c;
    }
    for (size_t c = 3 + 14 * 4096; c < fatBytes.size() / 4; ++c)
        ASSERT_EQ(LittleEndian::U32(fatBytes.data() + 4 * c), 0u) << c;

    // Directory, lock map, information record, settings sector.
    const std::vector<uint8_t> dir = Data(d, 8192);
    for (uint32_t n = 1; n <= 14; ++n) {
        const DirectoryEntry e(dir.data() + (n - 1) * 32);
        char name[9];
        std::snprintf(name, sizeof name, "PICT%04u", n);
        EXPECT_EQ(e.Name(), name);
        EXPECT_EQ(e.Extension(), "AVI");
        EXPECT_EQ(e.Attribute(), 0x20);
        EXPECT_EQ(e.FirstCluster(), 3 + 4096 * (n - 1));
        EXPECT_EQ(e.FileSize(), 0x08000000u);
        for (int i = 12; i < 20; ++i) EXPECT_EQ(e.bytes[i], 0);
        EXPECT_EQ(LittleEndian::U32(e.bytes + 22), 0u);
    }
    for (size_t i = 14 * 32; i < 8192; ++i) ASSERT_EQ(dir[i], 0) << i;
    EXPECT_EQ(Data(d + 8192, 512), std::vector<uint8_t>(512, 0));
    const InformationRecord info(Data(d + 8704, 512).data());
    EXPECT_EQ(0, std::memcmp(info.bytes, InformationRecord::ForCard(kSmallest).bytes, 512));
    EXPECT_EQ(info.SectorsAbove128MiB(), kSmallest - 0x40000);
    const SettingsSector settings(Data(d + 9216, 512).data());
    EXPECT_FALSE(settings.HasPassword());
    EXPECT_EQ(settings.bytes[40], 'U');
    EXPECT_EQ(settings.TimeZone(), -5);
    for (int i = 0; i < 512; ++i)
        if (i != 40 && i != 41) {
            ASSERT_EQ(settings.bytes[i], 0) << i;
        }
    for (size_t i = 9728; i < 32768; i += 512) EXPECT_EQ(Data(d + i, 512), std::vector<uint8_t>(512, 0)) << i;

    // Zeroed first sectors; the sectors after them untouched.
    for (uint32_t n = 1; n <= 14; ++n) {
        const uint64_t at = d + (3 + 4096ull * (n - 1) - 2) * 0x8000;
        EXPECT_EQ(Data(at, 512), std::vector<uint8_t>(512, 0)) << n;
        EXPECT_EQ(Data(at + 512, 512), std::vector<uint8_t>(512, 0x5A)) << n;
    }
    EXPECT_EQ(Data(0x9000000, 512), std::vector<uint8_t>(512, 0x5A));

    // Firmware slot headers; the slot's data left alone.
    EXPECT_EQ(Data(0x7800000, 512), std::vector<uint8_t>(512, 0xFF));
    EXPECT_EQ(Data(0x7D00000, 512), std::vector<uint8_t>(512, 0xFF));
    EXPECT_EQ(Data(0x7800200, 512), std::vector<uint8_t>(512, 0x5A));

    // The program in the first volume: one long-name entry, the short entry,
    // three clusters from 2 on.
    const std::vector<uint8_t> root = Data(64 * 512, 512);
    EXPECT_EQ(0, std::memcmp(root.data(), "ZA_DOVA    \x08", 12));
    EXPECT_EQ(root[32], 0x41);
    EXPECT_EQ(root[32 + 11], 0x0F);
    EXPECT_EQ(0, std::memcmp(root.data() + 64, "VELKOR~1   ", 11));
    EXPECT_EQ(root[64 + 11], 0x20);
    EXPECT_EQ(LittleEndian::U16(root.data() + 64 + 26), 2);
    EXPECT_EQ(LittleEndian::U32(root.data() + 64 + 28), kProgramSize);
    for (uint64_t f : {4 * 512, 34 * 512}) {
        const std::vector<uint8_t> fat16 = Data(f, 12);
        const std::vector<uint8_t> want{0xF8, 0xFF, 0xFF, 0xFF, 3, 0, 4, 0, 0xFF, 0xFF, 0, 0};
        EXPECT_EQ(fat16, want);
    }
    std::ifstream in(m_programPath, std::ios::binary);
    const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Data(96 * 512, kProgramSize), program);
    EXPECT_EQ(Data(96 * 512 + kProgramSize, 3 * 16384 - kProgramSize),
              std::vector<uint8_t>(3 * 16384 - kProgramSize, 0));
}

TEST_F(CardFormat, UnmountBeforeTheFirstWriteThenRereadAndEject)
{
    AddCard(kSmallest);
    CDiskSystem tools;
    int error = 0;
    ASSERT_TRUE(Format(tools, &error));
    const auto calls = m_fake.Calls();
    size_t firstWrite = calls.size(), lastWrite = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind != FakeRawDiskBackend::CallKind::Write) continue;
        firstWrite = std::min(firstWrite, i);
        lastWrite = i;
    }
    ASSERT_EQ(m_volumeCalls.size(), 3u);
    EXPECT_EQ(m_volumeCalls[0].op, VolumeControl::Operation::Unmount);
    EXPECT_LE(m_volumeCalls[0].callIndex, firstWrite);
    EXPECT_EQ(m_volumeCalls[1].op, VolumeControl::Operation::RereadPartitions);
    EXPECT_GT(m_volumeCalls[1].callIndex, lastWrite);
    EXPECT_EQ(m_volumeCalls[2].op, VolumeControl::Operation::Eject);
    // The drive is closed (flushed) before the kernel re-reads it.
    EXPECT_EQ(calls[m_volumeCalls[1].callIndex - 1].kind, FakeRawDiskBackend::CallKind::Close);

    // Remove Card Format: unmount first, re-read after, no eject.
    m_volumeCalls.clear();
    m_fake.ClearCalls();
    ASSERT_TRUE(tools.RemoveCardFormat("D:\\", nullptr, nullptr));
    ASSERT_EQ(m_volumeCalls.size(), 2u);
    EXPECT_EQ(m_volumeCalls[0].op, VolumeControl::Operation::Unmount);
    EXPECT_LE(m_volumeCalls[0].callIndex, m_fake.Calls().size() - m_fake.WriteCount());
    EXPECT_EQ(m_volumeCalls[1].op, VolumeControl::Operation::RereadPartitions);
    EXPECT_EQ(m_volumeCalls[1].callIndex, m_fake.Calls().size());
}

TEST_F(CardFormat, RefusalsWriteNothing)
{
    const struct {
        uint64_t sectors;
        int error;
    } cases[] = {
        {0x400000, -8},  // 2 GiB: too small
        {0x300000, -8},
        {0x8040001, 0},  // the recorder's volume has no geometry
        {0x9000000, 0},
    };
    for (const auto& c : cases) {
        AddCard(c.sectors);
        m_fake.ClearCalls();
        m_volumeCalls.clear();
        CDiskSystem tools;
        int error = 99;
        EXPECT_FALSE(Format(tools, &error)) << c.sectors;
        EXPECT_EQ(error, c.error) << c.sectors;
        EXPECT_EQ(m_fake.WriteCount(), 0u) << c.sectors;
        EXPECT_TRUE(m_volumeCalls.empty()) << c.sectors;
    }
    // A drive letter without a card.
    CDiskSystem tools;
    int error = 99;
    EXPECT_FALSE(Format(tools, &error));
    std::vector<uint8_t> image = CardImage::Build();
    EXPECT_FALSE(tools.FormatCard("Q:\\", image.data(), 49152, nullptr, nullptr, &error));
    EXPECT_EQ(error, -1);

    // A bad image, a program that cannot be read, a volume that stays mounted.
    AddCard(kSmallest);
    m_fake.ClearCalls();
    EXPECT_FALSE(tools.FormatCard("D:\\", image.data(), 100, nullptr, nullptr, &error));
    EXPECT_FALSE(tools.FormatCard("D:\\", nullptr, 49152, nullptr, nullptr, &error));
    tools.SetProgramPath(ScratchPath("no-such-program"));
    EXPECT_FALSE(tools.FormatCard("D:\\", image.data(), 49152, nullptr, nullptr, &error));
    m_volumeAnswer = false;
    EXPECT_FALSE(Format(tools, &error));
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);

    // Remove Card Format: no geometry above 64 GiB.
    m_volumeAnswer = true;
    AddCard(0x8000001);
    m_fake.ClearCalls();
    EXPECT_FALSE(tools.RemoveCardFormat("D:\\", nullptr, nullptr));
    EXPECT_EQ(m_fake.WriteCount(), 0u);
}

TEST_F(CardFormat, FailureAtEachTransferEndsTheFormat)
{
    AddCard(kSmallest);
    {
        CDiskSystem tools;
        int error = 0;
        ASSERT_TRUE(Format(tools, &error));
    }
    const size_t writes = m_fake.WriteCount();
    const size_t reads = m_fake.ReadCount();
    ASSERT_EQ(writes, ExpectedSmallestWrites().size());
    ASSERT_GE(reads, 6u);
    for (int kind = 0; kind < 2; ++kind) {
        const size_t count = kind == 0 ? writes : reads;
        for (size_t n = 1; n <= count; ++n) {
            AddCard(kSmallest);
            m_fake.ClearCalls();
            m_volumeCalls.clear();
            if (kind == 0)
                m_fake.FailWriteCall(static_cast<int>(n));
            else
                m_fake.FailReadCall(static_cast<int>(n));
            CDiskSystem tools;
            Progress progress;
            int error = 99;
            EXPECT_FALSE(Format(tools, &error, &progress)) << kind << " " << n;
            EXPECT_EQ(error, 0);
            const auto calls = m_fake.Calls();
            // Nothing is written after the failed transfer.
            size_t failed = calls.size();
            for (size_t i = 0; i < calls.size(); ++i)
                if ((calls[i].kind == FakeRawDiskBackend::CallKind::Read ||
                     calls[i].kind == FakeRawDiskBackend::CallKind::Write) &&
                    !calls[i].ok) {
                    failed = i;
                    break;
                }
            ASSERT_LT(failed, calls.size()) << kind << " " << n;
            for (size_t i = failed + 1; i < calls.size(); ++i)
                EXPECT_NE(calls[i].kind, FakeRawDiskBackend::CallKind::Write) << kind << " " << n;
            EXPECT_EQ(m_fake.OpenHandles(), 0u);
            EXPECT_TRUE(progress.values.empty() || progress.values.back() != 100);
            for (const auto& v : m_volumeCalls) EXPECT_NE(v.op, VolumeControl::Operation::Eject);
            m_fake.ClearFailures();
        }
    }
    // A failed flush is a failure too.
    AddCard(kSmallest);
    m_fake.FailFlush();
    CDiskSystem tools;
    int error = 0;
    EXPECT_FALSE(Format(tools, &error));
    m_fake.ClearFailures();
}

TEST_F(CardFormat, InterruptedFormatLeavesNoValidRecorderBootSector)
{
    AddCard(kSmallest);
    m_fake.FailWriteCall(3);  // the first FAT run, after the reserved region
    CDiskSystem tools;
    int error = 0;
    EXPECT_FALSE(Format(tools, &error));
    const BootSector vbr(Data(kVbr, 512).data());
    EXPECT_EQ(vbr.SecPerClus(), 0);
    EXPECT_FALSE(vbr.HasSignature());
    EXPECT_FALSE(CardLayout::IsBootSector(vbr));
    // Its backup copy at sector 6 is complete.
    EXPECT_TRUE(BootSector(Data(kVbr + 6 * 512, 512).data()).HasSignature());
    m_fake.ClearFailures();
}

TEST_F(CardFormat, LargeCardKeepsLockMapAndSettings)
{
    const uint64_t sectors = 71303168;  // 34 GiB: 271 files would fit
    AddCard(sectors);
    std::vector<uint8_t> pattern(512, 0x77);
    CDiskSystem tools;
    int error = 0;
    ASSERT_TRUE(Format(tools, &error));
    EXPECT_EQ(tools.FileCount(), 256u);
    const uint64_t d = kVbr + 8704ull * 512;
    const std::vector<uint8_t> dir = Data(d, 8192);
    EXPECT_EQ(DirectoryEntry(dir.data() + 255 * 32).Name(), "PICT0256");
    EXPECT_EQ(DirectoryEntry(dir.data() + 255 * 32).FirstCluster(), 3u + 4096 * 255);
    EXPECT_EQ(Data(d + 8192, 512), std::vector<uint8_t>(512, 0));  // lock map
    EXPECT_TRUE(InformationRecord(Data(d + 8704, 512).data()).IsValid());
    const SettingsSector settings(Data(d + 9216, 512).data());
    EXPECT_FALSE(settings.HasPassword());
    EXPECT_EQ(settings.TimeZone(), -5);
    // The chains end with file 256.
    const uint64_t fat = kVbr + 31ull * 512;
    EXPECT_EQ(U32At(fat + 4 * (2 + 4096ull * 256)), 0x0FFFFFFFu);
    EXPECT_EQ(U32At(fat + 4 * (3 + 4096ull * 256)), 0u);
}

TEST_F(CardFormat, WholeMultipleClusterCountGetsOneFileLess)
{
    AddCard(33296384);
    CDiskSystem tools;
    int error = 0;
    ASSERT_TRUE(Format(tools, &error));
    EXPECT_EQ(tools.FileCount(), 125u);
    const uint64_t d = kVbr + 4096ull * 512;
    EXPECT_EQ(DirectoryEntry(Data(d + 124 * 32, 32).data()).Name(), "PICT0125");
    EXPECT_EQ(Data(d + 125 * 32, 32), std::vector<uint8_t>(32, 0));
    // The last file's last byte lies on the card.
    EXPECT_LE(d + (3 + 4096ull * 124 - 2) * 0x8000 + 0x8000000, 33296384ull * 512);
}

TEST_F(CardFormat, RemoveCardFormatWritesPlainFat32)
{
    AddCard(131072);  // 64 MiB
    m_fake.PutData(0, 0, std::vector<uint8_t>(512, 0x33).data(), 512);
    CDiskSystem tools;
    Progress progress;
    ASSERT_TRUE(tools.RemoveCardFormat("D:\\", &Progress::Callback, &progress));
    // B = 14 + 2 * 129 + 8 = 280 sectors; runs of 64, 64, 1 in each FAT.
    const std::vector<int> want{
        64 * 100 / 280, 128 * 100 / 280, 129 * 100 / 280, 193 * 100 / 280, 257 * 100 / 280, 258 * 100 / 280, 100, 100};
    EXPECT_EQ(progress.values, want);

    const BootSector bs(Data(0, 512).data());
    EXPECT_EQ(bs.bytes[0], 0xE9);
    EXPECT_EQ(bs.SecPerClus(), 8);
    EXPECT_EQ(bs.RsvdSecCnt(), 14);
    EXPECT_EQ(bs.NumFATs(), 2);
    EXPECT_EQ(bs.TotSec32(), 131072u);
    EXPECT_EQ(bs.FATSz32(), 129u);
    EXPECT_EQ(LittleEndian::U16(bs.bytes + 24), 32);
    EXPECT_EQ(LittleEndian::U16(bs.bytes + 26), 8);
    EXPECT_EQ(0, std::memcmp(bs.bytes + 82, "FAT32   ", 8));
    EXPECT_TRUE(bs.HasSignature());
    EXPECT_EQ(Data(6 * 512, 512), Data(0, 512));
    EXPECT_EQ(Data(7 * 512, 512), Data(512, 512));
    const std::vector<uint8_t> want12{0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_EQ(Data(14 * 512, 12), want12);
    EXPECT_EQ(Data((14 + 129) * 512, 12), want12);
    EXPECT_EQ(Data(272 * 512, 4096), std::vector<uint8_t>(4096, 0));

    // The writes: reserved region, six FAT runs, root cluster, boot sector.
    std::vector<std::pair<uint64_t, size_t>> writes{{0, 14 * 512}};
    for (uint32_t f = 0; f < 2; ++f)
        for (uint32_t s : {0u, 64u, 128u}) writes.emplace_back((14 + f * 129 + s) * 512ull, (s == 128 ? 1 : 64) * 512);
    writes.emplace_back(272 * 512, 4096);
    writes.emplace_back(0, 512);
    EXPECT_EQ(WriteRanges(), writes);

    // Exactly 2 GiB is not refused here.
    AddCard(0x400000);
    m_fake.ClearCalls();
    EXPECT_TRUE(tools.RemoveCardFormat("D:\\", nullptr, nullptr));

    // A failed transfer at each place in turn: false, nothing after it.
    for (int kind = 0; kind < 2; ++kind) {
        for (int n = 1; n <= (kind == 0 ? 9 : 1); ++n) {
            AddCard(131072);
            m_fake.ClearCalls();
            if (kind == 0)
                m_fake.FailWriteCall(n);
            else
                m_fake.FailReadCall(n);
            progress.values.clear();
            EXPECT_FALSE(tools.RemoveCardFormat("D:\\", &Progress::Callback, &progress)) << n;
            EXPECT_EQ(m_fake.WriteCount(), kind == 0 ? static_cast<size_t>(n) : 8u) << n;
            EXPECT_TRUE(std::find(progress.values.begin(), progress.values.end(), 100) == progress.values.end());
            m_fake.ClearFailures();
        }
    }
}

}  // namespace
