// The progress bar's rectangle.
#include "app/logic/CiProgressBar.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

// Lays a strip 20 high along the view's bottom edge, so the view's rectangle must be set first.
// Mode 0 takes the width from the window or body, less 2.
void CiProgressBar::CalcRect()
{
    if (!m_owner) return;
    const LayoutRect v = m_owner->GetLayout().View().Rect();
    int32_t width = v.Width();
    if (m_owner->m_nLayoutMode == 0) {
        LayoutWindow* self = m_owner->LayoutSelf();
        width = (self ? self->ScreenRect().Width() : m_owner->GetLayout().Body().Rect().Width()) - 2;
    }
    m_rect = LayoutRect{v.left, v.bottom - 20, v.left + width, v.bottom};
}
