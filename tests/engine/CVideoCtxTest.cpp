/*
 * Drives a CVideoCtx through Prepare and ShowFrame with JPEG frames whose left half is dark (grey
 * about 64) and whose right half is bright (about 192), then judges the result from the pixels of
 * an in-memory window. A fake owner supplies settings such as channel and colour, and records what
 * comes back: sizes, overlay calls and posted messages. Owner and window are declared before the
 * context that uses them, so they outlive it. A repaint draws the last frame shown, so it needs an
 * earlier ShowFrame. The closing test saves frames to disk and compares the bytes with their
 * source.
 */
#include "engine/CVideoCtx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/EngineMessages.h"
#include "engine/GpsValEntry.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "platform/MemoryPresenter.h"
#include "platform/Trace.h"

namespace {

struct Posted {
    uint32_t message;
    intptr_t lParam;
};

// Owns the payload behind each posted message: PostNotify keeps the raw lParam and the destructor
// passes it to FreeNotifyPayload. A test may read a payload only while the owner lives and must
// not free it itself. Copying an owner would release the same payloads twice.
class FakeOwner : public VideoOutputOwner {
public:
    ~FakeOwner() override
    {
        for (const Posted& p : posted) FreeNotifyPayload(p.message, p.lParam);
    }
    bool GetRotate180() const override { return rotate; }
    bool GetDisplayFlag() const override { return display; }
    void GetColorAdjust(int* b, int* c, int* s) const override
    {
        *b = brightness;
        *c = contrast;
        *s = saturation;
    }
    int GetChannelMode() const override { return channelMode; }
    int GetReinitCount() const override { return reinit; }
    void SetReinitCount(int count) override { reinit = count; }
    int GetSnapshotArmed(int channel) const override { return channel == 1 ? armed : 0; }
    const void* GetFirstChannelStore() const override { return this; }
    int GetSpeedValue() const override { return 1; }
    void SetPictureSize(uint32_t w, uint32_t h) override
    {
        pictureW = w;
        pictureH = h;
    }
    void SetDisplaySize(int w, int h) override
    {
        displayW = w;
        displayH = h;
    }
    void PostNotify(uint32_t message, intptr_t lParam) override { posted.push_back({message, lParam}); }
    void DrawOverlay(int, velkor::Surface*, const _frame_t*, int, int, int) override
    {
        // The count goes up before the hook runs, so a hook that reads overlays already sees the
        // call it is running in.
        ++overlays;
        if (duringOverlay) duringOverlay();
    }

    bool rotate = false, display = false;
    int brightness = 0, contrast = 0, saturation = 0, channelMode = 0, reinit = 0, armed = 0;
    uint32_t pictureW = 0, pictureH = 0;
    int displayW = 0, displayH = 0;
    int overlays = 0;
    std::vector<Posted> posted;
    // Runs on whichever thread draws the overlay, before that drawing call has returned, which
    // lets a test act while a frame is still being shown.
    std::function<void()> duringOverlay;
};

// The frame borrows the vector's bytes instead of copying them, so the vector must stay alive and
// unmoved for as long as the frame is used. The const_cast is there because fdata takes a
// non-const pointer.
_frame_t VideoFrame(const std::vector<uint8_t>& jpeg, uint32_t index = 0)
{
    _frame_t f;
    f.fdata = const_cast<uint8_t*>(jpeg.data());
    f.fsize = static_cast<uint32_t>(jpeg.size());
    f.ftype = ft_mjpeg;
    f.findex = index;
    f.ftime = 1488724200;
    return f;
}

// Mean of the grey level over a block of the window.
int Grey(const velkor::MemoryPresenter& w, int x0, int y0, int x1, int y1)
{
    // Takes every fourth pixel in both directions and averages its three colour bytes. The block
    // from (100, 100) to (500, 400) gives 100 x 75 = 7500 pixels, or 22500 values. An empty block
    // returns 0, which cannot be told from black.
    long sum = 0, n = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4) {
            const uint32_t p = w.Pixel(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            n += 3;
        }
    return n ? static_cast<int>(sum / n) : 0;
}

TEST(VideoOutput, ShowsBothHalvesOrOneChannel)
{
    FakeOwner owner;
    velkor::MemoryPresenter window(1280, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    const auto& jpeg = MjpegTestFrames::Frame(1280, 480);
    ASSERT_FALSE(jpeg.empty());

    _frame_t f = VideoFrame(jpeg, 7);
    ASSERT_EQ(video.ShowFrame(&f), 0);
    EXPECT_EQ(video.GetResolutionClass(), 3);
    EXPECT_EQ(owner.pictureW, 1280u);
    EXPECT_EQ(owner.pictureH, 480u);
    EXPECT_EQ(owner.displayW, 1280);
    EXPECT_EQ(owner.overlays, 1);
    EXPECT_NEAR(Grey(window, 100, 100, 500, 400), 64, 24);
    EXPECT_NEAR(Grey(window, 780, 100, 1180, 400), 192, 24);
    // The position message has to be the last one posted, and it carries the frame index in lParam
    // itself: the 7 given to VideoFrame comes back here.
    ASSERT_FALSE(owner.posted.empty());
    EXPECT_EQ(owner.posted.back().message, WM_PLAY_POSITION);
    EXPECT_EQ(owner.posted.back().lParam, 7);

    owner.channelMode = 2;  // the right half fills the window's band
    ASSERT_EQ(video.ShowFrame(&f), 0);
    // This block straddles the window's middle at x = 640, with 240 columns on each side. If both
    // halves were still shown its mean would be about (64 + 192) / 2 = 128, outside the tolerance
    // of 24 around either expected value.
    EXPECT_NEAR(Grey(window, 400, 100, 880, 400), 192, 24);
    owner.channelMode = 1;
    ASSERT_EQ(video.ShowFrame(&f), 0);
    EXPECT_NEAR(Grey(window, 400, 100, 880, 400), 64, 24);
}

// Frames recorded as two fields get the date stamp near their lower edge;
// other frames do not. 1440 x 288 is stamped but has no resolution class.
TEST(VideoOutput, FieldFramesGetTheDateStamp)
{
    // Fixes the time zone so that local time does not depend on the machine; tzset makes the C
    // library read TZ again. The setting stays in force for later tests in the same process.
    setenv("TZ", "UTC0", 1);
    tzset();
    struct Case {
        int w, h;
        bool stamped;
        uint8_t cls;
    } cases[] = {{1440, 240, true, 8}, {1440, 288, true, 0}, {1280, 480, false, 3}};
    for (const Case& c : cases) {
        FakeOwner owner;
        velkor::MemoryPresenter window(c.w, c.h);
        CVideoCtx video(&owner);
        ASSERT_TRUE(video.Prepare(&window));
        const auto& jpeg = MjpegTestFrames::Frame(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h));
        _frame_t f = VideoFrame(jpeg);
        ASSERT_EQ(video.ShowFrame(&f), 0);
        EXPECT_EQ(video.GetResolutionClass(), c.cls);
        // Bright text pixels in the dark left half, in the band above h - 17.
        int bright = 0;
        velkor::Surface* s = video.GetSurface();
        // Searches the surface, not the window. For 1440 x 240 this covers columns 420 to 619 and
        // rows 210 to 239, which is 6000 pixels. The background there is near 64, so a low colour
        // byte above 200 can only come from drawn text.
        for (int y = c.h - 30; y < c.h; ++y)
            for (int x = c.w / 2 - 300; x < c.w / 2 - 100; ++x)
                if ((s->PixelRgb(x, y) & 0xFF) > 200) ++bright;
        if (c.stamped)
            EXPECT_GT(bright, 50) << c.w << "x" << c.h;
        else
            EXPECT_EQ(bright, 0) << c.w << "x" << c.h;
    }
}

TEST(VideoOutput, GpsStatesBecomeMessages)
{
    FakeOwner owner;
    velkor::MemoryPresenter window(640, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    const auto& jpeg = MjpegTestFrames::Frame(640, 480);
    _frame_t f = VideoFrame(jpeg, 3);
    struct Case {
        uint32_t state;
        uint32_t message;  // 0: none besides the position
    } cases[] = {{GPS_STATE_NONE, 0},
                 {GPS_STATE_VALID, WM_GPS_SAMPLE},
                 {GPS_STATE_INVALID, WM_GPS_SAMPLE},
                 {GPS_STATE_CLEAR, WM_GPS_CLEAR}};
    for (const Case& c : cases) {
        // Rebuilds the owner at the same address, so the pointer held by the context stays usable.
        // The destructor frees the payloads of the previous round, and the new object starts with
        // an empty message list.
        owner.~FakeOwner();
        new (&owner) FakeOwner();
        f.gps_state = c.state;
        // The same coordinates go in for every state, so the zeros expected for the invalid state
        // show that the position is dropped there, not that it was never set.
        f.lat = 22.5;
        f.lng = 113.9;
        f.speed = 60;
        f.heading = 90;
        ASSERT_EQ(video.ShowFrame(&f), 0);
        std::vector<Posted> gps;
        for (const Posted& p : owner.posted)
            if (p.message != WM_PLAY_POSITION) gps.push_back(p);
        if (!c.message) {
            EXPECT_TRUE(gps.empty());
            continue;
        }
        ASSERT_EQ(gps.size(), 1u) << c.state;
        EXPECT_EQ(gps[0].message, c.message);
        if (c.message == WM_GPS_SAMPLE) {
            // For a sample, lParam is a pointer to the entry. The gps vector copies only that
            // pointer; the entry still belongs to the owner and is released when the owner is next
            // destroyed.
            const auto* e = reinterpret_cast<const _GpsValEntry*>(gps[0].lParam);
            if (c.state == GPS_STATE_VALID) {
                EXPECT_EQ(e->valid, 1);
                EXPECT_EQ(e->index, 3u);
                EXPECT_DOUBLE_EQ(e->lat, 22.5);
                EXPECT_DOUBLE_EQ(e->heading, 90);
            } else {
                EXPECT_EQ(e->valid, 0);
                EXPECT_EQ(e->lat, 0);
                EXPECT_EQ(e->speed, 0);
            }
        }
    }
}

TEST(VideoOutput, ColourAdjustmentValues)
{
    // Zero input is neutral: brightness 0, contrast and saturation 65536. Contrast -100 gives 0
    // and saturation 100 doubles the neutral value to 131072. Brightness is not mirrored, since 50
    // gives 32768 but -50 gives -32767. A contrast of 65536 comes out as 65536, the same as for 0.
    struct Case {
        int b, c, s;
        int eb, ec, es;
    } cases[] = {
        {0, 0, 0, 0, 65536, 65536},
        {50, -100, 0, 32768, 0, 65536},
        {-50, 65536, 100, -32767, 65536, 131072},
    };
    for (const Case& c : cases) {
        int b = 0, ct = 0, s = 0;
        CVideoCtx::ColorAdjustValues(c.b, c.c, c.s, &b, &ct, &s);
        EXPECT_EQ(b, c.eb);
        EXPECT_EQ(ct, c.ec);
        EXPECT_EQ(s, c.es);
    }
    // The values reach the scaler after a frame.
    FakeOwner owner;
    owner.brightness = 50;
    owner.contrast = -100;
    owner.saturation = 100;
    velkor::MemoryPresenter window(640, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    _frame_t f = VideoFrame(MjpegTestFrames::Frame(640, 480));
    ASSERT_EQ(video.ShowFrame(&f), 0);
    int b = 0, ct = 0, s = 0;
    ASSERT_TRUE(video.GetScalerColorDetails(&b, &ct, &s));
    EXPECT_EQ(b, 32768);
    EXPECT_EQ(ct, 0);
    EXPECT_EQ(s, 131072);
}

// A paused picture redrawn after each change of the adjustment shows that
// change at once, with the same pixels a frame played at that setting gets.
TEST(VideoOutput, RedrawAfterAColourChangeShowsTheNewSetting)
{
    const std::vector<uint8_t>& jpeg = MjpegTestFrames::Frame(640, 480);
    // Collects every third pixel in both directions, 214 x 160 values, for an exact comparison
    // without tolerance.
    auto pixels = [](const velkor::MemoryPresenter& w) {
        std::vector<uint32_t> v;
        for (int y = 0; y < 480; y += 3)
            for (int x = 0; x < 640; x += 3) v.push_back(w.Pixel(x, y));
        return v;
    };
    FakeOwner owner;
    velkor::MemoryPresenter window(640, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    _frame_t f = VideoFrame(jpeg);
    ASSERT_EQ(video.ShowFrame(&f), 0);
    // Baseline taken with all three settings at zero; each later change is measured against it and
    // not against the case before.
    const int plainGrey = Grey(window, 40, 40, 280, 440);

    struct Case {
        // The all-zero case follows three altered ones on purpose: the grey must return to within
        // 1 of the baseline, which fails if adjustments pile up from one repaint to the next.
        int b, c, s;
        int greyChange;  // sign of the change of the dark half's grey
    } cases[] = {{60, 0, 0, 1}, {-60, 0, 0, -1}, {0, -80, 0, -1}, {0, 0, 0, 0}, {30, 40, -100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.b) + " " + std::to_string(c.c) + " " + std::to_string(c.s));
        owner.brightness = c.b;
        owner.contrast = c.c;
        owner.saturation = c.s;
        // No frame is played between the change and this call, so the repaint itself has to pick
        // up the owner's new values.
        video.Repaint();
        const int grey = Grey(window, 40, 40, 280, 440);
        if (c.greyChange > 0) {
            EXPECT_GT(grey, plainGrey + 8);
        } else if (c.greyChange < 0) {
            EXPECT_LT(grey, plainGrey - 8);
        } else {
            EXPECT_NEAR(grey, plainGrey, 1);
        }

        // A second context that has known only this setting provides the reference. Exact equality
        // requires the repaint to start from the unadjusted picture; adjusting pixels already
        // altered by the earlier cases would differ.
        FakeOwner fresh;
        fresh.brightness = c.b;
        fresh.contrast = c.c;
        fresh.saturation = c.s;
        velkor::MemoryPresenter played(640, 480);
        CVideoCtx other(&fresh);
        ASSERT_TRUE(other.Prepare(&played));
        _frame_t g = VideoFrame(jpeg);
        ASSERT_EQ(other.ShowFrame(&g), 0);
        EXPECT_EQ(pixels(window), pixels(played));
    }
}

TEST(VideoOutput, LargePictureRemakesTheSurface)
{
    FakeOwner owner;
    velkor::MemoryPresenter window(1920, 1080, 1920, 1080);
    window.SetFullScreen(true);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    // The surface starts narrower than the 1920 pixels the picture will need, so the checks after
    // the frame can pass only if it was made larger.
    EXPECT_EQ(video.GetSurface()->Width(), 1280);
    const auto& jpeg = MjpegTestFrames::Frame(1920, 1080);
    _frame_t f = VideoFrame(jpeg);
    ASSERT_EQ(video.ShowFrame(&f), 0);
    EXPECT_GE(video.GetSurface()->Width(), video.GetScaledWidth());
    EXPECT_GE(video.GetSurface()->Height(), video.GetScaledHeight());
    EXPECT_EQ(video.GetScaledWidth(), 1920);
}

// The depth is set before Prepare. Prepare accepts both depths; with 24 it is ShowFrame that
// fails, returning 1, leaving a trace and presenting nothing.
TEST(VideoOutput, SurfaceDepths)
{
    for (int depth : {16, 24}) {
        FakeOwner owner;
        velkor::MemoryPresenter window(640, 480);
        CVideoCtx video(&owner);
        video.SetSurfaceDepth(depth);
        ASSERT_TRUE(video.Prepare(&window));
        _frame_t f = VideoFrame(MjpegTestFrames::Frame(640, 480));
        // Has to exist before ShowFrame runs in order to catch the trace written there.
        velkor::TraceCapture traces;
        if (depth == 24) {
            EXPECT_EQ(video.ShowFrame(&f), 1);
            EXPECT_TRUE(traces.Contains("CVideoCtx: Cannot init context!\n"));
            EXPECT_EQ(window.PresentCount(), 0);
        } else {
            ASSERT_EQ(video.ShowFrame(&f), 0);
            EXPECT_EQ(video.GetSurface()->BitsPerPixel(), 16);
            EXPECT_NEAR(Grey(window, 40, 40, 280, 440), 64, 24);
            EXPECT_NEAR(Grey(window, 360, 40, 600, 440), 192, 24);
        }
    }
}

TEST(VideoOutput, RepaintWhileAFrameIsShownDoesNothing)
{
    FakeOwner owner;
    velkor::MemoryPresenter window(640, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    _frame_t f = VideoFrame(MjpegTestFrames::Frame(640, 480));
    int overlaysDuringRepaint = -1;
    bool once = false;
    // The join keeps ShowFrame inside its overlay call until the other thread's Repaint has
    // returned. A Repaint that waited for the frame to finish would therefore hang the test; it
    // has to give up at once.
    owner.duringOverlay = [&] {
        // The later Repaint draws the overlay and enters this hook again; without the guard it
        // would start another thread and overwrite the recorded count.
        if (once) return;
        once = true;
        std::thread ui([&] {
            video.Repaint();
            overlaysDuringRepaint = owner.overlays;
        });
        ui.join();
    };
    ASSERT_EQ(video.ShowFrame(&f), 0);
    EXPECT_EQ(overlaysDuringRepaint, 1);  // the repaint drew nothing
    EXPECT_EQ(window.PresentCount(), 1);
    video.Repaint();  // now it shows the last frame again
    EXPECT_EQ(owner.overlays, 2);
    video.ClearLastFrame();
    EXPECT_FALSE(video.HasLastFrame());
}

// The store the frame came from is overwritten by the next frames while
// the picture stays on screen; a repaint shows the frame as it was shown.
TEST(VideoOutput, RepaintShowsTheFrameAfterItsStoreMovedOn)
{
    FakeOwner owner;
    velkor::MemoryPresenter window(1280, 480);
    CVideoCtx video(&owner);
    ASSERT_TRUE(video.Prepare(&window));
    // A copy, because the test overwrites these bytes below and the frame must point at memory
    // that the test may change.
    std::vector<uint8_t> store = MjpegTestFrames::Frame(1280, 480);
    ASSERT_FALSE(store.empty());
    _frame_t f = VideoFrame(store, 3);
    ASSERT_EQ(video.ShowFrame(&f), 0);

    // The size stays the same, so f.fdata still points at valid memory, but there is no JPEG left
    // in it. A repaint that read through the old pointer could not bring the picture back.
    std::fill(store.begin(), store.end(), uint8_t{0xA5});
    window.Clear();
    // Proves the window is black first, so the greys measured below can only come from the
    // repaint.
    ASSERT_EQ(Grey(window, 100, 100, 500, 400), 0);
    video.Repaint();
    EXPECT_EQ(owner.overlays, 2);
    EXPECT_NEAR(Grey(window, 100, 100, 500, 400), 64, 24);
    EXPECT_NEAR(Grey(window, 780, 100, 1180, 400), 192, 24);
}

// SaveJPEG puts a 440-byte header of its own in front of the frame and drops the frame's SOI and
// leading JFIF segment, while SaveJPEG2 adds nothing to the size.
TEST(SaveJpeg, PlainHeaderBeforeTheFramesOwnSegments)
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    const auto& jpeg = MjpegTestFrames::Frame(320, 240);
    ASSERT_GT(jpeg.size(), 20u);
    // Give the frame the recorder's leading JFIF segment.
    std::vector<uint8_t> recorded = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                                     0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
    // Starts behind the SOI and steps over leading APP0 and comment segments, so that the rebuilt
    // frame has a single JFIF segment. A length field counts itself but not its marker, hence the
    // extra 2: length 16 moves rest from 2 to 20. The bound keeps all four header bytes inside the
    // vector.
    size_t rest = 2;
    while (rest + 4 <= jpeg.size() && jpeg[rest] == 0xFF && (jpeg[rest + 1] == 0xE0 || jpeg[rest + 1] == 0xFE))
        rest += 2 + ((jpeg[rest + 2] << 8) | jpeg[rest + 3]);
    recorded.insert(recorded.end(), jpeg.begin() + static_cast<long>(rest), jpeg.end());

    const std::string path = (dir / "savejpeg.jpg").string();
    ASSERT_TRUE(SaveJPEG(recorded.data(), static_cast<uint32_t>(recorded.size()), path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 440 + recorded.size() - 20);
    // The last four bytes open a Huffman table segment of length 0x01A2 = 418. With its marker
    // that makes 420 bytes, and the 20 before it bring the header to 440.
    const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01,
                            0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xC4, 0x01, 0xA2};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), file.begin()));
    EXPECT_TRUE(std::equal(recorded.begin() + 20, recorded.end(), file.begin() + 440));
    auto decoded = MjpegTestFrames::Decode(file.data(), file.size());
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 320u);

    // A frame without JFIF segment loses only its SOI.
    ASSERT_TRUE(SaveJPEG(jpeg.data(), static_cast<uint32_t>(jpeg.size()), path));
    // The same path is used again, so this size also shows that the earlier file is replaced and
    // not appended to.
    EXPECT_EQ(std::filesystem::file_size(path), 440 + jpeg.size() - 2);
    EXPECT_TRUE(MjpegTestFrames::Decode(jpeg.data(), jpeg.size()).ok);

    // Not a JPEG: nothing written, failure.
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(SaveJPEG(junk, sizeof junk, (dir / "junk.jpg").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "junk.jpg"));

    ASSERT_TRUE(SaveJPEG2(jpeg.data(), static_cast<uint32_t>(jpeg.size()), path));
    EXPECT_EQ(std::filesystem::file_size(path), jpeg.size());
    // A missing directory is reported as failure; it is not created.
    EXPECT_FALSE(SaveJPEG2(jpeg.data(), static_cast<uint32_t>(jpeg.size()), "/nonexistent-dir/x.jpg"));
}

}  // namespace
