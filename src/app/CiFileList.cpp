// The recordings list's rectangle and column widths.
#include "app/CiFileList.h"

#include "app/CObjLayout.h"
#include "app/LayoutOwner.h"

// Places the list below the view, a docked G-sensor strip and the slider row, then spreads its
// spare width over five columns. The strip's height is taken off the list's, the slider row's is
// not.
void CiFileList::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    const LayoutRect v = layout.View().Rect();
    int32_t y = v.bottom;
    int32_t height = static_cast<int32_t>(m_scale * 640);
    if (layout.IsGSensorDocked() && !m_owner->m_bSmallScreen) {
        const int32_t s = layout.GSensor().Rect().Height();
        y += s;
        height -= s;
    }
    if (m_uiSet->m_bSliderRow) y += layout.Slider().Rect().Height();
    SetPlacement(v.left, y, v.Width(), height);

    LayoutColumnWidths& columns = layout.ColumnWidths();
    int32_t baseSum = 0;
    for (int32_t w : columns.m_nBase) baseSum += w;
    // Width 702 with base widths summing to 600 gives (702 - 600 - 2) / 5 = 20 more per column; a
    // remainder is dropped.
    const int32_t extra = (m_rect.Width() - baseSum - 2) / 5;
    for (int i = 0; i < 5; ++i) columns.m_nCurrent[i] = columns.m_nBase[i] + extra;
}
