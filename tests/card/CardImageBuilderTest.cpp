// The test card images: their layout passes the card layout's tests, as a
// sparse file through the Linux backend and in the in-memory backend.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "card/CardLayout.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "platform/RawDevice.h"
#include "fixtures/ScopedRawDiskBackend.h"

namespace {

// The layout checks every reader makes, on the image's bytes.
void ExpectRecorderLayout(const BootSector& sector0, const BootSector& sector1, const BootSector& vbr,
                          uint64_t cardBytes, int64_t expectedD)
{
    // A failed ASSERT in a helper returns from the helper alone; the calling test runs on. It
    // stops the later checks here from reading fields of a sector without its end mark.
    ASSERT_TRUE(sector0.HasSignature());
    // The choice rests on TotSec32 of sector 0: zero sends readers to sector 1, anything else
    // keeps sector 0. Callers therefore hand over both sectors.
    const BootSector& first = CardLayout::FirstBootSectorIndex(sector0) == 0 ? sector0 : sector1;
    ASSERT_TRUE(first.HasSignature());
    char type = CardLayout::FirstVolumeType(first);
    ASSERT_NE(type, '0');
    EXPECT_TRUE(CardLayout::HasRecorderLabel(first, type));
    ASSERT_TRUE(CardLayout::IsBootSector(vbr));
    char vtype = CardLayout::RecorderVolumeType(vbr);
    EXPECT_EQ(vtype, '3');
    // The card size is passed because DataStart answers 0 when the 10 KiB after the start would
    // not fit on the device.
    EXPECT_EQ(CardLayout::DataStart(vbr, vtype, cardBytes), expectedD);
}

}  // namespace

TEST(CardImageBuilderTest, LayoutVariantsPassTheLayoutTests)
{
    struct Case {
        const char* what;
        char firstType;
        bool inSector1;
    } cases[] = {
        {"FAT16 first volume", '1', false}, {"FAT32 first volume", '3', false}, {"boot sector in sector 1", '1', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CardImageBuilder::Options o;
        o.firstVolumeType = c.firstType;
        o.firstBootInSector1 = c.inSector1;
        CardImageBuilder b(o);
        BootSector s0(b.ReadAt(0, 512).data()), s1(b.ReadAt(512, 512).data());
        // With the boot sector moved to sector 1, sector 0 has to read as "no TotSec32", or
        // readers would stop at it.
        EXPECT_EQ(CardLayout::FirstBootSectorIndex(s0), c.inSector1 ? 1 : 0);
        EXPECT_EQ(CardLayout::FirstVolumeType(b.FirstBootSector()), c.firstType);
        ExpectRecorderLayout(s0, s1, b.RecorderBootSector(), b.CardBytes(), b.DataStart());
        EXPECT_TRUE(b.Information().IsValid());
        // 0x40000 sectors of 512 bytes are 128 MiB, the part of the card before the recorder
        // volume.
        EXPECT_EQ(b.Information().SectorsAbove128MiB(), b.CardSectors() - 0x40000);
        EXPECT_TRUE(b.Settings().HasTimeZone());
        EXPECT_FALSE(b.Settings().HasPassword());
        EXPECT_EQ(b.ReadAt(CardLayout::kFirmwareSlot1Addr, 512), std::vector<uint8_t>(512, 0xFF));
        EXPECT_EQ(b.ReadAt(CardLayout::kFirmwareSlot2Addr, 512), std::vector<uint8_t>(512, 0xFF));
    }
}

TEST(CardImageBuilderTest, VolumeFieldsAsTheFormatComputesThem)
{
    // A 62333952-sector card whose recorder volume has 62070784 sectors.
    CardImageBuilder::Options o;
    // The volume ends before the card does: 62333952 - 0x40000 leaves 62071808 sectors, 1024 more
    // than the volume takes.
    o.cardBytes = 62333952ull * 512;
    o.volumeSectors = 62070784;
    CardImageBuilder b(o);
    EXPECT_EQ(b.FATSz32(), 7578u);
    EXPECT_EQ(b.RsvdSecCnt(), 38);
    // 38 reserved sectors and one FAT of 7578 make 7616 sectors, or 0x3B8000 bytes, added to the
    // volume's start at 0x8000000.
    EXPECT_EQ(b.DataStart(), 0x83B8000);
    // Behind the data start the volume has 62070784 - 7616 = 62063168 sectors. At 262144 sectors
    // (128 MiB) a file that is 236 whole files and a rest.
    EXPECT_EQ(b.FileCapacity(), 236u);
    EXPECT_EQ(b.RecorderBootSector().FATSz32(), 7578u);
}

TEST(CardImageBuilderTest, EntriesAndLockPairs)
{
    CardImageBuilder b;
    // The return value is the directory index of the first entry added, so the next single entry
    // gets 2.
    EXPECT_EQ(b.AddRecordingFiles(2), 0);
    CardImageBuilder::Entry skipped;
    skipped.name = "SUBDIR";
    // 0x10 is the FAT directory bit. The entry takes up a place in the directory but gets no lock
    // pair.
    skipped.attribute = 0x10;
    EXPECT_EQ(b.AddEntry(skipped), 2);
    CardImageBuilder::Entry locked;
    locked.name = "PICT0004";
    locked.lockFlags = 0x02;
    locked.group = 7;
    EXPECT_EQ(b.AddEntry(locked), 3);

    EXPECT_EQ(b.EntryAt(1).Name(), "PICT0002");
    EXPECT_EQ(b.EntryAt(1).FirstCluster(), 4099u);
    // No cluster was set for this entry, so it gets the one of its place in the directory: index 3
    // is file number 4. The skipped entry counts here.
    EXPECT_EQ(b.EntryAt(3).FirstCluster(), CardImageBuilder::FormattedCluster(4));
    // This is the address of the entry's data, not of its 32-byte record. Cluster 2, at the data
    // start, holds the directory; file 1 begins one 32 KiB cluster later.
    EXPECT_EQ(b.EntryAddress(0), b.DataStart() + 0x8000);
    EXPECT_EQ(b.KeptEntryCount(), 3);
    // The locked entry is the third one kept: pair 2.
    EXPECT_EQ(b.GetLockMap().LockFlags(2), 0x02);
    EXPECT_EQ(b.GetLockMap().GroupByte(2), 7);
    // Pair 3 would be the locked entry's if pairs followed the directory index.
    EXPECT_EQ(b.GetLockMap().LockFlags(3), 0);

    // FAT chain of file 1: clusters 3 .. 4098, then the end mark.
    uint64_t fat = CardLayout::VBR_START_ADDR + uint64_t(b.RsvdSecCnt()) * 512;
    // A FAT32 entry has 4 bytes, so cluster n is at 4 * n. File 1 has 4096 clusters of 32 KiB,
    // which makes 3 + 4096 - 1 = 4098 its last.
    auto head = b.ReadAt(fat + 3 * 4, 4);
    auto tail = b.ReadAt(fat + 4098 * 4, 4);
    EXPECT_EQ(LittleEndian::U32(head.data()), 4u);
    EXPECT_EQ(LittleEndian::U32(tail.data()), 0x0FFFFFFFu);
}

TEST(CardImageBuilderTest, SavedSparseImageReadsBackThroughItsDriveLetter)
{
    CardImageBuilder b;
    b.AddRecordingFiles(1);
    const uint8_t riff[4] = {'R', 'I', 'F', 'F'};
    // File numbers start at 1, entry indexes at 0. The four bytes go into the file's data, so that
    // the read through the device below has something to find there.
    b.WriteAt(b.FileAddress(1), riff, 4);
    std::string path = ScratchPath("builder_card_" + std::to_string(::getpid()) + ".img");
    ASSERT_TRUE(b.Save(path));

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), b.CardBytes());
    // st_blocks counts units of 512 bytes on Linux, whatever the file system's block size. Less
    // than 4 MiB allocated for a file of full card size means the holes were kept.
    EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, 4ull << 20);  // sparse

    // The image path reaches the backend through the environment, so it is set before the letter
    // and the volume are looked up.
    setenv("VELKOR_CARD_IMAGES", path.c_str(), 1);
    char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);
    velkor::RawVolumeInfo info;
    ASSERT_TRUE(velkor::RawDevice::FindVolume(letter, &info));
    EXPECT_EQ(info.diskSize, b.CardBytes());

    velkor::RawDevice dev;
    ASSERT_EQ(dev.Open(info.driveNumber, velkor::RawAccess::Read), velkor::RawOpenResult::Opened);
    uint8_t s0[512], s1[512], vbr[512], file[4];
    ASSERT_TRUE(dev.ReadAt(0, s0, 512));
    ASSERT_TRUE(dev.ReadAt(512, s1, 512));
    ASSERT_TRUE(dev.ReadAt(CardLayout::VBR_START_ADDR, vbr, 512));
    ASSERT_TRUE(dev.ReadAt(static_cast<uint64_t>(b.FileAddress(1)), file, 4));
    ExpectRecorderLayout(BootSector(s0), BootSector(s1), BootSector(vbr), info.diskSize, b.DataStart());
    EXPECT_EQ(std::memcmp(file, riff, 4), 0);
    dev.Close();
    unsetenv("VELKOR_CARD_IMAGES");
    ::unlink(path.c_str());
}

TEST(CardImageBuilderTest, LoadsIntoTheInMemoryBackend)
{
    CardImageBuilder b;
    b.AddRecordingFiles(3);
    velkor::FakeRawDiskBackend fake;
    fake.AddCard(2, b);
    // Three directory entries of 32 bytes; the third starts at byte 64. On the card the name is 8
    // + 3 characters without a dot.
    auto dir = fake.GetData(2, static_cast<uint64_t>(b.DataStart()), 96);
    EXPECT_EQ(dir, b.ReadAt(static_cast<uint64_t>(b.DataStart()), 96));
    EXPECT_EQ(std::memcmp(dir.data() + 64, "PICT0003AVI", 11), 0);
    auto vbr = fake.GetData(2, CardLayout::VBR_START_ADDR, 512);
    BootSector s0(fake.GetData(2, 0, 512).data());
    // Sector 0 is given for both arguments, so the helper checks it whichever index it picks.
    ExpectRecorderLayout(s0, s0, BootSector(vbr.data()), b.CardBytes(), b.DataStart());
}
