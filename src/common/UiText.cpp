/*
 * Keeps the current LANGID in one process-wide atomic and picks the table anew at each load, so a
 * language change affects later loads.
 */
#include "common/UiText.h"

#include <atomic>

#include "common/UiStringTable.h"

namespace {
std::atomic<uint16_t> g_uiLangId{0};
}

uint16_t GetUiLangId() { return g_uiLangId.load(); }

void SetUiLangId(uint16_t langId) { g_uiLangId.store(langId); }

std::string LoadUiString(int id)
{
    const char* text = UiStringTable::ForLangId(GetUiLangId()).Find(id);
    return text ? std::string(text) : std::string();
}
