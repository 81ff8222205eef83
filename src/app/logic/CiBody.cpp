// The window body's rectangle (screen coordinates).
#include "app/logic/CiBody.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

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
        height = v.Height() + ui.m_nSliderHeight + 84;
    } else if (mode == 1 && listShown) {
        width = ui.m_rcWindow.width + 212;
        height = layout.List().Rect().bottom + 56;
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
            height = layout.List().Rect().bottom + 56;
        } else {
            height = v.bottom + ui.m_nSliderHeight + 48;
            if (layout.IsGSensorDocked()) height += ui.m_rcGsensor.height;
        }
    }

    // Keep the window on screens of ordinary widths: pushed back from the
    // right and bottom edges, to the far left or top when that is not enough.
    const int32_t screenW = m_owner->m_nScreenWidth;
    const int32_t screenH = m_owner->m_nScreenHeight;
    if (screenW > 640 && screenW < 2000) {
        const int32_t e = x + width - screenW;
        if (e > 0) x = (e > x) ? 1 : x - e;
        const int32_t f = y + height + 32 - screenH;
        if (f > 0) y = (f > y) ? 0 : y - f;
    }
    SetPlacement(x, y, width, height);
}
