// The video view: the display's rectangle for the layout mode.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiView : public CObjLayoutBase {
public:
    void CalcRect() override;
};
