// Proves the real-window wiring: on the xvfb display a shown top-level
// window is exposed and its contents grab back as painted.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FilledWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xC0, 0x40, 0x20)); }
};

}  // namespace

TEST(QtWiringXvfbTest, ShownWindowIsExposedOnTheDisplay)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FilledWindow w;
    w.setGeometry(100, 100, 120, 80);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(60, 40), qRgb(0xC0, 0x40, 0x20));
    const QString shot = qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/QtWiringXvfbTest.png");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
}
