// The G-sensor panel: docked under the view (beside it on a small screen), or a
// window of its own.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiGSensor : public CObjLayoutBase {
public:
    void CalcRect() override;
};
