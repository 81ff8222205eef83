/*
 * Keeps the window's picture in two layers, the image and at most one kept surface lying over part
 * of it. PresentSurface replaces the upper layer when no scaling or conversion is needed;
 * everything else goes through Present into the image. Flatten moves the upper layer down, and it
 * or a reset must come before new pixels are written to the image, or the kept surface would hide
 * them.
 */
#include "platform/WindowPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/VideoPresenter.h"

namespace velkor {

void WindowPicture::Resize(int width, int height, uint32_t fillBgra)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Negative sizes were turned into 0, which leaves an empty image that Fill passes over. Fill
    // also drops the kept surface, whose rectangle belonged to the old size.
    m_image.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    Fill(fillBgra);
}

void WindowPicture::Fill(uint32_t fillBgra)
{
    // Dropped without flattening, since every pixel is overwritten anyway.
    m_kept.reset();
    auto* p = reinterpret_cast<uint32_t*>(m_image.data());
    std::fill(p, p + m_image.size() / 4, fillBgra);
}

void WindowPicture::Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180)
{
    Flatten();
    StretchToBgra(surface, src, dst, rotate180, m_image.data(), m_width, m_height, Pitch());
}

void WindowPicture::PresentSurface(std::shared_ptr<const Surface> surface, const VRect& src, const VRect& dst,
                                   bool rotate180)
{
    if (!surface) return;
    // The window pixels StretchToBgra would write, and whether each is the
    // surface pixel at the same offset (a plain copy).
    VRect s = src;
    // Must clip just as StretchToBgra does. A source reaching past the surface becomes narrower
    // than dst here, so it is no plain copy and gets stretched.
    s.left = std::clamp(s.left, 0, surface->Width());
    s.right = std::clamp(s.right, 0, surface->Width());
    s.top = std::clamp(s.top, 0, surface->Height());
    s.bottom = std::clamp(s.bottom, 0, surface->Height());
    const VRect to{std::max(dst.left, 0), std::max(dst.top, 0), std::min(dst.right, m_width),
                   std::min(dst.bottom, m_height)};
    const bool plain = surface->BitsPerPixel() == 32 && !rotate180 && s.Width() == dst.Width() &&
                       s.Height() == dst.Height() && s.Width() > 0 && s.Height() > 0 && to.Width() > 0 &&
                       to.Height() > 0;
    if (!plain) {
        Present(*surface, src, dst, rotate180);
        return;
    }
    // The kept picture stays visible where the new one does not cover it.
    if (m_kept && !(to.left <= m_keptRect.left && to.top <= m_keptRect.top && to.right >= m_keptRect.right &&
                    to.bottom >= m_keptRect.bottom))
        Flatten();
    // Reached with an older picture still kept only if the new one covers it completely, so that
    // one can be released without copying.
    m_kept = std::move(surface);
    m_keptRect = to;
    // Moves the source start by what was cut off the window side: with s.left = 4 and dst.left =
    // -20, window column 0 shows surface column 24.
    m_keptX = s.left + (to.left - dst.left);
    m_keptY = s.top + (to.top - dst.top);
}

void WindowPicture::Flatten()
{
    if (!m_kept) return;
    const Surface& k = *m_kept;
    for (int y = m_keptRect.top; y < m_keptRect.bottom; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(
                             k.Bits() + static_cast<size_t>(m_keptY + y - m_keptRect.top) * k.Pitch()) +
                         m_keptX;
        auto* out = reinterpret_cast<uint32_t*>(m_image.data() + static_cast<size_t>(y) * Pitch()) + m_keptRect.left;
        // The alpha byte is set as StretchToBgra sets it, so flattened pixels equal copied ones.
        for (int i = 0; i < m_keptRect.Width(); ++i) out[i] = in[i] | 0xFF000000u;
    }
    m_kept.reset();
}

uint32_t WindowPicture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    if (m_kept && x >= m_keptRect.left && x < m_keptRect.right && y >= m_keptRect.top && y < m_keptRect.bottom)
        return m_kept->PixelRgb(m_keptX + x - m_keptRect.left, m_keptY + y - m_keptRect.top);
    const uint8_t* p = m_image.data() + (static_cast<size_t>(y) * m_width + x) * 4;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

}  // namespace velkor
