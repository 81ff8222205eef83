// The card layout: boot sector tests, data start, cluster addresses, the
// 32-byte entry overlays, the lock map, information record, settings sector,
// firmware slot header and the card time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "card/BootSector.h"
#include "card/CardLayout.h"
#include "card/CardTime.h"
#include "card/DirFileEntry.h"
#include "card/DirectoryEntry.h"
#include "card/FirmwareSlotHeader.h"
#include "card/InformationRecord.h"
#include "card/LockMap.h"
#include "card/RecorderEntry.h"
#include "card/SettingsSector.h"

namespace {

// Writes exactly five characters, so "ZTFS " includes its blank. With a null type the sector has
// its end mark but no type text, which separates the two conditions of IsBootSector.
BootSector SectorWithType(uint32_t offset, const char* type)
{
    BootSector s;
    if (type) s.SetTextAt(offset, type, 5);
    s.SetSignature();
    return s;
}

// A recorder volume boot sector of type '3' with the given fields.
BootSector Vbr(uint16_t bytsPerSec, uint16_t rsvd, uint8_t fats, uint32_t fatSz32, uint16_t fatSz16 = 0)
{
    BootSector s = SectorWithType(BootSector::kOffFilSysType32, "ZTFS ");
    s.SetBytsPerSec(bytsPerSec);
    // 64 sectors of 512 bytes are the 32 KiB clusters that the address calculation takes as fixed.
    s.SetSecPerClus(64);
    s.SetRsvdSecCnt(rsvd);
    s.SetNumFATs(fats);
    s.SetFATSz32(fatSz32);
    s.SetFATSz16(fatSz16);
    return s;
}

}  // namespace

TEST(CardLayoutTest, FirstBootSectorIsSectorOneWhenTotSec32IsZero)
{
    BootSector s0;
    // The end mark is there in both halves of the test, so TotSec32 alone makes the difference.
    s0.SetSignature();
    EXPECT_EQ(CardLayout::FirstBootSectorIndex(s0), 1);
    s0.SetTotSec32(245760);  // a card image boot sector patched to the card size
    EXPECT_EQ(CardLayout::FirstBootSectorIndex(s0), 0);
}

TEST(CardLayoutTest, VolumeTypes)
{
    // One sector goes through three classifiers that disagree on purpose: "ZTFS " and "ZTFAT" are
    // unknown ('0') as a first volume but count as type '3' for the recorder volume. A tools
    // number of 0 means no known type, and the IsBootSector check below is derived from it.
    struct Case {
        uint32_t offset;
        const char* text;
        char first;     // first volume
        char recorder;  // recorder volume
        int tools;      // card tools' numbering
    } cases[] = {
        {0x36, "FAT12", '1', '1', 1}, {0x36, "FAT16", '1', '1', 2},
        {0x52, "FAT32", '3', '3', 3}, {0x52, "ZTFS ", '0', '3', 3},
        {0x52, "ZTFAT", '0', '3', 3}, {0x52, "ZTFSX", '0', '0', 0},  // "ZTFS" needs the blank
        {0x36, "FAT32", '0', '0', 0},                                // FAT32 only counts at 0x52
        {0x52, "FAT16", '0', '0', 0}, {0, nullptr, '0', '0', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        BootSector s = SectorWithType(c.offset, c.text);
        EXPECT_EQ(CardLayout::FirstVolumeType(s), c.first);
        EXPECT_EQ(CardLayout::RecorderVolumeType(s), c.recorder);
        EXPECT_EQ(CardLayout::FatTypeNumber(s), c.tools);
        EXPECT_EQ(CardLayout::IsBootSector(s), c.tools != 0);
        // The type text stays in place, so a failure now comes from the missing end mark.
        s.SetSignature(0);
        EXPECT_FALSE(CardLayout::IsBootSector(s));
    }
}

TEST(CardLayoutTest, RecorderLabelPlaceFollowsTheType)
{
    // Both sectors carry the same FAT16 text. The place searched follows the type argument and not
    // the sector's own text: 43 for '1', 71 for '3', the volume label fields of FAT16 and FAT32.
    // Type '0' finds no label even where one stands.
    BootSector at43 = SectorWithType(0x36, "FAT16");
    at43.SetTextAt(43, "ZTFSFATDISK", 11);
    BootSector at71 = SectorWithType(0x36, "FAT16");
    at71.SetTextAt(71, "ZTFSFATDISK", 11);

    EXPECT_TRUE(CardLayout::HasRecorderLabel(at43, '1'));
    EXPECT_FALSE(CardLayout::HasRecorderLabel(at71, '1'));
    EXPECT_TRUE(CardLayout::HasRecorderLabel(at71, '3'));
    EXPECT_FALSE(CardLayout::HasRecorderLabel(at43, '3'));
    EXPECT_FALSE(CardLayout::HasRecorderLabel(at43, '0'));
}

TEST(CardLayoutTest, DataStart)
{
    // 1 TiB, so that the device size plays no part except in the rows that test it.
    const uint64_t big = 1ull << 40;
    // The expected start is 0x8000000 + (reserved + FATs * FAT size) * 512. The FAT16 row gives 4
    // + 2 * 30 = 64 sectors, hence 0x8008000, and its 999999 in FATSz32 is ignored. The large
    // fields give 267452160 sectors, about 127.5 GiB, which fits on 1 TiB but not on 64 GiB.
    struct Case {
        const char* what;
        BootSector vbr;
        char type;
        uint64_t deviceSize;
        int64_t expected;
    } cases[] = {
        {"format values", Vbr(512, 38, 1, 7578), '3', big, 0x83B8000},
        {"FAT16 size for type 1", Vbr(512, 4, 2, 999999, 30), '1', big, 0x8000000 + (4 + 2 * 30) * 512},
        {"BytsPerSec 4096", Vbr(4096, 38, 1, 7578), '3', big, 0},
        {"BytsPerSec 1024", Vbr(1024, 38, 1, 7578), '3', big, 0},
        {"FATSz32 at its limit", Vbr(512, 0, 1, 0xFFFFF), '3', big, 0x8000000 + 0xFFFFFll * 512},
        {"FATSz32 above 0xFFFFF", Vbr(512, 38, 1, 0x100000), '3', big, 0},
        {"no data area", Vbr(512, 0, 0, 7578), '3', big, 0},
        // (65535 + 255 * 0xFFFFF) * 512 passes 2^31: no 32-bit wrap
        {"large fields", Vbr(512, 0xFFFF, 255, 0xFFFFF), '3', big, 0x8000000 + (0xFFFFll + 255ll * 0xFFFFF) * 512},
        {"large fields beyond the card", Vbr(512, 0xFFFF, 255, 0xFFFFF), '3', 64ull << 30, 0},
        {"10 KiB fit exactly", Vbr(512, 38, 1, 7578), '3', 0x83B8000 + 10240, 0x83B8000},
        {"10 KiB do not fit", Vbr(512, 38, 1, 7578), '3', 0x83B8000 + 10239, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 is the answer for "no usable data start", so callers have to test for it before adding
        // an offset. The two 10 KiB rows fix the limit to the byte: 10240 bytes after the start
        // are enough, 10239 are not.
        EXPECT_EQ(CardLayout::DataStart(c.vbr, c.type, c.deviceSize), c.expected);
    }
    // The offset counts from the volume's own boot sector, without the 128 MiB before it and
    // without a check against the device size.
    EXPECT_EQ(CardLayout::DataAreaOffset(Vbr(512, 0xFFFF, 255, 0xFFFFF), '3'), (0xFFFFll + 255ll * 0xFFFFF) * 512);
}

TEST(CardLayoutTest, ClusterAddressUsesFixed32KiBClusters)
{
    const int64_t d = 0x83B8000;
    // FAT numbers its data clusters from 2, so cluster 2 lies at the data start itself.
    EXPECT_EQ(CardLayout::ClusterAddress(d, 2), d);
    EXPECT_EQ(CardLayout::ClusterAddress(d, 3), d + 0x8000);
    EXPECT_EQ(CardLayout::FormattedFirstCluster(1), 3u);
    // Each formatted file takes 4096 clusters (128 MiB): 3 + 4096 = 4099.
    EXPECT_EQ(CardLayout::FormattedFirstCluster(2), 4099u);
    EXPECT_EQ(CardLayout::ClusterAddress(d, CardLayout::FormattedFirstCluster(2)), d + 0x8000 + 0x8000000);
    // A cluster number with its high word set stays 64-bit.
    EXPECT_EQ(CardLayout::ClusterAddress(d, 0x10002), d + 0x10000ll * 0x8000);
}

TEST(CardLayoutTest, DirectoryEntryFields)
{
    uint8_t raw[32] = {};
    std::memcpy(raw, "PICT0007AVI", 11);
    raw[11] = 0x20;
    // FAT splits the cluster number into two little-endian words, the high one at bytes 20 and 21,
    // the low one at 26 and 27. Together they give 0x00011003.
    raw[20] = 0x01;  // cluster high 0x0001
    raw[26] = 0x03;  // cluster low 0x1003
    raw[27] = 0x10;
    raw[28] = 0x00, raw[29] = 0x00, raw[30] = 0x00, raw[31] = 0x08;
    DirectoryEntry e(raw);
    EXPECT_EQ(e.Name(), "PICT0007");
    EXPECT_EQ(e.Extension(), "AVI");
    EXPECT_EQ(e.Attribute(), 0x20);
    EXPECT_EQ(e.FirstCluster(), 0x00011003u);
    EXPECT_EQ(e.FileSize(), 0x08000000u);

    DirectoryEntry w;
    w.SetName("PICT0007");
    w.SetExtension("AVI");
    w.SetAttribute(0x20);
    w.SetFirstCluster(0x00011003);
    w.SetFileSize(0x08000000);
    // All 32 bytes are compared, so a setter that spills into a neighbouring field, or a name not
    // filled to its full width, shows up here.
    EXPECT_EQ(std::memcmp(w.bytes, raw, 32), 0);
}

// The keep test needs bit 0x20 set and bits 0x10 and 0x80 clear. Read-only (0x01) and label (0x08)
// bits do not matter: 0x21 and 0x28 stay, while 0x30 and 0xA0 go in spite of their archive bit.
TEST(CardLayoutTest, VolumeKeepsArchiveEntriesWithoutDirectoryOrReservedBits)
{
    struct Case {
        uint8_t attribute;
        bool kept;
    } cases[] = {{0x20, true},  {0x21, true},  {0x00, false}, {0x01, false}, {0x30, false},
                 {0x10, false}, {0xA0, false}, {0x80, false}, {0x28, true}};
    for (const auto& c : cases) {
        DirectoryEntry e;
        e.SetAttribute(c.attribute);
        EXPECT_EQ(e.IsKeptByVolume(), c.kept) << std::hex << int(c.attribute);
    }
}

TEST(CardLayoutTest, DirFileEntryOverlaysTheLockMapPair)
{
    DirectoryEntry d;
    d.SetName("PICT0002");
    d.SetExtension("AVI");
    d.SetAttribute(0x20);
    d.SetFirstCluster(4099);
    d.SetFileSize(0x08000000);
    d.bytes[24] = 0x77, d.bytes[25] = 0x66;  // write date on the card: replaced

    DirFileEntry e(d);
    // The arguments are sequence, group and flags, and they land in bytes 12, 24 and 11. Byte 11
    // held the attribute: once 0x0A replaces 0x20, the keep test can no longer be answered from
    // these bytes, so it belongs before this step.
    e.SetLockMapPair(5, 0xC3, 0x0A);
    EXPECT_EQ(e.bytes[11], 0x0A);
    EXPECT_EQ(e.bytes[12], 5);
    EXPECT_EQ(e.bytes[24], 0xC3);
    // The group takes one byte of the two-byte write date; the other is cleared so that nothing of
    // the old date remains.
    EXPECT_EQ(e.bytes[25], 0);
    EXPECT_EQ(e.LockFlags(), 0x0A);
    EXPECT_EQ(e.Sequence(), 5);
    EXPECT_EQ(e.LockMapGroup(), 0xC3);
    EXPECT_EQ(e.Name(), "PICT0002");
    EXPECT_EQ(e.FirstCluster(), 4099u);
    EXPECT_EQ(e.FileSize(), 0x08000000u);
}

TEST(CardLayoutTest, RecorderEntryFieldOffsets)
{
    RecorderEntry r;
    // Year since 2000, month, day, hour, minute, second: 5 March 2017, 14:30:00.
    const uint8_t time[6] = {17, 3, 5, 14, 30, 0};
    r.SetResolutionCode(5);
    r.SetSequence(9);
    r.SetFrameRate(30);
    r.SetStartTime(time);
    r.SetFirstClusterHigh(0x0102);
    r.SetLockFlags(0x08);
    r.SetEmptyFlag(1);
    r.SetGroup(0x44);
    r.SetFirstClusterLow(0x0304);
    r.SetTotalFrames(0x11223344);
    const uint8_t expected[32] = {0, 0,  0,  0, 0,    0,    0,    0, 0,    0, 0,    5,    9,    30,   17,   3,
                                  5, 14, 30, 0, 0x02, 0x01, 0x08, 1, 0x44, 0, 0x04, 0x03, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(r.bytes, expected, 32), 0);
    EXPECT_EQ(r.FirstCluster(), 0x01020304u);
    // The size in MiB is read from the same two bytes (20 and 21) as the high cluster word.
    // Setting one changes the other, so an entry cannot hold both independently.
    EXPECT_EQ(r.SizeMiB(), 0x0102);
    EXPECT_TRUE(r.IsLocked());
}

TEST(CardLayoutTest, LockFlagsAndLockMapPairs)
{
    // Bits 0x02 and 0x08 each lock on their own. 0xF5 has every bit except these two and is not
    // locked.
    struct Case {
        uint8_t flags;
        bool locked;
    } cases[] = {{0x00, false}, {0x01, false}, {0x02, true}, {0x04, false}, {0x08, true}, {0x0A, true}, {0xF5, false}};
    for (const auto& c : cases) EXPECT_EQ(RecorderEntry::IsLockedFlags(c.flags), c.locked) << int(c.flags);

    uint8_t raw[512] = {};
    // Pair n is the group at byte 2 * n and the flags at 2 * n + 1. A sector holds 256 pairs, so
    // byte 511 is the flags byte of the last one, 255.
    raw[2 * 3] = 0x12;
    raw[2 * 3 + 1] = 0x02;
    raw[511] = 0x08;
    LockMap map(raw);
    EXPECT_EQ(map.GroupByte(3), 0x12);
    EXPECT_EQ(map.LockFlags(3), 0x02);
    EXPECT_TRUE(map.IsLocked(3));
    EXPECT_TRUE(map.IsLocked(255));
    EXPECT_FALSE(map.IsLocked(2));
    map.SetLockFlags(3, 0);
    EXPECT_EQ(map.bytes[7], 0);
    // Clearing the flags must leave the group, the other byte of the pair, alone.
    EXPECT_EQ(map.bytes[6], 0x12);
}

TEST(CardLayoutTest, ResolutionCodes)
{
    // Several sizes share a code (5 and 6), so a code does not lead back to one size. 0 stands for
    // a size without a code, and 480 x 640 shows that width and height are not interchangeable.
    struct Case {
        uint32_t w, h;
        uint8_t code;
    } cases[] = {{1280, 720, 1}, {640, 480, 2}, {720, 480, 3}, {720, 576, 4},   {1280, 480, 5},
                 {1440, 240, 5}, {640, 360, 6}, {640, 390, 6}, {1920, 1080, 0}, {480, 640, 0}};
    for (const auto& c : cases) EXPECT_EQ(RecorderEntry::ResolutionCodeOf(c.w, c.h), c.code) << c.w << "x" << c.h;
}

TEST(CardLayoutTest, InformationRecordAndSlotHeader)
{
    InformationRecord info = InformationRecord::ForCard(62333952);
    // The mark "ZT", the sector count in little-endian order, then 0xAA, 0x55, the reverse of the
    // order that ends a boot sector.
    const uint8_t head[8] = {'Z', 'T', 0x00, 0x24, 0xB3, 0x03, 0xAA, 0x55};  // 62333952 - 0x40000 = 0x03B32400
    EXPECT_EQ(std::memcmp(info.bytes, head, 8), 0);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.SectorsAbove128MiB(), 62333952u - 0x40000u);
    for (int i = 8; i < 512; ++i) ASSERT_EQ(info.bytes[i], 0) << i;

    FirmwareSlotHeader slot;
    slot.SetHeaderValue(0xA1B2C3D4);
    slot.SetImageLength(204800);
    // 204800 is 0x32000, stored low byte first as 00 20 03 00.
    const uint8_t slotHead[8] = {0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x20, 0x03, 0x00};
    EXPECT_EQ(std::memcmp(slot.bytes, slotHead, 8), 0);
    EXPECT_EQ(slot.ImageLength(), 204800u);
}

TEST(CardLayoutTest, SettingsSectorBytes)
{
    SettingsSector s;
    EXPECT_FALSE(s.HasPassword());
    // The used part ends at byte 48; 463 bytes of filler reach the end of the sector and are
    // compared after the last setter.
    std::memset(s.bytes + 49, 0x5A, 463);  // not used: must survive every setter

    s.SetTimeZone(-5);
    EXPECT_EQ(s.bytes[40], 'U');
    // The zone is one signed byte: -5 is 256 - 5 = 0xFB. The 'U' at byte 40 marks it as set.
    EXPECT_EQ(s.bytes[41], 0xFB);
    EXPECT_EQ(s.TimeZone(), -5);
    EXPECT_TRUE(s.HasTimeZone());

    std::memset(s.bytes + 32, 0xEE, 7);
    // Byte 39 takes setting 3 and byte 44 setting 4, each as 0 or 1. Bytes 42 and 43 take settings
    // 1 and 2 inverted, so setting 1 = 0 is stored as 1. Bytes 45 to 47 keep the low bytes of
    // settings 5 to 7 (0x105 becomes 5). Bytes 32 to 38 are cleared, and the time zone between
    // them is left as it was.
    s.SetDeviceSettings(/*1*/ 0, /*2*/ 1, /*3*/ 2, /*4*/ 0, /*5*/ 0x105, /*6*/ 6, /*7*/ 7);
    const uint8_t expected[17] = {0, 0, 0, 0, 0, 0, 0, 1, 'U', 0xFB, 1, 0, 0, 0x05, 6, 7, 'U'};
    EXPECT_EQ(std::memcmp(s.bytes + 32, expected, 17), 0);
    EXPECT_TRUE(s.HasDeviceSettings());

    const char* digest = "d41d8cd98f00b204e9800998ecf8427e";
    s.SetDigest(reinterpret_cast<const uint8_t*>(digest));
    EXPECT_TRUE(s.HasPassword());
    EXPECT_EQ(std::memcmp(s.bytes, digest, 32), 0);
    // A null digest removes the password; the setter has no separate clear call.
    s.SetDigest(nullptr);
    EXPECT_FALSE(s.HasPassword());
    for (int i = 49; i < 512; ++i) ASSERT_EQ(s.bytes[i], 0x5A) << i;
}

// TZ belongs to the whole process, so the fixture saves it and puts it back for the tests that run
// later. The flag tells an unset variable from an empty one, which must be restored differently.
class CardTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) m_oldTz = tz;
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable is not enough: the C library takes over the restored zone when
        // tzset runs.
        tzset();
    }
    static void UseZone(const char* tz)
    {
        setenv("TZ", tz, 1);
        // localtime_r need not look at TZ again by itself, so each change is followed by tzset.
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(CardTimeTest, CardTimeIsLocalTime)
{
    const uint8_t march[6] = {17, 3, 5, 14, 30, 0};
    const uint8_t july[6] = {17, 7, 1, 12, 0, 0};
    // POSIX zone strings count westward, so "CET-1" is one hour ahead of UTC and its local time
    // gives a smaller value, while "EST5" adds 5 hours. On 5 March 2017 neither zone has summer
    // time yet; on 1 July Central Europe is two hours ahead, and 12:00 becomes 10:00 UTC.
    struct Case {
        const char* tz;
        const uint8_t* time;
        int64_t expected;
    } cases[] = {
        {"UTC0", march, 1488724200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", march, 1488724200 - 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", july, 1498903200},  // 10:00 UTC: summer time chosen by the library
        {"EST5EDT,M3.2.0,M11.1.0", march, 1488724200 + 5 * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        UseZone(c.tz);
        int64_t t = ZtTimeToTime64(c.time);
        EXPECT_EQ(t, c.expected);
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm local{};
        // Converting back in the same zone must give the card's own fields again, independently of
        // the expected numbers.
        localtime_r(&tt, &local);
        EXPECT_EQ(local.tm_year + 1900, 2000 + c.time[0]);
        EXPECT_EQ(local.tm_mon + 1, c.time[1]);
        EXPECT_EQ(local.tm_mday, c.time[2]);
        EXPECT_EQ(local.tm_hour, c.time[3]);
        EXPECT_EQ(local.tm_min, c.time[4]);
    }
    CardTime ct;
    std::memcpy(ct.bytes, march, 6);
    UseZone("UTC0");
    EXPECT_EQ(ct.ToTime64(), 1488724200);
    EXPECT_EQ(ct.Year(), 2017);
}
