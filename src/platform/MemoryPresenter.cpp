#include "platform/MemoryPresenter.h"

#include <algorithm>

namespace velkor {

MemoryPresenter::MemoryPresenter(int width, int height, int screenWidth, int screenHeight, int x, int y)
    : m_client{x, y, x + width, y + height}, m_screen{screenWidth, screenHeight},
      m_image(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0)
{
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
    std::fill(m_image.begin(), m_image.end(), 0);
    ++m_clears;
}

void MemoryPresenter::Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    VRect local{dst.left - m_client.left, dst.top - m_client.top, dst.right - m_client.left, dst.bottom - m_client.top};
    const int w = m_client.Width(), h = m_client.Height();
    StretchToBgra(surface, src, local, rotate180, m_image.data(), w, h, w * 4);
    ++m_presents;
    m_lastSrc = src;
    m_lastDst = dst;
    m_lastRotated = rotate180;
}

void MemoryPresenter::SetClientRect(const VRect& rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = rect;
    m_image.assign(static_cast<size_t>(std::max(rect.Width(), 0)) * std::max(rect.Height(), 0) * 4, 0);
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
    const int w = m_client.Width(), h = m_client.Height();
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const uint8_t* p = m_image.data() + (static_cast<size_t>(y) * w + x) * 4;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

int MemoryPresenter::PresentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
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
