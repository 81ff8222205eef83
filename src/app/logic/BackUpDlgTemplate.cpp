/*
 * Builds one constant dialog description from two parts: a table with a row per control, and a
 * template record whose last field is that table. Each row gives the control's id, window class,
 * position, size, style and text. The shown controls stay inside the 300 by 196 frame: the list
 * runs from 10 to 290 across, and the lowest button ends at 171 + 16 = 187.
 */
#include "app/logic/BackUpDlgTemplate.h"

#include "app/logic/BackUpDlgIds.h"

namespace {

using namespace DlgStyle;
using namespace BackUpCtl;

constexpr uint32_t kShown = kChild | kVisible;
// Without kVisible a control is still part of the template and keeps its id, so code can address
// it although the user does not see it.
constexpr uint32_t kHidden = kChild;

// In creation order: the shown controls, then the hidden ones (in a corner,
// out of the way of the shown ones).
constexpr DlgItemTemplate kItems[] = {
    {Title, "Static", 10, 7, 200, 12, kShown, "BackUp", 421},
    {List, "SysListView32", 10, 23, 280, 142, kShown | kBorder | kTabStop, "", 0},
    {SaveAll, "Button", 10, 173, 100, 12, kShown | kTabStop, "SaveAll", 423},
    {SizeText, "Static", 118, 175, 90, 10, kShown, "0   MB", 0},
    {SaveFile, "Button", 220, 171, 70, 16, kShown | kTabStop | kButtonDefault, "SaveFile", 422},
    {SecondList, "SysListView32", 0, 0, 10, 10, kHidden, "", 0},
    {ChannelGroup, "Button", 0, 0, 10, 10, kHidden, "Channel", 424},
    {Channel1, "Button", 0, 0, 10, 10, kHidden | kButtonAutoRadio, "Channel 1", 425},
    {Channel2, "Button", 0, 0, 10, 10, kHidden | kButtonAutoRadio, "Channel 2", 426},
    {BothChannels, "Button", 0, 0, 10, 10, kHidden | kButtonAutoRadio, "Both channels", 427},
    {ModeGroup, "Button", 0, 0, 10, 10, kHidden, "", 0},
    {VideoList, "Button", 0, 0, 10, 10, kHidden | kButtonAutoRadio, "Video List", 0},
    {GpsLogExport, "Button", 0, 0, 10, 10, kHidden | kButtonAutoRadio, "Gps Log Export", 0},
    {Progress, "msctls_progress32", 0, 0, 10, 10, kHidden, "", 0},
    {Format, "ComboBox", 0, 0, 10, 10, kHidden | kComboDropDownList, "", 0},
    {DateFrom, "SysDateTimePick32", 0, 0, 10, 10, kHidden, "", 0},
    {TimeFrom, "SysDateTimePick32", 0, 0, 10, 10, kHidden, "", 0},
    {DateTo, "SysDateTimePick32", 0, 0, 10, 10, kHidden, "", 0},
    {TimeTo, "SysDateTimePick32", 0, 0, 10, 10, kHidden, "", 0},
    {PathEdit, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
    {Select, "Button", 0, 0, 10, 10, kHidden, "Select", 0},
    {Edit1, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
    {Edit2, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
    {Edit3, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
    {Edit4, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
    {Edit5, "Edit", 0, 0, 10, 10, kHidden | kBorder, "", 0},
};

}  // namespace

// The header's extern declaration gives this constant external linkage; without that include a
// const at namespace scope would be local to this file and its users would not link.
const DlgTemplate kBackUpDlgTemplate{
    kBackUpDlgTemplateId,
    "BackUp",
    kPopup | kCaption | kSysMenu | kModalFrame | kSetFont,
    0,
    0,
    0,
    300,
    196,
    DlgTemplateFont{8, 400, false, "Microsoft Sans Serif"},
    kItems,
};
