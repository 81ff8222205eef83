/*
 * Keeps the graph in an off-screen picture and brings it up to date lazily: the setters change the
 * curve map or a colour and mark the picture dirty, and the next paint renders it before copying
 * it out. The readout band, the top 15 rows, stands apart: it is drawn as soon as values arrive,
 * and rendering starts below it unless a full redraw is pending, which clears it and writes zeros.
 * Samples reach the curves only through the copy step, so a caller sends the header, then the
 * samples, then asks for the copy.
 */
#include "ui/widgets/CGSensor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/EngineMessages.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/WindowMessageEvent.h"

namespace {

// Indexed by axis, for the readout and the curve segments alike. The byte order is 0x00BBGGRR, so
// 0x0000FF is red and 0xFF8080 light blue.
constexpr uint32_t kAxisColour[3] = {0x0000FF, 0x00FF00, 0xFF8080};
constexpr uint32_t kCursorColour = 0x00FFFF;
constexpr int kBand = 15;  // readout band height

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
    : QDialog(parent), m_strip(strip.isNull() ? DefaultStrip() : strip.convertToFormat(QImage::Format_RGB32))
{
    setWindowTitle(QStringLiteral("G-SENSOR"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(size);
    // Arial's metrics at 8 points on a 96-dpi screen.
    m_font = QFont(QStringLiteral("Liberation Sans"));
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
    m_font.setPixelSize(11);
    // The height is fixed here and not changed on a resize. At least one row is kept because a
    // QImage without rows is null and cannot be painted on.
    m_work = QImage(kWorkWidth, std::max(1, size.height()), QImage::Format_RGB32);
    m_work.fill(Qt::black);
}

void CGSensor::Invalidate()
{
    m_dirty = true;
    update();
}

void CGSensor::SetBackColor(uint32_t colour)
{
    // The system colour is looked up now, so a later palette change shows only after another call.
    m_backColor = colour == kSystemColor
                      ? velkor::gdi::RgbToColorRef(QApplication::palette().color(QPalette::Button).rgb())
                      : colour;
    // An ordinary render leaves the readout band alone, so without this flag the band would keep
    // the old background.
    m_fullRedraw = true;
    Invalidate();
}

void CGSensor::SetHeader(const GSensorHeader& header)
{
    if (m_map.SetHeader(header)) {
        CopySamplesToGraph();
        Invalidate();
    }
}

void CGSensor::SetSamples(const GSensorSampleArray& samples)
{
    m_map.SetSamples(samples);
    Invalidate();
}

// Requests no repaint itself. Called straight after SetSamples, it is covered by the paint already
// queued there. The width is the window's at the time of the call.
void CGSensor::CopySamplesToGraph() { m_map.CopySamplesToGraph(width()); }

void CGSensor::ShowCurrentSample(double x, int t)
{
    // Three outcomes: false changes nothing, true without a readout redraws the graph but keeps
    // the old values in the band, and true with a readout writes the new ones first.
    std::optional<GSensorCurveMap::Readout> readout;
    if (!m_map.ShowCurrentSample(x, t, &readout)) return;
    if (readout) DrawReadout(readout->x, readout->y, readout->z);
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
        const int base = 20 + 100 * a;
        // The sign is taken before rounding.
        const double v = values[a];
        // Locale-free: a point whatever the C locale says.
        const QString magnitude = QString::number(std::fabs(v), 'f', 3) + QStringLiteral("G");
        // The sign has a column of its own so the digits do not shift when it changes. For Y =
        // -0.5 the base is 120: the label stands at 120, "-" at 136 and "0.500G" at 142. Zero gets
        // "+", and -0.0002 reads "-0.000G".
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

void CGSensor::DrawCurves(int y0)
{
    // OR-ing mixes colours where curves cross: red over green gives yellow. It also means the
    // curves must be drawn last, over the finished background, strip and cursor.
    for (const GSensorCurveMap::Segment& line : m_map.Curves(y0, width()))
        velkor::gdi::GdiLine(m_work, QPoint(line.x0, line.y0), QPoint(line.x1, line.y1),
                             velkor::gdi::ColorRefToRgb(kAxisColour[line.axis]),
                             QPainter::RasterOp_SourceOrDestination);
}

void CGSensor::RenderWork()
{
    m_dirty = false;
    const QColor back = velkor::gdi::ColorRefToRgb(m_backColor);
    if (m_fullRedraw) {
        QPainter p(&m_work);
        p.fillRect(QRect(0, 0, kWorkWidth, height()), back);
        // DrawReadout opens its own painter on the same picture, and Qt allows only one at a time.
        p.end();
        m_fullRedraw = false;
        DrawReadout(0, 0, 0);
    }
    const int y0 = GSensorCurveMap::BaseLine(height(), m_layoutMode);
    {
        // The scope ends this painter before lines are drawn on the same picture below.
        QPainter p(&m_work);
        p.fillRect(QRect(0, kBand, kWorkWidth, m_work.height() - kBand), back);
        const int w = m_strip.width();
        p.drawImage(0, kBand, m_strip);
        if (w > 20) {
            // Copies leave out the strip's first 20 columns. A strip 160 wide gives (1280 - 160) /
            // 140 = 8 copies, at 160, 300 and so on to 1140, ending exactly at 1280. The test
            // above keeps the divisor positive.
            const int copies = (kWorkWidth - w) / (w - 20);
            for (int i = 0; i < copies; ++i)
                p.drawImage(w + i * (w - 20), kBand, m_strip, 20, 0, w - 20, m_strip.height());
        }
    }
    if (m_map.CursorShown())
        velkor::gdi::GdiLine(m_work, {m_map.CursorX(), 50}, {m_map.CursorX(), kBand},
                             velkor::gdi::ColorRefToRgb(kCursorColour));
    DrawCurves(y0);
}

void CGSensor::paintEvent(QPaintEvent* event)
{
    if (m_dirty) RenderWork();
    QPainter p(this);
    const QRect r = event->rect();
    // The window is marked opaque, so Qt clears nothing; this fill covers what lies beyond the
    // work picture when the window is larger than it.
    p.fillRect(r, velkor::gdi::ColorRefToRgb(m_backColor));
    p.drawImage(r.intersected(m_work.rect()), m_work, r.intersected(m_work.rect()));
}

void CGSensor::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. The event posted below belongs to Qt's queue and
    // is delivered after this handler has returned.
    event->ignore();
    if (QWidget* owner = parentWidget())
        QCoreApplication::postEvent(owner, new WindowMessageEvent(WM_GSENSOR_CLOSED, 0, 0));
}

void CGSensor::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Escape leaves the window alone too: only the main window closes it.
void CGSensor::reject() {}
