/*
 * Finds the string table that serves a LANGID and looks up texts in it by id. ForLangId tries the
 * exact table first, then falls back step by step and ends at English, so it returns a table for
 * every input. Find then does a binary search in that table.
 */
#include "common/UiStringTable.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint16_t kEnglish = 1033;
constexpr uint16_t kChineseTraditional = 1028;
constexpr uint16_t kChineseSimplified = 2052;
constexpr uint16_t kPrimaryChinese = 0x04;

// The low ten bits hold the primary language: 2052 (0x0804) and 1028 (0x0404) both give 4.
uint16_t PrimaryLanguage(uint16_t langId) { return langId & 0x3FF; }

const std::array<UiStringTable, 14>& Tables()
{
    // Built once on first use and kept until exit, so pointers and references to its elements stay
    // valid.
    static const std::array<UiStringTable, 14> tables{{
        {1, UiStrings_1()},
        {10, UiStrings_10()},
        {1028, UiStrings_1028()},
        {1029, UiStrings_1029()},
        {1031, UiStrings_1031()},
        {1033, UiStrings_1033()},
        {1036, UiStrings_1036()},
        {1041, UiStrings_1041()},
        {1042, UiStrings_1042()},
        {1045, UiStrings_1045()},
        {1046, UiStrings_1046()},
        {1049, UiStrings_1049()},
        {1055, UiStrings_1055()},
        {2052, UiStrings_2052()},
    }};
    return tables;
}

// Chinese variants read the table of their script: Taiwan (1028), Hong Kong
// (3076), Macao (5124) and neutral Traditional (0x7C04) the Traditional one,
// everything else (China 2052, Singapore 4100, neutral 0x0004) the
// Simplified one.
uint16_t ChineseTable(uint16_t langId)
{
    switch (langId) {
    case 1028:
    case 3076:
    case 5124:
    case 0x7C04:
        return kChineseTraditional;
    default:
        return kChineseSimplified;
    }
}

}  // namespace

const char* UiStringTable::Find(int id) const
{
    // The search needs ids in ascending order; an unsorted table would miss ids it holds. Ids
    // compare as int, so a negative one simply finds nothing.
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const UiStringEntry& e, int value) { return e.id < value; });
    if (it == entries.end() || it->id != id) return nullptr;
    return it->text;
}

std::span<const UiStringTable> UiStringTable::All() { return Tables(); }

const UiStringTable* UiStringTable::Stored(uint16_t langId)
{
    for (const UiStringTable& table : Tables())
        if (table.langId == langId) return &table;
    return nullptr;
}

const UiStringTable& UiStringTable::ForLangId(uint16_t langId)
{
    if (const UiStringTable* table = Stored(langId)) return *table;
    const uint16_t primary = PrimaryLanguage(langId);
    if (const UiStringTable* table = Stored(primary)) return *table;
    // This must precede the loop below, which would give every Chinese variant table 1028, the
    // first whose primary language is 4.
    if (primary == kPrimaryChinese) return *Stored(ChineseTable(langId));
    // For example, 2057 has primary language 9 and no table of its own, so it gets 1033.
    for (const UiStringTable& table : Tables())
        if (PrimaryLanguage(table.langId) == primary) return table;
    return *Stored(kEnglish);
}
