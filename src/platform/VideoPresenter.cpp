/*
 * Scales a rectangle of a surface into a caller's 32-bit image by nearest sampling, writing opaque
 * pixels. Both rectangles are clipped first, then a table of source columns is built, and the row
 * loop reads through it with one path for 32-bit sources and one for the smaller depths. The only
 * state kept between calls is that table, one per thread, so guarding the image and the surface
 * against other threads is left to the caller.
 */
#include "platform/VideoPresenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velkor {

namespace {

// Four 32-bit pixels in one vector register.
typedef uint32_t Quad __attribute__((vector_size(16)));

}  // namespace

void StretchToBgra(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180, uint8_t* image,
                   int imageWidth, int imageHeight, int imagePitch)
{
    // Clip the source to the surface.
    VRect s = src;
    // Clipping the source does not shrink dst: what remains is stretched over the whole of it.
    // Asking for columns 0 to 800 of a 720 pixel wide surface spreads 720 columns over dst.
    s.left = std::clamp(s.left, 0, surface.Width());
    s.right = std::clamp(s.right, 0, surface.Width());
    s.top = std::clamp(s.top, 0, surface.Height());
    s.bottom = std::clamp(s.bottom, 0, surface.Height());
    const int dw = dst.Width(), dh = dst.Height();
    if (s.Width() <= 0 || s.Height() <= 0 || dw <= 0 || dh <= 0) return;
    const int bytes = surface.BitsPerPixel() / 8;
    // Only the loop bounds are clipped here. The scaling below still counts from the unclipped
    // dst, so with dst.left at -10 the first visible column samples offset 10 and the picture
    // keeps its proportions.
    const int y0 = std::max(dst.top, 0), y1 = std::min(dst.bottom, imageHeight);
    const int x0 = std::max(dst.left, 0), x1 = std::min(dst.right, imageWidth);
    if (x0 >= x1 || y0 >= y1) return;
    // The source column of every window column, worked out once per picture.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // The 64-bit product cannot overflow, and since x - dst.left is below dw, u stays below
        // the source width. Four columns stretched to eight: offset 5 gives 5 * 4 / 8 = 2, or 4 -
        // 1 - 2 = 1 when turned.
        int u = static_cast<int>(static_cast<int64_t>(x - dst.left) * s.Width() / dw);
        if (rotate180) u = s.Width() - 1 - u;
        columns[static_cast<size_t>(x - x0)] = s.left + u;
    }
    const int* col = columns.data();
    const int n = x1 - x0;
    const bool straight = !rotate180 && s.Width() == dw;  // column x0 + i is source column col[0] + i
    for (int y = y0; y < y1; ++y) {
        int v = static_cast<int>(static_cast<int64_t>(y - dst.top) * s.Height() / dh);
        if (rotate180) v = s.Height() - 1 - v;
        const uint8_t* row = surface.Bits() + static_cast<size_t>(s.top + v) * surface.Pitch();
        uint8_t* out = image + static_cast<size_t>(y) * imagePitch + static_cast<size_t>(x0) * 4;
        if (bytes == 4) {
            // Whole pixels at a time (blue, green, red, then alpha set).
            auto put = [out](int i, const uint8_t* p) {
                uint32_t c;
                // memcpy because a pixel address need not be aligned for a 32-bit access.
                std::memcpy(&c, p, 4);
                c |= 0xFF000000u;
                std::memcpy(out + static_cast<size_t>(i) * 4, &c, 4);
            };
            if (straight) {
                // One pass over the row: copied four pixels at a time with
                // the alpha bytes set on the way.
                const uint8_t* in = row + static_cast<size_t>(col[0]) * 4;
                int i = 0;
                // Stops while fewer than four pixels remain, so no access passes the row's clipped
                // end. With n = 10 this loop does pixels 0 to 7 and the next one 8 and 9.
                for (; i + 4 <= n; i += 4) {
                    Quad q;
                    std::memcpy(&q, in + static_cast<size_t>(i) * 4, sizeof q);
                    q |= 0xFF000000u;
                    std::memcpy(out + static_cast<size_t>(i) * 4, &q, sizeof q);
                }
                for (; i < n; ++i) put(i, in + static_cast<size_t>(i) * 4);
            } else {
                for (int i = 0; i < n; ++i) put(i, row + static_cast<size_t>(col[i]) * 4);
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + static_cast<size_t>(col[i]) * bytes;
            uint8_t* o = out + static_cast<size_t>(i) * 4;
            if (bytes == 2) {
                uint16_t c = static_cast<uint16_t>(p[0] | (p[1] << 8));
                uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
                // The top bits are repeated at the bottom so that full intensity stays full: 31
                // becomes 248 | 7 = 255, where a shift alone would stop at 248. Green has six bits
                // and repeats its top two.
                o[0] = static_cast<uint8_t>(b << 3 | b >> 2);
                o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
                o[2] = static_cast<uint8_t>(r << 3 | r >> 2);
            } else {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            }
            o[3] = 0xFF;
        }
    }
}

}  // namespace velkor
