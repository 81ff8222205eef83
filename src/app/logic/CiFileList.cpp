// The recordings list's rectangle and column widths.
#include "app/logic/CiFileList.h"

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"

void CiFileList::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    const LayoutRect v = layout.View().Rect();
    int32_t y = v.bottom;
    int32_t height = FullHeight();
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
    const int32_t extra = (m_rect.Width() - baseSum - 2) / 5;
    for (int i = 0; i < 5; ++i) columns.m_nCurrent[i] = columns.m_nBase[i] + extra;
    WidenIdColumn(columns);
}

// The ID column holds the group number with its lock or damage mark, which
// the shared extra width leaves clipped in the small view. What it lacks is
// taken from the other columns, StartTime first, none below its base width,
// so the columns still fill the list as before.
void CiFileList::WidenIdColumn(LayoutColumnWidths& columns)
{
    const LayoutList* list = m_owner->LayoutRecordList();
    if (!list) return;
    int32_t need = 0;
    for (int mark : {MainText::MarkLocked, MainText::MarkDamaged})
        need = std::max<int32_t>(need, list->CellWidthFor(0, "000" + LoadUiString(mark)));
    int32_t lack = need - columns.m_nCurrent[0];
    for (int donor : {2, 3, 4, 1}) {
        if (lack <= 0) break;
        const int32_t take = std::clamp(columns.m_nCurrent[donor] - columns.m_nBase[donor], 0, lack);
        columns.m_nCurrent[donor] -= take;
        columns.m_nCurrent[0] += take;
        lack -= take;
    }
}
