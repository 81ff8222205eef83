// The languages the UI offers, in the order the ToolBox lists them, each with
// its name in its own script and its LANGID.
#pragma once

#include <array>
#include <cstdint>

struct LanguageRow {
    const char* name;  // UTF-8
    uint16_t langId;
    uint32_t enabled;
};

inline constexpr std::array<LanguageRow, 14> kLanguageTable{{
    {"العربية", 14337, 1},
    {"中文(简体)", 2052, 1},
    {"中文(繁體)", 1028, 1},
    {"český", 1029, 1},
    {"English", 1033, 1},
    {"française", 1036, 1},
    {"Deutsch(Deutschland)", 1031, 1},
    {"日本語", 1041, 1},
    {"한국의", 1042, 1},
    {"Português(Brasil)", 1046, 1},
    {"русский", 1049, 1},
    {"español", 1034, 1},
    {"Türk", 1055, 1},
    {"Polska", 1045, 1},
}};
