// The G-sensor panel's rectangle.
#include "app/logic/CiGSensor.h"

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

namespace {

// Height a caption adds to a floating panel. The system here answers a
// version after 6.1, whose captions add 25 (6.0 and 6.1 add 35).
constexpr int32_t kCaptionExtra = 25;

}  // namespace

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
    } else if (IsFloating()) {
        r = LayoutRect::FromXYWH(own.left, own.bottom - m_rect.Height() - 48, o.Width(), own.Height());
    } else {
        r = LayoutRect::FromXYWH(o.left, layout.Body().Rect().bottom - m_rect.Height() - 48, o.Width(), panelHeight);
    }
    if (window->HasThickFrame()) r.bottom = r.top + panelHeight + kCaptionExtra;
    // Floated by the large view, it lies inside the available area with the
    // window it is placed from.
    if (m_owner->m_nLayoutMode == 0) r = KeptInside(r, layout.AvailableArea());
    m_rect = r;
    if (IsShown() && m_owner->m_nLayoutMode != 0) AttachAndMove(window);
}
