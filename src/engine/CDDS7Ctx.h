// One picture surface of a video window.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Surface.h"

class CDDraw7Ctx;

class CDDS7Ctx {
public:
    CDDS7Ctx() = default;
    virtual ~CDDS7Ctx() = default;

    // Replaces the held surface by a new one of the device; true when made.
    bool CreateSurface(CDDraw7Ctx* device, int width, int height, int bitsPerPixel);
    // Locks the whole surface: answers its bits per pixel and gives pointer
    // and pitch; -1 (pointer and pitch 0) without a surface.
    int Lock(uint8_t** bits, int* pitch);
    void Unlock() {}
    // Colour 0x00RRGGBB; packed as RGB565 on a 16-bit surface.
    void Fill(uint32_t colour);
    bool IsNotLost() const;
    void Release() { m_pSurface.reset(); }

    velkor::Surface* Get() { return m_pSurface.get(); }
    const velkor::Surface* Get() const { return m_pSurface.get(); }

private:
    std::unique_ptr<velkor::Surface> m_pSurface;
};
