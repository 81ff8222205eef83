// The recordings list under the view and its column widths; the ID column
// is kept wide enough for a group number with its mark.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"
#include "app/logic/StructUiSet.h"

class CiFileList : public CObjLayoutBase {
public:
    void CalcRect() override;

private:
    void WidenIdColumn(LayoutColumnWidths& columns);
};
