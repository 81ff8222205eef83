// The text progress bar: filled width and text by position, the text's two
// colours split at the fill edge, the repaint rules, bounds that leave
// nothing to draw, the set text and reading it back.
#include <QFont>

#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CTextProgressCtrl.h"

using namespace skintest;

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QImage Render(const CTextProgressCtrl& bar)
{
    QImage dc(bar.size(), QImage::Format_RGB32);
    dc.fill(qRgb(1, 2, 3));
    bar.PaintBar(dc);
    return dc;
}

constexpr QRgb kBar = 0xFF8080FF;  // 0xFF8080 as the windows write it
constexpr QRgb kWhite = 0xFFFFFFFF;

// A large bold font, so that many text pixels are fully covered.
QFont BigFont()
{
    QFont f;
    f.setPixelSize(18);
    f.setBold(true);
    return f;
}

}  // namespace

TEST(CTextProgressCtrlTest, FillAndTextByPosition)
{
    CTextProgressCtrl bar;
    bar.resize(200, 20);
    struct Case {
        int lower, upper, pos;
        int filled;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, 37, 74, "37%"},    {0, 100, 29, 58, "29%"},  {0, 100, 150, 300, "150%"}, {0, 100, 0, 0, "0%"},
        {0, 100, 100, 200, "100%"}, {-50, 50, 0, 100, "50%"}, {0, 3, 1, 66, "33%"},       {0, 100, -20, -40, "-20%"},
    };
    for (const Case& c : cases) {
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.FilledWidth(), c.filled) << c.pos;
        EXPECT_EQ(bar.DisplayText(), QString::fromLatin1(c.text)) << c.pos;
        const QImage img = Render(bar);
        const int edge = std::clamp(c.filled, 0, 200);
        if (edge > 0) {
            EXPECT_EQ(img.pixel(edge - 1, 1), kBar) << c.pos;
        }
        if (edge < 200) {
            EXPECT_EQ(img.pixel(edge, 1), kWhite) << c.pos;
        }
    }
    // The defaults: range 0..100, bar 0xFF8080, both text colours red.
    CTextProgressCtrl fresh;
    fresh.setFont(BigFont());
    fresh.resize(200, 24);
    fresh.SetPos(37);
    const QImage img = Render(fresh);
    int red = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) red += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 5) << "the percentage is written in red";
    EXPECT_EQ(fresh.SetBarColor(0x3F1B16), 0xFF8080u);
    EXPECT_EQ(fresh.SetTextColor(0), 255u);
    EXPECT_EQ(fresh.SetTextBkColor(0xFFFFFF), 255u);
}

TEST(CTextProgressCtrlTest, TextChangesColourAtTheFillEdge)
{
    CTextProgressCtrl bar;
    bar.setFont(BigFont());
    bar.resize(200, 24);
    bar.SetTextBkColor(0x00FF00);  // over the filled part: green
    bar.SetTextColor(0xFF0000);    // over the empty part: blue
    bar.SetPos(50);
    const QImage img = Render(bar);
    int greenLeft = 0, blueRight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (c == qRgb(0, 255, 0)) {
                EXPECT_LT(x, 100);
                ++greenLeft;
            }
            if (c == qRgb(0, 0, 255)) {
                EXPECT_GE(x, 100);
                ++blueRight;
            }
        }
    EXPECT_GT(greenLeft, 3);
    EXPECT_GT(blueRight, 3);
}

TEST(CTextProgressCtrlTest, RepaintRules)
{
    QWidget top;
    top.resize(300, 60);
    CTextProgressCtrl bar(&top);
    bar.setGeometry(10, 10, 200, 20);
    top.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);

    bar.SetPos(37);
    EXPECT_EQ(counter.paints, 1);
    bar.SetPos(37);
    EXPECT_EQ(counter.paints, 1) << "same position";
    bar.SetRange(0, 1000);
    bar.SetPos(370);
    bar.SetPos(372);  // 74.4 px: the same filled width
    EXPECT_EQ(counter.paints, 1) << "a change below one pixel";
    bar.SetPos(375);
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(bar.SetPos(380), 375) << "answers the previous position";

    bar.resize(300, 20);
    QCoreApplication::processEvents();
    const int afterResize = counter.paints;
    bar.SetPos(380);
    EXPECT_EQ(counter.paints, afterResize + 1) << "after a resize the next SetPos repaints";

    // The set text replaces the percentage; the same text again repaints
    // nothing.
    bar.SetWindowText(QStringLiteral("Formatting"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("Formatting"));
    const int afterText = counter.paints;
    EXPECT_GT(afterText, afterResize + 1);
    bar.SetWindowText(QStringLiteral("Formatting"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, afterText);
    QString out;
    EXPECT_EQ(bar.GetWindowText(out, 4), 4);
    EXPECT_EQ(out, QStringLiteral("Form"));
    EXPECT_EQ(bar.GetWindowText(out, 64), 10);
    EXPECT_EQ(out, QStringLiteral("Formatting"));
    EXPECT_EQ(bar.GetWindowText(out, 0), 0);
    bar.SetWindowText(QString());
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("38%"));

    // Equal bounds: a filled width of 0, no repaint, nothing drawn.
    bar.SetRange(5, 5);
    const int before = counter.paints;
    bar.SetPos(5);
    bar.SetPos(9);
    EXPECT_EQ(bar.FilledWidth(), 0);
    EXPECT_EQ(counter.paints, before);
    const QImage img = Render(bar);
    EXPECT_EQ(img.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(150, 10), qRgb(1, 2, 3));
    bar.SetRange(10, 5);
    EXPECT_FALSE(bar.PaintBar(const_cast<QImage&>(img)));
    top.hide();
}
