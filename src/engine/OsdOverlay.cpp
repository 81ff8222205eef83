/*
 * Adds to each shown frame what belongs over it: an armed snapshot is written first, then the
 * speed label is drawn. A request stores its path under the mutex and sets one flag per channel;
 * the next drawing of a channel finds its flag, tries the write and clears the flag. Both
 * DrawOverlay forms share these steps and differ in the text: the surface form replays pixels kept
 * from an earlier frame while nothing they depend on has changed, the canvas form draws anew.
 */
#include "engine/OsdOverlay.h"

#include "engine/OsdCanvas.h"
#include "engine/SurfaceCanvas.h"

std::string OsdOverlay::SpeedLabel(int v)
{
    // Value 2 is entry 0 and value 6 is entry 4, "X1/2". Normal speed has the value 1, which gives
    // an empty string and so no label.
    static const char* const kLabels[] = {"X2", "X3", "X4", "X5", "X1/2", "X1/3", "X1/4", "X1/5"};
    return v >= 2 && v <= 9 ? kLabels[v - 2] : "";
}

// An inch has 720 tenths of a point. Multiplying first leaves one rounding at the end: 168 * 96 =
// 16128, / 720 = 22.
int OsdOverlay::OsdFontPixels(int tenths, int dpi) { return tenths * dpi / 720; }

int OsdOverlay::RequestSnapshot(int mode, int v2, int v3, const std::string& path)
{
    // A request made while just one channel is still armed is accepted: it replaces the path and
    // arms both again.
    if ((m_armed[0].load() && m_armed[1].load()) || path.empty()) return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode;
        m_value2 = v2;
        m_value3 = v3;
        m_path = path;
    }
    // Armed only after the path is stored, so a drawing thread that sees its flag set finds the
    // new path.
    m_armed[1].store(1);
    m_armed[0].store(1);
    return 1;
}

bool OsdOverlay::IsArmed(int channel) const { return channel >= 0 && channel < 2 && m_armed[channel].load() != 0; }

std::string OsdOverlay::LastSnapshotName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastName;
}

SnapshotWriter::Result OsdOverlay::LastSnapshotResult() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastResult;
}

OsdOverlay::SnapshotTaken OsdOverlay::TakeArmedSnapshot(int channel, velkor::Surface* surface, const _frame_t* frame,
                                                        int cx, int cy, const Settings& settings)
{
    SnapshotTaken taken;
    if (channel < 0 || channel >= 2 || !m_armed[channel].load()) return taken;
    std::string path;
    {
        // The path is copied so that the file is written without holding the mutex, and the UI
        // thread's calls need not wait for the disk.
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_path;
    }
    if (frame && surface) {
        SnapshotWriter::View view;
        view.channelMode = settings.channelMode;
        view.pictureWidth = settings.pictureWidth;
        view.pictureHeight = settings.pictureHeight;
        taken.taken = true;
        taken.result = SnapshotWriter::Write(surface, *frame, path, cx, cy, view, &taken.name, &taken.error);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastName = taken.name;
        m_lastResult = taken.result;
    }
    // Cleared even when frame or surface was null: the request then lapses for this channel, with
    // taken still false.
    m_armed[channel].store(0);
    return taken;
}

// The label starts 60 pixels before the picture's right edge, or before its middle when the left
// half is shown: a width of 704 gives x = 644 or 292. Without a label x and y are left as they
// were.
bool OsdOverlay::LabelPlace(int speedValue, const Settings& settings, std::string* label, int* x, int* y)
{
    *label = SpeedLabel(speedValue);
    if (label->empty()) return false;
    *x = settings.channelMode == 1 ? settings.displayWidth / 2 - 60 : settings.displayWidth - 60;
    *y = (settings.pictureWidth < 640 || settings.pictureHeight < 480) ? 4 : 16;
    return true;
}

void OsdOverlay::DrawOverlay(int channel, velkor::Surface* surface, const _frame_t* frame, int speedValue, int cx,
                             int cy, const Settings& settings, SnapshotTaken* taken)
{
    const SnapshotTaken snapshot = TakeArmedSnapshot(channel, surface, frame, cx, cy, settings);
    if (taken) *taken = snapshot;
    std::string label;
    int x = 0, y = 0;
    if (!surface || !LabelPlace(speedValue, settings, &label, &x, &y)) return;
    const int pixelHeight = OsdFontPixels(settings.osdFontTenths);
    SurfaceCanvas canvas(surface, m_rasteriser);
    if (channel < 0 || channel >= 2) {
        DrawOutlinedText(canvas, x, y, label, kLabelColour, 1, pixelHeight, settings);
        return;
    }
    LabelCache& c = m_labelCache[channel];
    // Whatever changes the label's pixels must be compared here. Colour, outline distance and
    // weight are constants, and the rasteriser is set before drawing starts, so they are left out.
    const bool same = c.valid && c.label == label && c.x == x && c.y == y && c.pixelHeight == pixelHeight &&
                      c.rotate180 == settings.rotate180 && c.displayWidth == settings.displayWidth &&
                      c.displayHeight == settings.displayHeight && c.surfaceWidth == surface->Width() &&
                      c.surfaceHeight == surface->Height() && c.bitsPerPixel == surface->BitsPerPixel();
    if (same) {
        canvas.Replay(c.pixels);
        return;
    }
    // Invalid until the recording is complete, so that an exception on the way cannot leave half a
    // label to be replayed.
    c.valid = false;
    c.pixels.clear();
    canvas.RecordInto(&c.pixels);
    DrawOutlinedText(canvas, x, y, label, kLabelColour, 1, pixelHeight, settings);
    c.label = label;
    c.x = x;
    c.y = y;
    c.pixelHeight = pixelHeight;
    c.rotate180 = settings.rotate180;
    c.displayWidth = settings.displayWidth;
    c.displayHeight = settings.displayHeight;
    c.surfaceWidth = surface->Width();
    c.surfaceHeight = surface->Height();
    c.bitsPerPixel = surface->BitsPerPixel();
    c.valid = true;
}

// A null surface stops only the snapshot here; the text still goes to the canvas.
void OsdOverlay::DrawOverlay(int channel, velkor::Surface* surface, OsdCanvas& canvas, const _frame_t* frame,
                             int speedValue, int cx, int cy, const Settings& settings, SnapshotTaken* taken)
{
    const SnapshotTaken snapshot = TakeArmedSnapshot(channel, surface, frame, cx, cy, settings);
    if (taken) *taken = snapshot;
    std::string label;
    int x = 0, y = 0;
    if (!LabelPlace(speedValue, settings, &label, &x, &y)) return;
    DrawOutlinedText(canvas, x, y, label, kLabelColour, 1, OsdFontPixels(settings.osdFontTenths), settings);
}

void OsdOverlay::DrawOutlinedText(OsdCanvas& canvas, int x, int y, const std::string& text, uint32_t colour, int d,
                                  int pixelHeight, const Settings& settings)
{
    // Set before the first pass, since the turn applies only to text drawn after it. The outline
    // offsets are symmetric, so they surround the turned text equally.
    if (settings.rotate180) canvas.SetRotate180(settings.displayWidth, settings.displayHeight);
    const int around[8][2] = {{-d, -d}, {0, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {0, d}, {d, d}};
    for (const auto& o : around) canvas.TextOut(x + o[0], y + o[1], text, 0x000000, pixelHeight, 700);
    canvas.TextOut(x, y, text, colour, pixelHeight, 700);
}
