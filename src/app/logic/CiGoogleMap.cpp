// The map panel's rectangle.
#include "app/logic/CiGoogleMap.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

void CiGoogleMap::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    LayoutWindow* window = m_owner->LayoutMapWindow();
    if (!window || !IsShown() || IsFloating()) return;
    CObjLayout& layout = m_owner->GetLayout();
    const LayoutRect v = layout.View().Rect();
    const LayoutRect b = layout.Body().Rect();
    if (m_owner->m_nLayoutMode == 0) {
        // Floated by the large view, inside the available area; floating
        // there, the rectangle counts the caption, whose place the window
        // system's frame takes.
        const LayoutRect r = LayoutRect::FromXYWH(b.right - 300, 100, 290, 310);
        if (window->HasThickFrame()) {
            const LayoutMargins frame = window->FrameMargins();
            SetFloatingPlacement(
                FloatingFrame::ForLayoutRect(r, FloatingFrame::Edge::Top).MovedInside(layout.AvailableArea(), frame),
                frame);
        } else {
            SetRect(KeptInside(r, layout.AvailableArea()));
        }
    } else {
        const int32_t side = layout.List().IsShown() ? 928 - m_uiSet->m_rcView.x - 640 : b.Width() - v.right - 2;
        SetPlacement(v.right, v.top, side, side);
    }
    AttachAndMove(window);
}
