/*
 * Shows recorded values on three axes as curves over a scale strip, with a cursor and a text
 * readout for the current moment. Data passes through two buffers: SetHeader announces a count,
 * SetSamples scales the values into m_received, and CopySamplesToGraph publishes them to m_drawn,
 * from which the curves are plotted. ShowCurrentSample then moves the cursor and the current
 * index. Drawing goes into m_work: Invalidate marks it stale and paintEvent has RenderWork refresh
 * it. The readout band at the top is drawn separately and survives ordinary refreshes.
 */
#include "ui/CGSensor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "engine/EngineMessages.h"
#include "ui/GdiDraw.h"
#include "ui/SkinArt.h"
#include "ui/WindowMessageEvent.h"

namespace {

constexpr uint32_t kAxisColour[3] = {0x0000FF, 0x00FF00, 0xFF8080};
constexpr uint32_t kCursorColour = 0x00FFFF;
constexpr int kBand = 15;  // readout band height
constexpr int kLeft = 20;  // curves and cursor start right of this

// The scale strip: the skin's bitmap 223, or a plain dark strip of its size.
QImage DefaultStrip()
{
    QImage img = velkor::skin::LoadSkinBitmap(223);
    if (img.isNull()) {
        img = QImage(160, 35, QImage::Format_RGB32);
        img.fill(qRgb(0x20, 0x24, 0x30));
    }
    return img;
}

}  // namespace

CGSensor::CGSensor(QWidget* parent, QSize size, const QImage& strip)
    : QDialog(parent), m_received(kMaxSamples), m_drawn(kMaxSamples),
      m_strip(strip.isNull() ? DefaultStrip() : strip.convertToFormat(QImage::Format_RGB32))
{
    setWindowTitle(QStringLiteral("G-SENSOR"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(size);
    // Arial's metrics at 8 points on a 96-dpi screen.
    m_font = QFont(QStringLiteral("Liberation Sans"));
    m_font.setPixelSize(11);
    // A QImage of zero height is null and can't be painted on, hence the minimum of 1. The image
    // keeps this height when the window is resized.
    m_work = QImage(kWorkWidth, std::max(1, size.height()), QImage::Format_RGB32);
    m_work.fill(Qt::black);
}

// The result is a height in pixels, limited to 16 either way, which raw values reach at 1024. The
// readout multiplies it by 0.125, so raw 512 is drawn 8 pixels above the zero line and shown as
// 1.000G.
double CGSensor::ScaleRaw(int16_t raw) { return std::clamp(raw / 64.0, -16.0, 16.0); }

void CGSensor::Invalidate()
{
    m_dirty = true;
    update();
}

void CGSensor::SetBackColor(uint32_t colour)
{
    m_backColor = colour == kSystemColor
                      ? velkor::gdi::RgbToColorRef(QApplication::palette().color(QPalette::Button).rgb())
                      : colour;
    // RenderWork normally leaves the readout band alone, so a new background needs the full
    // redraw, which also sets the readout back to zero.
    m_fullRedraw = true;
    Invalidate();
}

void CGSensor::SetHeader(const GSensorHeader& header)
{
    m_receivedCount = int(std::min<uint32_t>(header.size / GSensorSample::kFileSize, kMaxSamples));
    m_index = 0;
    if (header.size == 0) {
        CopySamplesToGraph();
        Invalidate();
    }
}

void CGSensor::SetSamples(const GSensorSampleArray& samples)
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
    // The count can only shrink here; a longer set has to be announced through SetHeader first.
    m_receivedCount = n;
    Invalidate();
}

void CGSensor::CopySamplesToGraph()
{
    m_drawnCount = m_receivedCount;
    if (m_drawnCount < 1) {
        std::fill(m_drawn.begin(), m_drawn.end(), Sample{});
        return;
    }
    // Uses the width of this moment: 480 pixels and 100 samples give 4.8, and a later resize has
    // no effect until the next copy.
    m_pixelsPerSample = double(width()) / m_drawnCount;
    std::copy_n(m_received.begin(), m_drawnCount, m_drawn.begin());
}

// Expects sample times in ascending order. The readout is redrawn only when t falls exactly on an
// end of the current interval; between samples, and after a jump, the earlier figures stay.
void CGSensor::ShowCurrentSample(double x, int t)
{
    m_cursorX = int(std::trunc(x));
    const int n = m_drawnCount;
    if (n < 2) return;
    auto time = [this](int i) { return m_drawn[size_t(i)].time; };
    if (t < time(0)) {
        m_index = 0;
        Invalidate();
        return;
    }
    const int k = m_index;
    if (k >= 0 && k <= n - 2 && time(k) <= t && t <= time(k + 1)) {
        if (t == time(k) || t == time(k + 1)) {
            const Sample& s = m_drawn[size_t(k)];
            DrawReadout(s.x * 0.125, s.y * 0.125, s.z * 0.125);
            if (k < n - 2 && t == time(k + 1)) m_index = k + 1;
        }
        Invalidate();
        return;
    }
    if (t > time(n - 1)) {
        Invalidate();
        return;
    }
    // Search within 0 .. n - 2: the interval [time(i), time(i + 1)] that holds t.
    int i = 0;
    // With times 0, 10, 20, 30 and t = 25 the loop stops at i = 2. On a shared boundary such as t
    // = 10 the earlier interval, i = 0, wins.
    for (int steps = 0; steps < n && i < n - 2; ++steps) {
        if (time(i) <= t && t <= time(i + 1)) break;
        ++i;
    }
    m_index = i;
    Invalidate();
}

void CGSensor::ClearReadout()
{
    QPainter p(&m_work);
    const QColor back = velkor::gdi::ColorRefToRgb(m_backColor);
    // A pending full redraw would bring the zero readout back.
    if (m_fullRedraw) {
        p.fillRect(QRect(0, 0, kWorkWidth, m_work.height()), back);
        m_fullRedraw = false;
    }
    p.fillRect(QRect(0, 0, kWorkWidth, kBand), back);
    m_readout.clear();
    Invalidate();
}

void CGSensor::DrawReadout(double x, double y, double z)
{
    QPainter p(&m_work);
    p.fillRect(QRect(0, 0, kWorkWidth, kBand), velkor::gdi::ColorRefToRgb(m_backColor));
    p.setFont(m_font);
    m_readout.clear();
    const double values[3] = {x, y, z};
    const char* labels[3] = {"X :", "Y :", "Z :"};
    for (int a = 0; a < 3; ++a) {
        // Columns start at 20, 120 and 220. For x = -1.25 the label is at 20, the minus at 36 and
        // 1.250G at 42, so the digits don't shift when the sign changes.
        const int base = 20 + 100 * a;
        const double v = values[a];
        // Locale-free: a point whatever the C locale says.
        const QString magnitude = QString::number(std::fabs(v), 'f', 3) + QStringLiteral("G");
        const ReadoutText texts[3] = {{base, QString::fromLatin1(labels[a]), kAxisColour[a]},
                                      {base + 16, v < 0 ? QStringLiteral("-") : QStringLiteral("+"), kAxisColour[a]},
                                      {base + 22, magnitude, kAxisColour[a]}};
        p.setPen(velkor::gdi::ColorRefToRgb(kAxisColour[a]));
        for (const ReadoutText& t : texts) {
            p.drawText(QRect(t.x, 0, 200, kBand), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.text);
            m_readout.push_back(t);
        }
    }
}

void CGSensor::CurveLine(int x0, double v0, int x1, double v1, int y0, int axis)
{
    if (x1 <= kLeft) return;
    x0 = std::max(x0, kLeft);
    const QPoint from(x0, int(std::trunc(y0 - v0))), to(x1, int(std::trunc(y0 - v1)));
    // OR-ing makes crossing curves mix, so no axis hides another: 0x0000FF over 0x00FF00 gives
    // 0x00FFFF.
    velkor::gdi::GdiLine(m_work, from, to, velkor::gdi::ColorRefToRgb(kAxisColour[axis]),
                         QPainter::RasterOp_SourceOrDestination);
}

void CGSensor::DrawCurves(int y0, int n)
{
    if (n < 2) return;
    auto value = [this](int i, int axis) {
        const Sample& s = m_drawn[size_t(i)];
        return axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    };
    const double p = m_pixelsPerSample;
    // From 3 pixels per sample up, the whole set is spread over the width. At 4.8 and 100 samples
    // the last one lies at x = 475 and is held flat to 479.
    if (p >= 3.0) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int i = 1; i < n; ++i)
                CurveLine(int(std::trunc((i - 1) * p)), value(i - 1, axis), int(std::trunc(i * p)), value(i, axis), y0,
                          axis);
            const int xl = int(std::trunc((n - 1) * p));
            CurveLine(xl, value(n - 1, axis), int(std::trunc(xl + p)), value(n - 1, axis), y0, axis);
        }
        return;
    }
    // Dense: 3 pixels per sample around the current one.
    const int k = std::clamp(m_index, 0, n - 1);
    // While the same sample stays current the curves keep their place and only the cursor moves;
    // when the index changes they are anchored at the cursor again. With the anchor at 200, the
    // next sample is at 203 and the previous one at 197.
    const int start = m_rememberedIndex == k ? m_rememberedX : m_cursorX;
    const int w = width();
    for (int axis = 0; axis < 3; ++axis) {
        int x = start;
        for (int j = k; x + 6 < w && j < n - 1; ++j, x += 3)
            CurveLine(x, value(j, axis), x + 3, value(j + 1, axis), y0, axis);
    }
    if (m_rememberedIndex != k) {
        m_rememberedIndex = k;
        m_rememberedX = m_cursorX;
    }
    for (int axis = 0; axis < 3; ++axis) {
        int x = m_rememberedX;
        for (int j = k; x - 6 > 0 && j > 0; --j, x -= 3)
            CurveLine(x - 3, value(j - 1, axis), x, value(j, axis), y0, axis);
    }
}

void CGSensor::RenderWork()
{
    m_dirty = false;
    const QColor back = velkor::gdi::ColorRefToRgb(m_backColor);
    if (m_fullRedraw) {
        QPainter p(&m_work);
        p.fillRect(QRect(0, 0, kWorkWidth, height()), back);
        // DrawReadout opens its own painter on m_work, and a QImage takes only one at a time.
        p.end();
        m_fullRedraw = false;
        DrawReadout(0, 0, 0);
    }
    const int h = height();
    const int y0 = m_layoutMode == 0 ? h / 2 - 5 : h / 2 + 7;
    {
        QPainter p(&m_work);
        p.fillRect(QRect(0, kBand, kWorkWidth, m_work.height() - kBand), back);
        const int w = m_strip.width();
        p.drawImage(0, kBand, m_strip);
        // Later copies leave out the strip's first 20 columns: a strip 160 wide is repeated every
        // 140 pixels from x = 160, as far as whole copies fit. A width of 20 or less would make
        // the divisor zero or negative.
        if (w > 20) {
            const int copies = (kWorkWidth - w) / (w - 20);
            for (int i = 0; i < copies; ++i)
                p.drawImage(w + i * (w - 20), kBand, m_strip, 20, 0, w - 20, m_strip.height());
        }
    }
    if (m_drawnCount != 0 && m_cursorX > kLeft)
        velkor::gdi::GdiLine(m_work, {m_cursorX, 50}, {m_cursorX, kBand}, velkor::gdi::ColorRefToRgb(kCursorColour));
    DrawCurves(y0, m_drawnCount);
}

void CGSensor::paintEvent(QPaintEvent* event)
{
    if (m_dirty) RenderWork();
    QPainter p(this);
    const QRect r = event->rect();
    // The window can be larger than m_work and is marked opaque, so whatever the image doesn't
    // cover has to be filled here.
    p.fillRect(r, velkor::gdi::ColorRefToRgb(m_backColor));
    p.drawImage(r.intersected(m_work.rect()), m_work, r.intersected(m_work.rect()));
}

void CGSensor::closeEvent(QCloseEvent* event)
{
    // Closing is left to the owner, which gets a posted message handled later by the event loop;
    // without a parent widget the window stays open.
    event->ignore();
    if (QWidget* owner = parentWidget())
        QCoreApplication::postEvent(owner, new WindowMessageEvent(WM_GSENSOR_CLOSED, 0, 0));
}

void CGSensor::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Escape leaves the window alone too: only the main window closes it.
void CGSensor::reject() {}
