/*
 * Holds the fixed tables that the ToolBox reads and the one lookup over them. Rows tie a control
 * or a card tool's result to a string-table id, so the words themselves come from the language
 * table. FindCardToolText turns a tool and its result code into a row of kCardToolTexts; the
 * caller then shows that row's text and icon.
 */
#include "ui/logic/FormatDlgTables.h"

#include "ui/logic/FormatDlgIds.h"

using namespace FormatDlgId;

// The position carries the meaning, so sorting, inserting or removing a row shifts the zones after
// it: row 0 is GMT-12, the default row 20 is GMT+8, row 24 is GMT+12.
const std::array<const char*, 25> kTimeZoneRows{
    "(GMT-12) International Date Line West",
    "(GMT-11) American Samoa Time",
    "(GMT-10) Hawaii Standard Time",
    "(GMT-9) Yukon Standard Time",
    "(GMT-8) Pacific Standard Time",
    "(GMT-7) Mountain Standard Time",
    "(GMT-6) Central Standard Time",
    "(GMT-5) Eastern Standard Time ",
    "(GMT-4) Atlantic Standard Time",
    "(GMT-3) Newfoundland Time",
    "(GMT-2) Azores Time",
    "(GMT-1) West Africa Time",
    "(GMT+0) Greenwich Mean Time",
    "(GMT+1) Central European Time",
    "(GMT+2) Eastern European Time",
    "(GMT+3) Baghdad Time",
    "(GMT+4) Caucasus Standard Time",
    "(GMT+5) Islamabad Standard Time",
    "(GMT+6) Novosibirsk Standard Time",
    "(GMT+7) Christmas Island Time",
    "(GMT+8) China Coast Time",
    "(GMT+9) Japan Standard Time",
    "(GMT+10) East Australian Standard Time",
    "(GMT+11) Solomon Islands Time",
    "(GMT+12) Wellington Standard Time",
};

// Several controls may share one text id, as the three Apply buttons do with 129. Keep the size
// equal to the number of rows: a spare element would be {0, 0}, which addresses the caption.
const std::array<FormatDlgText, 41> kFormatDlgTexts{{
    {0, kFormatDlgCaption},
    {kFormatGroup, 432},
    {kFormatCard, 433},
    {kRemoveFormat, 435},
    {kFwUpload, 434},
    {kBackupGroup, 436},
    {kBackupSelect, 437},
    {kDeviceGroup, 438},
    {kTvOutLabel, 439},
    {kDateTimeGroup, 440},
    {kDeviceSetting, 441},
    {kPasswordSetting, 441},
    {kTimeZoneSetting, 441},
    {kPasswordGroup, 442},
    {kOldPasswordLabel, 443},
    {kNewPasswordLabel, 444},
    {kConfirmPasswordLabel, 445},
    {kMapWindowGroup, 446},
    {kMapShowWindow, 447},
    {kMapDefaultVisible, 448},
    {kMapShowInfo, 449},
    {kRepairGroup, 450},
    {kRepair, 451},
    {kAbout, 452},
    {kVideoLabel, 125},
    {kResolutionLabel, 171},
    {kFrameRateLabel, 124},
    {kAudioLabel, 127},
    {kGSensorLabel, 32792},
    {kAxisXText, 131},
    {kAxisYText, 131},
    {kAxisZText, 131},
    {kTimeZoneGroup, 115},
    {kMapApply, 129},
    {kAutoPlayApply, 129},
    {kLanguageApply, 129},
    {kMapOptionsGroup, 117},
    {kSpeedGroup, 122},
    {kSpeedTest, 123},
    {kAutoPlayGroup, 144},
    {kLanguageGroup, 155},
}};

namespace {
using Icon = ToolBoxMessages::Icon;
}  // namespace

// Result codes have a meaning only together with their tool: 0 is text 312 for an upload but 316
// for a password setting. The rows with withDrive set are those of text 314.
const std::array<CardToolText, 16> kCardToolTexts{{
    {CardTool::FirmwareUpload, 0, 312, Icon::Information, false},
    {CardTool::FirmwareUpload, -7, 301, Icon::Error, false},
    {CardTool::FirmwareUpload, -6, 315, Icon::Error, false},
    {CardTool::FirmwareUpload, -5, 313, Icon::Warning, false},
    {CardTool::FirmwareUpload, -1, 314, Icon::Warning, true},
    {CardTool::PasswordSetting, 0, 316, Icon::Information, false},
    {CardTool::PasswordSetting, -3, 320, Icon::Information, false},
    {CardTool::PasswordSetting, -2, 318, Icon::Information, false},
    {CardTool::PasswordSetting, -1, 314, Icon::Warning, true},
    {CardTool::PasswordCheck, -13, 357, Icon::Warning, false},
    {CardTool::PasswordCheck, -8, 332, Icon::Warning, false},
    {CardTool::PasswordCheck, -4, 321, Icon::Warning, false},
    {CardTool::PasswordCheck, -1, 314, Icon::Warning, true},
    {CardTool::SpeedTest, -1, 314, Icon::Warning, true},
    {CardTool::CardSetting, 0, 309, Icon::Information, false},
    {CardTool::CardSetting, kOtherResult, 314, Icon::Warning, true},
}};

const CardToolText* FindCardToolText(CardTool tool, int result)
{
    const CardToolText* other = nullptr;
    for (const CardToolText& row : kCardToolTexts) {
        if (row.tool != tool) continue;
        if (row.result == result) return &row;
        // Remembered but not returned yet, so an exact row placed after it still wins. CardSetting
        // with result -9 ends here and gets text 314; SpeedTest with 0 has neither row and gets
        // null.
        if (row.result == kOtherResult) other = &row;
    }
    return other;
}
