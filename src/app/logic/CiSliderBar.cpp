// The position slider's rectangle and channel bitmaps.
#include "app/logic/CiSliderBar.h"

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

void CiSliderBar::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    const int mode = m_owner->m_nLayoutMode;
    LayoutSlider* slider = m_owner->LayoutBitmapSlider(LayoutId::kPositionSlider);
    if (slider) {
        const int32_t viewWidth = LayoutModeSizes[(mode >= 0 && mode <= 2) ? mode : 2].width;
        if (viewWidth >= 1280)
            slider->SetBitmapChannel(343, 346, false, 0xFF000000u, 0, 0);
        else if (viewWidth >= 848)
            slider->SetBitmapChannel(342, 345, false, 0xFF000000u, 0, 0);
        else if (viewWidth >= 640)
            slider->SetBitmapChannel(341, 344, false, 0xFF000000u, 0, 0);
    }
    const LayoutRect v = layout.View().Rect();
    int32_t top = v.bottom;
    int32_t width = v.Width();
    if (mode != 0 && layout.GSensor().IsShown()) {
        // The G-sensor panel's width, but never past the view: in the small
        // view the slider would run on over the file grid.
        width = std::min(m_uiSet->m_rcGsensor.width, v.Width());
        if (!m_owner->m_bSmallScreen && layout.IsGSensorDocked()) top += m_uiSet->m_rcGsensor.height;
    }
    SetPlacement(v.left, top, width, m_uiSet->m_nSliderHeight);
    MoveWindow();
}
