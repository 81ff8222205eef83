// A demo skinned window on a real X display: the skin dialog with rounded
// 11 x 11 corners holding the skinned widgets. The cut corners show the
// root window, a pointer drag of the client area moves the window by the
// drag vector (there is no window manager, so the window follows the
// pointer itself), and a screenshot is kept.
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CLabelHyperLink.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/CLmSkinDialog.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/widgets/SkinArt.h"

namespace {

// Window size in pixels. Places near the right and bottom edges are computed from it, and the test
// uses it to find the corners.
constexpr int kW = 700, kH = 430;

// The demo window: the main window's pieces at places like the main
// window's.
class DemoWindow : public CLmSkinDialog {
public:
    DemoWindow()
    {
        // Without a frame the window's position is also that of its client area, so the test can
        // map window points to the screen by adding (100, 100).
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        SetRoundCorners(11, 11);
        SetSkinBitmap(148);

        // The child widgets are created with this window as parent, which deletes them, so most
        // pointers are not kept.
        auto* logo = new CTransStatic(this);
        logo->SetBitmapId(199);
        logo->setGeometry(6, 3, 120, 30);
        auto* speed = new CTransStatic(this);
        speed->SetTextColor(0xFFFFFF);
        speed->SetWindowText(QStringLiteral("Speed : 42 km/h"));
        speed->setGeometry(300, 12, 110, 16);
        auto* gps = new CTransStatic(this);
        gps->SetBitmapId(200);
        gps->setGeometry(250, 6, 36, 24);
        auto* compass = new CTransStatic(this);
        compass->SetBitmapId(250);
        compass->setGeometry(416, 5, 27, 27);

        AddButton(151, kW - 32, 6);
        AddButton(155, kW - 57, 6);
        auto* large = AddButton(177, kW - 140, 12, 9);
        auto* medium = AddButton(178, kW - 115, 12, 9);
        auto* small = AddButton(179, kW - 90, 12, 9);
        // All three size buttons must exist before they can be grouped, and the group is set
        // before one of them is checked.
        CLmSkinButton::SetDialogGroup({large, medium, small});
        small->SetCheck(1);

        auto* video = new QLabel(this);
        video->setGeometry(8, 40, 640, 260);
        // A label does not fill its own background by default; without this the palette colour set
        // below would not be painted.
        video->setAutoFillBackground(true);
        QPalette vp = video->palette();
        vp.setColor(QPalette::Window, QColor(0x05, 0x05, 0x07));
        video->setPalette(vp);

        auto* position = new CBitmapSlider(this, 1088);
        // Sits directly under the video area, which ends at 40 + 260 = 300. The 640 px channel
        // pictures match the video's width.
        position->SetBitmapChannel(341, 344, false, 0, 0, 0);
        position->SetBitmapThumb(347, 348, true, 0xFF000000u, 0, 0);
        position->SetDrawFocusRect(false);
        position->SetRange(0, 1000);
        position->SetPos(370);
        position->move(8, 300);

        // Kept in a member because the test changes its position after the window is shown.
        progress = new CTextProgressCtrl(this);
        progress->setGeometry(16, 330, 240, 18);
        progress->SetBarColor(0x3F1B16);
        progress->SetTextColor(0x000000);
        progress->SetTextBkColor(0xFFFFFF);

        auto* link = new CLabelHyperLink(this);
        link->SetWindowText(QStringLiteral(" Help"));
        link->setGeometry(270, 331, 44, 16);
        QPalette lp = link->palette();
        lp.setColor(QPalette::Button, QColor(0xC8, 0xCE, 0xD8));
        link->setPalette(lp);

        const unsigned row3[] = {162, 1005, 154, 189, 161};
        // The step of 45 is the width of one frame in a 180 px strip, so the buttons touch: 16,
        // 61, 106, 151 and 196, ending at 241, just before the next group at 250.
        for (int i = 0; i < 5; ++i) AddButton(row3[i], 16 + 45 * i, kH - 40);
        const unsigned row2[] = {160, 149, 152, 159};
        for (int i = 0; i < 4; ++i) AddButton(row2[i], 250 + 45 * i, kH - 40);
        // These strips are 96 px wide, so their frames and the step between them are 24 px: 440,
        // 464, 488 and 512.
        AddButton(257, 440, kH - 40, 3)->SetCheck(1);
        AddButton(256, 464, kH - 40);
        AddButton(246, 488, kH - 40);
        // Disabled so that the screenshot also shows a button in that state.
        AddButton(195, 512, kH - 40)->setEnabled(false);

        auto* volIcon = new QLabel(this);
        volIcon->setPixmap(QPixmap::fromImage(velkor::skin::LoadSkinIcon(191)));
        volIcon->setGeometry(kW - 140, kH - 35, 16, 16);
        auto* volume = new CBitmapSlider(this, 1090);
        volume->SetBitmapChannel(190, 191, true, 0xFF000000u, 0, 0);
        volume->SetBitmapThumb(192, 194, false);
        volume->SetDrawFocusRect(false);
        volume->SetRange(0, 10);
        volume->SetPos(7);
        volume->move(kW - 120, kH - 34);
        resize(kW, kH);
    }

    // Creates a skinned button owned by the window and returns it, so that the caller can still
    // group, check or disable it.
    CLmSkinButton* AddButton(unsigned id, int x, int y, unsigned style = 0)
    {
        auto* b = new CLmSkinButton(this, style);
        b->SetSkin(id);
        b->move(x, y);
        return b;
    }

    CTextProgressCtrl* progress;
};

// Runs xdotool with the given arguments while this process keeps handling events. Gives false if
// the program cannot be started, crashes or exits with a nonzero code.
bool RunXdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000)) return false;
    // Keep the event loop running while the pointer moves.
    for (int i = 0; i < 500 && p.state() != QProcess::NotRunning; ++i) QTest::qWait(10);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

TEST(SkinDemoXvfbTest, RoundedCornersDragAndScreenshot)
{
    // The root window grabs and the real pointer used below need an X display, so the test stops
    // on any other platform plugin.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    // Taken before the window appears, as the picture that must show through the cut corners. It
    // holds only while nothing else on the display changes.
    const QImage rootBefore = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);

    DemoWindow w;
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.progress->SetPos(37);
    // Gives the new progress position time to be painted and reach the display before the grab.
    QTest::qWait(300);
    // The pixel checks and the drag below count from this position, so the test stops if the
    // window was placed elsewhere.
    ASSERT_EQ(w.pos(), QPoint(100, 100));

    const QImage root = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // The widget's own rendering, to compare with what the display really shows at points inside
    // the shape.
    const QImage own = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Besides the four corner pixels, (1, 0) must be cut too, since the rounding removes more than
    // a single pixel.
    for (QPoint corner : {QPoint(0, 0), QPoint(kW - 1, 0), QPoint(0, kH - 1), QPoint(kW - 1, kH - 1), QPoint(1, 0)}) {
        const QPoint g = corner + QPoint(100, 100);
        EXPECT_EQ(root.pixel(g), rootBefore.pixel(g)) << "cut corner " << corner.x() << "," << corner.y();
    }
    // Points at x = 5 and kW - 6 lie on the outer rows, five pixels from the sides, where the
    // curve must already have ended. The others are well inside.
    for (QPoint inside : {QPoint(5, 0), QPoint(200, 20), QPoint(kW - 6, kH - 1), QPoint(350, 380)})
        EXPECT_EQ(root.pixel(inside + QPoint(100, 100)), own.pixel(inside)) << inside.x() << "," << inside.y();
    const QString dir = qEnvironmentVariable("VELKOR_ARTIFACTS", QDir::tempPath());
    // Keeps a margin of 20 px around the window, so the cut corners can be seen against the root.
    EXPECT_TRUE(root.copy(80, 80, kW + 40, kH + 40).save(dir + QStringLiteral("/SkinDemoXvfbTest.png")));

    // Drag the client area (a free spot of the title band) by (120, 80).
    const QPoint from(100 + 520, 100 + 20);
    const QString x0 = QString::number(from.x()), y0 = QString::number(from.y());
    ASSERT_TRUE(RunXdotool({QStringLiteral("mousemove"), x0, y0}));
    QTest::qWait(100);
    // One xdotool call does the whole drag: press, move halfway, move to the end, release. The
    // pauses let the window handle each step separately.
    ASSERT_TRUE(
        RunXdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                    QStringLiteral("mousemove"), QString::number(from.x() + 60), QString::number(from.y() + 40),
                    QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
                    QString::number(from.x() + 120), QString::number(from.y() + 80), QStringLiteral("sleep"),
                    QStringLiteral("0.2"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(300);
    // The start (100, 100) plus the drag vector (120, 80). The halfway stop must not change the
    // result.
    EXPECT_EQ(w.pos(), QPoint(220, 180));
    w.hide();
}
