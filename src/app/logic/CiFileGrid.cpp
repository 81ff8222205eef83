// The file grid's rectangle.
#include "app/logic/CiFileGrid.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"

void CiFileGrid::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    // The first placement turns the grid to its vertical form (one file
    // per row) and rebuilds it when files are listed.
    if (!m_owner->m_bGridVertical) {
        m_owner->m_bGridVertical = 1;
        if (m_owner->m_nLastFileIndx != -1) m_owner->RefillGrid();
    }
    // The large view has no grid: it is hidden and its rectangle stays as it was.
    if (m_owner->m_nLayoutMode == 0) {
        ShowWindow(false);
        return;
    }
    ShowWindow(true);

    const LayoutRect v = layout.View().Rect();
    const LayoutRect s = layout.GSensor().Rect();
    const bool listShown = layout.List().IsShown();
    const bool small = m_owner->m_bSmallScreen != 0;
    const bool gsDocked = layout.IsGSensorDocked();
    const bool gsWindow = m_owner->LayoutGSensorWindow() != nullptr;
    int32_t y = v.top;
    // With the list shown the right edge falls at 288 plus the view's width: a view from 4 to 644
    // gives 284, ending at 928.
    const int32_t width = listShown ? 288 - v.left : 932 - 640;
    int32_t height = 0;
    if (listShown) {
        height = v.Height();
        if (gsDocked && !small) height += s.Height();
        // CiFileList gives up the docked panel's height added above, so the sum still reaches the
        // list's bottom: 360 + 100 + 40 + 540 equals 360 + 40 + 640.
        if (m_uiSet->m_bSliderRow) height += layout.Slider().Rect().Height() + layout.List().Rect().Height();
        if (layout.IsMapDocked()) {
            // The map takes the top of the column; the grid's bottom edge stays.
            const int32_t m = layout.Map().Rect().Height();
            y = v.top + m;
            height -= m;
        }
        if (small && gsWindow) {
            y = s.bottom;
            height -= s.Height();
        }
    } else {
        height = layout.Body().Rect().Height() - 84;
        if (gsDocked) height += s.Height();
    }
    // Stores the rectangle only; the window is not moved here.
    SetPlacement(v.right, y, width, height);
}
