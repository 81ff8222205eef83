// The recordings list under the view and its column widths.
// UI thread only.
#pragma once

#include "app/CObjLayoutBase.h"

class CiFileList : public CObjLayoutBase {
public:
    void CalcRect() override;
};
