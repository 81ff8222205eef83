/*
 * Checks the FreeType text renderer on its own and through the date stamp. The first tests look at
 * which font a weight selects and at the size and ink position of the masks. The last one stamps a
 * frame with the default renderer and examines the resulting pixels. Limits are loose because
 * glyph shapes depend on the installed font.
 */
#include "media/FreeTypeRasteriser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/COverlayController.h"
#include "media/TitleOverlay.h"

namespace {

// The start values are inverted, so the first ink pixel sets all four edges. A mask without ink
// keeps count 0 and right < left.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

InkBox BoxOf(const TextMask& m)
{
    InkBox b;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            if (m.IsInk(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
        }
    }
    return b;
}

// 20 characters: 10 for the date, 2 spaces and 8 for the time. The width limits below use that
// number.
const char* kStamp = "2024/01/02  03:04:05";

}  // namespace

TEST(FreeTypeRasteriserTest, ArialResolvesToAMetricCompatibleSans)
{
    FreeTypeRasteriser& ft = FreeTypeRasteriser::Default();
    const std::string regular = ft.FontFamily(500);
    const std::string bold = ft.FontFamily(600);
    EXPECT_TRUE(regular == "Liberation Sans" || regular == "DejaVu Sans") << regular;
    EXPECT_EQ(regular, bold);
    EXPECT_NE(ft.FontFile(600).find("Bold"), std::string::npos) << ft.FontFile(600);
    EXPECT_EQ(ft.FontFile(500).find("Bold"), std::string::npos) << ft.FontFile(500);
}

TEST(FreeTypeRasteriserTest, StampMasksHaveTheCellHeightAndGrowWithTheText)
{
    FreeTypeRasteriser& ft = FreeTypeRasteriser::Default();
    int lastWidth = 0;
    for (int sizeType : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(sizeType);
        int h = 0, w = 0, weight = 0;
        COverlayController::FontOfSizeType(sizeType, h, w, weight);
        TextMask full, date;
        ASSERT_TRUE(ft.Render(kStamp, h, w, weight, full));
        ASSERT_TRUE(ft.Render("2024/01/02", h, w, weight, date));
        EXPECT_EQ(full.height, h);
        // Rows hold one bit per pixel and are padded to 32 bits: 32 pixels take 4 bytes, 33 take
        // 8.
        EXPECT_EQ(full.stride, (full.width + 31) / 32 * 4);
        EXPECT_GT(date.width, 0);
        EXPECT_GT(full.width, date.width + 4 * w / 2);
        // Digits sit on the baseline: ink from near the top, none in the lowest rows.
        const InkBox box = BoxOf(full);
        EXPECT_GT(box.count, 0);
        EXPECT_LT(box.top, h / 3);
        EXPECT_LT(box.bottom, h - h / 8);
        EXPECT_GT(box.bottom - box.top, h / 2);
        EXPECT_LE(box.left, w / 2);
        EXPECT_GE(box.right, full.width - w);
        // The text is 20 characters of about the average width.
        EXPECT_GT(full.width, 20 * w / 3);
        EXPECT_LT(full.width, 20 * w * 2);
        // Only type 2 is compared with the type before it; the other neighbours have no required
        // order.
        if (sizeType == 2) {
            EXPECT_GT(full.width, lastWidth);
        }
        lastWidth = full.width;
    }
    TextMask empty;
    EXPECT_FALSE(ft.Render("", 16, 14, 500, empty));
    EXPECT_FALSE(ft.Render(kStamp, 0, 14, 500, empty));
}

TEST(FreeTypeRasteriserTest, StampLandsInTheFieldFrame)
{
    const int w = 1440, h = 240, stride = 1536;
    std::vector<uint8_t> y(size_t(stride) * h, 16), u(size_t(stride / 2) * h, 128), v = u;
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUVJ422P;
    f->width = w;
    f->height = h;
    // The frame borrows the vectors and has no buffers of its own, so the planes can still be read
    // after av_frame_free().
    f->data[0] = y.data();
    f->data[1] = u.data();
    f->data[2] = v.data();
    f->linesize[0] = stride;
    f->linesize[1] = f->linesize[2] = stride / 2;
    ASSERT_EQ(TitleOverlay_StampDateTime(f, 1704164645), 2);
    av_frame_free(&f);

    int white = 0, black = 0;
    for (int r = 0; r < h; ++r) {
        // Runs to the stride rather than the width, so ink in the 96 padding bytes of a row is
        // caught by the column check.
        for (int c = 0; c < stride; ++c) {
            const uint8_t px = y[size_t(r) * stride + c];
            if (px == 16) continue;
            ASSERT_TRUE(px == 255 || px == 0) << int(px);
            // Inside one of the two text boxes, 16 rows from y = 223.
            ASSERT_GE(r, 223);
            ASSERT_TRUE((c >= 1140 && c < 1440) || (c >= 420 && c < 720)) << c;
            (px == 255 ? white : black)++;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, white / 2);
}
