// 24-bit frames: b, g, r; the only packed writer with a background.
#pragma once

#include "media/CBasePixel.h"

class CPixelRGB24 : public CBasePixel {
public:
    CPixelRGB24() { SetPixelSize(3); }
    void PutTextPixel(uint8_t* p) override;
    void PutBackPixel(uint8_t* p) override;
};
