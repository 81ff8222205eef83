/*
 * Describes the ToolBox window as constant data: a flat list of controls, each with its id, window
 * class, place, size, style and first text, and the dialog record that takes in this list. No code
 * runs here; the view lays its controls out from the record, and the logic then reaches each
 * control by its id alone. An id changed here must therefore change wherever the logic names that
 * control. Places and sizes are in dialog units, which scale with the dialog's font, while the
 * view's move and resize calls take pixels.
 */
#include "ui/logic/FormatDlgTemplate.h"

namespace {

using namespace DlgStyle;

// Each row starts from this pair, the groups that end up hidden included, so the template alone
// would show everything. What the user doesn't see is hidden afterwards, control by control. Tab
// stops are added per row: labels, group frames and the progress bar go without, so the Tab key
// passes over them.
constexpr uint32_t kControl = kChild | kVisible;
// The low bits of a button's style are a type number, not separate flags, and they have this
// meaning for the class "Button" only. A Win32 button of this type flips its own check mark when
// clicked, so a click handler reads the new state and need not toggle it. Rows with neither type
// value are plain push buttons.
constexpr uint32_t kButtonAutoCheck = 0x3;
// A group box is only a frame with a title. The controls drawn inside it are its siblings in the
// list, not its children, so hiding or moving the frame leaves them where they are; each has to be
// hidden or moved by its own id. Don't combine it with the check type: 0x3 | 0x7 is 0x7 again, a
// group box.
constexpr uint32_t kButtonGroupBox = 0x7;

// In creation order. Visible after the opening: the format group (left) and
// the password group (right) in the top row; below them the progress bar's
// place. Hidden: device settings, time zone, auto play, backup folder,
// repair, date and time, map-window options; the slot uploads lie below the
// window's 290 pixels. Last, the controls the opening moves into the bottom
// row.
constexpr DlgItemTemplate kItems[] = {
    {1037, "Button", 7, 4, 223, 87, kControl | kButtonGroupBox, "Format Card and Firmware Upload", 0},
    {1049, "ComboBox", 17, 21, 87, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1029, "Button", 112, 18, 114, 16, kControl | kTabStop, "Format Card", 0},
    {1030, "Button", 112, 42, 114, 16, kControl | kTabStop, "Remove Card Format", 0},
    {1103, "Button", 112, 65, 114, 16, kControl | kTabStop, "FW Upload", 0},
    {1040, "Button", 237, 4, 227, 87, kControl | kButtonGroupBox, "Password Setting", 0},
    {1045, "Static", 247, 21, 134, 10, kControl, "Old Password:", 0},
    {1024, "Edit", 383, 18, 70, 14, kControl | kBorder | kTabStop | kEditPassword | kEditAutoHScroll, "", 0},
    {1046, "Static", 247, 38, 134, 10, kControl, "New Password:", 0},
    {1025, "Edit", 383, 36, 70, 14, kControl | kBorder | kTabStop | kEditPassword | kEditAutoHScroll, "", 0},
    {1047, "Static", 247, 55, 134, 10, kControl, "Confirm New Password:", 0},
    {1033, "Edit", 383, 53, 70, 14, kControl | kBorder | kTabStop | kEditPassword | kEditAutoHScroll, "", 0},
    {1000, "Button", 363, 70, 90, 16, kControl | kTabStop, "Setting to card", 0},
    {1061, "msctls_progress32", 130, 149, 133, 12, kControl | kBorder, "", 0},
    {1039, "Button", 7, 185, 220, 129, kControl | kButtonGroupBox, "Device Setting", 0},
    {1101, "Static", 13, 198, 40, 10, kControl, "Video", 0},
    {1099, "Static", 13, 213, 53, 10, kControl, "Resolution", 0},
    {1097, "ComboBox", 73, 210, 53, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1100, "Static", 13, 229, 53, 10, kControl, "Fram Rate :", 0},
    {1098, "ComboBox", 73, 226, 53, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1044, "Static", 13, 245, 53, 10, kControl, "TV out :", 0},
    {1026, "ComboBox", 73, 242, 53, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1106, "Static", 137, 198, 40, 10, kControl, "Audio", 0},
    {1108, "Static", 137, 213, 40, 10, kControl, "MIC :", 0},
    {1107, "ComboBox", 177, 210, 43, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1119, "Static", 13, 261, 53, 10, kControl, "G-Sensor", 0},
    {1112, "Static", 13, 274, 10, 10, kControl, "X", 0},
    {1122, "Static", 24, 274, 20, 10, kControl, "Axis", 0},
    {1109, "msctls_trackbar32", 47, 273, 100, 12, kControl | kTabStop, "", 0},
    {1115, "Edit", 150, 273, 23, 12, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {1113, "Static", 13, 288, 10, 10, kControl, "Y", 0},
    {1129, "Static", 24, 288, 20, 10, kControl, "Axis", 0},
    {1110, "msctls_trackbar32", 47, 287, 100, 12, kControl | kTabStop, "", 0},
    {1036, "Edit", 150, 287, 23, 12, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {1114, "Static", 13, 302, 10, 10, kControl, "Z", 0},
    {1130, "Static", 24, 302, 20, 10, kControl, "Axis", 0},
    {1111, "msctls_trackbar32", 47, 300, 100, 12, kControl | kTabStop, "", 0},
    {1116, "Edit", 150, 300, 23, 12, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {1001, "Button", 177, 295, 47, 15, kControl | kTabStop, "Setting to card", 0},
    {1120, "Button", 233, 185, 230, 41, kControl | kButtonGroupBox, "Timezone Setting", 0},
    {1117, "ComboBox", 240, 201, 167, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1118, "Button", 412, 199, 47, 15, kControl | kTabStop, "Setting to card", 0},
    {1131, "Button", 233, 229, 230, 38, kControl | kButtonGroupBox, "Auto Play Setting", 0},
    {1135, "ComboBox", 240, 245, 100, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1136, "Button", 347, 244, 60, 15, kControl | kTabStop, "Apply", 0},
    {1038, "Button", 233, 271, 230, 38, kControl | kButtonGroupBox, "Select The Backup Folder", 0},
    {1010, "Edit", 240, 287, 160, 14, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {1104, "Button", 407, 286, 52, 15, kControl | kTabStop, "Select", 0},
    {1042, "Button", 233, 313, 113, 36, kControl | kButtonGroupBox, "Repair Video", 0},
    {1004, "Button", 243, 327, 60, 15, kControl | kTabStop, "Repair", 0},
    {1043, "Button", 353, 313, 110, 36, kControl | kButtonGroupBox, "Date/Time", 0},
    {1027, "SysDateTimePick32", 360, 327, 50, 14, kControl | kTabStop, "", 0},
    {1028, "SysDateTimePick32", 413, 327, 45, 14, kControl | kTabStop, "", 0},
    {1041, "Button", 7, 319, 220, 36, kControl | kButtonGroupBox, "Google Map", 0},
    {1031, "Button", 13, 334, 60, 15, kControl | kTabStop, "ShowWindow", 0},
    {1032, "Button", 80, 335, 70, 12, kControl | kTabStop | kButtonAutoCheck, "Default Visible", 0},
    {1034, "Button", 152, 335, 73, 12, kControl | kTabStop | kButtonAutoCheck, "Show GPS infomation", 0},
    {1123, "Button", 7, 361, 220, 36, kControl | kButtonGroupBox, "FW_upload", 0},
    {1124, "Button", 13, 375, 97, 15, kControl | kTabStop, "Upload to 120M", 0},
    {1125, "Button", 120, 375, 97, 15, kControl | kTabStop, "Upload to 125M", 0},
    {1128, "Button", 233, 354, 100, 49, kControl | kButtonGroupBox, "Map options", 0},
    {1126, "ComboBox", 237, 367, 93, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1127, "Button", 257, 385, 60, 15, kControl | kTabStop, "Apply", 0},
    {1132, "Button", 340, 354, 119, 49, kControl | kButtonGroupBox, "SD card speed test", 0},
    {1133, "Button", 377, 376, 47, 15, kControl | kTabStop, "Test", 0},
    {1137, "Button", 233, 406, 90, 49, kControl | kButtonGroupBox, "Language", 0},
    {1138, "ComboBox", 237, 418, 83, 14, kControl | kTabStop | kVScroll | kComboDropDownList, "", 0},
    {1139, "Button", 253, 437, 60, 15, kControl | kTabStop, "Apply", 0},
    {1134, "Static", 327, 418, 137, 11, kControl, "", 0},
    {1013, "Button", 360, 437, 67, 15, kControl | kTabStop, "About", 0},
};

}  // namespace

// The 470 by 458 units enclose all controls of the list: the rightmost edge is 237 + 227 = 464 and
// the lowest 406 + 49 = 455. The width matches the opened window's 705 pixels at 1.5 pixels a
// unit. The font belongs to the layout: another face or size changes the pixels per unit and so
// scales every place taken from the template, but not the pixel values that the opening sets
// itself.
const DlgTemplate kFormatDlgTemplate{
    kFormatDlgTemplateId,
    "ToolBox",
    kPopup | kCaption | kSysMenu | kModalFrame | kSetFont,
    0,
    0,
    0,
    470,
    458,
    DlgTemplateFont{8, 400, false, "Microsoft Sans Serif"},
    kItems,
};
