// The G-sensor panel's rectangle.
#include "app/logic/CiGSensor.h"

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

void CiGSensor::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    LayoutWindow* window = m_owner->LayoutGSensorWindow();
    if (!window) return;
    CObjLayout& layout = m_owner->GetLayout();
    const int32_t panelHeight = m_uiSet->m_rcGsensor.height;
    const LayoutRect v = layout.View().Rect();
    const LayoutRect own = window->ScreenRect();
    LayoutWindow* self = m_owner->LayoutSelf();
    const LayoutRect o = self ? self->ScreenRect() : layout.Body().Rect();

    LayoutRect r;
    // A floating panel keeps the edge of its frame that the mode places:
    // its top where it floats beside a view, its bottom over the large one.
    FloatingFrame::Edge kept = FloatingFrame::Edge::Top;
    if (m_owner->m_nLayoutMode != 0) {
        if (IsFloating()) {
            r = LayoutRect::FromXYWH(own.left, own.top, v.Width() - 3, own.Height());
        } else if (!m_owner->m_bSmallScreen) {
            r = LayoutRect::FromXYWH(v.left + 1, v.bottom, v.Width() - 3, panelHeight);
        } else if (layout.IsMapDocked()) {
            const LayoutRect m = layout.Map().Rect();
            r = LayoutRect::FromXYWH(m.left, m.bottom, m.Width(), panelHeight);
        } else {
            // Beside the view, as wide as the column there (the docked map's
            // side): 300 ran on over the window's right edge.
            const int32_t side =
                layout.List().IsShown() ? 928 - m_uiSet->m_rcView.x - 640 : layout.Body().Rect().Width() - v.right - 2;
            r = LayoutRect::FromXYWH(v.right, v.top, std::min<int32_t>(300, side), panelHeight);
        }
    } else {
        // 48 above the bottom of its own window, or of the main window.
        kept = FloatingFrame::Edge::Bottom;
        const int32_t left = IsFloating() ? own.left : o.left;
        const int32_t bottom = (IsFloating() ? own.bottom : layout.Body().Rect().bottom) - 48;
        r = LayoutRect{left, bottom - panelHeight, left + o.Width(), bottom};
    }
    // Floating, the client area is the panel's height whatever frame the
    // window system draws around it. Floated by the large view, it lies
    // inside the available area with the window it is placed from.
    const bool large = m_owner->m_nLayoutMode == 0;
    if (window->HasThickFrame()) {
        const LayoutMargins frame = window->FrameMargins();
        FloatingFrame place = FloatingFrame::ForClient(
            r.left, r.Width(), kept, kept == FloatingFrame::Edge::Top ? r.top : r.bottom, panelHeight);
        if (large) place = place.MovedInside(layout.AvailableArea(), frame);
        SetFloatingPlacement(place, frame);
    } else {
        SetRect(large ? KeptInside(r, layout.AvailableArea()) : r);
    }
    if (IsShown() && m_owner->m_nLayoutMode != 0) AttachAndMove(window);
}
