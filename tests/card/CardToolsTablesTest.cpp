// Layout arithmetic of the card tools, with no card: geometry rows, the
// FAT32 plans of the format, the recording file count, the time zone, the
// embedded card image and the short names of the program copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "card/BootSector.h"
#include "card/CDiskSystem.h"
#include "card/CardImage.h"
#include "card/Fat16FileWriter.h"
#include "common/LittleEndian.h"

namespace {

struct GeometryCase {
    uint64_t sectors;
    uint8_t sectorsPerTrack;
    uint8_t heads;
};

TEST(CardToolsTables, GeometryRowsByBound)
{
    const GeometryCase cases[] = {
        {1, 16, 2},        {4096, 16, 2},      {4097, 16, 4},      {32768, 16, 4},     {32769, 16, 8},
        {65536, 16, 8},    {65537, 32, 8},     {131072, 32, 8},    {131073, 32, 16},   {524288, 32, 16},
        {524289, 63, 16},  {1048576, 63, 16},  {1048577, 63, 33},  {2097152, 63, 33},  {2097153, 63, 66},
        {4194304, 63, 66}, {4194305, 63, 132}, {8388608, 63, 132}, {8388609, 32, 128}, {134217728, 32, 128},
    };
    for (const auto& c : cases) {
        uint16_t cyl = 0;
        uint8_t h = 0, t = 0;
        ASSERT_TRUE(CDiskSystem::ChooseFormatGeometry(c.sectors, &cyl, &h, &t)) << c.sectors;
        EXPECT_EQ(t, c.sectorsPerTrack) << c.sectors;
        EXPECT_EQ(h, c.heads) << c.sectors;
        EXPECT_EQ(cyl, static_cast<uint16_t>(c.sectors / c.heads / c.sectorsPerTrack)) << c.sectors;
    }
    uint16_t cyl = 0;
    uint8_t h = 0, t = 0;
    EXPECT_FALSE(CDiskSystem::ChooseFormatGeometry(134217729, &cyl, &h, &t));
}

struct PlanCase {
    uint64_t cardSectors;
    uint32_t volumeSectors;
    uint16_t cylinders;
    uint8_t heads, sectorsPerTrack;
    uint32_t fatSectors, reservedSectors, dataStart;
    uint32_t files;
};

// The recorder's volume (type 2) of a few cards; the file count follows from
// the clusters behind the data start.
TEST(CardToolsTables, RecorderVolumePlans)
{
    const PlanCase cases[] = {
        // The worked example: D = 0x8000000 + 7616 * 512 = 0x83B8000, 236 files.
        {62333952, 62070784, 15154, 128, 32, 7578, 38, 7616, 236},
        // The smallest card the format accepts: D = 0x8040000, 14 files.
        {0x400001, 3929310, 945, 66, 63, 480, 32, 512, 14},
        // A cluster count that is a whole multiple of 4096: the last file
        // would end one cluster past the volume, so 125 and not 126.
        {33296384, 33034240, 8065, 128, 32, 4033, 63, 4096, 125},
        // About 34 GiB: more files than the directory holds.
        {71303168, 71041024, 17344, 128, 32, 8673, 31, 8704, 256},
    };
    for (const auto& c : cases) {
        CDiskSystem::Fat32Plan p;
        ASSERT_TRUE(CDiskSystem::PlanFat32(c.cardSectors, 2, &p)) << c.cardSectors;
        EXPECT_EQ(p.baseSector, 0x40000u);
        EXPECT_EQ(p.volumeSectors, c.volumeSectors) << c.cardSectors;
        EXPECT_EQ(p.cylinders, c.cylinders) << c.cardSectors;
        EXPECT_EQ(p.heads, c.heads);
        EXPECT_EQ(p.sectorsPerTrack, c.sectorsPerTrack);
        EXPECT_EQ(p.secPerClus, 64u);
        EXPECT_EQ(p.numFats, 1u);
        EXPECT_EQ(p.fatSectors, c.fatSectors) << c.cardSectors;
        EXPECT_EQ(p.reservedSectors, c.reservedSectors) << c.cardSectors;
        EXPECT_EQ(p.dataStartSector, c.dataStart) << c.cardSectors;
        EXPECT_EQ(p.dataStartSector % 64, 0u);
        const uint32_t clusters = (p.volumeSectors - p.dataStartSector) / 64;
        const uint32_t files = CDiskSystem::RecordingFileCount(clusters, 64);
        EXPECT_EQ(files, c.files) << c.cardSectors;
        // The last file's last cluster lies inside the volume.
        EXPECT_LE(2 + 4096ull * files, clusters + 1ull) << c.cardSectors;
    }
    CDiskSystem::Fat32Plan p;
    ASSERT_TRUE(CDiskSystem::PlanFat32(62333952, 2, &p));
    EXPECT_EQ(0x8000000ull + p.dataStartSector * 512ull, 0x83B8000ull);
}

TEST(CardToolsTables, PlainVolumePlanAndLimits)
{
    CDiskSystem::Fat32Plan p;
    // 64 MiB: the row 131072 (T 32, H 8), C = 512.
    ASSERT_TRUE(CDiskSystem::PlanFat32(131072, 1, &p));
    EXPECT_EQ(p.baseSector, 0u);
    EXPECT_EQ(p.cylinders, 512);
    EXPECT_EQ(p.heads, 8);
    EXPECT_EQ(p.sectorsPerTrack, 32);
    EXPECT_EQ(p.volumeSectors, 131072u);
    EXPECT_EQ(p.secPerClus, 8u);
    EXPECT_EQ(p.numFats, 2u);
    EXPECT_EQ(p.fatSectors, 129u);       // 16384 * 32 / 4096 + 1
    EXPECT_EQ(p.reservedSectors, 14u);   // l = 265: 7 + 8 - 1
    EXPECT_EQ(p.dataStartSector, 272u);  // a whole number of clusters

    EXPECT_TRUE(CDiskSystem::PlanFat32(0x8040000, 2, &p));   // a volume of exactly 0x8000000
    EXPECT_FALSE(CDiskSystem::PlanFat32(0x8040001, 2, &p));  // no geometry
    EXPECT_FALSE(CDiskSystem::PlanFat32(0x8000001, 1, &p));
    EXPECT_FALSE(CDiskSystem::PlanFat32(0x40000, 2, &p));  // nothing above 128 MiB
    EXPECT_FALSE(CDiskSystem::PlanFat32(1000000, 3, &p));
}

TEST(CardToolsTables, RecordingFileCountEdges)
{
    EXPECT_EQ(CDiskSystem::RecordingFileCount(0, 64), 0u);
    EXPECT_EQ(CDiskSystem::RecordingFileCount(4096, 64), 0u);  // the directory takes one
    EXPECT_EQ(CDiskSystem::RecordingFileCount(4097, 64), 1u);
    EXPECT_EQ(CDiskSystem::RecordingFileCount(8192, 64), 1u);
    EXPECT_EQ(CDiskSystem::RecordingFileCount(8193, 64), 2u);
    EXPECT_EQ(CDiskSystem::RecordingFileCount(8193 * 2, 32), 2u);  // counted in 32 KiB clusters
    EXPECT_EQ(CDiskSystem::RecordingFileCount(0xFFFFFFF, 64), 256u);
}

class ZoneScope {
public:
    explicit ZoneScope(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(CardToolsTables, TimeZoneHoursTruncateTowardZero)
{
    const time_t winter = 1705320000;  // 2024-01-15 12:00 UTC
    const struct {
        const char* tz;
        int hours;
    } cases[] = {
        {"UTC0", 0}, {"IST-5:30", 5}, {"NST3:30", -3}, {"EST5", -5}, {"JST-9", 9}, {"NPT-5:45", 5}, {"XYZ12", -12},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.tz);
        EXPECT_EQ(TimeZoneHoursAt(winter), c.hours) << c.tz;
    }
    ZoneScope zone("IST-5:30");
    EXPECT_EQ(GetTimeZoneHours(), 5);
}

TEST(CardToolsTables, EmbeddedCardImageBytes)
{
    const std::vector<uint8_t> image = CardImage::Build();
    ASSERT_EQ(image.size(), 49152u);
    const uint8_t* bs = image.data();
    const uint8_t head[] = {0xEB, 0x3C, 0x90, 'Z',  'O',  'L',  'V',  'A', 'N',  'I', 'C', 0x00, 0x02, 32, 4,
                            0,    2,    0x00, 0x02, 0,    0,    0xF8, 30,  0,    63,  0,   255,  0,    0,  0,
                            0,    0,    0x00, 0xC0, 0x03, 0x00, 0,    0,   0x29, 0,   0,   0,    0};
    EXPECT_EQ(0, std::memcmp(bs, head, sizeof head));
    EXPECT_EQ(LittleEndian::U32(bs + 32), 245760u);
    EXPECT_EQ(0, std::memcmp(bs + 43, "ZTFSFATDISK", 11));
    EXPECT_EQ(0, std::memcmp(bs + 54, "FAT16   ", 8));
    for (int i = 62; i < 510; ++i) ASSERT_EQ(bs[i], 0) << i;
    EXPECT_EQ(bs[510], 0x55);
    EXPECT_EQ(bs[511], 0xAA);

    // Everything after the boot sector is zero but the two FAT starts and
    // the label entry.
    const uint8_t fat[] = {0xF8, 0xFF, 0xFF, 0xFF};
    uint8_t label[32] = {'Z', 'A', '_', 'D', 'O', 'V', 'A', ' ', ' ', ' ', ' ', 0x08};
    for (size_t i = 512; i < image.size(); ++i) {
        uint8_t expected = 0;
        if (i >= 4 * 512 && i < 4 * 512 + 4) expected = fat[i - 4 * 512];
        if (i >= 34 * 512 && i < 34 * 512 + 4) expected = fat[i - 34 * 512];
        if (i >= 64 * 512 && i < 64 * 512 + 32) expected = label[i - 64 * 512];
        ASSERT_EQ(image[i], expected) << i;
    }
}

TEST(CardToolsTables, ProgramCopyShortNames)
{
    const struct {
        const char* longName;
        const char* shortName;
        bool longNeeded;
    } cases[] = {
        {"VELKOR.EXE", "VELKOR  EXE", false},
        {"README", "README     ", false},
        {"VelkorPlayer.exe", "VELKOR~1EXE", true},
        {"velkor-player", "VELKOR~1   ", true},
        {"card_CardFormatTest", "CARD_C~1   ", true},
        {"a b+c.tar.gz", "AB_CTA~1GZ ", true},
        {".hidden", "HIDDEN~1   ", true},
        {"\xC3\x9Cn\xC3\xAF"
         "code.bin",
         "_N_COD~1BIN", true},
    };
    for (const auto& c : cases) {
        bool longNeeded = !c.longNeeded;
        EXPECT_EQ(Fat16FileWriter::ShortNameFor(c.longName, &longNeeded), c.shortName) << c.longName;
        EXPECT_EQ(longNeeded, c.longNeeded) << c.longName;
    }
}

TEST(CardToolsTables, LongNameEntriesLayout)
{
    const uint8_t shortName[11] = {'V', 'E', 'L', 'K', 'O', 'R', '~', '1', 'E', 'X', 'E'};
    std::vector<uint8_t> entries;
    ASSERT_TRUE(Fat16FileWriter::LongNameEntries("VelkorPlayer.exe", shortName, &entries));
    ASSERT_EQ(entries.size(), 64u);  // 16 characters: two entries
    const uint8_t sum = Fat16FileWriter::ShortNameChecksum(shortName);
    // Directory order: the last part (ordinal 2 | 0x40) first.
    EXPECT_EQ(entries[0], 0x42);
    EXPECT_EQ(entries[32], 0x01);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(entries[e * 32 + 11], 0x0F);
        EXPECT_EQ(entries[e * 32 + 13], sum);
        EXPECT_EQ(LittleEndian::U16(entries.data() + e * 32 + 26), 0);
    }
    EXPECT_EQ(entries[32 + 1], 'V');
    EXPECT_EQ(entries[32 + 30], '.');  // character 13 of the first part: "VelkorPlayer."
    EXPECT_EQ(entries[1], 'e');
    EXPECT_EQ(entries[3], 'x');
    EXPECT_EQ(entries[5], 'e');
    EXPECT_EQ(LittleEndian::U16(entries.data() + 7), 0x0000);  // terminator
    EXPECT_EQ(LittleEndian::U16(entries.data() + 9), 0xFFFF);  // padding
    EXPECT_EQ(LittleEndian::U16(entries.data() + 30), 0xFFFF);
    EXPECT_FALSE(Fat16FileWriter::LongNameEntries(std::string(256, 'a'), shortName, &entries));
}

}  // namespace
