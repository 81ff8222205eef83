// The skip/take walk of the save and delete jobs over the play list.
#include <gtest/gtest.h>

#include "engine/GroupEntryWalk.h"

TEST(GroupEntryWalkTest, SkipsThenTakesAndCountsDownInTheEntry)
{
    const struct {
        int32_t skip, take;
        size_t listSize;
        bool allowSingle;
        std::vector<size_t> named;
        int32_t skipAfter, takeAfter;
    } cases[] = {
        {2, 2, 6, true, {2, 3}, 0, 0}, {0, 6, 6, true, {0, 1, 2, 3, 4, 5}, 0, 0},
        {5, 3, 6, true, {5}, 0, 2},  // the end of the list ends the entry
        {7, 1, 6, true, {}, 1, 1},     {1, -1, 6, true, {}, 0, -1},
        {0, 0, 6, true, {0}, 0, 0},                                // "record only one file"
        {0, 0, 6, false, {}, 0, 0},                                // not for the write jobs
        {0, 0, 0, true, {}, 0, 0},     {1, 0, 6, true, {}, 0, 0},  // only a first file with both counts 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skip << "/" << c.take << " of " << c.listSize
                                        << (c.allowSingle ? "" : " (write job)"));
        GroupJob entry;
        entry.m_nSkip = c.skip;
        entry.m_nTake = c.take;
        EXPECT_EQ(GroupEntryWalk::Named(entry, c.listSize, c.allowSingle), c.named);
        EXPECT_EQ(entry.m_nSkip, c.skip);  // Named leaves the entry alone
        std::vector<size_t> walked;
        GroupEntryWalk::Walk(entry, c.listSize, c.allowSingle, [&](size_t i) {
            walked.push_back(i);
            return true;
        });
        EXPECT_EQ(walked, c.named);
        EXPECT_EQ(entry.m_nSkip, c.skipAfter);
        EXPECT_EQ(entry.m_nTake, c.takeAfter);
    }
    // A file that answers false ends the entry.
    GroupJob entry;
    entry.m_nSkip = 1;
    entry.m_nTake = 4;
    std::vector<size_t> walked;
    GroupEntryWalk::Walk(entry, 6, true, [&](size_t i) {
        walked.push_back(i);
        return i < 2;
    });
    EXPECT_EQ(walked, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(entry.m_nTake, 2);
}
