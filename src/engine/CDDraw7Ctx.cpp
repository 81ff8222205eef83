/*
 * Creates surfaces for one window and shows them there. Create must bind the window first; without
 * it NewSurface gives null and Blt does nothing. Blt collects the window's measurements, lets
 * PlanBlt work out the rectangles, and then clears and presents. What PlanBlt remembers in
 * m_remembered carries over from one picture to the next.
 */
#include "engine/CDDraw7Ctx.h"

#include <new>

#include "engine/CDDS7Ctx.h"
#include "platform/Trace.h"

CDDraw7Ctx::~CDDraw7Ctx() { ReleaseAll(); }

bool CDDraw7Ctx::Create(velkor::VideoPresenter* window)
{
    ReleaseAll();
    if (!window) return false;
    m_pWindow = window;
    return true;
}

void CDDraw7Ctx::ReleaseAll()
{
    // The window is not owned, only forgotten. Surfaces live on with whoever holds them, but
    // RestoreAll no longer reaches them.
    m_pWindow = nullptr;
    m_made.clear();
}

std::shared_ptr<velkor::Surface> CDDraw7Ctx::NewSurface(int width, int height, int bitsPerPixel)
{
    if (!m_pWindow) {
        VTRACE("DirectDraw: invalid object\n");
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        VTRACE("DirectDraw: invalid parameters\n");
        return nullptr;
    }
    if (!velkor::Surface::IsSupportedDepth(bitsPerPixel)) {
        VTRACE("DirectDraw: unsupported mode\n");
        return nullptr;
    }
    std::shared_ptr<velkor::Surface> surface(new (std::nothrow) velkor::Surface(width, height, bitsPerPixel));
    if (!surface) {
        VTRACE("DirectDraw: not enough system memory\n");
        return nullptr;
    }
    VTRACE("DirectDraw: create surface ok\n");
    // Surfaces gone since are forgotten.
    std::erase_if(m_made, [](const std::weak_ptr<velkor::Surface>& w) { return w.expired(); });
    // Held weakly, so that this list does not keep a released surface alive.
    m_made.push_back(surface);
    return surface;
}

void CDDraw7Ctx::ColorFillPrimary()
{
    if (m_pWindow) m_pWindow->Clear();
}

bool CDDraw7Ctx::RestoreAll()
{
    if (!m_pWindow) return false;
    // Restore stands first in the && below, so every living surface is tried even after one has
    // failed. Surfaces already gone do not count as failures.
    bool restored = true;
    for (const std::weak_ptr<velkor::Surface>& w : m_made)
        if (std::shared_ptr<velkor::Surface> surface = w.lock()) restored = surface->Restore() && restored;
    return restored;
}

void CDDraw7Ctx::Blt(CDDS7Ctx* surface, bool displayFlag, velkor::VRect* picture, uint8_t resolutionClass,
                     uint32_t channelMode)
{
    if (!m_pWindow || !surface || !surface->Get() || !picture) return;
    BltInput in;
    in.client = m_pWindow->ClientRectOnScreen();
    const velkor::VSize screen = m_pWindow->ScreenSize();
    in.screenWidth = screen.width;
    in.screenHeight = screen.height;
    in.windowSaysFullScreen = m_pWindow->IsFullScreen();
    in.displayFlag = displayFlag;
    // The caller's rectangle is both input and output: the source written back below is what the
    // next Blt starts from if the caller passes it again unchanged.
    in.picture = *picture;
    in.resolutionClass = resolutionClass;
    in.channelMode = channelMode;
    BltPlan plan = PlanBlt(in, m_remembered);
    for (int i = 0; i < plan.clears; ++i) ColorFillPrimary();
    *picture = plan.source;
    m_rcDest = plan.destination;
    // Shared ownership is passed on, so a surface the window keeps survives a Release of the pair.
    m_pWindow->PresentSurface(surface->Shared(), plan.source, plan.destination, m_bRotate180);
    // Must follow each presentation, or BeginPicture would go on drawing into the surface the
    // window may be holding.
    surface->MarkPresented();
}
