// Proves the window test wiring: a widget renders offscreen into an image
// and its pixels read back as painted.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FilledWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x20, 0x80, 0xC0));
        p.fillRect(QRect(0, 0, 4, 4), Qt::white);
    }
};

}  // namespace

TEST(QtWiringTest, WidgetRendersOffscreen)
{
    FilledWidget w;
    w.resize(40, 30);
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(40, 30));
    EXPECT_EQ(img.pixel(20, 20), qRgb(0x20, 0x80, 0xC0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(0xFF, 0xFF, 0xFF));
}
