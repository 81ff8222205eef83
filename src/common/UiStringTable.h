// The compiled-in string tables of the UI texts: one table per language,
// each a list of {id, UTF-8 text} sorted by id.
#pragma once

#include <cstdint>
#include <span>

struct UiStringEntry {
    uint16_t id;
    const char* text;  // UTF-8, never null
};

struct UiStringTable {
    uint16_t langId;  // the LANGID the table is stored under
    std::span<const UiStringEntry> entries;

    // The text of an id, or nullptr when the table does not hold it.
    const char* Find(int id) const;

    // All tables, in the order of their LANGIDs (1, 10, 1028, ... 2052).
    static std::span<const UiStringTable> All();
    // The table stored under exactly this LANGID, or nullptr.
    static const UiStringTable* Stored(uint16_t langId);
    // The table that serves a UI LANGID: the table stored under it, else the
    // one stored under its primary language (LANGID & 0x3FF: Arabic and
    // Spanish are stored under 1 and 10), else the first table of the same
    // primary language (Chinese by script: Hong Kong and Macao read the
    // Traditional table, Singapore the Simplified one), else English.
    static const UiStringTable& ForLangId(uint16_t langId);
};

// The per-language data (UiStrings_<LANGID>.cpp).
std::span<const UiStringEntry> UiStrings_1();
std::span<const UiStringEntry> UiStrings_10();
std::span<const UiStringEntry> UiStrings_1028();
std::span<const UiStringEntry> UiStrings_1029();
std::span<const UiStringEntry> UiStrings_1031();
std::span<const UiStringEntry> UiStrings_1033();
std::span<const UiStringEntry> UiStrings_1036();
std::span<const UiStringEntry> UiStrings_1041();
std::span<const UiStringEntry> UiStrings_1042();
std::span<const UiStringEntry> UiStrings_1045();
std::span<const UiStringEntry> UiStrings_1046();
std::span<const UiStringEntry> UiStrings_1049();
std::span<const UiStringEntry> UiStrings_1055();
std::span<const UiStringEntry> UiStrings_2052();
