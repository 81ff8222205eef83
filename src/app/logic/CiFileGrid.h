// The file grid beside the view, shortened by a docked map or G-sensor panel.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiFileGrid : public CObjLayoutBase {
public:
    void CalcRect() override;
};
