// Sample window and curve mapping of the G-sensor graph; see GSensorCurveMap.h.
#include "ui/logic/GSensorCurveMap.h"

#include <algorithm>
#include <cmath>

GSensorCurveMap::GSensorCurveMap() : m_received(kMaxSamples), m_drawn(kMaxSamples) {}

// Dividing by 64.0 keeps the fraction: raw 100 gives 1.5625, and raw 1024 or more gives 16.
double GSensorCurveMap::ScaleRaw(int16_t raw) { return std::clamp(raw / 64.0, -16.0, 16.0); }

bool GSensorCurveMap::SetHeader(const GSensorHeader& header)
{
    m_receivedCount = int(std::min<uint32_t>(header.size / GSensorSample::kFileSize, kMaxSamples));
    m_index = 0;
    return header.size == 0;
}

// Call it after SetHeader, whose count caps the copy. The count then drops to what was really
// copied, so a second call without a new header can't raise it again.
void GSensorCurveMap::SetSamples(const GSensorSampleArray& samples)
{
    // Never more than announced, given, or held.
    const int n = std::min({m_receivedCount, int(std::min<size_t>(samples.size(), kMaxSamples)), kMaxSamples});
    for (int i = 0; i < n; ++i) {
        Sample& s = m_received[size_t(i)];
        s.time = samples[size_t(i)].frameIndex;
        s.x = ScaleRaw(samples[size_t(i)].x);
        s.y = ScaleRaw(samples[size_t(i)].y);
        s.z = ScaleRaw(samples[size_t(i)].z);
    }
    m_receivedCount = n;
}

void GSensorCurveMap::CopySamplesToGraph(int width)
{
    m_drawnCount = m_receivedCount;
    if (m_drawnCount < 1) {
        std::fill(m_drawn.begin(), m_drawn.end(), Sample{});
        return;
    }
    // The count is at least 1 here. A width of 1000 with 200 samples gives 5.0 (spacious), with
    // 1000 samples 1.0 (dense).
    m_pixelsPerSample = double(width) / m_drawnCount;
    std::copy_n(m_received.begin(), m_drawnCount, m_drawn.begin());
}

bool GSensorCurveMap::ShowCurrentSample(double x, int t, std::optional<Readout>* readout)
{
    m_cursorX = int(std::trunc(x));
    const int n = m_drawnCount;
    if (n < 2) return false;
    auto time = [this](int i) { return m_drawn[size_t(i)].time; };
    if (t < time(0)) {
        m_index = 0;
        return true;
    }
    const int k = m_index;
    // The usual case in playback: t is still in the current interval. The index is checked against
    // n because a new copy may hold fewer samples.
    if (k >= 0 && k <= n - 2 && time(k) <= t && t <= time(k + 1)) {
        if (t == time(k) || t == time(k + 1)) {
            const Sample& s = m_drawn[size_t(k)];
            // A scaled value is raw / 64, so an eighth of it is raw / 512: raw 512 reads as 1 g.
            if (readout) *readout = Readout{s.x * 0.125, s.y * 0.125, s.z * 0.125};
            // The step comes after the readout and stops at n - 2, so that time(k + 1) exists on
            // the next call.
            if (k < n - 2 && t == time(k + 1)) m_index = k + 1;
        }
        return true;
    }
    if (t > time(n - 1)) return true;
    // Search within 0 .. n - 2: the interval [time(i), time(i + 1)] that holds t.
    int i = 0;
    // With times 0, 10, 20, 30 and t = 25 the search ends at i = 2. The readout is left untouched
    // on this path.
    for (int steps = 0; steps < n && i < n - 2; ++steps) {
        if (time(i) <= t && t <= time(i + 1)) break;
        ++i;
    }
    m_index = i;
    return true;
}

int GSensorCurveMap::BaseLine(int height, int layoutMode) { return layoutMode == 0 ? height / 2 - 5 : height / 2 + 7; }

double GSensorCurveMap::Value(int i, int axis) const
{
    const Sample& s = m_drawn[size_t(i)];
    return axis == 0 ? s.x : axis == 1 ? s.y : s.z;
}

void GSensorCurveMap::AddLine(std::vector<Segment>& out, int axis, int x0, double v0, int x1, double v1, int y0) const
{
    if (x1 <= kLeft) return;
    out.push_back({axis, std::max(x0, kLeft), int(std::trunc(y0 - v0)), x1, int(std::trunc(y0 - v1))});
}

std::vector<GSensorCurveMap::Segment> GSensorCurveMap::Curves(int y0, int width)
{
    std::vector<Segment> out;
    const int n = m_drawnCount;
    if (n < 2) return out;
    const double p = m_pixelsPerSample;
    if (p >= 3.0) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int i = 1; i < n; ++i)
                AddLine(out, axis, int(std::trunc((i - 1) * p)), Value(i - 1, axis), int(std::trunc(i * p)),
                        Value(i, axis), y0);
            // The last sample has no successor, so a level line fills its place: with p = 5 and n
            // = 200 from x 995 to 1000.
            const int xl = int(std::trunc((n - 1) * p));
            AddLine(out, axis, xl, Value(n - 1, axis), int(std::trunc(xl + p)), Value(n - 1, axis), y0);
        }
        return out;
    }
    // Dense: 3 pixels per sample around the current one.
    const int k = std::clamp(m_index, 0, n - 1);
    // While the sample stays current, the curve stands still and only the cursor moves. Both
    // halves start at this x: the remembered x is updated between them.
    const int start = m_rememberedIndex == k ? m_rememberedX : m_cursorX;
    for (int axis = 0; axis < 3; ++axis) {
        int x = start;
        for (int j = k; x + 6 < width && j < n - 1; ++j, x += 3)
            AddLine(out, axis, x, Value(j, axis), x + 3, Value(j + 1, axis), y0);
    }
    if (m_rememberedIndex != k) {
        m_rememberedIndex = k;
        m_rememberedX = m_cursorX;
    }
    for (int axis = 0; axis < 3; ++axis) {
        int x = m_rememberedX;
        // Runs backwards from the current sample, so each segment's left end is the earlier
        // sample.
        for (int j = k; x - 6 > 0 && j > 0; --j, x -= 3)
            AddLine(out, axis, x - 3, Value(j - 1, axis), x, Value(j, axis), y0);
    }
    return out;
}
