// The recordings list under the view and its column widths; the ID column
// is kept wide enough for a group number with its mark.
// UI thread only.
#pragma once

#include <cstdint>

#include "app/logic/CObjLayoutBase.h"
#include "app/logic/StructUiSet.h"

class CiFileList : public CObjLayoutBase {
public:
    void CalcRect() override;
    // The list's height with nothing docked above it (a docked G-sensor
    // panel takes its share from the top, the bottom stays).
    int32_t FullHeight() const { return static_cast<int32_t>(m_scale * 640); }

private:
    void WidenIdColumn(LayoutColumnWidths& columns);
};
