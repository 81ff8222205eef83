// Template 102: the main window's controls in creation order.
#include "app/logic/MainDlgTemplate.h"

#include "app/logic/MainIds.h"

namespace {

using namespace DlgStyle;

constexpr uint32_t kControl = kChild | kVisible;

// Dialog units of Liberation Sans 8 at 96 dpi: the window is 936 x 752
// pixels. The video view on the left with the list under it, the grid on
// the right, the transport row at the bottom.
constexpr DlgItemTemplate kItems[] = {
    {MainCtl::List, "SysListView32", 5, 252, 427, 98, kControl | kBorder | kTabStop, "", 0},
    {MainCtl::Display1, "Static", 5, 23, 427, 222, kControl, "", 0},
    {MainCtl::Display2, "Static", 5, 23, 427, 222, kChild, "", 0},
    {MainCtl::Open, "Button", 11, 365, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Stop, "Button", 197, 443, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::PausePlay, "Button", 213, 443, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Fast, "Button", 229, 443, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Slow, "Button", 181, 443, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Save, "Button", 43, 365, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Snapshot, "Button", 27, 365, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::ToolBox, "Button", 75, 365, 16, 16, kControl | kTabStop, "", 0},
    {MainCtl::Minimize, "Button", 567, 1, 12, 10, kControl | kTabStop, "", 0},
    {MainCtl::Exit, "Button", 584, 1, 12, 10, kControl | kTabStop, "", 0},
    {MainCtl::Progress, "msctls_progress32", 5, 245, 427, 7, kChild | kBorder, "", 0},
    {MainCtl::Grid, "MFCGridCtrl", 432, 23, 187, 327, kControl | kTabStop, "", 0},
    {MainCtl::PositionSlider, "Static", 5, 245, 565, 7, kControl, "", 0},
    {MainCtl::VolumeSlider, "Static", 373, 446, 67, 8, kControl, "", 0},
    {MainCtl::LinkLabel, "Static", 5, 455, 100, 8, kControl, "", 0},
    {kMainDlgStaticId, "Static", 360, 445, 11, 10, kControl, "", 0},
};

}  // namespace

const DlgTemplate kMainDlgTemplate{
    kMainDlgTemplateId,
    "VelkorPlayer",
    kPopup | kSetFont,
    0,
    0,
    0,
    624,
    463,
    DlgTemplateFont{8, 400, false, "Microsoft Sans Serif"},
    kItems,
};
