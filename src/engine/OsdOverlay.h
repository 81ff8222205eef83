// The engine control's drawing over each shown frame: a pending snapshot of
// the frame, then the playback speed label ("X2" .. "X5", "X1/2" .. "X1/5")
// in green with a black outline in the picture's top right corner, turned
// by 180 degrees with the picture.
//
// The engine control keeps one OsdOverlay and forwards to it:
//   RequestSnapshot (UI thread): answers 1 or 0; on 1 the control repaints
//     its video outputs so that a paused picture is drawn again;
//   DrawOverlay (the drawing thread, under the video output's lock) with
//     the locked surface and its current display settings; it tells the
//     caller what became of a snapshot it took (the engine control reports
//     one that wrote nothing to the window).
//
// The surface form keeps the speed label of each channel drawn once: the
// pixels its nine passes wrote are kept and written again on later frames
// until the label, its font height, place, turn, the display size or the
// surface's size and depth change. A channel's cache is touched only by the
// drawing of that channel, which its video output's lock serialises.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/SnapshotWriter.h"
#include "engine/SurfaceCanvas.h"
#include "media/FrameRecord.h"
#include "platform/Surface.h"

class OsdCanvas;
class TextRasteriser;

class OsdOverlay {
public:
    static constexpr uint32_t kLabelColour = 0x00FF00;  // green
    static constexpr int kDefaultFontTenths = 168;
    static constexpr int kScreenDpi = 96;

    struct Settings {
        int channelMode = 0;  // 0 whole frame, 1 left half, 2 right half
        bool rotate180 = false;
        uint32_t pictureWidth = 0;  // the drawing surface's picture size
        uint32_t pictureHeight = 0;
        int displayWidth = 0;  // the scaled picture on the surface
        int displayHeight = 0;
        int osdFontTenths = kDefaultFontTenths;
    };

    // What the drawing of one frame did with a pending snapshot.
    struct SnapshotTaken {
        bool taken = false;  // a snapshot was due and tried
        SnapshotWriter::Result result = SnapshotWriter::kNothing;
        int error = 0;     // with kNothing: the failed write's error number, or 0
        std::string name;  // the file name written or tried
    };

    // "X2".."X5", "X1/2".."X1/5" for speed values 2 to 9, else "".
    static std::string SpeedLabel(int speedValue);
    // The font's pixel height for a height in tenths of a point on a screen
    // of dpi dots per inch (168 at 96 dpi: 22).
    static int OsdFontPixels(int tenths, int dpi = kScreenDpi);

    // Arms both channels; 0 while both are still armed or for an empty
    // path. v2 and v3 are kept, not used.
    int RequestSnapshot(int mode, int v2, int v3, const std::string& path);
    bool IsArmed(int channel) const;
    // The file name the last snapshot was written to.
    std::string LastSnapshotName() const;
    SnapshotWriter::Result LastSnapshotResult() const;

    // DrawOverlay into the surface; the canvas form draws the text through
    // the given canvas (the surface is still used for the snapshot).
    void DrawOverlay(int channel, velkor::Surface* surface, const _frame_t* frame, int speedValue, int cx, int cy,
                     const Settings& settings, SnapshotTaken* taken = nullptr);
    void DrawOverlay(int channel, velkor::Surface* surface, OsdCanvas& canvas, const _frame_t* frame, int speedValue,
                     int cx, int cy, const Settings& settings, SnapshotTaken* taken = nullptr);

    // Text with a black outline at distance d (eight neighbours first).
    static void DrawOutlinedText(OsdCanvas& canvas, int x, int y, const std::string& text, uint32_t colour, int d,
                                 int pixelHeight, const Settings& settings);

    // The text source of the surface form (nullptr: the FreeType one). Set
    // before drawing starts; not owned.
    void SetTextRasteriser(TextRasteriser* rasteriser) { m_rasteriser = rasteriser; }

private:
    struct LabelCache {
        bool valid = false;
        std::string label;
        int x = 0, y = 0, pixelHeight = 0;
        bool rotate180 = false;
        int displayWidth = 0, displayHeight = 0;
        int surfaceWidth = 0, surfaceHeight = 0, bitsPerPixel = 0;
        std::vector<SurfaceCanvas::Pixel> pixels;
    };

    SnapshotTaken TakeArmedSnapshot(int channel, velkor::Surface* surface, const _frame_t* frame, int cx, int cy,
                                    const Settings& settings);
    static bool LabelPlace(int speedValue, const Settings& settings, std::string* label, int* x, int* y);

    TextRasteriser* m_rasteriser = nullptr;
    LabelCache m_labelCache[2];

    std::atomic<int> m_armed[2] = {0, 0};
    mutable std::mutex m_mutex;
    int m_mode = 0;
    int m_value2 = 0;
    int m_value3 = 0;
    std::string m_path;
    std::string m_lastName;
    SnapshotWriter::Result m_lastResult = SnapshotWriter::kNothing;
};
