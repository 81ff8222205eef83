// The user's default UI language on Linux, from the POSIX locale.
#pragma once

#include <cstdint>
#include <string_view>

class UserLanguage {
public:
    // The LANGID of the language table that a locale name such as
    // "de_DE.UTF-8" or "zh_TW" asks for; 1033 (English) for any other.
    static uint16_t FromLocaleName(std::string_view locale);
    // The user's default: the first of LC_ALL, LC_MESSAGES and LANG that is
    // set and not empty, mapped as above; 1033 when none is set.
    static uint16_t Default();
};
