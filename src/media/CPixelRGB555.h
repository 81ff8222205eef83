// RGB 5-5-5 frames, low byte first.
#pragma once

#include "media/CBasePixel.h"

// Works out the packed text colour when a colour is set, so each pixel just copies two bytes.
class CPixelRGB555 : public CBasePixel {
public:
    CPixelRGB555() { SetPixelSize(2); }
    void PutTextPixel(uint8_t* p) override;
    void UpdateColors() override;
    uint16_t Packed() const { return m_packed; }

private:
    uint16_t m_packed = 0;
};
