// The G-sensor graph on its work picture at 1280 x 100: sample scaling and
// bounds, the two drawing modes, the cursor and readout rules, and the close box.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/EngineMessages.h"
#include "ui/widgets/CGSensor.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/WindowMessageEvent.h"

namespace {

constexpr uint32_t kBack = 0x281414;

GSensorSampleArray Samples(int n, int16_t x, int16_t y, int16_t z, int step = 2)
{
    GSensorSampleArray a;
    for (int i = 0; i < n; ++i) a.push_back(GSensorSample{uint16_t(i * step), x, y, z});
    return a;
}

struct Graph {
    CGSensor g{nullptr, QSize(1280, 100)};
    Graph() { g.SetBackColor(kBack); }
    void Load(const GSensorSampleArray& s, uint32_t announced)
    {
        GSensorHeader h;
        h.size = announced;
        g.SetHeader(h);
        g.SetSamples(s);
        g.CopySamplesToGraph();
    }
    void Load(const GSensorSampleArray& s) { Load(s, uint32_t(s.size() * 8)); }
    QRgb At(int x, int y)
    {
        g.RenderWork();
        return g.WorkImage().pixel(x, y);
    }
};

}  // namespace

TEST(CGSensorTest, RawValuesAreSixtyFourthsLimitedToSixteen)
{
    struct Case {
        int16_t raw;
        double value;
    };
    for (const Case c :
         {Case{1100, 16.0}, Case{-2000, -16.0}, Case{64, 1.0}, Case{-96, -1.5}, Case{1024, 16.0}, Case{0, 0.0}})
        EXPECT_DOUBLE_EQ(CGSensor::ScaleRaw(c.raw), c.value) << c.raw;
    Graph gr;
    gr.Load(Samples(3, 1100, -2000, 32));
    EXPECT_DOUBLE_EQ(gr.g.ReceivedSample(2).x, 16.0);
    EXPECT_DOUBLE_EQ(gr.g.ReceivedSample(2).y, -16.0);
    EXPECT_DOUBLE_EQ(gr.g.ReceivedSample(2).z, 0.5);
    EXPECT_EQ(gr.g.ReceivedSample(2).time, 4);
}

TEST(CGSensorTest, HeaderCountsAndPixelsPerSample)
{
    Graph gr;
    EXPECT_DOUBLE_EQ(gr.g.PixelsPerSample(), 65535.0);
    gr.Load(Samples(100, 0, 0, 0), 800);
    EXPECT_EQ(gr.g.ReceivedCount(), 100);
    EXPECT_EQ(gr.g.DrawnCount(), 100);
    EXPECT_DOUBLE_EQ(gr.g.PixelsPerSample(), 12.8);
    gr.Load(Samples(1000, 0, 0, 0), 8000);
    EXPECT_DOUBLE_EQ(gr.g.PixelsPerSample(), 1.28);
    // More announced than held, or than given.
    gr.Load(Samples(8600, 0, 0, 0), 9000 * 8);
    EXPECT_EQ(gr.g.DrawnCount(), 8500);
    gr.Load(Samples(40, 0, 0, 0), 800);
    EXPECT_EQ(gr.g.DrawnCount(), 40);
    // An empty header empties the graph at once.
    GSensorHeader empty;
    gr.g.SetHeader(empty);
    EXPECT_EQ(gr.g.DrawnCount(), 0);
}

TEST(CGSensorTest, CurrentSampleSearchAndReadout)
{
    Graph gr;
    GSensorSampleArray s = Samples(10, 0, 0, 0);  // times 0, 2, .. 18
    s[4].x = -256;                                // -4 -> -0.5 G
    s[4].y = 512;                                 // 8 -> +1.0 G
    gr.Load(s);
    gr.g.ShowCurrentSample(100.7, 8);  // a search finds the first interval that holds t: [6, 8]
    EXPECT_EQ(gr.g.CurrentIndex(), 3);
    gr.g.ShowCurrentSample(100.7, 9);  // [8, 10]
    EXPECT_EQ(gr.g.CurrentIndex(), 4);
    EXPECT_EQ(gr.g.CursorX(), 100);
    EXPECT_TRUE(gr.g.Readout().empty());  // a search shows no values
    gr.g.ShowCurrentSample(110, 10);      // sample 5's time after 4: shows 4, makes 5 current
    EXPECT_EQ(gr.g.CurrentIndex(), 5);
    ASSERT_EQ(gr.g.Readout().size(), 9u);
    EXPECT_EQ(gr.g.Readout()[1].x, 36);
    EXPECT_EQ(gr.g.Readout()[1].text, QStringLiteral("-"));
    EXPECT_EQ(gr.g.Readout()[2].x, 42);
    EXPECT_EQ(gr.g.Readout()[2].text, QStringLiteral("0.500G"));
    EXPECT_EQ(gr.g.Readout()[4].text, QStringLiteral("+"));
    EXPECT_EQ(gr.g.Readout()[5].text, QStringLiteral("1.000G"));
    EXPECT_EQ(gr.g.Readout()[6].x, 220);
    EXPECT_EQ(gr.g.Readout()[6].colour, 0xFF8080u);
    // Before the first sample: index 0; past the last: unchanged.
    gr.g.ShowCurrentSample(0, 30);
    EXPECT_EQ(gr.g.CurrentIndex(), 5);
    gr.g.ShowCurrentSample(0, -1);
    EXPECT_EQ(gr.g.CurrentIndex(), 0);
    // The last interval: the index stops at n - 2 and never moves past it.
    gr.g.ShowCurrentSample(0, 17);
    EXPECT_EQ(gr.g.CurrentIndex(), 8);
    gr.g.ShowCurrentSample(0, 18);
    EXPECT_EQ(gr.g.CurrentIndex(), 8);
}

TEST(CGSensorTest, SearchStaysWithinTheHeldSamples)
{
    Graph gr;
    gr.Load(Samples(8500, 0, 0, 0, 1), 9000 * 8);  // times 0 .. 8499
    gr.g.ShowCurrentSample(0, 8499);
    EXPECT_EQ(gr.g.CurrentIndex(), 8498);
    gr.g.ShowCurrentSample(0, 8499);
    EXPECT_EQ(gr.g.CurrentIndex(), 8498);
    gr.g.RenderWork();
    // Times that are not increasing find no interval: the index rests at n - 2.
    GSensorSampleArray odd = Samples(6, 0, 0, 0);
    for (auto& s : odd) s.frameIndex = 5;
    odd[0].frameIndex = 0;
    gr.Load(odd);
    gr.g.ShowCurrentSample(0, 3);
    EXPECT_EQ(gr.g.CurrentIndex(), 0);
    gr.g.ShowCurrentSample(0, 4);
    EXPECT_EQ(gr.g.CurrentIndex(), 0);
}

TEST(CGSensorTest, FewerThanTwoSamplesDoNothing)
{
    Graph gr;
    gr.Load(Samples(1, 0, 0, 0));
    gr.g.ShowCurrentSample(50, 0);
    EXPECT_EQ(gr.g.CursorX(), 50);
    EXPECT_EQ(gr.g.CurrentIndex(), 0);
    EXPECT_TRUE(gr.g.Readout().empty());
    // One sample: the cursor is drawn, no curve.
    EXPECT_EQ(gr.At(50, 30), velkor::gdi::ColorRefToRgb(0x00FFFF));
    EXPECT_EQ(gr.At(100, 57), velkor::gdi::ColorRefToRgb(kBack));
}

TEST(CGSensorTest, ReadoutIsLocaleFree)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed
    QLocale::setDefault(QLocale(QLocale::German));
    Graph gr;
    GSensorSampleArray s = Samples(4, -256, 0, 0);
    gr.Load(s);
    gr.g.ShowCurrentSample(0, 0);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, before.c_str());
    ASSERT_EQ(gr.g.Readout().size(), 9u);
    EXPECT_EQ(gr.g.Readout()[2].text, QStringLiteral("0.500G"));
    // The sign is drawn in red in columns 36 .. 41 of the band.
    const QImage& img = gr.g.WorkImage();
    bool red = false;
    for (int x = 36; x < 42; ++x)
        for (int y = 0; y < 15; ++y) red = red || qRed(img.pixel(x, y)) > 0x80;
    EXPECT_TRUE(red);
}

// A cleared readout is a blank band, also when a full redraw was still due;
// the next sample shown fills it again.
TEST(CGSensorTest, ClearedReadoutIsABlankBand)
{
    auto bandIsBlank = [](const QImage& img) {
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 400; ++x)
                if (img.pixel(x, y) != velkor::gdi::ColorRefToRgb(kBack)) return false;
        return true;
    };
    for (bool redrawDue : {false, true}) {
        SCOPED_TRACE(redrawDue);
        Graph gr;
        gr.Load(Samples(4, -256, 512, 64));
        gr.g.ShowCurrentSample(0, 0);
        gr.g.RenderWork();
        ASSERT_EQ(gr.g.Readout().size(), 9u);
        ASSERT_FALSE(bandIsBlank(gr.g.WorkImage()));
        if (redrawDue) gr.g.SetBackColor(kBack);
        gr.g.ClearReadout();
        gr.g.RenderWork();
        EXPECT_TRUE(gr.g.Readout().empty());
        EXPECT_TRUE(bandIsBlank(gr.g.WorkImage()));
        gr.g.ShowCurrentSample(0, 0);
        EXPECT_EQ(gr.g.Readout().size(), 9u);
    }
}

TEST(CGSensorTest, CursorStripAndOredCurvePixels)
{
    Graph gr;
    // X on the base line (57), Y 8 above, Z 8 below, spacious (12.8 px).
    gr.Load(Samples(100, 0, 512, -512));
    gr.g.ShowCurrentSample(15, 0);
    const QRgb stripAt15 = gr.At(15, 30);
    EXPECT_NE(stripAt15, velkor::gdi::ColorRefToRgb(0x00FFFF));
    gr.g.ShowCurrentSample(21, 0);
    EXPECT_EQ(gr.At(21, 30), velkor::gdi::ColorRefToRgb(0x00FFFF));
    EXPECT_EQ(gr.At(21, 50), velkor::gdi::ColorRefToRgb(0x00FFFF));
    EXPECT_NE(gr.At(21, 15), velkor::gdi::ColorRefToRgb(0x00FFFF));  // the last pixel is left out
    EXPECT_EQ(gr.At(15, 30), stripAt15);
    // Red over the background, OR-ed.
    EXPECT_EQ(gr.At(100, 57), velkor::gdi::ColorRefToRgb(0x2814FF));
    EXPECT_EQ(gr.At(100, 65), velkor::gdi::ColorRefToRgb(kBack | 0xFF8080));
    EXPECT_EQ(gr.At(19, 57), velkor::gdi::ColorRefToRgb(kBack));  // nothing left of x 20
    // Layout mode 0 moves the base line to h / 2 - 5.
    const QRgb strip = gr.At(100, 45);
    gr.g.SetLayoutMode(0);
    EXPECT_EQ(gr.At(100, 45), strip | qRgb(0xFF, 0, 0));
}

TEST(CGSensorTest, StripTilesWithoutItsLeftColumnsUpToTheEdge)
{
    // A strip whose every column has its own colour.
    QImage strip(160, 35, QImage::Format_RGB32);
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 35; ++y) strip.setPixel(x, y, qRgb(x, 0x80, y));
    CGSensor g(nullptr, QSize(1280, 100), strip);
    g.SetBackColor(kBack);
    g.RenderWork();
    const QImage& img = g.WorkImage();
    auto column = [&](int x) { return x < 160 ? x : 20 + (x - 160) % 140; };
    for (int x : {0, 19, 20, 159, 160, 299, 300, 1139, 1140, 1279}) {
        EXPECT_EQ(img.pixel(x, 15), qRgb(column(x), 0x80, 0)) << x;
        EXPECT_EQ(img.pixel(x, 49), qRgb(column(x), 0x80, 34)) << x;
        EXPECT_EQ(img.pixel(x, 50), velkor::gdi::ColorRefToRgb(kBack)) << x;
        EXPECT_EQ(img.pixel(x, 14), velkor::gdi::ColorRefToRgb(kBack)) << x;
    }
}

TEST(CGSensorTest, DenseModeDrawsThreePixelStepsAroundTheCursor)
{
    Graph gr;
    // Alternating X: +4 at even samples, -4 at odd ones; times 0, 2, 4, ..
    GSensorSampleArray s = Samples(1000, 0, 0, 0);
    for (size_t i = 0; i < s.size(); ++i) s[i].x = i % 2 ? -256 : 256;
    gr.Load(s);
    gr.g.ShowCurrentSample(300, 21);  // search: sample 10 current
    ASSERT_EQ(gr.g.CurrentIndex(), 10);
    gr.g.RenderWork();
    const QImage& img = gr.g.WorkImage();
    const QRgb red = velkor::gdi::ColorRefToRgb(0x2814FF);
    // Sample 10 + m lies at x 300 + 3m: peaks (y 53) at even m, troughs (y 61) at odd.
    for (int m : {-4, -2, 2, 4, 10}) EXPECT_EQ(img.pixel(300 + 3 * m, 53), red) << m;
    for (int m : {-3, 1, 3, 11}) EXPECT_EQ(img.pixel(300 + 3 * m, 61), red) << m;
    EXPECT_EQ(img.pixel(300, 61), velkor::gdi::ColorRefToRgb(kBack));
    // The remembered pair keeps the place while the sample stays current.
    gr.g.ShowCurrentSample(305, 21);
    gr.g.RenderWork();
    EXPECT_EQ(gr.g.WorkImage().pixel(306, 53), red);
}

TEST(CGSensorTest, CloseBoxOnlyPostsToTheParent)
{
    struct Owner : QWidget {
        std::vector<uint32_t> got;
        bool event(QEvent* e) override
        {
            if (e->type() == WindowMessageEvent::TypeOf(WM_GSENSOR_CLOSED))
                got.push_back(static_cast<WindowMessageEvent*>(e)->Message());
            return QWidget::event(e);
        }
    } main;
    CGSensor g2(&main, QSize(1280, 100));
    g2.show();
    QCloseEvent close;
    QCoreApplication::sendEvent(&g2, &close);
    EXPECT_FALSE(close.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(main.got, std::vector<uint32_t>{WM_GSENSOR_CLOSED});
    main.got.clear();
    EXPECT_FALSE(g2.close());
    QCoreApplication::processEvents();
    EXPECT_EQ(main.got, std::vector<uint32_t>{WM_GSENSOR_CLOSED});
    EXPECT_TRUE(g2.isVisible());
    EXPECT_EQ(g2.windowTitle(), QStringLiteral("G-SENSOR"));
}
