// The display device of one video window: makes picture surfaces and
// presents them into the window through its presenter, with the placement
// of BltPlacement and the optional 180-degree turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BltPlacement.h"
#include "platform/Surface.h"
#include "platform/VideoPresenter.h"

class CDDS7Ctx;

class CDDraw7Ctx {
public:
    CDDraw7Ctx() = default;
    virtual ~CDDraw7Ctx();

    // Binds the device to a window; false without one.
    bool Create(velkor::VideoPresenter* window);
    void ReleaseAll();
    // A surface of the given size and depth, or null (traced).
    std::shared_ptr<velkor::Surface> NewSurface(int width, int height, int bitsPerPixel);
    // The window turns black.
    void ColorFillPrimary();
    bool RestoreAll();
    // Presents the surface (the window may keep it: PresentSurface); the
    // picture rectangle receives the source rectangle used.
    void Blt(CDDS7Ctx* surface, bool displayFlag, velkor::VRect* picture, uint8_t resolutionClass,
             uint32_t channelMode);

    bool IsCreated() const { return m_pWindow != nullptr; }
    velkor::VideoPresenter* GetWindow() const { return m_pWindow; }
    void SetRotate180(bool rotate) { m_bRotate180 = rotate; }
    bool GetRotate180() const { return m_bRotate180; }
    const velkor::VRect& LastDestination() const { return m_rcDest; }

protected:
    BltRemembered m_remembered;
    bool m_bRotate180 = false;
    velkor::VideoPresenter* m_pWindow = nullptr;
    velkor::VRect m_rcDest;
    // Surfaces made by this device, for RestoreAll.
    std::vector<std::weak_ptr<velkor::Surface>> m_made;
};
