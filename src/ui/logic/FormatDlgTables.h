// The fixed data of the ToolBox: the time-zone rows, the device-setting
// lists and the texts of its controls by string-table id.
#pragma once

#include <array>

struct FormatDlgText {
    int control;  // 0: the caption
    int textId;
};

// Row r is the zone r - 12 hours.
extern const std::array<const char*, 25> kTimeZoneRows;
constexpr int kTimeZoneDefaultRow = 20;

// In the order the ToolBox relabels its controls.
extern const std::array<FormatDlgText, 41> kFormatDlgTexts;
