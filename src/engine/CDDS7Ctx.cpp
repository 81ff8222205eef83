/*
 * Alternates drawing between two surfaces so that a picture just shown is not painted over.
 * BeginPicture comes first, then Lock or Fill, then the device's Blt, which marks the current
 * surface as presented and so lets the next BeginPicture switch.
 */
#include "engine/CDDS7Ctx.h"

#include "engine/CDDraw7Ctx.h"

bool CDDS7Ctx::CreateSurface(CDDraw7Ctx* device, int width, int height, int bitsPerPixel)
{
    Release();
    if (!device) return false;
    m_pSurface[0] = device->NewSurface(width, height, bitsPerPixel);
    // Both surfaces or none: a failure of either releases the pair.
    if (m_pSurface[0]) m_pSurface[1] = device->NewSurface(width, height, bitsPerPixel);
    if (!m_pSurface[1]) {
        Release();
        return false;
    }
    return true;
}

void CDDS7Ctx::Release()
{
    m_pSurface[0].reset();
    m_pSurface[1].reset();
    m_current = 0;
    m_presented = -1;
    m_fillPending[0] = m_fillPending[1] = false;
}

int CDDS7Ctx::Lock(uint8_t** bits, int* pitch)
{
    if (bits) *bits = nullptr;
    if (pitch) *pitch = 0;
    velkor::Surface* surface = Get();
    if (!surface || surface->IsLost()) return -1;
    if (bits) *bits = surface->Bits();
    if (pitch) *pitch = surface->Pitch();
    return surface->BitsPerPixel();
}

void CDDS7Ctx::FillSurface(velkor::Surface& surface, uint32_t c)
{
    // 32-bit pixels are opaque, as the scaler and the on-screen text write them.
    uint32_t value = c | 0xFF000000u;
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 becomes 0xFC08. The top byte
    // of c must be 0, or it would spill above the 16 bits; Fill masks it off.
    if (surface.BitsPerPixel() == 16) value = ((c >> 19) << 11) | (((c >> 10) << 5) & 0x7E0) | ((c >> 3) & 0x1F);
    surface.FillValue(value);
}

void CDDS7Ctx::Fill(uint32_t c)
{
    velkor::Surface* surface = Get();
    if (!surface) return;
    FillSurface(*surface, c & 0x00FFFFFFu);
    // The new fill replaces one this surface still owed.
    m_fillPending[m_current] = false;
    const int other = 1 - m_current;
    m_fillPending[other] = true;
    m_fillColour[other] = c & 0x00FFFFFFu;
}

void CDDS7Ctx::BeginPicture()
{
    // Until the current surface has been presented, repeated calls keep it. After Release
    // m_presented is -1, which matches neither index.
    if (!m_pSurface[0] || m_current != m_presented) return;
    m_current = 1 - m_current;
    if (m_fillPending[m_current]) {
        m_fillPending[m_current] = false;
        FillSurface(*m_pSurface[m_current], m_fillColour[m_current]);
    }
}

bool CDDS7Ctx::IsNotLost() const
{
    return m_pSurface[0] && m_pSurface[1] && !m_pSurface[0]->IsLost() && !m_pSurface[1]->IsLost();
}
