// YUV 4:2:2 frames; colours are Y, U, V. Planar: Y everywhere, U on even and V on odd columns; packed: Y, then U or V
// by column parity.
#pragma once

#include "media/CBasePixel.h"

class CPixelYUV422 : public CBasePixel {
public:
    CPixelYUV422() { SetPixelSize(2); }
    void PutPlanarTextPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column) override;
    void PutTextPixel(uint8_t* p) override;
    void PutPlanarBackPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column) override;

private:
    static void Put(const uint8_t c[3], uint8_t* y, uint8_t* u, uint8_t* v, int column);
};
