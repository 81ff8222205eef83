// The card-job worker's own card scan on generated card images: the list
// entries it builds, the directory walk, the order of the list, the first
// volume's label test and the scan's failure codes.
#include <gtest/gtest.h>

#include <cstring>

#include "common/LittleEndian.h"
#include "engine/CardDirectoryScan.h"
#include "fixtures/CardJobRig.h"

namespace {

// Recordings are one 320 x 240 frame (JobCardBuilder::OneFrame); the header's size
// fields are patched where a test wants another resolution.

std::vector<uint8_t> Le32(uint32_t v)
{
    // Fields in the card's headers are stored low byte first: 1280 is 0x0500 and becomes 00 05 00
    // 00.
    std::vector<uint8_t> b(4);
    LittleEndian::PutU32(b.data(), v);
    return b;
}

// Keeps the order of the list, so one comparison checks both which entries were listed and how
// they were sorted.
std::vector<int> DirectoryIndexes(const std::vector<FileEntry>& files)
{
    std::vector<int> out;
    for (const FileEntry& f : files) out.push_back(f.DirectoryIndex());
    return out;
}

}  // namespace

// Follows one recording from card to list entry. The scan keeps the 32-byte directory entry but
// replaces some of its bytes with values from the recording's header and the lock map.
TEST(CardDirectoryScanTest, EntryBytesAfterTheScan)
{
    JobCardBuilder card;
    RecordingSpec spec = JobCardBuilder::OneFrame(7);
    spec.fps = 3;
    spec.seconds = 2;
    spec.startTime[0] = 21;
    spec.startTime[1] = 11;
    spec.startTime[2] = 30;
    spec.startTime[3] = 23;
    spec.startTime[4] = 59;
    spec.startTime[5] = 58;
    // Offsets 64 and 68 hold width and height in the AVI main header. The stored frame stays 320 x
    // 240, so code 1 below shows that the scan goes by the header.
    spec.patches.push_back({64, Le32(1280)});
    spec.patches.push_back({68, Le32(720)});
    // Puts the recording at directory index 1, so that an index or lock pair wrongly taken from
    // list position 0 would show.
    card.MarkDeleted(0, 0);
    card.Place(1, spec, 0x0A);
    // Byte 25 of the directory entry (the high byte of the group key) and
    // the name bytes that the scan clears.
    const uint64_t entryAt = card.DataStart() + 32;
    // Has to come after Place, which writes the entry. The untouched copy serves as the reference
    // for the bytes that the scan must carry over.
    std::vector<uint8_t> dir = card.Card().ReadAt(entryAt, 32);
    const std::vector<uint8_t> original = dir;
    dir[25] = 0x03;
    card.Card().WriteAt(entryAt, dir);
    CardJobRig rig(card);

    const CardDirectoryScan::Result r = rig.Scan();
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.dataStart, card.DataStart());
    const uint8_t* e = r.files[0].bytes;
    EXPECT_EQ(e[0], 'P');
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(e[i], 0) << i;
    EXPECT_EQ(e[11], 1);  // 1280 x 720
    EXPECT_EQ(e[12], 1);  // directory index
    EXPECT_EQ(e[13], 3);  // frame rate
    EXPECT_EQ(std::vector<uint8_t>(e + 14, e + 20), (std::vector<uint8_t>{21, 11, 30, 23, 59, 58}));
    // Bytes 20, 21, 26 and 27 are the two halves of the first cluster number in a FAT directory
    // entry. They must survive, because the file's address is worked out from the entry.
    EXPECT_EQ(e[20], original[20]);
    EXPECT_EQ(e[21], original[21]);
    EXPECT_EQ(e[22], 0x0A);  // lock flags of pair 1
    EXPECT_EQ(e[23], 0);     // frames present
    EXPECT_EQ(e[24], 7);     // group byte of the header
    EXPECT_EQ(e[25], 0x03);  // as in the directory
    // Byte 25 is the high half and byte 24 the low half: 0x03 and 0x07 give 0x0307.
    EXPECT_EQ(r.files[0].GroupKey(), 0x0307);
    EXPECT_EQ(e[26], original[26]);
    EXPECT_EQ(e[27], original[27]);
    // Frame rate times length: 3 x 2 = 6.
    EXPECT_EQ(r.files[0].TotalFrames(), 6u);
    EXPECT_EQ(r.files[0].Address(r.dataStart), card.FileAddress(1));
}

TEST(CardDirectoryScanTest, ResolutionCodesAndTheEmptyFlag)
{
    // Both dimensions count, in order: 1280 x 720 has code 1 but 720 x 1280 has 0, the code for
    // sizes without one of their own. 640 x 390 and 640 x 360 share code 6.
    const struct {
        uint32_t w, h;
        uint8_t code;
    } sizes[] = {{1280, 720, 1}, {640, 480, 2},  {720, 480, 3},  {720, 576, 4},   {1280, 480, 5}, {640, 390, 6},
                 {640, 360, 6},  {1440, 240, 0}, {1440, 288, 0}, {1920, 1080, 0}, {720, 1280, 0}};
    JobCardBuilder card;
    int i = 0;
    for (const auto& s : sizes) {
        // The loop counter is also the start second and the group is the same for all, so the
        // sorted list keeps the order of sizes and can be compared index by index.
        RecordingSpec spec = JobCardBuilder::OneFrame(1, uint8_t(i));
        spec.patches.push_back({64, Le32(s.w)});
        spec.patches.push_back({68, Le32(s.h)});
        // A header frame count of 0 sets the empty flag, yet the file stays in the list.
        if (i == 0) spec.avihTotalFrames = 0;
        card.Place(i++, spec);
    }
    CardJobRig rig(card);
    const CardDirectoryScan::Result r = rig.Scan();
    ASSERT_EQ(r.files.size(), std::size(sizes));
    for (size_t k = 0; k < r.files.size(); ++k) {
        SCOPED_TRACE(testing::Message() << sizes[k].w << " x " << sizes[k].h);
        EXPECT_EQ(r.files[k].DirectoryIndex(), k);
        EXPECT_EQ(r.files[k].ResolutionCode(), sizes[k].code);
        EXPECT_EQ(r.files[k].EmptyFlag(), k == 0 ? 1 : 0);
    }
}

// Entries that are passed over still use up an index, because the index also selects the lock
// pair. Counting only listed files would give 0 and 1 here instead of 3 and 5.
TEST(CardDirectoryScanTest, DirectoryWalkCountsEveryEntryAndStopsAtAnEmptyOne)
{
    JobCardBuilder card;
    card.MarkDeleted(0, 1);
    // 0xE5 as the first byte is FAT's mark for a deleted entry.
    card.PlaceRaw(2, 0xE5);
    card.Place(3, JobCardBuilder::OneFrame(1, 0));
    card.PlaceRaw(4, 'P');  // its file holds no RIFF header: left out, counted
    card.Place(5, JobCardBuilder::OneFrame(1, 1));
    // Entry 6 stays empty: the walk ends there.
    card.Place(7, JobCardBuilder::OneFrame(1, 2));
    CardJobRig rig(card);
    const CardDirectoryScan::Result r = rig.Scan();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(DirectoryIndexes(r.files), (std::vector<int>{3, 5}));
}

TEST(CardDirectoryScanTest, AFullDirectoryEndsAfterItsLastEntry)
{
    JobCardBuilder card;
    card.Place(0, JobCardBuilder::OneFrame());
    const std::vector<uint8_t> entry = card.Card().ReadAt(card.DataStart(), 32);
    // Every slot gets a copy of the same entry, so all have equal time and group, and the expected
    // order 0 to 255 rests on ties staying in directory order. The 256 slots of 32 bytes fill 8192
    // bytes, right up to the lock map.
    for (int i = 1; i < 256; ++i) card.Card().WriteAt(card.DataStart() + uint64_t(i) * 32, entry);
    // The 257th slot would be the lock map's first pair: make it look like
    // an entry, so that a walk running on would list it.
    card.Card().SetLockPair(0, 'P', 0);
    card.Card().SetLockPair(255, 1, 0x02);
    CardJobRig rig(card);
    const CardDirectoryScan::Result r = rig.Scan();
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.files.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(r.files[size_t(i)].DirectoryIndex(), i);
    EXPECT_EQ(r.files[255].LockFlags(), 0x02);
}

TEST(CardDirectoryScanTest, ListOrderByTimeThenGroupWithTiesInDirectoryOrder)
{
    JobCardBuilder card;
    // Directory order 0..4; start seconds 10, 20, 30, 20, 5; groups A B A B C.
    card.Place(0, JobCardBuilder::OneFrame(0xA, 10));
    card.Place(1, JobCardBuilder::OneFrame(0xB, 20));
    card.Place(2, JobCardBuilder::OneFrame(0xA, 30));
    card.Place(3, JobCardBuilder::OneFrame(0xB, 20));
    card.Place(4, JobCardBuilder::OneFrame(0xC, 5));
    CardJobRig rig(card);
    const CardDirectoryScan::Result r = rig.Scan();
    // By time: 4 (5), 0 (10), 1 and 3 (20, tie in directory order), 2 (30);
    // then grouped in the order of each group's first file: C, A A, B B.
    EXPECT_EQ(DirectoryIndexes(r.files), (std::vector<int>{4, 0, 2, 1, 3}));

    // Groups A, B, A in time order come out as A, A, B.
    std::vector<FileEntry> list(3);
    const uint16_t keys[] = {0xA, 0xB, 0xA};
    for (int i = 0; i < 3; ++i) {
        // The sequence number is what DirectoryIndex reads back, so it labels each entry with its
        // starting position. This calls the grouping step alone, without a sort by time.
        list[size_t(i)].SetGroup(keys[i]);
        list[size_t(i)].SetSequence(uint8_t(i));
    }
    CardDirectoryScan::GroupFileEntries(list);
    EXPECT_EQ(DirectoryIndexes(list), (std::vector<int>{0, 2, 1}));
}

// The deleted entries' pairs carry 0x08 as a trap: flags looked up by list position would give
// 0x08 for both files instead of 0x00 and 0x02.
TEST(CardDirectoryScanTest, LockFlagsFollowTheDirectoryIndex)
{
    JobCardBuilder card;
    card.MarkDeleted(0, 1);
    card.Card().SetLockPair(0, 1, 0x08);  // pairs of the deleted entries
    card.Card().SetLockPair(1, 1, 0x08);
    card.Place(2, JobCardBuilder::OneFrame(1, 0), 0x00);
    card.Place(3, JobCardBuilder::OneFrame(1, 1), 0x02);
    CardJobRig rig(card);
    const CardDirectoryScan::Result r = rig.Scan();
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0].LockFlags(), 0x00);
    EXPECT_EQ(r.files[1].LockFlags(), 0x02);
}

// The label is looked for in sector 0 when TotSec32 is set and in sector 1 when it is 0; a label
// in the wrong place, or a missing boot signature, gives -7. Failed reads and a bad recorder boot
// sector give -1. closeDevice is true for failures after the drive has opened, and false when
// opening itself failed.
TEST(CardDirectoryScanTest, FirstVolumeLabelAndScanCodes)
{
    struct Case {
        const char* name;
        std::function<void(JobCardBuilder&)> card;
        std::function<void(velkor::FakeRawDiskBackend&, JobCardBuilder&)> disk;
        int code;
        size_t files;
        bool closes;
    };
    // Offset 43 is the volume label and offset 32 the 32-bit sector count of a FAT boot sector;
    // sector 1 starts at byte 512.
    auto noLabel0 = [](JobCardBuilder& c) { c.Card().WriteAt(43, "FAT1", 4); };
    auto totSec0 = [](JobCardBuilder& c) { c.Card().WriteAt(32, Le32(0)); };
    auto label1 = [](JobCardBuilder& c) { c.Card().WriteAt(512 + 43, "ZTFS", 4); };
    // Code 0 does not always mean a list. An unknown entry kind empties it, although entry 0 holds
    // a good recording, and asks for the device to be closed; a card without recordings also gives
    // an empty list but leaves the device open.
    const std::vector<Case> cases = {
        {"as formatted", nullptr, nullptr, 0, 1, false},
        {"TotSec32 0, label in sector 1",
         [&](JobCardBuilder& c) {
             noLabel0(c);
             totSec0(c);
             label1(c);
         },
         nullptr, 0, 1, false},
        {"TotSec32 0, label only in sector 0", totSec0, nullptr, -7, 0, true},
        {"TotSec32 set, label only in sector 1",
         [&](JobCardBuilder& c) {
             noLabel0(c);
             label1(c);
         },
         nullptr, -7, 0, true},
        {"TotSec32 0, sector 1 unreadable",
         [&](JobCardBuilder& c) {
             noLabel0(c);
             totSec0(c);
             label1(c);
         },
         [](velkor::FakeRawDiskBackend& f, JobCardBuilder&) { f.FailReadAt(512); }, -1, 0, true},
        {"no boot signature",
         [](JobCardBuilder& c) {
             c.Card().WriteAt(510, std::vector<uint8_t>{0, 0});
         },
         nullptr, -7, 0, true},
        {"drive does not open", nullptr,
         [](velkor::FakeRawDiskBackend& f, JobCardBuilder&) { f.SetOpenError(CardJobRig::kDrive); }, -1, 0, false},
        {"sector 0 unreadable", nullptr, [](velkor::FakeRawDiskBackend& f, JobCardBuilder&) { f.FailReadAt(0); }, -1, 0,
         true},
        {"recorder boot sector without signature",
         [](JobCardBuilder& c) {
             c.Card().WriteAt(0x8000000 + 510, std::vector<uint8_t>{0, 0});
         },
         nullptr, -1, 0, true},
        {"recorder boot sector of another type",
         [](JobCardBuilder& c) { c.Card().WriteAt(0x8000000 + 0x52, "NTFS ", 5); }, nullptr, -1, 0, true},
        {"1024 bytes per sector",
         [](JobCardBuilder& c) {
             // Low byte first, 0 and 4 read as 0x0400 = 1024.
             c.Card().WriteAt(0x8000000 + 11, std::vector<uint8_t>{0, 4});
         },
         nullptr, -1, 0, true},
        {"directory unreadable", nullptr,
         [](velkor::FakeRawDiskBackend& f, JobCardBuilder& c) { f.FailReadAt(c.DataStart() + 4096); }, -1, 0, true},
        {"first sector of a file unreadable", nullptr,
         [](velkor::FakeRawDiskBackend& f, JobCardBuilder& c) { f.FailReadAt(c.FileAddress(0)); }, -1, 0, true},
        {"lock map unreadable", nullptr,
         [](velkor::FakeRawDiskBackend& f, JobCardBuilder& c) { f.FailReadAt(c.DataStart() + 8192); }, -1, 0, true},
        {"an entry of unknown kind", [](JobCardBuilder& c) { c.PlaceRaw(1, 'X'); }, nullptr, 0, 0, true},
        {"no recording", [](JobCardBuilder& c) { c.Card().FillAt(c.DataStart(), 0, 32); }, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobCardBuilder card;
        // Every case starts from a card with one valid recording, so an empty result comes from
        // the case's own change.
        card.Place(0, JobCardBuilder::OneFrame());
        if (c.card) c.card(card);
        CardJobRig rig(card);
        // Disk faults are set after the rig is built because the fake disk belongs to it, and
        // before the scan so that they take effect; the edits to the card image come before both.
        if (c.disk) c.disk(rig.fake, card);
        const CardDirectoryScan::Result r = rig.Scan();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.files.size(), c.files);
        EXPECT_EQ(r.closeDevice, c.closes);
    }
}
