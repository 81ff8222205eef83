// Loading UI texts by number in the current UI language.
#pragma once

#include <cstdint>
#include <string>

// The current UI LANGID. It starts at 0 (the application sets the user's
// default at start); any thread may read it, since jobs load texts too.
uint16_t GetUiLangId();
void SetUiLangId(uint16_t langId);

// The text of a string-table id in the current UI language, or the empty
// text when the language's table does not hold the id.
std::string LoadUiString(int id);
