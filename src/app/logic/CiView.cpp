// The video view's rectangle.
#include "app/logic/CiView.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"

namespace {

// The view size of a layout mode; an unknown mode takes the small view's.
LayoutModeSize ModeSize(int mode) { return LayoutModeSizes[(mode >= 0 && mode <= 2) ? mode : 2]; }

}  // namespace

void CiView::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    const int mode = m_owner->m_nLayoutMode;
    const LayoutModeSize size = ModeSize(mode);
    int32_t x = 0;
    int32_t y = 36;
    if (mode != 0) {
        if (m_owner->GetLayout().List().IsShown()) {
            x = m_uiSet->m_rcView.x;
            y = m_uiSet->m_rcView.y;
        } else {
            x = 1;
            y = 36;
        }
    }
    SetPlacement(x, y, size.width, size.height);
}
