// The unlock and delete jobs on copies of a generated card: the exact
// sectors and bytes they change, for the chosen group only (one group's
// files wrap from directory entry 255 to entry 0), the checks that refuse
// an entry that does not match the card, their failure paths and messages,
// and the unlock of files on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "engine/CardLockJob.h"
#include "engine/EngineMessages.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/ScratchPath.h"

namespace {

// The recorder has wrapped: group A holds directory entries 254, 255, 0
// and 1 (in time order), group B entries 2 and 3, group C entry 4; the
// entries between are deleted ones. List order: A A A A B B C.
struct WrappedCard {
    WrappedCard()
    {
        card.Place(254, JobCardBuilder::OneFrame(0xA, 0), 0x02);
        card.Place(255, JobCardBuilder::OneFrame(0xA, 1), 0x02);
        card.Place(0, JobCardBuilder::OneFrame(0xA, 2), 0x08);
        card.Place(1, JobCardBuilder::OneFrame(0xA, 3), 0x02);
        card.Place(2, JobCardBuilder::OneFrame(0xB, 4), 0x02);
        card.Place(3, JobCardBuilder::OneFrame(0xB, 5), 0x0A);
        card.Place(4, JobCardBuilder::OneFrame(0xC, 6), 0x00);
        card.MarkDeleted(5, 253);
    }
    uint64_t Map() const { return card.DataStart() + 8192; }
    uint64_t FirstSector(int dirIndex) const { return card.FileAddress(dirIndex); }

    JobCardBuilder card;
};

const std::vector<int> kGroupA = {254, 255, 0, 1};

std::vector<int> Listed(CardJobRig& rig)
{
    std::vector<int> out;
    for (const FileEntry& f : rig.Scan().files) out.push_back(f.DirectoryIndex());
    return out;
}

// The lock-map bytes that differ from the card as built.
std::map<size_t, std::pair<uint8_t, uint8_t>> MapChanges(const WrappedCard& w, const CardJobRig& rig)
{
    const auto before = w.card.Card().ReadAt(w.Map(), 512);
    const auto after = rig.fake.GetData(CardJobRig::kDrive, w.Map(), 512);
    std::map<size_t, std::pair<uint8_t, uint8_t>> out;
    for (size_t i = 0; i < 512; ++i)
        if (before[i] != after[i]) out[i] = {before[i], after[i]};
    return out;
}

}  // namespace

TEST(CardLockJobTest, UnlockClearsExactlyTheChosenGroupsPairs)
{
    WrappedCard w;
    CardJobRig rig(w.card);
    ASSERT_EQ(Listed(rig), (std::vector<int>{254, 255, 0, 1, 2, 3, 4}));
    auto s = rig.Session({MakeJob(254, 0, 4)});
    ASSERT_TRUE(CardLockJob::Unlock(*s, 2, nullptr));
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_FINISHED}));
    EXPECT_EQ(rig.unmounts, 1);
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, w.card.Card()), std::set<uint64_t>{w.Map()});
    std::map<size_t, std::pair<uint8_t, uint8_t>> expected;
    for (int d : kGroupA) expected[size_t(2 * d + 1)] = {d == 0 ? 0x08 : 0x02, 0};
    EXPECT_EQ(MapChanges(w, rig), expected);
}

TEST(CardLockJobTest, DeleteWipesTheFirstSectorsOfTheChosenGroupOnly)
{
    WrappedCard w;
    CardJobRig rig(w.card);
    auto s = rig.Session({MakeJob(254, 0, 4)});
    ASSERT_TRUE(CardLockJob::Delete(*s));
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_JOB_PROGRESS,
                                                      WM_JOB_PROGRESS, WM_JOB_FINISHED}));
    std::set<uint64_t> expected = {w.Map()};
    for (int d : kGroupA) expected.insert(w.FirstSector(d));
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, w.card.Card()), expected);
    for (int d : kGroupA)
        EXPECT_EQ(rig.fake.GetData(CardJobRig::kDrive, w.FirstSector(d), 512), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(MapChanges(w, rig).size(), 4u);
    // The directory entries stay; the next scan no longer lists the files.
    EXPECT_EQ(rig.fake.GetData(CardJobRig::kDrive, w.card.DataStart(), 8192),
              w.card.Card().ReadAt(w.card.DataStart(), 8192));
    EXPECT_EQ(Listed(rig), (std::vector<int>{2, 3, 4}));
}

TEST(CardLockJobTest, DeleteOfSeveralEntriesAndOfAnUnlockedGroup)
{
    WrappedCard w;
    CardJobRig rig(w.card);
    // B (locked) and C (not locked: its pair stays, its file is wiped all
    // the same).
    auto s = rig.Session({MakeJob(2, 4, 2), MakeJob(4, 6, 1)});
    ASSERT_TRUE(CardLockJob::Delete(*s));
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, w.card.Card()),
              (std::set<uint64_t>{w.Map(), w.FirstSector(2), w.FirstSector(3), w.FirstSector(4)}));
    std::map<size_t, std::pair<uint8_t, uint8_t>> expected = {{5, {0x02, 0}}, {7, {0x0A, 0}}};
    EXPECT_EQ(MapChanges(w, rig), expected);
    EXPECT_EQ(Listed(rig), kGroupA);

    WrappedCard w2;
    CardJobRig rig2(w2.card);
    auto s2 = rig2.Session({MakeJob(4, 6, 1)});
    ASSERT_TRUE(CardLockJob::Delete(*s2));
    EXPECT_EQ(rig2.fake.ChangedSectors(CardJobRig::kDrive, w2.card.Card()), std::set<uint64_t>{w2.FirstSector(4)});
}

TEST(CardLockJobTest, EntriesThatDoNotMatchTheCardChangeNothing)
{
    const struct {
        const char* name;
        GroupJob job;
    } cases[] = {
        {"first file has another directory number", MakeJob(255, 0, 4)},
        {"skip count off by one", MakeJob(254, 1, 4)},
        {"reaches into the next group", MakeJob(254, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool del : {true, false}) {
            WrappedCard w;
            CardJobRig rig(w.card);
            // A valid entry first: the bad one refuses the whole job.
            auto s = rig.Session({MakeJob(2, 4, 2), c.job});
            EXPECT_FALSE(del ? CardLockJob::Delete(*s) : CardLockJob::Unlock(*s, 2, nullptr));
            EXPECT_EQ(rig.fake.WriteCount(), 0u);
            EXPECT_TRUE(rig.owner.Ids().empty());
            EXPECT_EQ(rig.unmounts, 0);
        }
    }
    // Both counts 0 name no file for a write job (not "the first file only").
    WrappedCard w;
    CardJobRig rig(w.card);
    auto s = rig.Session({MakeJob(254, 0, 0)});
    EXPECT_TRUE(CardLockJob::Delete(*s));
    EXPECT_TRUE(rig.fake.ChangedSectors(CardJobRig::kDrive, w.card.Card()).empty());
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_FINISHED}));
}

TEST(CardLockJobTest, FailuresAndTheirMessages)
{
    struct Case {
        const char* name;
        bool del;
        std::function<void(CardJobRig&, const WrappedCard&)> fault;
        bool result;
        std::vector<uint32_t> ids;
        size_t wipes;  // first sectors changed
        bool mapChanged;
    };
    const std::vector<Case> cases = {
        {"delete: volume stays mounted",
         true,
         [](CardJobRig& r, const WrappedCard&) { r.unmountAnswer = false; },
         false,
         {},
         0,
         false},
        {"delete: lock map unreadable",
         true,
         [](CardJobRig& r, const WrappedCard& w) { r.fake.FailReadAt(w.Map()); },
         false,
         {},
         0,
         false},
        {"delete: lock map not written",
         true,
         [](CardJobRig& r, const WrappedCard& w) { r.fake.FailWriteAt(w.Map()); },
         false,
         {WM_JOB_FINISHED},
         0,
         false},
        {"delete: second wipe fails",
         true,
         [](CardJobRig& r, const WrappedCard& w) { r.fake.FailWriteAt(w.FirstSector(255)); },
         false,
         {WM_JOB_PROGRESS},
         1,
         true},
        {"delete: stopped", true, [](CardJobRig&, const WrappedCard&) {}, true, {WM_JOB_FINISHED}, 0, true},
        {"unlock: volume stays mounted",
         false,
         [](CardJobRig& r, const WrappedCard&) { r.unmountAnswer = false; },
         false,
         {},
         0,
         false},
        {"unlock: lock map unreadable",
         false,
         [](CardJobRig& r, const WrappedCard& w) { r.fake.FailReadAt(w.Map()); },
         false,
         {},
         0,
         false},
        {"unlock: lock map not written",
         false,
         [](CardJobRig& r, const WrappedCard& w) { r.fake.FailWriteAt(w.Map()); },
         false,
         {WM_JOB_FINISHED},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrappedCard w;
        CardJobRig rig(w.card);
        auto s = rig.Session({MakeJob(254, 0, 4)});
        c.fault(rig, w);
        if (std::string(c.name) == "delete: stopped") s->running.store(false);
        EXPECT_EQ(c.del ? CardLockJob::Delete(*s) : CardLockJob::Unlock(*s, 2, nullptr), c.result);
        EXPECT_EQ(rig.owner.Ids(), c.ids);
        const std::set<uint64_t> changed = rig.fake.ChangedSectors(CardJobRig::kDrive, w.card.Card());
        EXPECT_EQ(changed.count(w.Map()), c.mapChanged ? 1u : 0u);
        EXPECT_EQ(changed.size() - changed.count(w.Map()), c.wipes);
    }
}

TEST(CardLockJobTest, UnlockOfDiskFilesGivesTheOwnerWriteAccess)
{
    const std::string dir = ScratchPath("unlock-disk");
    ::mkdir(dir.c_str(), 0755);
    std::vector<std::string> files;
    for (const char* n : {"a.avi", "b.avi", ".c.avi", "d.avi"}) {
        const std::string p = dir + "/" + n;
        ::chmod(p.c_str(), 0644);
        std::ofstream(p) << "x";
        ::chmod(p.c_str(), 0444);
        files.push_back(p);
    }
    JobCardBuilder card;
    CardJobRig rig(card);
    CardJobSession s(nullptr);
    s.SetOwner(&rig.owner);
    s.threadStored.store(true);
    // Two entries (every entry counts, not only the first): files 0 and 2..3
    // of the list; file 1 stays read-only; a list index past the end is
    // passed over.
    s.jobs = {MakeJob(0, 0, 1), MakeJob(0, 2, 3)};
    ASSERT_TRUE(CardLockJob::Unlock(s, 1, &files));
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_FINISHED}));
    const mode_t expect[] = {0644, 0444, 0644, 0644};
    for (size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, expect[i]) << files[i];
    }
    EXPECT_EQ(rig.fake.WriteCount(), 0u);

    const std::vector<std::string> none;
    EXPECT_FALSE(CardLockJob::Unlock(s, 1, &none));
}
