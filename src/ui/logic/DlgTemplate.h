// A dialog template as data: the dialog's size in dialog units, its font
// (or none, for the system's 8-point default) and its controls in creation
// order, each with its id, class, rectangle, style and text. The windows lay
// their dialogs out from these tables (CDlgDpiLayout) and create their
// controls in the same order. Plain constant data, usable from any thread.
#pragma once

#include <cstdint>
#include <span>

// Window and control styles the tables use, with the values of the
// dialog-template format they come from.
namespace DlgStyle {
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kPopup = 0x80000000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSysMenu = 0x00080000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kVScroll = 0x00200000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kSetFont = 0x40;  // the template names its font
constexpr uint32_t kModalFrame = 0x80;
constexpr uint32_t kEditPassword = 0x20;
constexpr uint32_t kEditAutoHScroll = 0x80;
constexpr uint32_t kButtonDefault = 0x1;
constexpr uint32_t kButtonAutoRadio = 0x9;
constexpr uint32_t kComboDropDownList = 0x3;
}  // namespace DlgStyle

struct DlgTemplateFont {
    int pointSize = 8;  // as stored: values below 0 or above 0x7FFF are negated on use
    int weight = 400;
    bool italic = false;
    const char* typeface = "Microsoft Sans Serif";
};

struct DlgItemTemplate {
    int id = 0;                        // control id; -1 for statics nobody addresses
    const char* className = "";        // "Button", "Edit", "ComboBox", "Static"
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;
    const char* text = "";  // the template's own text
    int textId = 0;         // string-table id the set-up loads into it, 0 for none
};

struct DlgTemplate {
    int id = 0;
    const char* title = "";
    uint32_t style = 0;  // kSetFont present: font holds the template's font
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DlgTemplateFont font;
    std::span<const DlgItemTemplate> items;
};
