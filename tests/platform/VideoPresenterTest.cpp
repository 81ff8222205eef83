// StretchToBgra, the copy every presenter makes of a surface: the straight
// row copy (source as wide as the destination, not turned) against the
// per-pixel sampling it stands for, at every row length round the four
// pixels it copies at a time and at offsets inside surface and image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/VideoPresenter.h"

namespace {

TEST(VideoPresenterTest, StraightRowsAreCopiedWithAlphaSetAndNothingAround)
{
    struct Case {
        int width, srcLeft, dstLeft;
    };
    const Case cases[] = {{1, 0, 0}, {2, 1, 3}, {3, 0, 1}, {4, 2, 0}, {5, 3, 2}, {7, 1, 1}, {8, 0, 0}, {9, 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", source left " + std::to_string(c.srcLeft));
        velkor::Surface surface(c.srcLeft + c.width + 3, 3, 32);
        // Every byte of every pixel distinct, alpha bytes 0.
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                uint8_t* p = surface.Bits() + static_cast<size_t>(y) * surface.Pitch() + static_cast<size_t>(x) * 4;
                p[0] = static_cast<uint8_t>(x * 7 + y);
                p[1] = static_cast<uint8_t>(x * 3 + 100);
                p[2] = static_cast<uint8_t>(y * 50 + x);
                p[3] = 0;
            }
        const int imageWidth = c.dstLeft + c.width + 2, imageHeight = 4, pitch = imageWidth * 4 + 8;
        std::vector<uint8_t> image(static_cast<size_t>(pitch) * imageHeight, 0x5A);
        const velkor::VRect src{c.srcLeft, 1, c.srcLeft + c.width, 3};
        const velkor::VRect dst{c.dstLeft, 1, c.dstLeft + c.width, 3};
        velkor::StretchToBgra(surface, src, dst, false, image.data(), imageWidth, imageHeight, pitch);
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < pitch; ++x) {
                const uint8_t got = image[static_cast<size_t>(y) * pitch + x];
                const int px = x / 4, byte = x % 4;
                const bool inside = y >= dst.top && y < dst.bottom && px >= dst.left && px < dst.right;
                uint8_t want = 0x5A;
                if (inside) {
                    const uint8_t* s = surface.Bits() + static_cast<size_t>(src.top + y - dst.top) * surface.Pitch() +
                                       static_cast<size_t>(src.left + px - dst.left) * 4;
                    want = byte == 3 ? 0xFF : s[byte];
                }
                ASSERT_EQ(got, want) << "row " << y << ", byte " << x;
            }
    }
}

}  // namespace
