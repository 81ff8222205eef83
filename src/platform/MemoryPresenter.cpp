/*
 * Stands in for a window by painting into a WindowPicture and noting how it was painted. Callers
 * give destinations in screen coordinates; the two present methods shift them by the client origin
 * before passing them to the picture, and keep the arguments of the latest call for the getters.
 * Every method after construction holds m_mutex and the getters return copies, so painting and
 * checking may run on different threads. The mutex is not recursive, so these methods must not
 * call one another.
 */
#include "platform/MemoryPresenter.h"

namespace velkor {

// The rectangle holds edges, not a size: 640 by 480 at (10, 20) becomes {10, 20, 650, 500}.
MemoryPresenter::MemoryPresenter(int width, int height, int screenWidth, int screenHeight, int x, int y)
    : m_client{x, y, x + width, y + height}, m_screen{screenWidth, screenHeight}
{
    m_picture.Resize(width, height, 0);
}

VRect MemoryPresenter::ClientRectOnScreen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_client;
}

VSize MemoryPresenter::ScreenSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screen;
}

bool MemoryPresenter::IsFullScreen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fullScreen;
}

void MemoryPresenter::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clearing leaves the present count and the last rectangles alone, so they still describe the
    // latest present.
    m_picture.Fill(0);
    ++m_clears;
}

void MemoryPresenter::Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With the client area at (100, 50), a destination of {110, 60, 210, 160} becomes {10, 10,
    // 110, 110}.
    const VRect local{dst.left - m_client.left, dst.top - m_client.top, dst.right - m_client.left,
                      dst.bottom - m_client.top};
    m_picture.Present(surface, src, local, rotate180);
    ++m_presents;
    m_lastSrc = src;
    // Keeps the screen rectangle as passed in, not the shifted one that was painted.
    m_lastDst = dst;
    m_lastRotated = rotate180;
}

void MemoryPresenter::PresentSurface(std::shared_ptr<const Surface> surface, const VRect& src, const VRect& dst,
                                     bool rotate180)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const VRect local{dst.left - m_client.left, dst.top - m_client.top, dst.right - m_client.left,
                      dst.bottom - m_client.top};
    // Hands this share of the surface to the picture; the pointer must not be used after the move.
    // Present passes a plain reference instead and gives no ownership.
    m_picture.PresentSurface(std::move(surface), src, local, rotate180);
    ++m_presents;
    m_lastSrc = src;
    m_lastDst = dst;
    m_lastRotated = rotate180;
}

void MemoryPresenter::SetClientRect(const VRect& rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Position and picture size change under one lock, so no present can shift by the new origin
    // and paint at the old size. A mere move also goes through Resize.
    m_client = rect;
    m_picture.Resize(rect.Width(), rect.Height(), 0);
}

void MemoryPresenter::SetScreenSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screen = {width, height};
}

void MemoryPresenter::SetFullScreen(bool fullScreen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fullScreen = fullScreen;
}

uint32_t MemoryPresenter::Pixel(int x, int y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_picture.Pixel(x, y);
}

bool MemoryPresenter::KeepsSurface() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_picture.Kept() != nullptr;
}

int MemoryPresenter::PresentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts calls of both present methods together.
    return m_presents;
}
int MemoryPresenter::ClearCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clears;
}
VRect MemoryPresenter::LastSource() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSrc;
}
VRect MemoryPresenter::LastDestination() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastDst;
}
bool MemoryPresenter::LastRotated() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRotated;
}

}  // namespace velkor
