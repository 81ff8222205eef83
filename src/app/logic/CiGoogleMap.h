// The map panel: docked beside the view, or a window of its own in the large mode.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiGoogleMap : public CObjLayoutBase {
public:
    void CalcRect() override;
};
