/*
 * Describes the source choice dialog as constant data: a table of controls, and a template that
 * adds the title, frame style, size and font. A row's last number, where not 0, is the text id
 * that SourcegetController loads for the same control, so the two must be changed together. Only
 * the Disk radio carries kGroup; File and Path follow it in the same group.
 */
#include "ui/logic/SourcegetDlgTemplate.h"

namespace {

using namespace DlgStyle;

constexpr uint32_t kControl = kChild | kVisible;

// A scoped enum does not convert to int by itself; constexpr keeps the table a compile-time
// constant.
constexpr int Id(SourcegetCtl id) { return static_cast<int>(id); }

// In creation order. Left column: the label and the three choices; right:
// what each choice takes; Apply below on the right.
constexpr DlgItemTemplate kItems[] = {
    {Id(SourcegetCtl::Password), "Edit", 89, 9, 127, 12,
     kControl | kBorder | kTabStop | kEditPassword | kEditAutoHScroll, "", 0},
    {Id(SourcegetCtl::Disk), "Button", 7, 31, 78, 10, kControl | kGroup | kTabStop | kButtonAutoRadio, "DISK", 402},
    {Id(SourcegetCtl::DriveList), "ComboBox", 89, 30, 127, 12, kControl | kTabStop | kVScroll | kComboDropDownList, "",
     0},
    {Id(SourcegetCtl::File), "Button", 7, 51, 78, 10, kControl | kButtonAutoRadio, "FILE", 32798},
    {Id(SourcegetCtl::FilePath), "Edit", 89, 50, 127, 12, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {Id(SourcegetCtl::FileBrowse), "Button", 220, 50, 24, 12, kControl | kTabStop, "...", 0},
    {Id(SourcegetCtl::Path), "Button", 7, 71, 78, 10, kControl | kButtonAutoRadio, "PATH", 126},
    {Id(SourcegetCtl::FolderPath), "Edit", 89, 70, 127, 12, kControl | kBorder | kTabStop | kEditAutoHScroll, "", 0},
    {Id(SourcegetCtl::FolderBrowse), "Button", 220, 70, 24, 12, kControl | kTabStop, "...", 0},
    {Id(SourcegetCtl::Apply), "Button", 189, 92, 55, 14, kControl | kTabStop | kButtonDefault, "Apply", 401},
    {Id(SourcegetCtl::Label), "Static", 7, 11, 78, 8, kControl, "Password:", 403},
};

}  // namespace

// The controls fit inside 251 by 114: the right edge is 220 + 24 = 244 and the lowest 92 + 14 =
// 106.
const DlgTemplate kSourcegetDlgTemplate{
    kSourcegetDlgTemplateId,
    "Select Disk",
    kPopup | kCaption | kSysMenu | kModalFrame | kSetFont,
    0,
    0,
    0,
    251,
    114,
    DlgTemplateFont{8, 400, false, "Microsoft Sans Serif"},
    kItems,
};
