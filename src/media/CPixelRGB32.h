// 32-bit frames: b, g, r, 0.
#pragma once

#include "media/CBasePixel.h"

class CPixelRGB32 : public CBasePixel {
public:
    CPixelRGB32() { SetPixelSize(4); }
    void PutTextPixel(uint8_t* p) override;
};
