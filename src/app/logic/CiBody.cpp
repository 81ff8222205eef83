// The window body's rectangle (screen coordinates).
#include "app/logic/CiBody.h"

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"
#include "app/logic/StructUiSet.h"

namespace {

// The room of the large view's body below its view and slider, the medium
// view's extra width beside the small one's, and the room below the list.
constexpr int32_t kLargeBottomRoom = 84;
constexpr int32_t kMediumExtraWidth = 212;
constexpr int32_t kBelowList = 56;
// The room a task bar takes below the window on screens of ordinary widths.
constexpr int32_t kTaskBarRoom = 32;

}  // namespace

LayoutPoint CiBody::Origin() const
{
    if (!m_window) return LayoutPoint{m_rect.left, m_rect.top};
    const LayoutRect now = m_window->ScreenRect();
    return LayoutPoint{now.left, now.top};
}

void CiBody::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    const STRUCT_UI_SET& ui = *m_uiSet;
    const int mode = m_owner->m_nLayoutMode;
    const LayoutRect v = layout.View().Rect();
    const bool listShown = layout.List().IsShown();

    const LayoutPoint origin = m_startFrom.value_or(Origin());
    m_startFrom.reset();
    int32_t x = origin.x;
    int32_t y = origin.y;

    int32_t width = 0;
    int32_t height = 0;
    if (mode == 0) {
        width = v.Width();
        height = v.Height() + ui.m_nSliderHeight + kLargeBottomRoom;
    } else if (mode == 1 && listShown) {
        width = ui.m_rcWindow.width + kMediumExtraWidth;
        height = layout.List().Rect().bottom + kBelowList;
    } else if (mode == 1) {
        width = v.Width() + 4;
        if (layout.Grid().IsShown()) width += layout.Grid().Rect().Width();
        height = v.bottom + ui.m_nSliderHeight + 48;
        if (layout.IsGSensorDocked()) height += ui.m_rcGsensor.height;
        LayoutRect l = layout.List().Rect();
        l.bottom = ui.m_rcWindow.height + l.top - 360 - 84;
        layout.List().SetRect(l);
    } else {
        width = ui.m_rcWindow.width;
        if (listShown) {
            height = layout.List().Rect().bottom + kBelowList;
        } else {
            height = v.bottom + ui.m_nSliderHeight + 48;
            if (layout.IsGSensorDocked()) height += ui.m_rcGsensor.height;
        }
    }

    // Keep the window inside the screen's available area, whatever the
    // screen's size and wherever its panels stand: pushed back from the
    // right and bottom edges, to the far left (1 in) or top when that is
    // not enough, and never before the left or top edge. On screens of
    // ordinary widths the room of a task bar stays free below it too, as
    // far as the area does not already leave it.
    const LayoutRect area = layout.AvailableArea();
    int32_t bottom = area.bottom;
    const int32_t screenW = m_owner->m_nScreenWidth;
    if (screenW > 640 && screenW < 2000) bottom = std::min(bottom, m_owner->m_nScreenHeight - kTaskBarRoom);
    x = KeptInside(x, width, area.left, area.right, 1);
    y = KeptInside(y, height, area.top, bottom);
    SetPlacement(x, y, width, height);
}

// CalcRect's sizes with the list shown, the list's bottom as the settled
// passes have it: under the view (at the record's view origin) and the
// slider row, the list's full height down (a docked G-sensor panel takes
// its room from the list, not from the body).
LayoutSize CiBody::SettledSize(int mode) const
{
    if (!m_owner || !m_uiSet) return LayoutSize{};
    const STRUCT_UI_SET& ui = *m_uiSet;
    const LayoutModeSize view = LayoutModeSizes[(mode >= 0 && mode <= 2) ? mode : 2];
    if (mode == 0) return LayoutSize{view.width, view.height + ui.m_nSliderHeight + kLargeBottomRoom};
    const int32_t listBottom = ui.m_rcView.y + view.height + (ui.m_bSliderRow ? ui.m_nSliderHeight : 0) +
                               m_owner->GetLayout().List().FullHeight();
    return LayoutSize{ui.m_rcWindow.width + (mode == 1 ? kMediumExtraWidth : 0), listBottom + kBelowList};
}
