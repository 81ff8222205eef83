// The fixed data of the ToolBox: the time-zone rows, the device-setting
// lists, the texts of its controls by string-table id and the messages of
// the card tools' results. Constants only; no toolkit.
#pragma once

#include <array>
#include <limits>

#include "ui/logic/ToolBoxMessages.h"

// The ToolBox's caption, "ToolBox".
constexpr int kFormatDlgCaption = 431;

struct FormatDlgText {
    int control;  // 0: the caption
    int textId;
};

// Row r is the zone r - 12 hours.
extern const std::array<const char*, 25> kTimeZoneRows;
constexpr int kTimeZoneDefaultRow = 20;

// In the order the ToolBox relabels its controls.
extern const std::array<FormatDlgText, 41> kFormatDlgTexts;

// The card operations whose tool results the ToolBox shows by one table.
enum class CardTool {
    FirmwareUpload,   // the three upload buttons
    PasswordSetting,  // "Setting to card" of the password group
    PasswordCheck,    // the check with messages
    SpeedTest,        // the rates (result 0) are shown apart
    CardSetting,      // the device and time-zone settings
};

// A row for every result the tool's rows do not name.
constexpr int kOtherResult = std::numeric_limits<int>::min();

// What one result of a card tool shows: the text by string-table id with
// its icon; withDrive: the text's "%c" gets the drive letter.
struct CardToolText {
    CardTool tool;
    int result;
    int textId;
    ToolBoxMessages::Icon icon;
    bool withDrive;
};

extern const std::array<CardToolText, 16> kCardToolTexts;

// The row of the tool's result, else its row for the other results; null
// when the result shows nothing.
const CardToolText* FindCardToolText(CardTool tool, int result);
