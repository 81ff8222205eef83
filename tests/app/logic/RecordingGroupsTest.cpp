// The records pass over synthetic player lists (TZ=UTC): group breaks,
// chained starts, the row texts and images, the totals and their texts, the
// row-to-file walk, and lists longer than a card's directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "RecordingsFakes.h"
#include "app/logic/RecordingGroups.h"
#include "common/UiText.h"
#include "platform/Trace.h"

namespace {

class RecordingGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
    }
    // Runs the pass over specs; answers the group of each record.
    std::vector<int> Groups(const std::vector<FileSpec>& specs)
    {
        records.clear();
        RecordingGroups pass(records);
        for (const FileSpec& s : specs) pass.Add(MakeFileInfo(s));
        std::vector<int> groups;
        for (int i = 0; i < pass.Count(); ++i) groups.push_back(records[static_cast<size_t>(i)].m_nGroup);
        return groups;
    }
    velkor::TraceCapture quiet;
    std::vector<STRUCT_REC_FILE> records;
};

// A spec starting `second` seconds after 14:30:00.
FileSpec At(int second, int rate = 30, uint32_t frames = 1800)
{
    FileSpec s;
    const int total = 14 * 3600 + 30 * 60 + second;
    s.hour = total / 3600;
    s.minute = total / 60 % 60;
    s.second = total % 60;
    s.rate = rate;
    s.frames = frames;
    return s;
}

}  // namespace

TEST_F(RecordingGroupsTest, GroupBreaks)
{
    FileSpec locked = At(62);
    locked.lock = 0x02;
    FileSpec sensor = At(62);
    sensor.lock = 0x08;
    FileSpec damaged = At(62);
    damaged.damaged = 1;
    FileSpec otherKey = At(62);
    otherKey.group = 7;
    FileSpec lockedDamaged = At(62);
    lockedDamaged.lock = 0x0A;
    lockedDamaged.damaged = 1;
    FileSpec lockedToo = At(124);
    lockedToo.lock = 0x08;
    struct Case {
        const char* name;
        std::vector<FileSpec> files;
        std::vector<int> groups;
    };
    const Case cases[] = {
        // 60 s files: the first ends at +60.
        {"gap 2 s stays", {At(0), At(62)}, {0, 0}},
        {"gap 3 s splits", {At(0), At(63)}, {0, 1}},
        // 60.5 s: ends at +60 with a fraction of 0.5, one second is forgiven.
        {"3 s after a fraction stays", {At(0, 10, 605), At(63)}, {0, 0}},
        {"4 s after a fraction splits", {At(0, 10, 605), At(64)}, {0, 1}},
        {"an overlap stays", {At(0), At(30)}, {0, 0}},
        {"a locked file between plain ones", {At(0), locked, At(124)}, {0, 1, 2}},
        {"both lock bits count as locked", {At(0), sensor, lockedToo}, {0, 1, 1}},
        {"a damaged file opens a group", {At(0), damaged, At(124)}, {0, 1, 1}},
        {"a locked damaged file opens a group", {At(0), lockedDamaged}, {0, 1}},
        {"a group key change splits", {At(0), otherKey}, {0, 1}},
        // Without a length the end is 0: whatever follows starts far after it.
        {"no frames", {At(0, 30, 0), At(1)}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Groups(c.files), c.groups) << c.name;

    // Heads hold their own index, followers 0.
    Groups({At(0), At(60), At(200), At(260)});
    EXPECT_EQ(records[0].m_nGroupHead, 0);
    EXPECT_EQ(records[1].m_nGroupHead, 0);
    EXPECT_EQ(records[2].m_nGroupHead, 2);
    EXPECT_EQ(records[3].m_nGroupHead, 0);
}

TEST_F(RecordingGroupsTest, ChainedStartsAndLengthsWithoutDivisionByZero)
{
    // 59.05 s files (1181 frames at 20) end at +59 with 0.05 over; each
    // starts where the other ended.
    std::vector<FileSpec> short05 = {At(0, 20, 1181), At(59, 20, 1181), At(118, 20, 1181), At(177, 20, 1181)};
    Groups(short05);
    const int64_t t0 = records[0].m_tStart;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[static_cast<size_t>(i)].m_tChainStart, t0 + 59 * i) << i;
        EXPECT_EQ(records[static_cast<size_t>(i)].m_nGroup, 0);
    }
    EXPECT_NEAR(records[0].m_dFraction, 0.05, 1e-9);
    EXPECT_EQ(records[0].m_tEnd, t0 + 59);

    // 59.4 s files: the fraction of 0.4 adds a second to each chained start.
    Groups({At(0, 10, 594), At(60, 10, 594), At(120, 10, 594)});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records[static_cast<size_t>(i)].m_tChainStart, t0 + 60 * i) << i;
    EXPECT_EQ(records[2].m_tChainEnd, t0 + 120 + 59);

    // A frame count or rate of 0: ends and fraction 0.
    for (const FileSpec& s : {At(0, 0, 1800), At(0, 30, 0)}) {
        Groups({s});
        EXPECT_EQ(records[0].m_tStart, t0);
        EXPECT_EQ(records[0].m_tEnd, 0);
        EXPECT_EQ(records[0].m_tChainEnd, 0);
        EXPECT_EQ(records[0].m_dFraction, 0);
    }
}

TEST_F(RecordingGroupsTest, FieldsComeFromTheEntry)
{
    FileSpec s = At(0);
    s.lock = 0x08;
    s.damaged = 1;
    s.group = 0x1234;
    s.resolution = 5;
    s.sizeMiB = 4000;
    ZTFileInfo e = MakeFileInfo(s);
    e.sequence = 77;
    const STRUCT_REC_FILE r = RecordingGroups::FromEntry(e);
    EXPECT_EQ(RecordingGroups::FormatTime(r.m_tStart, "%Y/%m/%d %H:%M:%S"), "2017/03/05 14:30:00");
    EXPECT_EQ(r.m_byLock, 0x08);
    EXPECT_EQ(r.m_byDamaged, 1);
    EXPECT_EQ(r.m_byGroupKey, 0x34);
    EXPECT_EQ(r.m_byResolution, 5);
    EXPECT_EQ(r.m_wSizeMB, 4000);
    EXPECT_EQ(r.m_bySeq, 77);
    EXPECT_EQ(r.m_dwFrames, 1800u);
}

TEST_F(RecordingGroupsTest, RowTexts)
{
    STRUCT_REC_FILE head;
    head.m_tChainStart = head.m_tStart = 1488724200;  // 2017/03/05 14:30:00 UTC
    struct Case {
        int group;
        uint8_t lock, damaged, resolution;
        const char* id;
        int image;
        const char* resolutionName;
    };
    const Case cases[] = {
        {0, 0, 0, 1, "001", 0, "HD"},
        {1, 0x02, 0, 2, "002 -Locked", 1, "VGA"},
        {2, 0, 1, 3, "003 -Damaged", 2, "NTSC"},
        {3, 0x08, 1, 4, "004 -Locked", 1, "PAL"},
        {9, 0, 0, 5, "010", 0, "2CH"},
        {99, 0, 0, 6, "100", 0, "WVGA"},
        {0, 0, 0, 0, "001", 0, ""},
        {0, 0, 0, 7, "001", 0, ""},
    };
    for (const Case& c : cases) {
        head.m_nGroup = c.group;
        head.m_byLock = c.lock;
        head.m_byDamaged = c.damaged;
        head.m_byResolution = c.resolution;
        const RecordingGroups::Row row = RecordingGroups::HeadRow(head);
        EXPECT_EQ(row.text[0], c.id);
        EXPECT_EQ(row.image, c.image) << c.id;
        EXPECT_EQ(row.text[1], c.resolutionName) << int(c.resolution);
        EXPECT_EQ(row.text[2], "2017/03/05 14:30:00");
    }
}

TEST_F(RecordingGroupsTest, TotalsAndTheirTexts)
{
    struct Text {
        double duration, size;
        const char* length;
        const char* sizeText;
    };
    const Text texts[] = {
        {3725, 384.9, "01:02:05", "384 MB"},
        {59.9, 12, "00:00:59", "12 MB"},
        {360000, 1, "100:00:00", "1 MB"},
        {0, 640, "00:00:00", "1 MB"},
        {-5, 640, "", ""},
    };
    for (const Text& t : texts) {
        std::string length = "x", size = "x";
        RecordingGroups::TotalTexts(t.duration, t.size, &length, &size);
        EXPECT_EQ(length, t.length) << t.duration;
        EXPECT_EQ(size, t.sizeText) << t.duration;
    }

    // Group 0: a first record without a start, then two files; group 1 one
    // file; a stale record after the count is never read.
    auto rec = [](int group, int64_t start, int64_t end, uint16_t size) {
        STRUCT_REC_FILE r;
        r.m_nGroup = group;
        r.m_tStart = start;
        r.m_tEnd = end;
        r.m_wSizeMB = size;
        return r;
    };
    std::vector<STRUCT_REC_FILE> list = {rec(0, 0, 0, 5), rec(0, 1000, 1060, 100), rec(0, 1060, 1125, 110),
                                         rec(1, 2000, 1990, 50), rec(1, 0, 99999, 999)};
    double durations[4], sizes[4];
    RecordingGroups::ComputeGroupTotals(list, durations, sizes, 4);
    EXPECT_EQ(durations[0], 125);
    EXPECT_EQ(sizes[0], 215);
    EXPECT_EQ(durations[1], -10);
    EXPECT_EQ(sizes[1], 50);
    EXPECT_EQ(durations[2], 0);
    EXPECT_EQ(list[2].m_dDuration, 65);
    EXPECT_EQ(list[4].m_dDuration, 0);
}

TEST_F(RecordingGroupsTest, RowToFileIndexAndLongLists)
{
    // Groups of 1, 3, 2 and 1 files.
    Groups({At(0), At(100), At(160), At(220), At(400), At(460), At(600)});
    const int heads[] = {0, 1, 4, 6};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(RecordingGroups::RowToFileIndex(records, 6, row), heads[row]) << row;
    EXPECT_EQ(RecordingGroups::RowToFileIndex(records, 6, 4), -1);
    // The walk stops at the last record.
    EXPECT_EQ(RecordingGroups::RowToFileIndex(records, 5, 3), -1);

    // 300 recordings, more than a card directory holds: every record is kept.
    std::vector<FileSpec> many;
    for (int i = 0; i < 300; ++i) many.push_back(At(i % 3 == 0 ? i * 100 : (i - i % 3) * 100 + (i % 3) * 60));
    const std::vector<int> groups = Groups(many);
    ASSERT_EQ(groups.size(), 300u);
    EXPECT_EQ(groups.back(), 99);
    for (int row = 0; row < 100; ++row) EXPECT_EQ(RecordingGroups::RowToFileIndex(records, 299, row), row * 3);
}
