// The map panel's rectangle.
#include "app/logic/CiGoogleMap.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"

void CiGoogleMap::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    LayoutWindow* window = m_owner->LayoutMapWindow();
    if (!window || !IsShown() || IsFloating()) return;
    CObjLayout& layout = m_owner->GetLayout();
    const LayoutRect v = layout.View().Rect();
    const LayoutRect b = layout.Body().Rect();
    if (m_owner->m_nLayoutMode == 0) {
        // Floated by the large view: inside the available area.
        SetRect(KeptInside(LayoutRect::FromXYWH(b.right - 300, 100, 290, 310), layout.AvailableArea()));
    } else {
        const int32_t side = layout.List().IsShown() ? 928 - m_uiSet->m_rcView.x - 640 : b.Width() - v.right - 2;
        SetPlacement(v.right, v.top, side, side);
    }
    AttachAndMove(window);
}
