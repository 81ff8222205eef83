#include "engine/CDDS7Ctx.h"

#include "engine/CDDraw7Ctx.h"

bool CDDS7Ctx::CreateSurface(CDDraw7Ctx* device, int width, int height, int bitsPerPixel)
{
    m_pSurface.reset();
    if (!device) return false;
    m_pSurface = device->NewSurface(width, height, bitsPerPixel);
    return m_pSurface != nullptr;
}

int CDDS7Ctx::Lock(uint8_t** bits, int* pitch)
{
    if (bits) *bits = nullptr;
    if (pitch) *pitch = 0;
    if (!m_pSurface || m_pSurface->IsLost()) return -1;
    if (bits) *bits = m_pSurface->Bits();
    if (pitch) *pitch = m_pSurface->Pitch();
    return m_pSurface->BitsPerPixel();
}

void CDDS7Ctx::Fill(uint32_t c)
{
    if (!m_pSurface) return;
    uint32_t value = c;
    if (m_pSurface->BitsPerPixel() == 16) value = ((c >> 19) << 11) | (((c >> 10) << 5) & 0x7E0) | ((c >> 3) & 0x1F);
    m_pSurface->FillValue(value);
}

bool CDDS7Ctx::IsNotLost() const { return m_pSurface && !m_pSurface->IsLost(); }
