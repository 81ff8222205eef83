/*
 * Checks how a UI text is found by number, through the current language and directly in the stored
 * tables. The loader tests set a language, load a text and compare it with a literal or with the
 * entry of the matching table. The current language is shared by the whole process, threads
 * included, so a fixture restores it after each of them. The remaining tests fix the language
 * list, the ids of the tables, the choice of a table for a language id, and the sorted order of
 * the entries.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "common/LanguageTable.h"
#include "common/UiStringTable.h"
#include "common/UiText.h"

namespace {

// Restores the language in TearDown, which also runs when a failed ASSERT leaves the test body
// early, so one test's choice does not leak into the next.
class UiTextTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetUiLangId(); }
    void TearDown() override { SetUiLangId(m_saved); }
    uint16_t m_saved = 0;
};

TEST_F(UiTextTest, LoadsByIdInTheCurrentLanguage)
{
    SetUiLangId(1033);
    EXPECT_EQ(GetUiLangId(), 1033);
    EXPECT_EQ(LoadUiString(147), "Warning");
    EXPECT_EQ(LoadUiString(302), "Disk data error or no video data!!");
    EXPECT_EQ(LoadUiString(353), "Make sure the disk capacity is adequate !!");
    EXPECT_EQ(LoadUiString(411), "&About VelkorPlayer");
    EXPECT_EQ(LoadUiString(314), "Please make sure your disk is %c:\\\\ .");
    // Ids no table holds, and numbers outside any id range.
    EXPECT_EQ(LoadUiString(999), "");
    // A number without a text gives an empty string, not an error, whether it is zero, negative,
    // just below the first id 102, or too large for the 16 bits of an id.
    EXPECT_EQ(LoadUiString(0), "");
    EXPECT_EQ(LoadUiString(-1), "");
    EXPECT_EQ(LoadUiString(101), "");
    EXPECT_EQ(LoadUiString(70000), "");
}

TEST_F(UiTextTest, LanguageChangeTakesEffectOnTheNextLoad)
{
    SetUiLangId(1033);
    EXPECT_EQ(LoadUiString(147), "Warning");
    SetUiLangId(1031);
    EXPECT_EQ(LoadUiString(147), UiStringTable::Stored(1031)->Find(147));
    // Needed beside the line above, which would also hold if the German table contained the
    // English word.
    EXPECT_NE(LoadUiString(147), "Warning");
    SetUiLangId(2052);
    EXPECT_EQ(LoadUiString(147), UiStringTable::Stored(2052)->Find(147));
    SetUiLangId(1033);
    EXPECT_EQ(LoadUiString(147), "Warning");
    // A job thread sees the language the UI thread set.
    SetUiLangId(1049);
    // Read only after join, which orders the thread's write before the comparison and so needs no
    // lock.
    std::string fromThread;
    std::thread([&] { fromThread = LoadUiString(353); }).join();
    EXPECT_EQ(fromThread, UiStringTable::Stored(1049)->Find(353));
}

// Two of these languages, 14337 and 1034, have no table under their own number and are served by
// tables 1 and 10, so the chosen table is searched in those cases too.
TEST_F(UiTextTest, MissingIdGivesEmptyTextNotAnotherLanguage)
{
    // Every table holds the same ids, so a missing id is missing everywhere.
    for (uint16_t langId : {1033, 1041, 14337, 1034}) {
        SetUiLangId(langId);
        EXPECT_EQ(LoadUiString(999), "") << langId;
        // A gap right between the held ids 104 and 106, where a search for the nearest entry would
        // return a neighbour.
        EXPECT_EQ(LoadUiString(105), "") << langId;
    }
}

TEST(UiStringTableTest, LanguageTableRowsInOrder)
{
    struct Row {
        const char* name;
        uint16_t langId;
    };
    // Position, spelling and id all count. Some ids here are not table ids: Arabic is 14337 here
    // but its table is stored under 1.
    const Row expected[14] = {
        {"العربية", 14337},
        {"中文(简体)", 2052},
        {"中文(繁體)", 1028},
        {"český", 1029},
        {"English", 1033},
        {"française", 1036},
        {"Deutsch(Deutschland)", 1031},
        {"日本語", 1041},
        {"한국의", 1042},
        {"Português(Brasil)", 1046},
        {"русский", 1049},
        {"español", 1034},
        {"Türk", 1055},
        {"Polska", 1045},
    };
    // Has to stop the test on a wrong size, because the loop indexes fourteen rows.
    ASSERT_EQ(kLanguageTable.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_STREQ(kLanguageTable[i].name, expected[i].name) << i;
        EXPECT_EQ(kLanguageTable[i].langId, expected[i].langId) << i;
        EXPECT_EQ(kLanguageTable[i].enabled, 1u) << i;
    }
}

TEST(UiStringTableTest, StoredUnderTheFourteenLangIds)
{
    std::set<uint16_t> ids;
    for (const UiStringTable& table : UiStringTable::All()) ids.insert(table.langId);
    EXPECT_EQ(ids, (std::set<uint16_t>{1, 10, 1028, 1029, 1031, 1033, 1036, 1041, 1042, 1045, 1046, 1049, 1055, 2052}));
}

// A language id holds the language in its low ten bits and the region above them. 3079 is 3 * 1024
// + 7 and 1031 is 1024 + 7, so both are German and share a table. Chinese is the exception: 2052
// and 1028 both have language 4, and the region decides between the two scripts. Without a
// matching table the choice falls to 1033.
TEST(UiStringTableTest, LangIdChoosesTable)
{
    struct Case {
        uint16_t langId;
        uint16_t table;
    };
    const Case cases[] = {
        {14337, 1},                    // Arabic (U.A.E.)
        {1025, 1},                     // Arabic (Saudi Arabia)
        {1, 1},         {1034, 10},    // Spanish, traditional sort
        {3082, 10},                    // Spanish, modern sort
        {2058, 10},                    // Spanish (Mexico)
        {2052, 2052},   {4100, 2052},  // Chinese (Singapore)
        {0x0004, 2052},                // Chinese, neutral Simplified
        {1028, 1028},   {3076, 1028},  // Chinese (Hong Kong)
        {5124, 1028},                  // Chinese (Macao)
        {0x7C04, 1028},                // Chinese, neutral Traditional
        {1029, 1029},   {1031, 1031},   {1033, 1033}, {1036, 1036}, {1041, 1041}, {1042, 1042},
        {1045, 1045},   {1046, 1046},   {1049, 1049}, {1055, 1055}, {2057, 1033},  // English (United Kingdom)
        {3079, 1031},                                                              // German (Austria)
        {2060, 1036},                                                              // French (Belgium)
        {2070, 1046},                                                              // Portuguese (Portugal)
        {1043, 1033},                                                              // Dutch: no table
        {0, 1033},      {0xFFFF, 1033},
    };
    for (const Case& c : cases) EXPECT_EQ(UiStringTable::ForLangId(c.langId).langId, c.table) << c.langId;
    // Every language of the language table shows its own texts.
    for (const LanguageRow& row : kLanguageTable) {
        // Text 147 serves as a probe: a row that wrongly fell back to the English table would
        // return exactly "Warning".
        const UiStringTable& table = UiStringTable::ForLangId(row.langId);
        if (row.langId != 1033) {
            EXPECT_STRNE(table.Find(147), "Warning") << row.name;
        }
    }
}

// The strict comparison of neighbours proves order and uniqueness at once. The lookup check
// compares pointers, so Find must return the entry's own text, not an equal copy.
TEST(UiStringTableTest, TablesAreSortedWithUniqueIds)
{
    for (const UiStringTable& table : UiStringTable::All()) {
        for (size_t i = 1; i < table.entries.size(); ++i)
            EXPECT_LT(table.entries[i - 1].id, table.entries[i].id)
                << "table " << table.langId << " at " << table.entries[i].id;
        // Every entry is found by the search.
        for (const UiStringEntry& e : table.entries) EXPECT_EQ(table.Find(e.id), e.text) << table.langId << " " << e.id;
    }
}

}  // namespace
