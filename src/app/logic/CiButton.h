// The skin buttons of the main window: their bitmaps, visibility and
// places in the five groups, below the body (the element's top is the
// body height less 752). Also keeps the repeat button's state.
// UI thread only.
#pragma once

#include <cstdint>

#include "app/logic/CObjLayoutBase.h"

class CiButton : public CObjLayoutBase {
public:
    void CalcRect() override;

    int32_t RepeatState() const { return m_repeatState; }
    void SetRepeatState(int32_t state) { m_repeatState = state; }

private:
    int32_t m_repeatState = 0;  // 1 = repeat on
};
