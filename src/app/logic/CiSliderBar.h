// The position slider under the view, with the channel bitmaps of the view width.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiSliderBar : public CObjLayoutBase {
public:
    void CalcRect() override;
};
