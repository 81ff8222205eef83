/*
 * Checks the title overlay from text mask to finished pixels. FixedRasteriser replaces the font
 * engine with a known mask, Draw() takes a controller through its set-up, and Expected() works out
 * the same picture independently, so whole planes can be compared byte for byte. A title has to be
 * prepared before a frame is processed, since drawing uses the mask stored by that step. Later
 * tests go through the flat TitleOverlay functions, the stored mask itself and the packed pixel
 * writers.
 */
#include "media/TitleOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/CPixelRGB24.h"
#include "media/CPixelRGB32.h"
#include "media/CPixelRGB555.h"
#include "media/CPixelRGB565.h"
#include "media/CPixelRGB8.h"
#include "media/CPixelYUV422.h"

namespace {

// Hands out a fixed mask whatever the text and font.
class FixedRasteriser : public TextRasteriser {
public:
    // The first row sets the width, so rows must not be empty and no later row may be shorter. 'X'
    // is ink, anything else is background.
    explicit FixedRasteriser(const std::vector<std::string>& rows)
    {
        mask.Reset(int(rows[0].size()), int(rows.size()));
        for (int r = 0; r < mask.height; ++r) {
            for (int c = 0; c < mask.width; ++c) {
                if (rows[size_t(r)][size_t(c)] == 'X') {
                    mask.SetInk(c, r);
                }
            }
        }
    }
    bool Render(const std::string&, int h, int, int, TextMask& out) override
    {
        // Keeps the requested height, the one trace of which font size the controller chose.
        lastHeight = h;
        out = mask;
        return true;
    }
    TextMask mask;
    int lastHeight = 0;
};

// 7 x 5 pixels without symmetry, so a mirrored, flipped or turned drawing differs from the upright
// one.
const std::vector<std::string> kGlyph = {
    "X....XX", ".XX....", "...X...", "X.....X", "..XX..X",
};

// In Y, U, V order. All six values differ from each other and from the blank 16 and 128, so a
// wrong plane or colour shows up.
const uint8_t kText[3] = {235, 40, 200};
const uint8_t kBack[3] = {5, 90, 160};

// Planar 4:2:2 planes of exact size, Y 16 and U, V 128.
struct Planes {
    Planes(int w, int h, int strideY, int strideUV)
        : width(w), height(h), ls0(strideY), ls1(strideUV), y(size_t(strideY) * h, 16), u(size_t(strideUV) * h, 128),
          v(size_t(strideUV) * h, 128)
    {
    }
    int width, height, ls0, ls1;
    std::vector<uint8_t> y, u, v;
    // A pixel writes its Y and one chroma byte: U in an even column, V in an odd one. Columns 10
    // and 11 share chroma index 5, where column 10 sets U and column 11 sets V.
    void Put(int row, int col, const uint8_t c[3])
    {
        y[size_t(row) * ls0 + col] = c[0];
        if (col % 2 == 0) {
            u[size_t(row) * ls1 + col / 2] = c[1];
        } else {
            v[size_t(row) * ls1 + col / 2] = c[2];
        }
    }
    // Whole vectors are compared, so a stray write into the row padding counts as a difference.
    bool operator==(const Planes& o) const { return y == o.y && u == o.u && v == o.v; }
};

// What the overlay should produce, worked out from the mask directly.
Planes Expected(const Planes& blank, const TextMask& m, int x, int y, bool outline, bool turn)
{
    Planes out = blank;
    // A half turn reverses rows and columns together: in a 7 x 5 mask, (0, 0) reads the ink at row
    // 4, column 6.
    auto ink = [&](int r, int c) { return turn ? m.IsInk(m.width - 1 - c, m.height - 1 - r) : m.IsInk(c, r); };
    // Visible part of the text box, in text coordinates.
    const int c0 = std::max(0, -x), c1 = std::min(m.width, blank.width - x);
    const int r0 = std::max(0, -y), r1 = std::min(m.height, blank.height - y);
    std::set<std::pair<int, int>> inks, ring;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            if (!ink(r, c)) continue;
            inks.insert({r, c});
            for (int dr = -1; dr <= 1 && outline; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    // The ring stays inside the visible part of the text box. Ink that is clipped
                    // away is skipped by the loops, so it adds no ring at the edge either.
                    if (nr >= r0 && nr < r1 && nc >= c0 && nc < c1 && !ink(nr, nc)) ring.insert({nr, nc});
                }
            }
        }
    }
    // Ring and ink have no pixel in common and no two pixels share a byte, so the order of these
    // two loops doesn't matter.
    for (auto [r, c] : ring) out.Put(y + r, x + c, kBack);
    for (auto [r, c] : inks) out.Put(y + r, x + c, kText);
    return out;
}

int Draw(Planes& p, TextRasteriser& ras, int x, int y, bool outline, bool turn, int type = 6)
{
    COverlayController c(&ras);
    c.SetColorSpace(type);
    // The format gets the line length as its width; SetPlaneLayout() then supplies the real
    // picture width, so that drawing is clipped there and not at the end of the padding.
    c.SetMediaFormat(p.ls0, p.height, 16, 0);
    c.SetPlaneLayout(p.width, p.height, p.ls0, p.ls1);
    c.SetTitle("x", turn, outline);
    c.SetTextColor(kText);
    c.SetPosition(x, y);
    if (outline) c.SetBackColor(kBack);
    // The mask is made from the title and read by ProcessFrame(), so this has to come first. The
    // result of ProcessFrame() is 1 when something was drawn and 0 when not.
    c.PrepareTitle(0);
    return c.ProcessFrame(p.y.data(), p.u.data(), p.v.data());
}

// The frame only points into p, so p must outlive it, and freeing the frame leaves the planes
// readable. They are laid out as 4:2:2 whatever fmt says, which lets a test label the same memory
// with a wrong format.
AVFrame* FrameOver(Planes& p, AVPixelFormat fmt)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = p.width;
    f->height = p.height;
    f->data[0] = p.y.data();
    f->data[1] = p.u.data();
    f->data[2] = p.v.data();
    f->linesize[0] = p.ls0;
    f->linesize[1] = f->linesize[2] = p.ls1;
    return f;
}

}  // namespace

TEST(TitleOverlayTest, BlendsThePixelsOfTheMaskExactly)
{
    FixedRasteriser ras(kGlyph);
    struct Case {
        int stride, x, y;
        bool outline, turn;
    };
    // Mixes line lengths with 32 and 96 bytes of padding and even and odd start columns, because
    // the parity of x decides which chroma plane the first pixel goes to.
    const Case cases[] = {
        {1472, 1140, 223, false, false}, {1536, 1140, 223, false, false}, {1472, 421, 10, false, false},
        {1472, 600, 100, true, false},   {1536, 601, 0, true, false},     {1472, 0, 0, true, true},
        {1536, 77, 50, false, true},     {1536, 78, 51, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.stride << " " << k.x << "," << k.y << " o" << k.outline << " t" << k.turn);
        Planes blank(1440, 240, k.stride, k.stride / 2);
        Planes p = blank;
        EXPECT_EQ(Draw(p, ras, k.x, k.y, k.outline, k.turn), 1);
        EXPECT_TRUE(p == Expected(blank, ras.mask, k.x, k.y, k.outline, k.turn));
    }
}

TEST(TitleOverlayTest, ChromaFollowsTheColumnParity)
{
    FixedRasteriser ras({"XX"});
    for (int x : {10, 11}) {
        Planes p(64, 4, 64, 32);
        ASSERT_EQ(Draw(p, ras, x, 1, false, false), 1);
        EXPECT_EQ(p.y[64 + x], 235);
        EXPECT_EQ(p.y[64 + x + 1], 235);
        // At x = 10 the two pixels share chroma index 5, so U[5] is 40 and V[5] is 200. At x = 11
        // they are split: column 11 sets V[5], column 12 sets U[6], and V[6] keeps its 128. The
        // offsets 64 and 32 select row 1.
        const int even = x % 2 == 0 ? x : x + 1, odd = x % 2 == 0 ? x + 1 : x;
        EXPECT_EQ(p.u[32 + even / 2], 40);
        EXPECT_EQ(p.v[32 + odd / 2], 200);
        EXPECT_EQ(p.v[32 + even / 2], even / 2 == odd / 2 ? 200 : 128);
    }
}

TEST(TitleOverlayTest, OutlineRingsTheStrokesInsideTheTextBox)
{
    // Drawn at (10, 5), the centre ink lands on column 12, row 7, and the corner ink on column 10,
    // row 9.
    FixedRasteriser ras({".....", ".....", "..X..", ".....", "X...."});
    Planes p(40, 20, 40, 20);
    ASSERT_EQ(Draw(p, ras, 10, 5, true, false), 1);
    // Ring of the centre pixel: all eight neighbours are background colour.
    for (int r = 6; r <= 8; ++r) {
        for (int c = 11; c <= 13; ++c) {
            EXPECT_EQ(p.y[size_t(r) * 40 + c], (r == 7 && c == 12) ? 235 : 5) << r << "," << c;
        }
    }
    // The corner pixel's ring stops at the text box: nothing left of column 10 or below row 9.
    EXPECT_EQ(p.y[9 * 40 + 10], 235);
    EXPECT_EQ(p.y[8 * 40 + 10], 5);
    EXPECT_EQ(p.y[8 * 40 + 11], 5);
    EXPECT_EQ(p.y[9 * 40 + 11], 5);
    EXPECT_EQ(p.y[9 * 40 + 9], 16);
    EXPECT_EQ(p.y[10 * 40 + 10], 16);
    EXPECT_EQ(p.y[8 * 40 + 9], 16);
}

TEST(TitleOverlayTest, TurnGivesTheMaskRotatedHalfWay)
{
    FixedRasteriser ras(kGlyph);
    Planes p(100, 50, 128, 64);
    ASSERT_EQ(Draw(p, ras, 20, 30, false, true), 1);
    const int w = int(kGlyph[0].size()), h = int(kGlyph.size());
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Row and column are both counted from the far end, so the glyph's top-left 'X'
            // appears at column 26, row 34.
            const bool ink = kGlyph[size_t(h - 1 - r)][size_t(w - 1 - c)] == 'X';
            EXPECT_EQ(p.y[size_t(30 + r) * 128 + 20 + c], ink ? 235 : 16) << r << "," << c;
        }
    }
}

TEST(TitleOverlayTest, ClipsAtEveryEdge)
{
    // A wide mask with ink in every column.
    std::vector<std::string> wide(8, std::string(320, '.'));
    // Column c gets ink in rows c % 8 and 3c % 8, for example rows 1 and 3 for column 1. A column
    // lost or added by wrong clipping therefore changes the picture.
    for (int c = 0; c < 320; ++c) {
        wide[size_t(c % 8)][size_t(c)] = 'X';
        wide[size_t((c * 3) % 8)][size_t(c)] = 'X';
    }
    FixedRasteriser ras(wide);
    struct Case {
        int width, height, x, y;
        bool outline, turn;
        int drawn;
    };
    // At the right edge 300 of the 320 columns fit. In the narrow frame x is -100, so mask columns
    // 100 to 299 fill its 200 columns. The cases with drawn = 0 start exactly where the last
    // visible pixel is gone.
    const Case cases[] = {
        {1440, 240, 1440 - 300, 10, true, false, 1},  // right edge
        {200, 40, 200 - 300, 5, true, false, 1},      // frame narrower than the text: x < 0
        {1440, 240, 100, 240 - 3, true, false, 1},    // bottom edge
        {1440, 240, -5, -3, true, true, 1},           // top-left corner
        {1440, 240, -320, 0, false, false, 0},        // wholly left
        {1440, 240, 0, -8, false, false, 0},          // wholly above
        {1440, 240, 1440, 0, false, false, 0},        // x at the width
        {1440, 240, 0, 240, false, false, 0},         // y at the height
        {1440, 240, 1439, 239, true, true, 1},        // one pixel
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " at " << k.x << "," << k.y);
        Planes blank(k.width, k.height, k.width + 32, (k.width + 32) / 2);
        Planes p = blank;
        EXPECT_EQ(Draw(p, ras, k.x, k.y, k.outline, k.turn), k.drawn);
        // Expected() turns the whole mask before clipping, so it can't serve as the reference
        // here; these cases check the return value only.
        if (k.turn) {
            continue;  // the clipped turn mirrors within the visible columns
        }
        EXPECT_TRUE(p == Expected(blank, ras.mask, k.x, k.y, k.outline, false));
        // Never beyond the picture width, even in the row padding.
        for (int r = 0; r < k.height; ++r) {
            for (int c = k.width; c < p.ls0; ++c) {
                ASSERT_EQ(p.y[size_t(r) * p.ls0 + c], 16);
            }
        }
    }
}

TEST(TitleOverlayTest, DrawsNothingWithoutAWriter)
{
    FixedRasteriser ras(kGlyph);
    // Types 0, 7 and -1 must report 0. Types 1 and 4 must also leave the planes alone, but their
    // return value isn't checked.
    for (int type : {0, 7, -1, 1, 4}) {
        Planes blank(64, 16, 64, 32);
        Planes p = blank;
        const int drawn = Draw(p, ras, 3, 3, true, false, type);
        if (type < 1 || type > 6) {
            EXPECT_EQ(drawn, 0) << type;
        }
        EXPECT_TRUE(p == blank) << type;
    }
    // From 6 to 7: the old writer is gone, nothing is drawn, nothing crashes.
    COverlayController c(&ras);
    c.SetColorSpace(6);
    ASSERT_NE(c.Writer(), nullptr);
    c.SetColorSpace(7);
    EXPECT_EQ(c.Writer(), nullptr);
    c.SetMediaFormat(64, 16, 16, 0);
    c.SetTitle("x", false, true);
    c.SetTextColor(kText);
    c.SetBackColor(kBack);
    // Without a writer no mask is prepared, and ProcessFrame() below must cope with that and
    // report 0.
    EXPECT_EQ(c.PrepareTitle(0), 0);
    Planes p(64, 16, 64, 32);
    EXPECT_EQ(c.ProcessFrame(p.y.data(), p.u.data(), p.v.data()), 0);
}

TEST(TitleOverlayTest, FlatInterfaceUsesTheFrameGeometry)
{
    FixedRasteriser ras(kGlyph);
    // ras lives in this function, so the previous rasteriser is put back at the end; otherwise
    // later users of the default would hold a dangling pointer.
    TextRasteriser* previous = COverlayController::SetDefaultRasteriser(&ras);

    // The old form: the format width is the Y line length, chroma rows half of it.
    {
        Planes blank(1472, 240, 1472, 736);
        Planes p = blank;
        COverlayController* c = nullptr;
        ASSERT_TRUE(TitleOverlay_Create(&c));
        TitleOverlay_SetFormat(c, 1472, 240, 16, 6);
        TitleOverlay_SetText(c, "2024/01/02  03:04:05", kText, 1140, 223, 1, kBack, 0);
        // The call also releases the controller, so c must not be used afterwards and every block
        // creates its own.
        EXPECT_EQ(TitleOverlay_RenderAndRelease(c, p.y.data(), p.u.data(), p.v.data(), 0), 1);
        EXPECT_TRUE(p == Expected(blank, ras.mask, 1140, 223, true, false));
        // The last argument of the render call selects the font: 0 asks for a height of 16, and 2
        // further down for 70.
        EXPECT_EQ(ras.lastHeight, 16);
    }
    // Text and colours given before the format reach the writer made later.
    {
        Planes blank(1440, 240, 1472, 736);
        Planes p = blank;
        AVFrame* f = FrameOver(p, AV_PIX_FMT_YUVJ422P);
        COverlayController* c = nullptr;
        ASSERT_TRUE(TitleOverlay_Create(&c));
        TitleOverlay_SetText(c, "t", kText, 300, 100, 1, kBack, 0);
        // The format says 1472 while the frame is 1440 wide with 1472-byte rows; the frame's own
        // geometry is what counts in this call.
        TitleOverlay_SetFormat(c, 1472, 240, 16, 6);
        EXPECT_EQ(TitleOverlay_RenderFrameAndRelease(c, f, 0), 1);
        EXPECT_TRUE(p == Expected(blank, ras.mask, 300, 100, true, false));
        av_frame_free(&f);
    }
    // A decoded frame with wide rows: its own line sizes, clipped at its width.
    for (int stride : {1472, 1536}) {
        Planes blank(1440, 240, stride, stride / 2);
        Planes p = blank;
        AVFrame* f = FrameOver(p, AV_PIX_FMT_YUVJ422P);
        COverlayController* c = nullptr;
        ASSERT_TRUE(TitleOverlay_Create(&c));
        TitleOverlay_SetFormat(c, 1472, 240, 16, 6);
        // Only 4 of the mask's 7 columns fit, 1436 to 1439. The other three would land in the row
        // padding and must be dropped.
        TitleOverlay_SetText(c, "t", kText, 1436, 223, 1, kBack, 0);
        EXPECT_EQ(TitleOverlay_RenderFrameAndRelease(c, f, 2), 1);
        EXPECT_EQ(ras.lastHeight, 70);
        EXPECT_TRUE(p == Expected(blank, ras.mask, 1436, 223, true, false)) << stride;
        av_frame_free(&f);
    }
    // Frames it cannot stamp are left alone.
    for (AVPixelFormat fmt : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_NONE}) {
        Planes blank(1440, 240, 1472, 736);
        Planes p = blank;
        AVFrame* f = FrameOver(p, fmt);
        COverlayController* c = nullptr;
        ASSERT_TRUE(TitleOverlay_Create(&c));
        TitleOverlay_SetFormat(c, 1472, 240, 16, 6);
        TitleOverlay_SetText(c, "t", kText, 1140, 223, 1, kBack, 0);
        EXPECT_EQ(TitleOverlay_RenderFrameAndRelease(c, f, 0), 0);
        EXPECT_TRUE(p == blank);
        av_frame_free(&f);
    }
    COverlayController* c = nullptr;
    ASSERT_TRUE(TitleOverlay_Create(&c));
    // A null frame gives 0, and the controller is handed over all the same.
    EXPECT_EQ(TitleOverlay_RenderFrameAndRelease(c, nullptr, 0), 0);

    // The two stamps of a field frame.
    {
        Planes blank(1440, 240, 1536, 768);
        Planes p = blank;
        AVFrame* f = FrameOver(p, AV_PIX_FMT_YUVJ422P);
        EXPECT_EQ(TitleOverlay_StampDateTime(f, 1704164645), 2);
        const uint8_t white[3] = {255, 128, 128}, black[3] = {0, 128, 128};
        Planes want = blank;
        // The stamps are 720 columns apart, so each 720-wide half of the frame has one at its own
        // column 420. The second pass draws on top of the first.
        for (int x : {1140, 420}) {
            want = Expected(want, ras.mask, x, 223, true, false);
        }
        // Expected() paints with the test colours; repaint them as the stamp's.
        for (size_t i = 0; i < want.y.size(); ++i) {
            // The blank 16 is neither 235 nor 5, so only painted pixels change: 235 becomes 255
            // and 5 becomes 0.
            want.y[i] = want.y[i] == kText[0] ? white[0] : want.y[i] == kBack[0] ? black[0] : want.y[i];
        }
        // Both stamp colours have U = V = 128, as the blank planes.
        std::fill(want.u.begin(), want.u.end(), 128);
        std::fill(want.v.begin(), want.v.end(), 128);
        EXPECT_TRUE(p == want);
        av_frame_free(&f);
    }
    COverlayController::SetDefaultRasteriser(previous);
}

TEST(TitleOverlayTest, FlipImageRowsSwapsRows)
{
    // 0 and 1 rows must come out unchanged, 4 rows swap in pairs, and with 5 rows the middle one
    // stays in place.
    for (int rows : {0, 1, 4, 5}) {
        std::vector<uint8_t> data;
        for (int r = 0; r < rows; ++r) {
            data.insert(data.end(), {uint8_t(r), uint8_t(r + 100), uint8_t(r + 200)});
        }
        velkor::FlipImageRows(data.data(), 3, rows);
        for (int r = 0; r < rows; ++r) {
            const int from = rows - 1 - r;
            EXPECT_EQ(data[size_t(r) * 3], from);
            EXPECT_EQ(data[size_t(r) * 3 + 2], from + 200);
        }
    }
}

TEST(TitleOverlayTest, StoredMaskIsBottomUpAndStridePadded)
{
    FixedRasteriser ras({std::string(33, 'X'), std::string(33, '.')});
    COverlayController c(&ras);
    c.SetColorSpace(6);
    c.SetTitle("x", false, false);
    ASSERT_EQ(c.PrepareTitle(0), 1);
    // 33 pixels are one more than fits in 32 bits, so a row takes 8 bytes and the second stored
    // row begins at byte 8.
    EXPECT_EQ(c.MaskStride(), 8);
    EXPECT_EQ(c.TextWidth(), 33);
    EXPECT_EQ(c.TextHeight(), 2);
    // Ink is stored as a 0 bit: the empty row reads 0xFF and the filled one 0x00.
    EXPECT_EQ(c.MaskBits()[0], 0xFF);  // stored first: the bottom (empty) row
    EXPECT_EQ(c.MaskBits()[8], 0x00);
    COverlayController t(&ras);
    t.SetColorSpace(6);
    t.SetTitle("x", true, false);
    ASSERT_EQ(t.PrepareTitle(0), 1);
    EXPECT_EQ(t.MaskBits()[0], 0x00);  // turned: top row first
}

TEST(TitleOverlayTest, PackedWritersPutTheirForms)
{
    const uint8_t color[3] = {255, 128, 64};
    const uint8_t back[3] = {1, 2, 3};
    uint8_t px[4];
    auto put = [&](CBasePixel& w) {
        w.SetTextColor(color);
        w.SetBackColor(back);
        // The filler shows how many bytes a writer touches, as those beyond its pixel size must
        // still be 0xEE.
        std::fill(px, px + 4, 0xEE);
        w.PutTextPixel(px);
    };
    CPixelRGB8 rgb8;
    put(rgb8);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 0xEE);
    CPixelRGB555 rgb555;
    put(rgb555);
    // 5 bits per channel, low byte first: 255 >> 3 = 31, 128 >> 3 = 16 and 64 >> 3 = 8. The 565
    // form below keeps 6 bits of green, so 128 >> 2 = 32.
    EXPECT_EQ(px[0] | px[1] << 8, (31 << 10) | (16 << 5) | 8);
    CPixelRGB565 rgb565;
    put(rgb565);
    EXPECT_EQ(px[0] | px[1] << 8, (31 << 11) | (32 << 5) | 8);
    CPixelRGB24 rgb24;
    put(rgb24);
    // The colour is given as red, green, blue but stored as blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{64, 128, 255, 0xEE}));
    rgb24.PutBackPixel(px);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 3), (std::vector<uint8_t>{3, 2, 1}));
    CPixelRGB32 rgb32;
    put(rgb32);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{64, 128, 255, 0}));
    rgb32.InvertPixel(px);
    // Every byte becomes 255 minus itself, the fourth one included: 64 gives 191 and 0 gives 255.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{191, 127, 0, 255}));
    CPixelYUV422 yuv;
    yuv.SetTextColor(color);
    uint8_t line[8] = {};
    // Column 2 is even and takes Y and U, 255 and 128, in bytes 4 and 5. Column 1 is odd and takes
    // Y and V, 255 and 64, in bytes 2 and 3. Each address is fetched right before its own put.
    yuv.PutTextPixel(yuv.PixelAddress(line, 2, 0));
    yuv.PutTextPixel(yuv.PixelAddress(line, 1, 2));
    EXPECT_EQ(std::vector<uint8_t>(line, line + 6), (std::vector<uint8_t>{0, 0, 255, 64, 255, 128}));
    EXPECT_EQ(rgb24.PixelSize(), 3);
    EXPECT_EQ(rgb32.PixelSize(), 4);
    EXPECT_EQ(yuv.PixelSize(), 2);
}

TEST(TitleOverlayTest, PackedFramesCountLinesFromTheBottom)
{
    FixedRasteriser ras({"X.", ".X"});
    // 24-bit, 5 x 4, bottom-up (positive height): 16 bytes per row.
    std::vector<uint8_t> frame(16 * 4, 0);
    COverlayController c(&ras);
    c.SetColorSpace(4);
    c.SetMediaFormat(5, 4, 24, 0);
    c.SetTitle("x", false, false);
    c.SetTextColor(kText);
    c.SetPosition(1, 0);
    ASSERT_EQ(c.PrepareTitle(0), 1);
    ASSERT_EQ(c.ProcessFramePacked(frame.data()), 1);
    // Text row 0 lands on the last line, column 1; row 1 on line 2, column 2.
    EXPECT_EQ(frame[3 * 16 + 3 + 2], kText[0]);
    EXPECT_EQ(frame[2 * 16 + 6 + 2], kText[0]);
    size_t written = 0;
    for (uint8_t b : frame) written += b != 0;
    // Two ink pixels of 3 bytes each. No component of the text colour is 0, so counting non-zero
    // bytes finds every byte written.
    EXPECT_EQ(written, 6u);
}
