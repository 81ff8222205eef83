// 8-bit palette frames: every text pixel is palette index 10.
#pragma once

#include "media/CBasePixel.h"

class CPixelRGB8 : public CBasePixel {
public:
    CPixelRGB8() { SetPixelSize(1); }
    void PutTextPixel(uint8_t* p) override;

private:
    uint32_t m_index = 10;
};
