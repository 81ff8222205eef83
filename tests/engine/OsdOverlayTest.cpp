// The on-screen text over each frame and the snapshot request: the speed
// label's calls on a recording canvas, its pixels on a real surface, and
// the arming of the two channels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/OsdCanvas.h"
#include "engine/OsdOverlay.h"
#include "engine/SurfaceCanvas.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "media/FreeTypeRasteriser.h"
#include "media/TextMask.h"
#include "media/TextRasteriser.h"

namespace fs = std::filesystem;

namespace {

class RecordingCanvas : public OsdCanvas {
public:
    struct Call {
        std::string what;  // "text" or "rotate"
        int x = 0, y = 0;
        std::string text;
        uint32_t colour = 0;
        int height = 0, weight = 0;
        bool operator==(const Call&) const = default;
    };
    void TextOut(int x, int y, const std::string& text, uint32_t colour, int pixelHeight, int weight) override
    {
        calls.push_back({"text", x, y, text, colour, pixelHeight, weight});
    }
    void SetRotate180(int width, int height) override { calls.push_back({"rotate", width, height, "", 0, 0, 0}); }
    std::vector<Call> calls;
};

// The nine calls of an outlined label at (x, y): black around, then green.
std::vector<RecordingCanvas::Call> Outlined(int x, int y, const std::string& text)
{
    std::vector<RecordingCanvas::Call> c;
    const int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& o : around) c.push_back({"text", x + o[0], y + o[1], text, 0x000000, 22, 700});
    c.push_back({"text", x, y, text, 0x00FF00, 22, 700});
    return c;
}

OsdOverlay::Settings Screen(uint32_t pw, uint32_t ph, int dw, int dh)
{
    OsdOverlay::Settings s;
    s.pictureWidth = pw;
    s.pictureHeight = ph;
    s.displayWidth = dw;
    s.displayHeight = dh;
    return s;
}

bool HaveFont()
{
    TextMask m;
    return FreeTypeRasteriser::Default().Render("X2", 22, 0, 700, m);
}

}  // namespace

TEST(OsdOverlayTest, SpeedLabelsAndFontSize)
{
    const char* labels[] = {"", "", "X2", "X3", "X4", "X5", "X1/2", "X1/3", "X1/4", "X1/5", ""};
    for (int v = 0; v <= 10; ++v) EXPECT_EQ(OsdOverlay::SpeedLabel(v), labels[v]) << v;
    EXPECT_EQ(OsdOverlay::SpeedLabel(-1), "");
    EXPECT_EQ(OsdOverlay::OsdFontPixels(168), 22);
    EXPECT_EQ(OsdOverlay::OsdFontPixels(168, 120), 28);
}

// Where the label goes, by channel mode, picture size and rotation.
TEST(OsdOverlayTest, LabelCallsByLayout)
{
    using Calls = std::vector<RecordingCanvas::Call>;
    struct Case {
        const char* name;
        int speed;
        OsdOverlay::Settings settings;
        Calls expect;
    };
    OsdOverlay::Settings half = Screen(1280, 720, 1280, 720);
    half.channelMode = 1;
    OsdOverlay::Settings turned = Screen(1280, 720, 1200, 700);
    turned.rotate180 = true;
    Calls rotated{{"rotate", 1200, 700, "", 0, 0, 0}};
    for (const auto& c : Outlined(1140, 16, "X3")) rotated.push_back(c);
    const Case cases[] = {
        {"speed 6 at the right", 6, Screen(1280, 720, 1280, 720), Outlined(1220, 16, "X1/2")},
        {"small picture: y 4", 2, Screen(352, 240, 704, 480), Outlined(644, 4, "X2")},
        {"narrow picture: y 4", 9, Screen(600, 480, 600, 480), Outlined(540, 4, "X1/5")},
        {"channel mode 1: half the width", 5, half, Outlined(580, 16, "X5")},
        {"rotated", 3, turned, rotated},
        {"normal speed: nothing", 1, Screen(1280, 720, 1280, 720), {}},
        {"speed 0: nothing", 0, Screen(1280, 720, 1280, 720), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsdOverlay osd;
        RecordingCanvas canvas;
        osd.DrawOverlay(0, nullptr, canvas, nullptr, c.speed, 1280, 720, c.settings);
        EXPECT_EQ(canvas.calls, c.expect);
    }
}

// Drawn into a surface: green ink with black around it in the top right,
// or turned into the bottom left.
TEST(OsdOverlayTest, LabelPixelsOnTheSurface)
{
    if (!HaveFont()) GTEST_SKIP() << "no font for the label";
    for (bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "rotated" : "upright");
        velkor::Surface surface(640, 480, 32);
        surface.FillValue(0xFF808080u);
        OsdOverlay osd;
        OsdOverlay::Settings s = Screen(640, 480, 640, 480);
        s.rotate180 = rotate;
        osd.DrawOverlay(0, &surface, nullptr, 6, 640, 480, s);
        int green = 0, black = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t v = surface.PixelRgb(x, y) & 0xFFFFFF;
                if (v == 0x808080) continue;
                // The label's box: x from 580 - 1, y from 16 - 1 (mirrored when turned).
                const int bx = rotate ? 639 - x : x, by = rotate ? 479 - y : y;
                if (bx < 579 || by < 15 || by > 15 + 26) ++outside;
                if (v == 0x00FF00) ++green;
                if (v == 0x000000) ++black;
            }
        EXPECT_GT(green, 20);
        EXPECT_GT(black, 20);
        EXPECT_EQ(outside, 0);
    }
}

// The surface form keeps each channel's label drawn once: its pixels equal
// the nine passes drawn afresh for every label, channel mode, turn, size and
// depth, the font renders only when one of them changes, and the channels
// keep labels of their own.
TEST(OsdOverlayTest, CachedLabelHasTheNinePassPixelsAndRendersOncePerChange)
{
    if (!HaveFont()) GTEST_SKIP() << "no font for the label";
    class CountingRasteriser : public TextRasteriser {
    public:
        bool Render(const std::string& text, int cellHeight, int avgWidth, int weight, TextMask& out) override
        {
            ++renders;
            return FreeTypeRasteriser::Default().Render(text, cellHeight, avgWidth, weight, out);
        }
        int renders = 0;
    };
    struct Screen2 {
        int w, h, bpp, mode;
        bool rotate;
        int fontTenths;
    };
    const Screen2 screens[] = {
        {640, 480, 32, 0, false, 168}, {640, 480, 32, 1, false, 168}, {640, 480, 32, 2, true, 168},
        {352, 240, 16, 0, true, 168},  {1280, 720, 24, 1, true, 240}, {1280, 720, 24, 0, false, 240},
    };
    CountingRasteriser counting;
    OsdOverlay osd;
    osd.SetTextRasteriser(&counting);
    // The label as the nine passes draw it on a fresh canvas.
    auto reference = [](const Screen2& sc, int speed, const OsdOverlay::Settings& settings) {
        velkor::Surface surface(sc.w, sc.h, sc.bpp);
        surface.FillValue(0x80808080u);
        OsdOverlay plain;
        SurfaceCanvas canvas(&surface);
        plain.DrawOverlay(1, &surface, canvas, nullptr, speed, sc.w, sc.h, settings);
        return std::vector<uint8_t>(surface.Bits(), surface.Bits() + size_t(surface.Pitch()) * sc.h);
    };
    for (const Screen2& sc : screens) {
        for (int speed = 2; speed <= 9; ++speed) {
            SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h) + "x" + std::to_string(sc.bpp) + " mode " +
                         std::to_string(sc.mode) + (sc.rotate ? " turned" : "") + " speed " + std::to_string(speed));
            OsdOverlay::Settings settings = Screen(uint32_t(sc.w), uint32_t(sc.h), sc.w, sc.h);
            settings.channelMode = sc.mode;
            settings.rotate180 = sc.rotate;
            settings.osdFontTenths = sc.fontTenths;
            const std::vector<uint8_t> want = reference(sc, speed, settings);
            for (int frame = 0; frame < 3; ++frame) {
                velkor::Surface surface(sc.w, sc.h, sc.bpp);
                surface.FillValue(0x80808080u);
                const int before = counting.renders;
                osd.DrawOverlay(0, &surface, nullptr, speed, sc.w, sc.h, settings);
                EXPECT_EQ(counting.renders - before, frame == 0 ? 9 : 0) << "frame " << frame;
                EXPECT_EQ(std::vector<uint8_t>(surface.Bits(), surface.Bits() + size_t(surface.Pitch()) * sc.h), want)
                    << "frame " << frame;
            }
        }
    }
    // The other channel has a cache of its own; normal speed draws nothing
    // and leaves the cache as it was.
    velkor::Surface surface(640, 480, 32);
    const OsdOverlay::Settings settings = Screen(640, 480, 640, 480);
    int before = counting.renders;
    osd.DrawOverlay(1, &surface, nullptr, 3, 640, 480, settings);
    osd.DrawOverlay(0, &surface, nullptr, 1, 640, 480, settings);
    osd.DrawOverlay(1, &surface, nullptr, 3, 640, 480, settings);
    EXPECT_EQ(counting.renders - before, 9);
}

// A request arms both channels; it is refused for an empty path and while
// both are armed; each channel's next frame takes the snapshot and disarms
// it, before the label is drawn.
TEST(OsdOverlayTest, SnapshotRequestsArmBothChannels)
{
    OsdOverlay osd;
    EXPECT_EQ(osd.RequestSnapshot(0, 0, 255, ""), 0);
    EXPECT_FALSE(osd.IsArmed(0));
    const std::string dir = ExternalChecker::ScratchDir("osd-snap");
    EXPECT_EQ(osd.RequestSnapshot(0, 0, 255, dir + "/shot"), 1);
    EXPECT_TRUE(osd.IsArmed(0));
    EXPECT_TRUE(osd.IsArmed(1));
    EXPECT_EQ(osd.RequestSnapshot(0, 0, 255, dir + "/other"), 0);

    const auto& jpeg = MjpegTestFrames::Frame(640, 480);
    _frame_t frame;
    frame.fdata = const_cast<uint8_t*>(jpeg.data());
    frame.fsize = uint32_t(jpeg.size());
    frame.gps_state = GPS_STATE_CLEAR;
    velkor::Surface surface(640, 480, 32);
    RecordingCanvas canvas;
    osd.DrawOverlay(0, &surface, canvas, &frame, 4, 640, 480, Screen(640, 480, 640, 480));
    EXPECT_FALSE(osd.IsArmed(0));
    EXPECT_TRUE(osd.IsArmed(1));
    EXPECT_EQ(osd.LastSnapshotName(), dir + "/shot.jpg");
    EXPECT_EQ(osd.LastSnapshotResult(), SnapshotWriter::kRecordedFrame);
    EXPECT_EQ(canvas.calls.size(), 9u);  // the label still follows
    // The file is the recorded frame, without the label.
    const auto file = ExternalChecker::ReadFile(dir + "/shot.jpg");
    ASSERT_GT(file.size(), jpeg.size() - 20);
    EXPECT_TRUE(std::equal(jpeg.begin() + 20, jpeg.end(), file.end() - ptrdiff_t(jpeg.size() - 20)));

    // One channel still armed: a new request is taken.
    EXPECT_EQ(osd.RequestSnapshot(0, 0, 255, dir + "/again.jpg"), 1);
    osd.DrawOverlay(1, &surface, canvas, &frame, 1, 640, 480, Screen(640, 480, 640, 480));
    EXPECT_FALSE(osd.IsArmed(1));
    EXPECT_TRUE(osd.IsArmed(0));
    EXPECT_TRUE(fs::exists(dir + "/again.jpg"));
}
