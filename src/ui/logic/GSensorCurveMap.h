// The G-sensor graph's samples and their place in the picture, without a
// toolkit: the samples received and the copy the curves are drawn from,
// the current sample that follows the play position, the cursor's x, and
// the curves as line segments in the graph's pixels. CGSensor keeps one
// and draws what it answers.
//
// Values are 1/64 of the raw value limited to -16..16; a value v lies at
// y = trunc(y0 - v) below the base line y0. With 3 or more pixels per
// sample the curves span the window (spacious mode); with fewer they are
// drawn 3 pixels a sample around the current one (dense mode), from where
// that sample was drawn while it stays current. Nothing is drawn at or
// left of x 20. At most 8500 samples are kept, and never more than were
// announced or given. One thread (the UI thread); the window holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/GSensorTrack.h"
#include "media/GSensorHeader.h"

class GSensorCurveMap {
public:
    static constexpr int kMaxSamples = 8500;
    // Curves and cursor start right of this x.
    static constexpr int kLeft = 20;
    // Pixels per sample before the first copy (spacious mode).
    static constexpr double kNoSpacing = 65535.0;

    struct Sample {
        double x = 0, y = 0, z = 0;  // 1/64 of the raw value, limited to -16..16
        int time = 0;                // video frame index
    };
    // A line of one axis (0 x, 1 y, 2 z) from (x0, y0) to (x1, y1).
    struct Segment {
        int axis;
        int x0, y0, x1, y1;
        bool operator==(const Segment&) const = default;
    };
    // The values in g that the readout shows.
    struct Readout {
        double x, y, z;
    };

    GSensorCurveMap();

    static double ScaleRaw(int16_t raw);

    // Announces size / 8 samples (bounded) and makes sample 0 current;
    // true when the header has no samples (the graph is then emptied).
    bool SetHeader(const GSensorHeader& header);
    void SetSamples(const GSensorSampleArray& samples);
    // The received samples become the drawn ones, spread over a window
    // `width` pixels wide.
    void CopySamplesToGraph(int width);

    // The cursor moves to x (truncated) and the current sample follows the
    // play position t (frames). False when there is nothing to redraw
    // (fewer than 2 samples); a t that meets the current sample's time or
    // the next one's sets the readout to the current sample's values.
    bool ShowCurrentSample(double x, int t, std::optional<Readout>* readout);

    // The base line of a window `height` pixels high in a layout mode of
    // the main window (0 large).
    static int BaseLine(int height, int layoutMode);
    bool CursorShown() const { return m_drawnCount != 0 && m_cursorX > kLeft; }
    // The curves of the drawn samples in a window `width` pixels wide; in
    // dense mode it remembers where the current sample was drawn.
    std::vector<Segment> Curves(int y0, int width);

    int ReceivedCount() const { return m_receivedCount; }
    int DrawnCount() const { return m_drawnCount; }
    int CurrentIndex() const { return m_index; }
    int CursorX() const { return m_cursorX; }
    double PixelsPerSample() const { return m_pixelsPerSample; }
    const Sample& ReceivedSample(int i) const { return m_received[size_t(i)]; }

private:
    double Value(int i, int axis) const;
    // The segment of one axis, clipped at kLeft; none when it ends there.
    void AddLine(std::vector<Segment>& out, int axis, int x0, double v0, int x1, double v1, int y0) const;

    std::vector<Sample> m_received;
    std::vector<Sample> m_drawn;
    int m_receivedCount = 0;
    int m_drawnCount = 0;
    int m_index = 0;
    int m_cursorX = 0;
    double m_pixelsPerSample = kNoSpacing;
    // Where the current sample was drawn in the dense mode.
    int m_rememberedIndex = 0;
    int m_rememberedX = 0;
};
