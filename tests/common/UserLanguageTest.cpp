/*
 * Checks how the user's language is derived: a locale name is mapped to a language id of the
 * language table, and the default takes its name from the locale environment variables. The second
 * test changes the environment of the whole process, so it runs under a guard that puts the old
 * values back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/LanguageTable.h"
#include "common/UserLanguage.h"

namespace {

TEST(UserLanguageTest, LocaleNamesMapOntoTheTableLangIds)
{
    struct Case {
        const char* locale;
        uint16_t langId;
    };
    // Encoding, modifier and letter case have no effect, and the region matters only for Chinese:
    // zh_TW gives 1028 and zh_CN 2052, while es_ES and es_MX both give 1034. Names without a
    // language of the table give 1033.
    const Case cases[] = {
        {"ar_AE.UTF-8", 14337}, {"ar_SA", 14337},      {"ar", 14337},
        {"zh_CN.UTF-8", 2052},  {"zh_SG", 2052},       {"zh", 2052},
        {"zh_TW.UTF-8", 1028},  {"zh_HK.UTF-8", 1028}, {"zh_MO", 1028},
        {"cs_CZ.UTF-8", 1029},  {"de_DE.UTF-8", 1031}, {"de_AT@euro", 1031},
        {"en_US.UTF-8", 1033},  {"en_GB", 1033},       {"fr_FR.UTF-8", 1036},
        {"fr_CA", 1036},        {"ja_JP.UTF-8", 1041}, {"ko_KR.UTF-8", 1042},
        {"pl_PL.UTF-8", 1045},  {"pt_BR.UTF-8", 1046}, {"pt_PT", 1046},
        {"ru_RU.UTF-8", 1049},  {"es_ES.UTF-8", 1034}, {"es_MX", 1034},
        {"tr_TR.UTF-8", 1055},  {"nl_NL.UTF-8", 1033}, {"C", 1033},
        {"POSIX", 1033},        {"C.UTF-8", 1033},     {"", 1033},
        {"DE_de", 1031},
    };
    for (const Case& c : cases) EXPECT_EQ(UserLanguage::FromLocaleName(c.locale), c.langId) << c.locale;

    // Every mapped value is a row of the language table.
    for (const Case& c : cases) {
        bool found = false;
        for (const LanguageRow& row : kLanguageTable) found |= row.langId == UserLanguage::FromLocaleName(c.locale);
        EXPECT_TRUE(found) << c.locale;
    }
}

class EnvGuard {
public:
    EnvGuard()
    {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            // Kept apart from the value, so that a variable set to an empty string is not restored
            // as unset, or the reverse.
            m_set[i] = v != nullptr;
            // Copied into a string, since a later setenv may invalidate the pointer from getenv.
            m_values[i] = v ? v : "";
        }
    }
    ~EnvGuard()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_set[i])
                setenv(kNames[i], m_values[i].c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // Null removes a variable and "" sets it to empty. Nothing is saved here, so a guard must
    // already exist.
    static void Set(const char* all, const char* messages, const char* lang)
    {
        const char* values[3] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    bool m_set[3] = {};
    std::string m_values[3];
};

TEST(UserLanguageTest, DefaultFollowsLocaleVariablesInPrecedence)
{
    // Must be a named object: a temporary would restore the environment at the end of this
    // statement.
    EnvGuard guard;
    EnvGuard::Set("de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(UserLanguage::Default(), 1031);
    EnvGuard::Set(nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(UserLanguage::Default(), 1036);
    EnvGuard::Set("", "", "ja_JP.UTF-8");  // empty counts as unset
    EXPECT_EQ(UserLanguage::Default(), 1041);
    EnvGuard::Set(nullptr, nullptr, "zh_TW.UTF-8");
    EXPECT_EQ(UserLanguage::Default(), 1028);
    // Dutch is not in the language table, so a set variable can still lead to the English default.
    EnvGuard::Set(nullptr, nullptr, "nl_BE.UTF-8");
    EXPECT_EQ(UserLanguage::Default(), 1033);
    EnvGuard::Set(nullptr, nullptr, nullptr);
    EXPECT_EQ(UserLanguage::Default(), 1033);
}

}  // namespace
