// The skinned dialog: the eight slices at their places on larger and
// smaller clients, the uncovered parts in the window colour, the rounded
// region, the drag that moves the window, and the double-click view switch.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CLmSkinDialog.h"

using namespace skintest;

namespace {

// Checks how an 800 x 600 picture is cut into corners and edges and laid out on a client of
// another size, first on the composed image and then on a shown window. Each quarter of the test
// skin has its own colour, so one pixel tells which slice covers a place. The window tests then
// cover the region, dragging and double clicks, with screen size and view switcher replaced by
// fakes.
constexpr QRgb TL = 0xFFC00000, TR = 0xFF00C000, BL = 0xFF0000C0, BR = 0xFFC0C000, MARK = 0xFFFFFFFF;
// Not a colour of the skin, so a pixel of it proves that no slice covers that place.
constexpr QRgb BACK = 0xFF102030;

// An 800 x 600 skin in four colours with a white last column and last row
// (they show where the right and bottom slices end, and so where they
// start: the edges drawn after the corners cover the corners' first column
// and row).
QImage FourColourSkin()
{
    QImage s(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            QRgb c = y < 300 ? (x < 400 ? TL : TR) : (x < 400 ? BL : BR);
            if (x == 799 || y == 599) c = MARK;
            s.setPixel(x, y, c);
        }
    return s;
}

// Takes the screen size from a field, so the view switch does not depend on the machine; the
// default is large enough to allow it.
class TestDialog : public CLmSkinDialog {
public:
    QSize screen{1280, 1024};

protected:
    QSize ScreenSize() const override { return screen; }
};

struct FakeSwitcher : SkinViewSwitcher {
    int switches = 0;
    void SwitchView() override { ++switches; }
};

}  // namespace

TEST(CLmSkinDialogTest, SlicesOnALargerClient)
{
    const QImage w = CLmSkinDialog::ComposeSkin(FourColourSkin(), QSize(1000, 700), BACK);
    struct Probe {
        int x, y;
        QRgb c;
    };
    // The right corners start at 1000 - 400 - 1 = 599 and end at 998, the bottom ones start at 700
    // - 300 - 1 = 399 and end at 698, so the last column and row stay uncovered. Between the
    // corners the edges leave a hole from (400, 300) to (598, 398).
    const Probe probes[] = {
        {0, 0, TL},       {399, 299, TL},   {400, 0, TR},     {598, 0, TR},     {997, 0, TR},     {998, 0, MARK},
        {999, 0, BACK},   {10, 697, BL},    {10, 698, MARK},  {10, 699, BACK},  {10, 350, BL},    {998, 350, MARK},
        {700, 350, BR},   {700, 600, BR},   {998, 698, MARK}, {999, 500, BACK}, {500, 699, BACK}, {500, 350, BACK},
        {400, 300, BACK}, {598, 398, BACK}, {500, 399, BR},   {500, 298, TR},
    };
    for (const Probe& p : probes) EXPECT_EQ(w.pixel(p.x, p.y), p.c) << p.x << "," << p.y;
}

TEST(CLmSkinDialogTest, SlicesOnASmallerClientSkipTheEdges)
{
    // The right corners now start at 600 - 400 - 1 = 199 and overlap the left ones. Pixel (300,
    // 100) lies in both and shows TR, so the right corner is drawn over the left.
    const QImage w = CLmSkinDialog::ComposeSkin(FourColourSkin(), QSize(600, 500), BACK);
    EXPECT_EQ(w.pixel(300, 100), TR);
    EXPECT_EQ(w.pixel(100, 400), BL);
    EXPECT_EQ(w.pixel(100, 100), TL);
    EXPECT_EQ(w.pixel(500, 400), BR);
    EXPECT_EQ(w.pixel(599, 100), BACK);
    EXPECT_EQ(w.pixel(100, 499), BACK);
}

TEST(CLmSkinDialogTest, WidgetPaintsTheSkinFileAndRoundsItsCorners)
{
    WorkingFolder wd;
    wd.Save(QStringLiteral("UI/bg.bmp"), FourColourSkin());
    TestDialog d;
    QPalette pal = d.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(BACK));
    d.setPalette(pal);
    d.SetRoundCorners(11, 11);
    EXPECT_TRUE(d.SetSkinBitmap(148));
    d.resize(1000, 700);
    d.show();
    QCoreApplication::processEvents();
    const QImage g = Grab(&d);
    EXPECT_EQ(g.pixel(998, 5), MARK);
    EXPECT_EQ(g.pixel(997, 5), TR);
    EXPECT_EQ(g.pixel(500, 350), BACK);
    EXPECT_EQ(g.pixel(999, 350), BACK);
    const QRegion mask = d.mask();
    ASSERT_FALSE(mask.isEmpty());
    for (QPoint outside : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 699), QPoint(999, 699), QPoint(1, 1)})
        EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
    for (QPoint inside : {QPoint(5, 0), QPoint(0, 5), QPoint(3, 3), QPoint(500, 350), QPoint(994, 699)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    // The region follows a resize.
    d.resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.mask().contains(QPoint(635, 479)));
    // The region for 1000 x 700 contained this point and the next one, so they show that the mask
    // was rebuilt and not merely kept.
    EXPECT_FALSE(d.mask().contains(QPoint(639, 479)));
    EXPECT_FALSE(d.mask().contains(QPoint(640, 200)));
    d.hide();
}

TEST(CLmSkinDialogTest, NoSkinKeepsTheRectangle)
{
    TestDialog d;
    d.SetRoundCorners(11, 11);
    d.resize(300, 200);
    d.show();
    QCoreApplication::processEvents();
    // A corner radius alone sets no mask; the rounding needs a loaded skin.
    EXPECT_TRUE(d.mask().isEmpty());
    EXPECT_TRUE(d.SkinBitmap().isNull());
    d.hide();
}

TEST(CLmSkinDialogTest, ClientDragMovesTheWindow)
{
    TestDialog d;
    d.SetSkinBitmap(148);
    d.setGeometry(100, 100, 400, 300);
    d.show();
    QCoreApplication::processEvents();
    const QPoint start = d.pos();
    Press(&d, QPoint(50, 50));
    Drag(&d, QPoint(80, 90));
    Release(&d, QPoint(80, 90));
    EXPECT_EQ(d.pos(), start + QPoint(30, 40));
    // Without the button the pointer moves nothing.
    Hover(&d, QPoint(10, 10));
    EXPECT_EQ(d.pos(), start + QPoint(30, 40));
    d.hide();
}

TEST(CLmSkinDialogTest, DoubleClickSwitchesTheViewOnLargeScreensOnly)
{
    // The screen must be wider than 1024 and at least 768 high: 1025 x 768 passes, 1024 x 768 and
    // 1025 x 767 do not.
    EXPECT_TRUE(CLmSkinDialog::ViewSwitchAllowed(QSize(1280, 1024)));
    EXPECT_TRUE(CLmSkinDialog::ViewSwitchAllowed(QSize(1025, 768)));
    EXPECT_FALSE(CLmSkinDialog::ViewSwitchAllowed(QSize(1024, 768)));
    EXPECT_FALSE(CLmSkinDialog::ViewSwitchAllowed(QSize(1025, 767)));

    FakeSwitcher sw;
    CLmSkinDialog::SetViewSwitcher(&sw);
    TestDialog d;
    d.resize(300, 200);
    auto dbl = [&](Qt::MouseButton button = Qt::LeftButton) {
        Mouse(&d, QEvent::MouseButtonDblClick, QPoint(20, 20), button, button);
    };
    dbl();
    dbl();
    EXPECT_EQ(sw.switches, 2);
    dbl(Qt::RightButton);
    EXPECT_EQ(sw.switches, 2);
    for (QSize screen : {QSize(1024, 768), QSize(1025, 767)}) {
        d.screen = screen;
        dbl();
    }
    EXPECT_EQ(sw.switches, 2);
    // The switcher is shared by the dialogs and points to a local object, so it must be reset
    // before this test ends. With the large screen back, the missing switcher is the one reason
    // left for not switching.
    CLmSkinDialog::SetViewSwitcher(nullptr);
    d.screen = QSize(1280, 1024);
    dbl();
    EXPECT_EQ(sw.switches, 2);
}
