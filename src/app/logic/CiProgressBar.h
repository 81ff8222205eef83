// The progress bar over the bottom of the view.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiProgressBar : public CObjLayoutBase {
public:
    void CalcRect() override;
};
