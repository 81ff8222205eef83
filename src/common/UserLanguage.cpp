/*
 * Turns a POSIX locale name into a LANGID by cutting it into language and territory and looking
 * the language up in a fixed list. Default feeds it the first usable environment variable.
 * Territory counts only for Chinese, where it selects the script.
 */
#include "common/UserLanguage.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t kEnglish = 1033;

struct LocaleLanguage {
    const char* language;  // ISO 639-1 code
    uint16_t langId;
};

constexpr std::array<LocaleLanguage, 12> kLanguages{{
    {"ar", 14337},
    {"cs", 1029},
    {"de", 1031},
    {"en", 1033},
    {"fr", 1036},
    {"ja", 1041},
    {"ko", 1042},
    {"pl", 1045},
    {"pt", 1046},
    {"ru", 1049},
    {"es", 1034},
    {"tr", 1055},
}};

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

uint16_t UserLanguage::FromLocaleName(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const size_t end = locale.find_first_of(".@");
    // Without a codeset or modifier, end is npos and substr keeps the whole name.
    const std::string_view name = locale.substr(0, end);
    const size_t sep = name.find_first_of("_-");
    const std::string language = Lower(name.substr(0, sep));
    const std::string territory = sep == std::string_view::npos ? std::string() : Lower(name.substr(sep + 1));

    if (language == "zh") {
        if (territory == "tw" || territory == "hk" || territory == "mo") return 1028;
        return 2052;
    }
    for (const LocaleLanguage& entry : kLanguages)
        if (language == entry.language) return entry.langId;
    return kEnglish;
}

uint16_t UserLanguage::Default()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even if its language is not listed: LC_ALL=C gives
        // 1033 whatever LANG says.
        if (value && *value) return FromLocaleName(value);
    }
    return kEnglish;
}
