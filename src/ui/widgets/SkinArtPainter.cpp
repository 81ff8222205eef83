// Drawing of the built-in skin art; see SkinArtPainter.h. Glyphs and
// letters are drawn from vector outlines (no fonts), so the pictures do not
// depend on what the build machine has installed.
#include "ui/widgets/SkinArtPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace velkor::skin {

namespace {

// Strips() ties a bitmap id to one of these and DrawGlyph sends each to its drawing function.
// DrawGlyph's switch has no default, so a value added here without a case there gives buttons with
// an empty face.
enum class Glyph {
    Stop,
    Exit,
    Pause,
    Play,
    Save,
    Minimise,
    Fast,
    Slow,
    ToolBox,
    Open,
    ViewLarge,
    ViewMedium,
    ViewSmall,
    Delete,
    Map,
    GSensor,
    Unlock,
    Kmh,
    Mph,
    Repair,
    Dock,
    Kml,
    Rotate,
    Repeat,
    RepeatOn,
    Colour,
    Reset,
    Snapshot,
};

struct StripInfo {
    // Width of the whole strip, all four frames together: 180 means frames of 45 px. PaintStrip
    // divides by 4, so keep it a multiple of 4 or the last columns stay unpainted.
    int width;
    int height;
    Glyph glyph;
};

// Button strips: four frames each. The rows of the main window place the
// transport and file buttons 45 px apart, the title buttons, view sizes and
// tool buttons 24 or 25 px apart; the strips are sized to match.
const std::map<unsigned, StripInfo>& Strips()
{
    // Built on the first call and shared from then on. SkinArtTable takes the ids and sizes of the
    // strips from here, and PaintSkinArt looks here before its own switch, so a new strip needs no
    // entry in either.
    static const std::map<unsigned, StripInfo> strips = {
        {149, {180, 24, Glyph::Stop}},      {151, {96, 24, Glyph::Exit}},      {152, {180, 24, Glyph::Pause}},
        {153, {180, 24, Glyph::Play}},      {154, {180, 24, Glyph::Save}},     {155, {96, 24, Glyph::Minimise}},
        {159, {180, 24, Glyph::Fast}},      {160, {180, 24, Glyph::Slow}},     {161, {180, 24, Glyph::ToolBox}},
        {162, {180, 24, Glyph::Open}},      {177, {96, 16, Glyph::ViewLarge}}, {178, {96, 16, Glyph::ViewMedium}},
        {179, {96, 16, Glyph::ViewSmall}},  {189, {180, 24, Glyph::Delete}},   {195, {96, 24, Glyph::Map}},
        {196, {96, 24, Glyph::GSensor}},    {198, {96, 24, Glyph::Unlock}},    {202, {144, 16, Glyph::Kmh}},
        {203, {144, 16, Glyph::Mph}},       {204, {96, 24, Glyph::Repair}},    {224, {100, 16, Glyph::Dock}},
        {246, {96, 24, Glyph::Kml}},        {256, {96, 24, Glyph::Rotate}},    {257, {96, 24, Glyph::Repeat}},
        {258, {96, 24, Glyph::RepeatOn}},   {273, {96, 24, Glyph::Colour}},    {274, {180, 24, Glyph::Reset}},
        {1005, {180, 24, Glyph::Snapshot}},
    };
    return strips;
}

// ---- small vector letters (a 4 x 6 grid, y down) ----

const std::map<char, std::vector<std::vector<QPointF>>>& StrokeFont()
{
    // Each letter is a list of polylines, and each polyline a list of points joined in order. A
    // closed shape such as O repeats its first point at the end. Only the characters listed here
    // can be drawn.
    static const std::map<char, std::vector<std::vector<QPointF>>> font = {
        {'K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 4}}, {{1.4, 2.9}, {4, 6}}}},
        {'M', {{{0, 6}, {0, 0}, {2, 3.6}, {4, 0}, {4, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
        {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'G', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3}, {2, 3}}}},
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'/', {{{0.5, 6}, {3.5, 0}}}},
        {'+', {{{0, 3}, {4, 3}}, {{2, 1}, {2, 5}}}},
        {'-', {{{0.5, 3}, {3.5, 3}}}},
        {'0', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'2', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {0, 6}, {4, 6}}}},
    };
    return font;
}

// Width of a text in grid units (4 per letter, 1.6 between letters).
double StrokeTextWidth(const char* text)
{
    const double n = double(std::strlen(text));
    // "KML" is 3 * 4 + 2 * 1.6 = 15.2 units wide. Without the test an empty text would come out as
    // -1.6, because it has one gap fewer than letters.
    return n <= 0 ? 0 : n * 4 + (n - 1) * 1.6;
}

// Draws `text` with its top-left at `origin`, `unit` pixels per grid step.
void DrawStrokeText(QPainter& p, const char* text, QPointF origin, double unit, const QColor& color, double pen)
{
    // Saved and restored so that the caller's pen and brush survive the text.
    p.save();
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    double x = origin.x();
    for (const char* c = text; *c; ++c) {
        const auto it = StrokeFont().find(*c);
        // A character the font lacks draws nothing but still takes its place, so the letters after
        // it stay where StrokeTextWidth expects them.
        if (it != StrokeFont().end()) {
            for (const auto& line : it->second) {
                QPolygonF poly;
                for (const QPointF& pt : line) poly << QPointF(x + pt.x() * unit, origin.y() + pt.y() * unit);
                p.drawPolyline(poly);
            }
        }
        // One letter and one gap, 4 + 1.6 units; this has to agree with StrokeTextWidth or centred
        // text drifts to one side.
        x += 5.6 * unit;
    }
    p.restore();
}

// Centres a stroke text in `area`.
void DrawStrokeTextCentred(QPainter& p, const char* text, const QRectF& area, double unit, const QColor& color,
                           double pen)
{
    // The letter grid is 6 units high, so at a unit of 2 the text is 12 px high. The stroke's own
    // thickness is not counted and reaches half a pen width beyond this box.
    const double w = StrokeTextWidth(text) * unit;
    const double h = 6 * unit;
    DrawStrokeText(p, text, QPointF(area.center().x() - w / 2, area.center().y() - h / 2), unit, color, pen);
}

// ---- button glyphs, drawn into a square area centred in the frame ----

QPolygonF Triangle(QPointF a, QPointF b, QPointF c) { return QPolygonF() << a << b << c; }

// Where and in what colours a glyph is drawn: its area, the side s of the
// square it fills and its centre m, the glyph colour c and the accent.
struct GlyphArea {
    // The glyph functions unpack the six fields by position as p, a, s, m, c, accent, so a change
    // of their order here silently swaps values in all of them. The painter is only referred to,
    // which is enough for the one DrawGlyph call the struct lives through.
    QPainter& p;
    QRectF a;
    double s;
    QPointF m;
    QColor c;
    QColor accent;
};

// Each glyph starts with no pen and the glyph colour as the brush.

void DrawTransportGlyph(const GlyphArea& area, Glyph g)
{
    // The offsets below are fractions of s measured from the centre m, so a glyph scales with its
    // frame. In a 45 x 24 frame s is 18, and the Stop square of 0.56 * s is about 10 px wide.
    const auto& [p, a, s, m, c, accent] = area;
    switch (g) {
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(m.x() - s * 0.28, m.y() - s * 0.28, s * 0.56, s * 0.56), 1.5, 1.5);
        break;
    case Glyph::Exit:
        // The cross is made of strokes, so it needs a pen in place of the brush; at s = 18 it is
        // about 2.6 px thick.
        p.setPen(QPen(c, s / 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(m.x() - s * 0.25, m.y() - s * 0.25), QPointF(m.x() + s * 0.25, m.y() + s * 0.25));
        p.drawLine(QPointF(m.x() + s * 0.25, m.y() - s * 0.25), QPointF(m.x() - s * 0.25, m.y() + s * 0.25));
        break;
    case Glyph::Pause:
        p.drawRoundedRect(QRectF(m.x() - s * 0.27, m.y() - s * 0.3, s * 0.19, s * 0.6), 1, 1);
        p.drawRoundedRect(QRectF(m.x() + s * 0.08, m.y() - s * 0.3, s * 0.19, s * 0.6), 1, 1);
        break;
    case Glyph::Play:
        p.drawPolygon(Triangle(QPointF(m.x() - s * 0.22, m.y() - s * 0.32), QPointF(m.x() + s * 0.32, m.y()),
                               QPointF(m.x() - s * 0.22, m.y() + s * 0.32)));
        break;
    case Glyph::Minimise:
        p.drawRoundedRect(QRectF(m.x() - s * 0.25, m.y() + s * 0.12, s * 0.5, s * 0.13), 1, 1);
        break;
    case Glyph::Fast:
    case Glyph::Slow: {
        // The sign mirrors the pair of triangles about the centre. For Fast they start at -0.3 s
        // and 0 and point right; for Slow they start at +0.3 s and 0 and point left. In both cases
        // the first tip touches the base of the second.
        const double d = g == Glyph::Fast ? 1 : -1;
        for (int i = 0; i < 2; ++i) {
            const double x0 = m.x() + d * (-s * 0.3 + i * s * 0.3);
            p.drawPolygon(Triangle(QPointF(x0, m.y() - s * 0.26), QPointF(x0 + d * s * 0.3, m.y()),
                                   QPointF(x0, m.y() + s * 0.26)));
        }
        break;
    }
    default:
        break;
    }
}

void DrawSaveGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    const QRectF body(m.x() - s * 0.32, m.y() - s * 0.32, s * 0.64, s * 0.64);
    QPainterPath path;
    path.moveTo(body.topLeft());
    // The top right corner is cut off by 0.14 s in both directions, which gives the disk its
    // outline.
    path.lineTo(body.right() - s * 0.14, body.top());
    path.lineTo(body.right(), body.top() + s * 0.14);
    path.lineTo(body.bottomRight());
    path.lineTo(body.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    // The disk is filled before the brush changes, so the shutter and the dark label lie on top of
    // it; drawn earlier they would be covered.
    p.setBrush(accent);
    p.drawRect(QRectF(body.left() + s * 0.12, body.top(), s * 0.32, s * 0.2));
    p.setBrush(QColor(0x1a, 0x1d, 0x24));
    p.drawRect(QRectF(body.left() + s * 0.1, body.top() + s * 0.36, s * 0.44, s * 0.24));
}

void DrawToolBoxGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    // Made here but set only after the case has been drawn, so that the case is a plain fill and
    // just the handle gets an outline. The width is s / 9, 2 px at s = 18, and never under 1.4 px
    // so that it stays visible in small frames.
    const QPen pen(c, std::max(1.4, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.drawRoundedRect(QRectF(m.x() - s * 0.34, m.y() - s * 0.12, s * 0.68, s * 0.42), 1.5, 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The handle reaches down to -0.1 s while the case begins at -0.12 s; the small overlap leaves
    // no gap between them.
    p.drawRoundedRect(QRectF(m.x() - s * 0.14, m.y() - s * 0.3, s * 0.28, s * 0.2), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRect(QRectF(m.x() - s * 0.06, m.y() + s * 0.02, s * 0.12, s * 0.1));
}

void DrawOpenGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    QPainterPath path;
    // The back of the folder with its tab. The last point equals the first, so the outline is
    // closed without closeSubpath.
    path.moveTo(m.x() - s * 0.36, m.y() + s * 0.28);
    path.lineTo(m.x() - s * 0.36, m.y() - s * 0.26);
    path.lineTo(m.x() - s * 0.1, m.y() - s * 0.26);
    path.lineTo(m.x() - s * 0.02, m.y() - s * 0.16);
    path.lineTo(m.x() + s * 0.3, m.y() - s * 0.16);
    path.lineTo(m.x() + s * 0.3, m.y() - s * 0.02);
    path.lineTo(m.x() - s * 0.2, m.y() - s * 0.02);
    path.lineTo(m.x() - s * 0.36, m.y() + s * 0.28);
    p.drawPath(path);
    // The front flap starts 0.04 s below the edge of the back, and that strip of button colour
    // between them keeps the two parts apart.
    p.setBrush(accent);
    p.drawPolygon(
        QPolygonF() << QPointF(m.x() - s * 0.2, m.y() + 0.02 * s) << QPointF(m.x() + s * 0.4, m.y() + 0.02 * s)
                    << QPointF(m.x() + s * 0.24, m.y() + s * 0.28) << QPointF(m.x() - s * 0.36, m.y() + s * 0.28));
}

void DrawViewGlyph(const GlyphArea& area, Glyph g)
{
    const auto& [p, a, s, m, c, accent] = area;
    // The share of the outlined screen that the inner picture fills, the same for width and
    // height: all of it, 72% or 48%.
    const double f = g == Glyph::ViewLarge ? 1.0 : g == Glyph::ViewMedium ? 0.72 : 0.48;
    // Taken from the area's own width and height and not from s, so the picture keeps the shape of
    // the wide frame. In a 24 x 16 frame the area is 16 x 10, the outline about 9.9 x 6.2 and the
    // medium picture about 7.1 x 4.5.
    const double w = a.width() * 0.62 * f, h = a.height() * 0.62 * f;
    p.setPen(QPen(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(m.x() - a.width() * 0.31, m.y() - a.height() * 0.31, a.width() * 0.62, a.height() * 0.62));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // Anchored at the lower left corner of the outline: the top edge is found by going up by h
    // from the bottom, so the three sizes grow up and to the right.
    p.drawRect(QRectF(m.x() - a.width() * 0.31, m.y() + a.height() * 0.31 - h, w, h));
}

void DrawDeleteGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.drawRoundedRect(QRectF(m.x() - s * 0.34, m.y() - s * 0.32, s * 0.68, s * 0.1), 1, 1);
    p.drawRect(QRectF(m.x() - s * 0.1, m.y() - s * 0.38, s * 0.2, s * 0.08));
    QPainterPath bin;
    bin.moveTo(m.x() - s * 0.26, m.y() - s * 0.18);
    bin.lineTo(m.x() + s * 0.26, m.y() - s * 0.18);
    bin.lineTo(m.x() + s * 0.2, m.y() + s * 0.36);
    bin.lineTo(m.x() - s * 0.2, m.y() + s * 0.36);
    bin.closeSubpath();
    p.drawPath(bin);
    p.setPen(QPen(QColor(0x1a, 0x1d, 0x24), std::max(1.0, s / 14)));
    // Three ribs in the dark colour over the filled bin. They stand 0.11 s apart at the top and
    // 0.09 s at the bottom, following the way the bin narrows.
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(m.x() + i * s * 0.11, m.y() - s * 0.1), QPointF(m.x() + i * s * 0.09, m.y() + s * 0.28));
}

void DrawMapGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    QPainterPath pin;
    pin.addEllipse(QPointF(m.x(), m.y() - s * 0.12), s * 0.24, s * 0.24);
    pin.moveTo(m.x() - s * 0.2, m.y() - s * 0.02);
    pin.lineTo(m.x(), m.y() + s * 0.4);
    pin.lineTo(m.x() + s * 0.2, m.y() - s * 0.02);
    pin.closeSubpath();
    pin.setFillRule(Qt::WindingFill);
    p.drawPath(pin);
    p.setBrush(accent);
    p.drawEllipse(QPointF(m.x(), m.y() - s * 0.12), s * 0.1, s * 0.1);
}

void DrawGSensorGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.setPen(QPen(c, 1));
    p.drawLine(QPointF(a.left() + s * 0.12, m.y()), QPointF(a.right() - s * 0.12, m.y()));
    p.setPen(QPen(accent, std::max(1.4, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF wave;
    // Seventeen points over one and a half periods. The sine is subtracted because y grows
    // downwards, so the wave rises first, and the last factor shrinks its height from 0.28 s at
    // the left to half of that at the right.
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        wave << QPointF(a.left() + s * 0.12 + t * (a.width() - s * 0.24),
                        m.y() - std::sin(t * 6.2832 * 1.5) * s * 0.28 * (1 - 0.5 * t));
    }
    p.drawPolyline(wave);
}

void DrawUnlockGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.drawRoundedRect(QRectF(m.x() - s * 0.26, m.y() - s * 0.04, s * 0.52, s * 0.4), 1.5, 1.5);
    p.setPen(QPen(c, std::max(1.6, s / 8), Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The right leg ends at -0.1 s, short of the body's top at -0.04 s, which is what makes the
    // lock look open. arcTo joins this point to the start of the half circle with a straight line,
    // and the left leg then runs down into the body.
    shackle.moveTo(m.x() + s * 0.34, m.y() - s * 0.1);
    shackle.arcTo(QRectF(m.x() - s * 0.02, m.y() - s * 0.44, s * 0.36, s * 0.4), 0, 180);
    shackle.lineTo(m.x() - s * 0.02, m.y() - s * 0.04);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(m.x(), m.y() + s * 0.14), s * 0.06, s * 0.06);
}

void DrawLetterGlyph(const GlyphArea& area, Glyph g)
{
    const auto& [p, a, s, m, c, accent] = area;
    // Any glyph other than Kmh and Mph is lettered KML, so a new lettered glyph needs its own text
    // here as well as a case in DrawGlyph.
    const char* text = g == Glyph::Kmh ? "KM/H" : g == Glyph::Mph ? "MPH" : "KML";
    // The largest unit that fits both ways. "KM/H" is 20.8 units wide; in an area of 28 x 10 the
    // width allows 1.35 and the height 10 / 7.5 = 1.33, so the height decides. Dividing by 7.5 for
    // 6 units of letter leaves room for the strokes.
    const double unit = std::min(a.width() / StrokeTextWidth(text), a.height() / 7.5);
    DrawStrokeTextCentred(p, text, a, unit, c, 1.3);
}

// A wrench over a film frame.
void DrawRepairGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1.2));
    p.drawRect(QRectF(m.x() - s * 0.36, m.y() - s * 0.26, s * 0.72, s * 0.52));
    // The perforation, four holes along the top and four along the bottom. fillRect takes its
    // colour directly and leaves the pen and the empty brush alone.
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(m.x() - s * 0.3 + i * s * 0.17, m.y() - s * 0.22, s * 0.07, s * 0.07), c);
        p.fillRect(QRectF(m.x() - s * 0.3 + i * s * 0.17, m.y() + s * 0.15, s * 0.07, s * 0.07), c);
    }
    // The tool comes last so that it covers the film: a thick line for the handle, then a disc at
    // its upper end for the head.
    p.setPen(QPen(accent, std::max(2.0, s / 6), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m.x() - s * 0.2, m.y() + s * 0.3), QPointF(m.x() + s * 0.16, m.y() - s * 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(m.x() + s * 0.2, m.y() - s * 0.18), s * 0.13, s * 0.13);
}

void DrawDockGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1));
    p.drawRect(QRectF(m.x() - s * 0.42, m.y() - s * 0.34, s * 0.6, s * 0.5));
    p.setPen(Qt::NoPen);
    // The filled window is drawn after the outlined one and hides the corner where they overlap,
    // so it reads as lying in front.
    p.setBrush(accent);
    p.drawRect(QRectF(m.x() - s * 0.12, m.y() - s * 0.1, s * 0.54, s * 0.44));
}

// An arrow head in `col` on the turn glyphs' ring, at angleDeg, pointing
// along the ring.
void DrawArrowHead(const GlyphArea& area, const QColor& col, double angleDeg, bool clockwise)
{
    const auto& [p, a, s, m, c, accent] = area;
    const double arrow = s * 0.16;
    // The radius equals half the side of the ring in DrawTurnGlyph; if one changes, the other must
    // follow or the heads leave the arc.
    const double r = s * 0.27, t = angleDeg * 3.14159265 / 180;
    // Angles run counterclockwise from the right, as in drawArc, hence the minus sign for a y that
    // grows downwards.
    const QPointF tip(m.x() + r * std::cos(t), m.y() - r * std::sin(t));
    const double dir = clockwise ? -1 : 1;  // tangent direction
    // The direction of travel along the ring. At 0 degrees and clockwise this gives (0, 1),
    // straight down from the rightmost point.
    const QPointF tan(-std::sin(t) * dir, -std::cos(t) * dir);
    const QPointF nor(std::cos(t), -std::sin(t));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    // The point lies one arrow length ahead of the ring position and the base a fifth of it
    // behind, so the head covers the flat end of the arc.
    p.drawPolygon(Triangle(tip + tan * arrow, tip + nor * arrow * 0.8 - tan * arrow * 0.2,
                           tip - nor * arrow * 0.8 - tan * arrow * 0.2));
    p.restore();
}

// Rotate, Repeat (off and on) and Reset: arcs of one ring with arrow heads.
void DrawTurnGlyph(const GlyphArea& area, Glyph g)
{
    const auto& [p, a, s, m, c, accent] = area;
    // RepeatOn has the shape of Repeat but in the accent colour, with a dot in the middle added
    // below.
    const QColor col = g == Glyph::RepeatOn ? accent : c;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(col, std::max(1.6, s / 8), Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(m.x() - s * 0.27, m.y() - s * 0.27, s * 0.54, s * 0.54);
    if (g == Glyph::Rotate) {
        // Half a turn over a mirror line.
        p.drawArc(ring, 0, 180 * 16);
        DrawArrowHead(area, col, 0, true);
        p.setPen(QPen(accent, 1.2, Qt::DashLine));
        p.drawLine(QPointF(ring.left() - 1, m.y() + s * 0.16), QPointF(ring.right() + 1, m.y() + s * 0.16));
    } else if (g == Glyph::Reset) {
        // Angles are in sixteenths of a degree and a negative span runs clockwise. The arc goes
        // from 120 down by 300 to -180, which is 180, so the head sits at its end and a gap of 60
        // degrees is left.
        p.drawArc(ring, 120 * 16, -300 * 16);
        DrawArrowHead(area, col, 180, true);
    } else {
        // Two arcs, from 20 to 160 and from 200 to 340 degrees, with gaps of 40 degrees between
        // them. Both run counterclockwise, so the heads belong at 160 and 340.
        p.drawArc(ring, 20 * 16, 140 * 16);
        p.drawArc(ring, 200 * 16, 140 * 16);
        DrawArrowHead(area, col, 160, false);
        DrawArrowHead(area, col, 340, false);
        if (g == Glyph::RepeatOn) {
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawEllipse(m, s * 0.08, s * 0.08);
        }
    }
}

void DrawColourGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    p.setPen(Qt::NoPen);
    const double r = s * 0.2;
    // The discs are added to what lies below, so where they overlap the colours mix to lighter
    // ones. The mode has to go back to SourceOver afterwards, or the veil would brighten the
    // picture too.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setBrush(QColor(0xd0, 0x30, 0x30));
    p.drawEllipse(QPointF(m.x(), m.y() - r * 0.6), r, r);
    p.setBrush(QColor(0x30, 0xb0, 0x30));
    p.drawEllipse(QPointF(m.x() - r * 0.6, m.y() + r * 0.45), r, r);
    p.setBrush(QColor(0x30, 0x50, 0xe0));
    p.drawEllipse(QPointF(m.x() + r * 0.6, m.y() + r * 0.45), r, r);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // This glyph has its own colours and uses c only to recognise the disabled look: that grey has
    // a lightness of about 99, while the other three glyph colours of LookOf lie well above 120.
    // Keep that distance when changing those colours.
    if (c.lightness() < 120) {
        // disabled: a grey veil
        p.setBrush(QColor(0x2a, 0x2c, 0x30, 170));
        p.drawRect(a);
    }
}

void DrawSnapshotGlyph(const GlyphArea& area)
{
    const auto& [p, a, s, m, c, accent] = area;
    const QRectF body(m.x() - s * 0.38, m.y() - s * 0.2, s * 0.76, s * 0.52);
    p.drawRoundedRect(body, 2, 2);
    p.drawRect(QRectF(m.x() - s * 0.14, m.y() - s * 0.3, s * 0.28, s * 0.12));
    // The lens is a dark disc over the camera body with a smaller accent disc on the same centre,
    // so a dark ring remains between them.
    p.setBrush(QColor(0x1a, 0x1d, 0x24));
    p.drawEllipse(QPointF(m.x(), m.y() + s * 0.06), s * 0.17, s * 0.17);
    p.setBrush(accent);
    p.drawEllipse(QPointF(m.x(), m.y() + s * 0.06), s * 0.1, s * 0.1);
}

// Sets the pen and brush that the glyph functions rely on, then picks one by glyph. Those
// functions leave the painter's pen and brush changed, so the caller saves and restores around
// this call.
void DrawGlyph(QPainter& p, Glyph g, const QRectF& a, const QColor& c, const QColor& accent)
{
    // The smaller side becomes s, so glyphs sized by s keep their proportions in an area that is
    // not square.
    const GlyphArea area{p, a, std::min(a.width(), a.height()), a.center(), c, accent};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    switch (g) {
    case Glyph::Stop:
    case Glyph::Exit:
    case Glyph::Pause:
    case Glyph::Play:
    case Glyph::Minimise:
    case Glyph::Fast:
    case Glyph::Slow:
        DrawTransportGlyph(area, g);
        break;
    case Glyph::Save:
        DrawSaveGlyph(area);
        break;
    case Glyph::ToolBox:
        DrawToolBoxGlyph(area);
        break;
    case Glyph::Open:
        DrawOpenGlyph(area);
        break;
    case Glyph::ViewLarge:
    case Glyph::ViewMedium:
    case Glyph::ViewSmall:
        DrawViewGlyph(area, g);
        break;
    case Glyph::Delete:
        DrawDeleteGlyph(area);
        break;
    case Glyph::Map:
        DrawMapGlyph(area);
        break;
    case Glyph::GSensor:
        DrawGSensorGlyph(area);
        break;
    case Glyph::Unlock:
        DrawUnlockGlyph(area);
        break;
    case Glyph::Kmh:
    case Glyph::Mph:
    case Glyph::Kml:
        DrawLetterGlyph(area, g);
        break;
    case Glyph::Repair:
        DrawRepairGlyph(area);
        break;
    case Glyph::Dock:
        DrawDockGlyph(area);
        break;
    case Glyph::Rotate:
    case Glyph::Repeat:
    case Glyph::RepeatOn:
    case Glyph::Reset:
        DrawTurnGlyph(area, g);
        break;
    case Glyph::Colour:
        DrawColourGlyph(area);
        break;
    case Glyph::Snapshot:
        DrawSnapshotGlyph(area);
        break;
    }
}

// The colours of one button state from the face to the glyph, and how far the glyph moves from its
// usual place.
struct FrameLook {
    QRgb top, bottom, edge, shine, glyph, accent;
    QPointF shift;
};

// States follow the frame order of a strip: 0 normal, 1 a brighter face, 2 pressed, 3 disabled.
// Any other number gets the normal look.
FrameLook LookOf(int state)
{
    switch (state) {
    case 1:
        return {0xFF5A6A84, 0xFF34404F, 0xFF090B0E, 0xFF93A8C8, 0xFFFFFFFF, 0xFF7FD6FF, {0, 0}};
    case 2:
        // Pressed: the gradient is darker at the top than at the bottom, the reverse of the normal
        // look, and the glyph moves one pixel right and down, so the button appears pushed in.
        return {0xFF101318, 0xFF252B35, 0xFF000000, 0xFF1C2027, 0xFF4FC3FF, 0xFF4FC3FF, {1, 1}};
    case 3:
        return {0xFF2C2E32, 0xFF2A2C30, 0xFF1A1B1E, 0xFF34363A, 0xFF5E6268, 0xFF4E5258, {0, 0}};
    default:
        return {0xFF3C4453, 0xFF222730, 0xFF090B0E, 0xFF5E6A7E, 0xFFD8DEE8, 0xFF3FA9E8, {0, 0}};
    }
}

void PaintButtonFrame(QPainter& p, const QRect& frame, int state, Glyph glyph)
{
    const FrameLook look = LookOf(state);
    // The corners outside the rounded body keep this colour, which the background's bottom band
    // also uses, so that there they do not show as a box.
    p.fillRect(frame, QColor::fromRgb(kSkinBandColor));
    // A 1 px pen is centred on its path. Moved in by half a pixel, the edge falls on whole pixels
    // and stays sharp with antialiasing on.
    const QRectF body = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
    // Gives 4 px for the 24 px strips and also for the 16 px ones (16 / 4); only a lower frame
    // would get tighter corners.
    const double radius = std::min(4.0, frame.height() / 4.0);
    QLinearGradient grad(body.topLeft(), body.bottomLeft());
    grad.setColorAt(0, QColor::fromRgb(look.top));
    grad.setColorAt(1, QColor::fromRgb(look.bottom));
    p.setPen(QPen(QColor::fromRgb(look.edge), 1));
    p.setBrush(grad);
    p.drawRoundedRect(body, radius, radius);
    // A thin shine under the top edge (a shadow line when pressed).
    p.setPen(QPen(QColor::fromRgb(look.shine), 1));
    p.drawLine(QPointF(body.left() + radius, body.top() + 1.5), QPointF(body.right() - radius, body.top() + 1.5));
    // Leaves 3 px free on each side of the shorter dimension: 18 px of glyph in a 45 x 24 frame,
    // 10 px in a 25 x 16 one.
    const double side = std::min(frame.width(), frame.height()) - 6;
    // Letters, wave and view glyphs use nearly the whole frame because they are wider than high;
    // the others get a centred square. QRect::center() is a whole pixel, and the added half moves
    // to its middle: 22 + 0.5 = 22.5 in a frame 45 px wide.
    const QRectF area =
        glyph == Glyph::Kmh || glyph == Glyph::Mph || glyph == Glyph::Kml || glyph == Glyph::GSensor ||
                glyph == Glyph::ViewLarge || glyph == Glyph::ViewMedium || glyph == Glyph::ViewSmall
            ? QRectF(frame).adjusted(4, 3, -4, -3)
            : QRectF(frame.center().x() + 0.5 - side / 2, frame.center().y() + 0.5 - side / 2, side, side);
    p.save();
    // Strokes and the pressed shift could otherwise run over the button's edge or into the
    // neighbouring frame of the strip.
    p.setClipRect(QRectF(frame).adjusted(1, 1, -1, -1));
    DrawGlyph(p, glyph, area.translated(look.shift), QColor::fromRgb(look.glyph), QColor::fromRgb(look.accent));
    p.restore();
}

QImage PaintStrip(const StripInfo& info)
{
    QImage img(info.width, info.height, QImage::Format_RGB32);
    img.fill(kSkinBandColor);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Gives 45, 24, 36 or 25 px for the widths in Strips(), without a remainder.
    const int fw = info.width / 4;
    // A frame's position in the strip is its state number, so whoever cuts the strip finds state n
    // at x = n * fw.
    for (int state = 0; state < 4; ++state)
        PaintButtonFrame(p, QRect(state * fw, 0, fw, info.height), state, info.glyph);
    return img;
}

// ---- the window background ----

QImage PaintBackground(int w, int h)
{
    // The image is not cleared first; the body fill below covers all of it, and everything after
    // that is painted over the body in order.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // Body: near black, so that it meets the dialog colour of the centre.
    p.fillRect(img.rect(), QColor(0x0E, 0x10, 0x14));
    // Title band.
    const int title = 36;
    QLinearGradient tg(0, 0, 0, title);
    tg.setColorAt(0, QColor(0x34, 0x3C, 0x4A));
    tg.setColorAt(0.5, QColor(0x24, 0x2A, 0x34));
    tg.setColorAt(1, QColor(0x18, 0x1C, 0x23));
    p.fillRect(QRect(0, 0, w, title), tg);
    // A dark and a light line in rows 36 and 37 part the title from the body; the fall-off then
    // starts in row 38.
    p.fillRect(QRect(0, title, w, 1), QColor(0x06, 0x07, 0x09));
    p.fillRect(QRect(0, title + 1, w, 1), QColor(0x2A, 0x31, 0x3C));
    // Below the title, a soft fall-off into the body.
    QLinearGradient fg(0, title + 2, 0, title + 40);
    fg.setColorAt(0, QColor(0x1A, 0x1E, 0x25));
    fg.setColorAt(1, QColor(0x0E, 0x10, 0x14));
    p.fillRect(QRect(0, title + 2, w, 38), fg);
    // Bottom band, where the button rows sit.
    const int band = 52;
    // At a height of 600 the band covers rows 548 to 599, with its light line in row 547 and its
    // dark one in row 546, the title's pair mirrored.
    QLinearGradient bg(0, h - band, 0, h);
    bg.setColorAt(0, QColor(0x1C, 0x20, 0x28));
    // About 8 px into the band the colour is exactly the one PaintButtonFrame leaves around its
    // corners.
    bg.setColorAt(0.15, QColor::fromRgb(kSkinBandColor));
    bg.setColorAt(1, QColor(0x0F, 0x11, 0x15));
    p.fillRect(QRect(0, h - band, w, band), bg);
    p.fillRect(QRect(0, h - band - 1, w, 1), QColor(0x2A, 0x31, 0x3C));
    p.fillRect(QRect(0, h - band - 2, w, 1), QColor(0x06, 0x07, 0x09));
    // An accent line along the title's lower edge, fading out at the ends.
    QLinearGradient ag(0, 0, w, 0);
    // The ends have the same colour as the middle with an alpha of 0, so only the strength changes
    // along the line and not its hue.
    ag.setColorAt(0, QColor(0x3F, 0xA9, 0xE8, 0));
    ag.setColorAt(0.12, QColor(0x3F, 0xA9, 0xE8, 160));
    ag.setColorAt(0.88, QColor(0x3F, 0xA9, 0xE8, 160));
    ag.setColorAt(1, QColor(0x3F, 0xA9, 0xE8, 0));
    // Row 35, the last one of the title gradient, so this has to be drawn after it.
    p.fillRect(QRect(0, title - 1, w, 1), ag);
    // Frame: a light outer edge and a dark inner one.
    p.setPen(QColor(0x4A, 0x55, 0x66));
    // A 1 px outline covers one pixel more than the rectangle's size each way, so w - 1 and h - 1
    // reach exactly the last column and row. Drawn last, the frame also closes over the ends of
    // the bands.
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    p.setPen(QColor(0x05, 0x06, 0x08));
    p.drawRect(QRect(1, 1, w - 3, h - 3));
    return img;
}

// ---- G-sensor scale strip: a 20 px label column, then a 140 px tile ----

QImage PaintGSensorStrip(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    const QColor back(0x14, 0x14, 0x28);
    img.fill(back);
    QPainter p(&img);
    const QColor grid(0x2C, 0x2C, 0x4C), axis(0x48, 0x48, 0x70), text(0x80, 0x84, 0xA8);
    // Dotted lines every 20 px from the end of the label column. The 140 px tile holds seven such
    // steps, so the grid continues evenly when the tile is repeated.
    for (int x = 20; x < w; x += 20)
        for (int y = 0; y < h; y += 2) img.setPixel(x, y, grid.rgb());
    // For a height of 35 these are rows 0, 8, 26 and 34; the two inner ones lie 9 rows above and
    // below the axis in row 17.
    for (int y : {0, h / 4, 3 * h / 4, h - 1})
        for (int x = 20; x < w; x += 2) img.setPixel(x, y, grid.rgb());
    // Drawn after the dotted grid, so that the axis stays unbroken where they cross.
    for (int x = 20; x < w; ++x) img.setPixel(x, h / 2, axis.rgb());
    p.fillRect(QRect(19, 0, 1, h), axis);
    // Switched on only now: the divider before it keeps hard edges, while the strokes of the signs
    // need smoothing.
    p.setRenderHint(QPainter::Antialiasing);
    DrawStrokeText(p, "+", QPointF(4, 1), 1.4, text, 1);
    // At a unit of 1.4 the digit is 8.4 px high; starting 4 px above the axis puts its middle on
    // the axis.
    DrawStrokeText(p, "0", QPointF(4, h / 2 - 4), 1.4, text, 1);
    DrawStrokeText(p, "-", QPointF(4, h - 10), 1.4, text, 1);
    return img;
}

// ---- slider channels and thumbs ----

QImage PaintPositionChannel(int w, int h, bool active)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x0E, 0x10, 0x14));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The groove has the same place and size whether active or not, so the two pictures differ
    // only in colour and line up when one is laid over part of the other. At a height of 11 it
    // runs from y = 3 to 8.
    const QRectF groove(1.5, h / 2.0 - 2.5, w - 3, 5);
    QLinearGradient g(groove.topLeft(), groove.bottomLeft());
    if (active) {
        g.setColorAt(0, QColor(0x8F, 0xDD, 0xFF));
        g.setColorAt(0.5, QColor(0x3F, 0xA9, 0xE8));
        g.setColorAt(1, QColor(0x1D, 0x5F, 0x96));
    } else {
        g.setColorAt(0, QColor(0x05, 0x06, 0x08));
        g.setColorAt(1, QColor(0x2C, 0x32, 0x3C));
    }
    p.setPen(QPen(active ? QColor(0x12, 0x3A, 0x5C) : QColor(0x3A, 0x42, 0x50), 1));
    p.setBrush(g);
    // A radius of half the groove's height makes both ends round.
    p.drawRoundedRect(groove, 2.5, 2.5);
    return img;
}

QImage PaintVolumeChannel(int w, int h, bool active)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kPixelKey);
    // A rising wedge of bars; everything else is the key colour. Drawn
    // without smoothing so no pixel mixes with the key.
    QPainter p(&img);
    // Whole pixels only: for a width of 100 the step is 98 / 10 = 9, so each bar is 7 px wide with
    // a 2 px gap, and the columns right of the last bar stay key colour.
    const int bars = 10, step = (w - 2) / bars;
    for (int i = 0; i < bars; ++i) {
        // Multiplied before dividing, so that the rise is not lost to integer division. With h =
        // 13 the heights go from 3 to 12; the tallest bar starts in row 0 and the bottom row stays
        // free.
        const int bh = 3 + (h - 4) * i / (bars - 1);
        const QRect bar(1 + i * step, h - 1 - bh, step - 2, bh);
        const QColor lo = active ? QColor(0x1D, 0x7F, 0xC6) : QColor(0x30, 0x36, 0x40);
        const QColor hi = active ? QColor(0x8F, 0xDD, 0xFF) : QColor(0x4C, 0x55, 0x64);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, hi);
        g.setColorAt(1, lo);
        p.fillRect(bar, g);
    }
    return img;
}

QImage PaintVolumeThumb(int w, int h, bool active)
{
    QImage img(w, h, QImage::Format_RGB32);
    // This thumb is not keyed: the small corners outside its rounding keep the band colour.
    img.fill(kSkinBandColor);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, active ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xC8, 0xCE, 0xD8));
    g.setColorAt(1, active ? QColor(0x7F, 0xC8, 0xF4) : QColor(0x70, 0x78, 0x86));
    p.setPen(QPen(QColor(0x05, 0x06, 0x08), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    p.setPen(QPen(active ? QColor(0x1D, 0x5F, 0x96) : QColor(0x40, 0x46, 0x50), 1));
    // A grip line down the middle. At the table's width of 13 it lies at 6.5, the centre of a
    // pixel column, and so stays one pixel wide.
    p.drawLine(QPointF(w / 2.0, 3), QPointF(w / 2.0, h - 3));
    return img;
}

// A keyed picture from an ARGB drawing: well covered pixels are flattened
// over `under`, the rest become the key.
QImage FlattenKeyed(const QImage& argb, QRgb key, QRgb under)
{
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(s[x]);
            // Pixels covered by less than about 38% (96 of 255) are dropped; the ones above that
            // become fully opaque.
            if (a < 96) {
                d[x] = key;
                continue;
            }
            // The colour already carries its alpha, so only the ground is weighted: c = 64 at a =
            // 128 over u = 16 gives (64 * 255 + 16 * 127) / 255 = 71.
            auto mix = [a](int c, int u) { return (c * 255 + u * (255 - a)) / 255; };  // s is premultiplied
            QRgb v = qRgb(std::min(255, mix(qRed(s[x]), qRed(under))), std::min(255, mix(qGreen(s[x]), qGreen(under))),
                          std::min(255, mix(qBlue(s[x]), qBlue(under))));
            // Flips the lowest bit of green, a change too small to see: pure red FF0000 would
            // become FF0100.
            if ((v & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) v ^= 0x00000100u;  // never the key by chance
            d[x] = v;
        }
    }
    return out;
}

QImage PaintPositionThumb(int w, int h, bool active)
{
    QImage argb(w, h, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(w / 2.0, h / 2.0);
    // Half a pixel less than half the side leaves room for the 1 px outline: in an 11 x 11 picture
    // the radius is 5 and the line just reaches the border.
    const double r = std::min(w, h) / 2.0 - 0.5;
    // The light centre is moved up and left for a rounded look. The gradient's radius of 1.6 r
    // still reaches the far edge of the disc, which lies about 1.5 r away.
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.6);
    g.setColorAt(0, active ? QColor(0xE8, 0xF8, 0xFF) : QColor(0xF4, 0xF6, 0xFA));
    g.setColorAt(1, active ? QColor(0x2F, 0x93, 0xD8) : QColor(0x7A, 0x82, 0x90));
    p.setPen(QPen(QColor(0x05, 0x06, 0x08), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // Painting is ended before FlattenKeyed reads the pixels.
    p.end();
    // The edge is blended into 0E1014, the colour PaintPositionChannel fills around its groove.
    return FlattenKeyed(argb, kPixelKey, 0xFF0E1014u);
}

// ---- GPS icons, compass, logo (pure-red key) ----

QImage PaintGpsIcon(int w, int h, bool fix)
{
    QImage argb(w, h, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = fix ? QColor(0x50, 0xE0, 0x70) : QColor(0x70, 0x74, 0x7C);
    const QColor panel = fix ? QColor(0x3F, 0xA9, 0xE8) : QColor(0x50, 0x54, 0x5C);
    // A satellite: a body and two solar panels, turned 45 degrees.
    p.save();
    // From here to restore() the origin is the satellite's centre, so its parts are symmetric
    // about 0: panels from 4 to 11 on either side and a body out to 3.5, which leaves half a pixel
    // between them.
    p.translate(12, 12);
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRect(QRectF(-11, -3, 7, 6));
    p.drawRect(QRectF(4, -3, 7, 6));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-3.5, -4.5, 7, 9), 1.5, 1.5);
    p.restore();
    // Signal arcs (none without a fix: a cross instead).
    if (fix) {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(body, 1.8, Qt::SolidLine, Qt::RoundCap));
            // Radii of 5, 9.5 and 14 around the point (17, 17). Each arc sweeps 70 degrees
            // counterclockwise from 290 to 360, the lower right quarter, away from the satellite.
            const double r = 5 + i * 4.5;
            p.drawArc(QRectF(17 - r, 17 - r, 2 * r, 2 * r), 290 * 16, 70 * 16);
        }
    } else {
        p.setPen(QPen(QColor(0xD0, 0x50, 0x40), 2, Qt::SolidLine, Qt::RoundCap));
        // The cross stands to the right of the satellite, in columns 24 to 32.
        p.drawLine(QPointF(24, 8), QPointF(32, 16));
        p.drawLine(QPointF(32, 8), QPointF(24, 16));
    }
    p.end();
    return FlattenKeyed(argb, kRedKey, 0xFF1A1E25u);
}

QImage PaintCompass(int w, int h, int direction)  // -1: no fix yet, 0..7 N..NW
{
    QImage argb(w, h, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(w / 2.0, h / 2.0);
    // 12.5 for the 27 px dial; the pixel taken off keeps the 1.2 px rim inside the image.
    const double r = std::min(w, h) / 2.0 - 1;
    QRadialGradient dial(c, r);
    dial.setColorAt(0, QColor(0x2A, 0x31, 0x3C));
    dial.setColorAt(1, QColor(0x14, 0x17, 0x1D));
    p.setPen(QPen(QColor(0x5E, 0x6A, 0x7E), 1.2));
    p.setBrush(dial);
    p.drawEllipse(c, r, r);
    // Ticks at the four main points.
    p.setPen(QPen(QColor(0x80, 0x8A, 0x9C), 1));
    for (int i = 0; i < 4; ++i) {
        // Measured clockwise from the top: (sin t, -cos t) is up at i = 0, right at 1, down at 2
        // and left at 3.
        const double t = i * 3.14159265 / 2;
        p.drawLine(c + QPointF(std::sin(t), -std::cos(t)) * (r - 3),
                   c + QPointF(std::sin(t), -std::cos(t)) * (r - 0.5));
    }
    if (direction < 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x74, 0x7C));
        p.drawEllipse(c, 2.5, 2.5);
    } else {
        // With the origin in the centre and a positive angle turning clockwise, the needle can be
        // drawn pointing up and turned by 45 degrees per step: direction 2 is 90 degrees, east.
        p.translate(c);
        p.rotate(direction * 45.0);
        // The same r - 3 at which the ticks begin, so the needle's tip ends where a tick starts.
        const double len = r - 3;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x9A, 0x2E));
        p.drawPolygon(Triangle(QPointF(0, -len), QPointF(4, 1), QPointF(-4, 1)));
        p.setBrush(QColor(0x9A, 0xA4, 0xB4));
        // The grey tail is shorter, 0.7 of the needle, and shares its base line at y = 1, so the
        // coloured half tells which way is ahead.
        p.drawPolygon(Triangle(QPointF(0, len * 0.7), QPointF(3.2, 1), QPointF(-3.2, 1)));
    }
    p.end();
    return FlattenKeyed(argb, kRedKey, 0xFF1A1E25u);
}

QImage PaintLogo(int w, int h)
{
    QImage argb(w, h, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    // Two lenses side by side (the recorder's two cameras), then the name.
    const double r = h / 2.0 - 6;
    for (int i = 0; i < 2; ++i) {
        // At 120 x 30 the radius is 9 and the centres are at x = 12 and 28. Their distance of 2 r
        // - 2 lets the discs overlap by 2 px, the right one on top.
        const QPointF c(3 + r + i * (2 * r - 2), h / 2.0);
        QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
        g.setColorAt(0, QColor(0x8F, 0xDD, 0xFF));
        g.setColorAt(0.45, QColor(0x1D, 0x5F, 0x96));
        g.setColorAt(1, QColor(0x08, 0x12, 0x20));
        p.setPen(QPen(QColor(0xB8, 0xC0, 0xCC), 1.5));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    // Just right of the lenses, at 47 for the table's size.
    const double x0 = 3 + 4 * r + 8;
    // The text is 32 units wide, so the 70 px left would allow a unit of 2.19; the cap makes it 2,
    // and the name then takes 64 px. In a narrower picture the letters shrink to fit.
    const double unit = std::min(2.0, (w - x0 - 3) / StrokeTextWidth("VELKOR"));
    DrawStrokeText(p, "VELKOR", QPointF(x0, h / 2.0 - 3 * unit), unit, QColor(0xE8, 0xEC, 0xF2), 2.0);
    p.end();
    // Blended into 242A34, the middle colour of the title band's gradient.
    return FlattenKeyed(argb, kRedKey, 0xFF242A34u);
}

// ---- image list 165: six 16 x 16 images keyed on pixel (0, 0) ----

void PixelText(QImage& img, int x0, int y0, const char* rows[5], QRgb color)
{
    // Five rows of text, each ending at its terminating zero; '#' sets a pixel and other
    // characters leave the picture as it is. Nothing is clipped here, so the caller keeps the
    // letters inside the image.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; rows[y][x]; ++x)
            if (rows[y][x] == '#') img.setPixel(x0 + x, y0 + y, color);
}

// Draws one 16 px cell that starts at column x0. `letters` may be M, G or G+M; any other text
// leaves the lock without letters.
void PaintLockIcon(QImage& img, int x0, QRgb body, QRgb shade, const char* letters)
{
    QPainter p(&img);
    // Shackle and body, no smoothing (keyed picture).
    p.setPen(QColor::fromRgb(0xFF606A78));
    p.setBrush(Qt::NoBrush);
    // Two outlines, one inside the other, give a shackle 2 px thick. The body is filled afterwards
    // and covers their lower ends.
    p.drawRect(QRect(x0 + 4, 1, 7, 6));
    p.drawRect(QRect(x0 + 5, 2, 5, 5));
    // The shade is one row higher than the body laid over it, so a single darker row shows along
    // the bottom.
    p.fillRect(QRect(x0 + 2, 7, 12, 8), QColor::fromRgb(shade));
    p.fillRect(QRect(x0 + 2, 7, 12, 7), QColor::fromRgb(body));
    // Ended before PixelText changes the image directly.
    p.end();
    static const char* m[5] = {"#.#", "###", "#.#", "#.#", "#.#"};
    static const char* g[5] = {"###", "#..", "#.#", "#.#", "###"};
    static const char* plus[5] = {"...", ".#.", "###", ".#.", "..."};
    const QRgb ink = 0xFF101010u;
    const std::string s(letters);
    if (s == "M") PixelText(img, x0 + 6, 8, m, ink);
    if (s == "G") PixelText(img, x0 + 6, 8, g, ink);
    // Three letters of 3 px with 1 px between them start at 2, 6 and 10 and fit the body's 12
    // columns; a single letter takes the middle place.
    if (s == "G+M") {
        PixelText(img, x0 + 2, 8, g, ink);
        PixelText(img, x0 + 6, 8, plus, ink);
        PixelText(img, x0 + 10, 8, m, ink);
    }
}

QImage PaintImageList(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Nothing is drawn in the first cell, so it stays blank and pixel (0, 0) keeps the key colour
    // that the whole list is read by. Cell n starts at x = 16 * n.
    img.fill(kPixelKey);
    // 1: a padlock.
    PaintLockIcon(img, 16, 0xFFB8C0CCu, 0xFF7A8290u, "");
    {
        // Only one painter may be active on an image at a time. The braces end this one before the
        // next opens, and PaintLockIcon likewise ends its own.
        QPainter p(&img);
        p.fillRect(QRect(16 + 7, 9, 2, 3), QColor(0x30, 0x34, 0x3C));
    }
    // 2: a torn red page.
    {
        QPainter p(&img);
        const int x0 = 32;
        QPolygon page;
        // Straight on the left, with a notch in the right edge for the tear. No smoothing is
        // switched on, so no edge pixel mixes with the key.
        page << QPoint(x0 + 3, 1) << QPoint(x0 + 10, 1) << QPoint(x0 + 13, 4) << QPoint(x0 + 13, 8)
             << QPoint(x0 + 10, 10) << QPoint(x0 + 12, 12) << QPoint(x0 + 9, 15) << QPoint(x0 + 3, 15);
        p.setPen(QColor(0x80, 0x10, 0x10));
        p.setBrush(QColor(0xE0, 0x30, 0x30));
        p.drawPolygon(page);
        p.setPen(QColor(0xFF, 0xC0, 0xC0));
        p.drawLine(x0 + 5, 5, x0 + 9, 5);
        p.drawLine(x0 + 5, 8, x0 + 8, 8);
        p.drawLine(x0 + 5, 11, x0 + 8, 11);
    }
    // 3-5: locks with the letters of their lock kind.
    PaintLockIcon(img, 48, 0xFFF2C230u, 0xFFA07A10u, "M");
    PaintLockIcon(img, 64, 0xFF3F8FE8u, 0xFF1D4F96u, "G");
    PaintLockIcon(img, 80, 0xFFE84040u, 0xFF962020u, "G+M");
    return img;
}

// ---- icons (alpha) ----

QImage PaintAppIcon(int w, int h)
{
    // Icons carry real transparency, so their soft edges are kept as they are and FlattenKeyed is
    // not needed.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x3C, 0x44, 0x53));
    g.setColorAt(1, QColor(0x16, 0x19, 0x1F));
    p.setPen(QPen(QColor(0x05, 0x06, 0x08), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 2.5, w - 1, h - 5), 3, 3);
    for (int i = 0; i < 2; ++i) {
        // Lens centres at x = 4.5 and 11.5, which suits the 16 px width in the table; only the
        // case follows w and h.
        const QPointF c(4.5 + i * 7, h / 2.0);
        QRadialGradient lg(c - QPointF(1, 1), 4);
        lg.setColorAt(0, QColor(0x8F, 0xDD, 0xFF));
        lg.setColorAt(1, QColor(0x1D, 0x5F, 0x96));
        p.setPen(QPen(QColor(0xB8, 0xC0, 0xCC), 0.8));
        p.setBrush(lg);
        p.drawEllipse(c, 3, 3);
    }
    p.end();
    return img;
}

QImage PaintVolumeIcon(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0xDE, 0xE8));
    p.drawPolygon(QPolygonF() << QPointF(1.5, 5.5) << QPointF(4.5, 5.5) << QPointF(8.5, 2) << QPointF(8.5, 14)
                              << QPointF(4.5, 10.5) << QPointF(1.5, 10.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3F, 0xA9, 0xE8), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Both arcs are centred on 0 degrees, the right-hand side: 50 degrees each way for the inner
    // sound wave and 55 for the outer one.
    p.drawArc(QRectF(6, 4.5, 6, 7), -50 * 16, 100 * 16);
    p.drawArc(QRectF(5, 2, 10, 12), -55 * 16, 110 * 16);
    p.end();
    return img;
}

}  // namespace

// The list of all built-in pictures with their sizes, bitmaps by rising id and then the icons. It
// is built once and not changed again, so references and pointers into it stay good.
const std::vector<SkinArtEntry>& SkinArtTable()
{
    static const std::vector<SkinArtEntry> table = [] {
        std::vector<SkinArtEntry> t;
        std::map<unsigned, SkinArtEntry> bitmaps;
        // Strip sizes come straight from Strips(), so the table cannot disagree with what
        // PaintStrip draws.
        for (const auto& [id, s] : Strips()) bitmaps[id] = {id, false, s.width, s.height};
        bitmaps[148] = {148, false, 800, 600};
        bitmaps[165] = {165, false, 96, 16};
        bitmaps[190] = {190, false, 100, 13};
        bitmaps[191] = {191, false, 100, 13};
        bitmaps[192] = {192, false, 13, 13};
        bitmaps[194] = {194, false, 13, 13};
        bitmaps[199] = {199, false, 120, 30};
        bitmaps[200] = {200, false, 36, 24};
        bitmaps[201] = {201, false, 36, 24};
        bitmaps[223] = {223, false, 160, 35};
        for (unsigned id = 247; id <= 255; ++id) bitmaps[id] = {id, false, 27, 27};
        bitmaps[341] = {341, false, 640, 11};
        bitmaps[342] = {342, false, 848, 11};
        bitmaps[343] = {343, false, 1280, 11};
        bitmaps[344] = {344, false, 640, 11};
        bitmaps[345] = {345, false, 848, 11};
        bitmaps[346] = {346, false, 1280, 11};
        bitmaps[347] = {347, false, 11, 11};
        bitmaps[348] = {348, false, 11, 11};
        for (const auto& [id, e] : bitmaps) t.push_back(e);
        t.push_back({133, true, 16, 16});
        // Id 191 is also a bitmap. The map holds one entry per id, so the icons are added to the
        // list after it instead of replacing a bitmap.
        t.push_back({191, true, 16, 16});
        return t;
    }();
    return table;
}

// Both the id and the kind must match, since 191 names a bitmap and an icon. The result points
// into the static table and must not be freed; null means there is no such picture.
const SkinArtEntry* FindSkinArt(unsigned id, bool icon)
{
    for (const SkinArtEntry& e : SkinArtTable())
        if (e.id == id && e.icon == icon) return &e;
    return nullptr;
}

QString SkinArtFileName(const SkinArtEntry& e)
{
    // The path below the resource root that SkinArt.cpp looks under: 191 gives icon/191.png as an
    // icon and bmp/191.bmp as a bitmap. Files written from this table must carry these names to be
    // found.
    return e.icon ? QStringLiteral("icon/%1.png").arg(e.id) : QStringLiteral("bmp/%1.bmp").arg(e.id);
}

// Expects an entry of SkinArtTable, whose size is handed on to the painter. A strip is the
// exception: it takes its size from Strips().
QImage PaintSkinArt(const SkinArtEntry& e)
{
    // Every icon other than 133 is drawn as the speaker, so another icon in the table needs a
    // branch here.
    if (e.icon) return e.id == 133 ? PaintAppIcon(e.width, e.height) : PaintVolumeIcon(e.width, e.height);
    const auto strip = Strips().find(e.id);
    if (strip != Strips().end()) return PaintStrip(strip->second);
    switch (e.id) {
    case 148:
        return PaintBackground(e.width, e.height);
    case 165:
        return PaintImageList(e.width, e.height);
    case 190:
        return PaintVolumeChannel(e.width, e.height, false);
    case 191:
        return PaintVolumeChannel(e.width, e.height, true);
    case 192:
        return PaintVolumeThumb(e.width, e.height, false);
    case 194:
        return PaintVolumeThumb(e.width, e.height, true);
    case 199:
        return PaintLogo(e.width, e.height);
    case 200:
        return PaintGpsIcon(e.width, e.height, true);
    case 201:
        return PaintGpsIcon(e.width, e.height, false);
    case 223:
        return PaintGSensorStrip(e.width, e.height);
    // One painter serves the three widths 640, 848 and 1280; ids 344 to 346 are the same channels
    // in their active colours.
    case 341:
    case 342:
    case 343:
        return PaintPositionChannel(e.width, e.height, false);
    case 344:
    case 345:
    case 346:
        return PaintPositionChannel(e.width, e.height, true);
    case 347:
        return PaintPositionThumb(e.width, e.height, false);
    case 348:
        return PaintPositionThumb(e.width, e.height, true);
    default:
        break;
    }
    // 247 becomes -1, the dial without a needle; 248 becomes 0, north, and 255 becomes 7,
    // north-west.
    if (e.id >= 247 && e.id <= 255) return PaintCompass(e.width, e.height, int(e.id) - 248);
    // A bitmap that is in the table but has no painter comes out as a black picture of its size,
    // not as a null image.
    QImage blank(e.width, e.height, QImage::Format_RGB32);
    blank.fill(Qt::black);
    return blank;
}

}  // namespace velkor::skin
