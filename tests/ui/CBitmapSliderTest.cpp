// The bitmap slider: value and pixel formulas with their degenerate
// ranges, pictures by id, the drag script with its messages, keys, the
// disabled state, Tab, and the painted channel and thumb over the parent's
// skin; CMemDC on its own.
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CMemDC.h"
#include "ui/widgets/SkinArt.h"

using namespace skintest;

namespace {

// The volume slider of the main window: channel 190/191 keyed on its pixel
// (0, 0), opaque thumb 192/194 (100 x 13 and 13 x 13).
void MakeVolume(CBitmapSlider& s)
{
    ASSERT_TRUE(s.SetBitmapChannel(190, 191, true, 0xFF000000u, 0, 0));
    ASSERT_TRUE(s.SetBitmapThumb(192, 194, false));
    s.SetDrawFocusRect(false);
}

}  // namespace

TEST(CBitmapSliderTest, DefaultsAndPictures)
{
    CBitmapSlider s;
    EXPECT_EQ(s.GetRangeMin(), 0);
    EXPECT_EQ(s.GetRangeMax(), 100);
    EXPECT_EQ(s.GetPageSize(), 20);
    EXPECT_TRUE(s.IsSliderEnabled());
    EXPECT_EQ(s.SetPageSize(25), 20);
    EXPECT_EQ(s.GetPageSize(), 25);

    MakeVolume(s);
    EXPECT_EQ(s.size(), QSize(100, 13)) << "the control takes the channel's size";
    // An unknown id fails and leaves no picture of its kind.
    EXPECT_FALSE(s.SetBitmapChannel(150));
    EXPECT_FALSE(s.SetBitmapChannel(190, 150, true));
    EXPECT_FALSE(s.SetBitmapThumb(150, 0, false));
    s.resize(60, 20);
    const QImage g = Grab(&s);
    // Neither channel nor thumb is painted: only the background.
    EXPECT_EQ(g.pixel(30, 10), g.pixel(1, 1));
    EXPECT_EQ(g.pixel(59, 19), g.pixel(1, 1));
    // Id 0 forgets the pictures and succeeds.
    EXPECT_TRUE(s.SetBitmapChannel(0));
    EXPECT_TRUE(s.SetBitmapThumb(0));
}

TEST(CBitmapSliderTest, ValueAndPixelFormulas)
{
    // The worked example: no channel, so the control's own 74 px width;
    // thumb 13 wide.
    CBitmapSlider example;
    example.resize(74, 13);
    ASSERT_TRUE(example.SetBitmapThumb(192));
    example.SetRange(-80, 100);
    EXPECT_EQ(example.SetPos(10), 36);
    EXPECT_EQ(example.ValueToPixel(10), 36);

    // The position slider: channel 341 (640 wide), thumb 347 (11 wide).
    CBitmapSlider pos;
    ASSERT_TRUE(pos.SetBitmapChannel(341, 344));
    ASSERT_TRUE(pos.SetBitmapThumb(347, 348, true));
    EXPECT_EQ(pos.size(), QSize(640, 11));
    pos.SetRange(0, 1000);
    EXPECT_EQ(pos.ValueToPixel(0), 5);
    EXPECT_EQ(pos.ValueToPixel(1000), 5 + 629);
    EXPECT_EQ(pos.ValueToPixel(500), 5 + 314);
    EXPECT_EQ(pos.PixelToValue(5), 0);
    EXPECT_EQ(pos.PixelToValue(634), 1000);
    EXPECT_EQ(pos.PixelToValue(0), -7) << "truncated toward zero";

    // The volume slider: 100 wide, thumb 13; margins and ranges.
    CBitmapSlider vol;
    MakeVolume(vol);
    const struct {
        int min, max, value, left, right, pixel;
    } cases[] = {
        {0, 10, 10, 0, 0, 93},  {0, 10, 0, 0, 0, 6},   {-100, 100, 0, 0, 0, 49},
        {0, 10, 5, 10, 20, 44}, {-5, -5, -5, 3, 0, 9}, {7, 7, 100, 0, 0, 6},
    };
    for (const auto& c : cases) {
        vol.SetRange(c.min, c.max);
        vol.SetMargin(c.left, 0, c.right, 0);
        EXPECT_EQ(vol.ValueToPixel(c.value), c.pixel) << c.min << ".." << c.max << " at " << c.value;
    }
    // No travel: the thumb as wide as the space between the margins.
    vol.SetRange(-80, 100);
    vol.SetMargin(43, 0, 44, 0);
    for (int x : {0, 49, 50, 99}) EXPECT_EQ(vol.PixelToValue(x), -80) << x;

    CBitmapSlider clamp;
    MakeVolume(clamp);
    clamp.SetRange(0, 100);
    EXPECT_EQ(clamp.SetPos(150), clamp.ValueToPixel(100));
    EXPECT_EQ(clamp.GetPos(), 100);
    clamp.SetPos(-3);
    EXPECT_EQ(clamp.GetPos(), 0);
    clamp.SetRange(10, 5);  // clamped to the maximum first, then the minimum
    clamp.SetPos(7);
    EXPECT_EQ(clamp.GetPos(), 10);
}

namespace {

// A 74 px slider with a 13 px thumb over 0..61: value v sits at pixel
// v + 6, so every pixel of the travel is one value.
struct DragRig {
    QWidget parent;
    CBitmapSlider* s = new CBitmapSlider(&parent, 1088);
    MessageLog log;
    DragRig()
    {
        s->resize(74, 13);
        EXPECT_TRUE(s->SetBitmapThumb(192, 194));
        s->SetRange(0, 61);
        s->SetPos(30);
        log.Watch(&parent);
    }
    std::vector<std::pair<unsigned, qintptr>> Messages()
    {
        QCoreApplication::processEvents();
        std::vector<std::pair<unsigned, qintptr>> out;
        for (const auto& e : log.entries) {
            EXPECT_EQ(e.wParam, 1088u);
            out.emplace_back(e.message, e.lParam);
        }
        log.entries.clear();
        return out;
    }
};

using Msgs = std::vector<std::pair<unsigned, qintptr>>;

}  // namespace

TEST(CBitmapSliderTest, DragScript)
{
    DragRig r;
    CBitmapSlider* s = r.s;
    ASSERT_EQ(s->ValueToPixel(30), 36);
    // Grab 3 px right of the centre: the offset stays.
    Press(s, QPoint(39, 5));
    EXPECT_TRUE(s->IsDragging());
    EXPECT_EQ(r.Messages(), Msgs{}) << "the press alone moves nothing";
    Drag(s, QPoint(50, 5));
    EXPECT_EQ(s->ValueToPixel(s->GetPos()), 47);
    EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVING, 41}}));
    Drag(s, QPoint(50, 7));
    EXPECT_EQ(r.Messages(), Msgs{}) << "MOVING only when the pixel changes";
    Release(s, QPoint(50, 7));
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVED, 41}}));

    // A click 20 px away jumps there.
    Press(s, QPoint(27, 5));
    EXPECT_EQ(s->ValueToPixel(s->GetPos()), 27);
    Release(s, QPoint(27, 5));
    EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVING, 21}, {WM_SLIDER_MOVED, 21}}));

    // A click on the centre that does not move still reports MOVED.
    Press(s, QPoint(27, 5));
    Release(s, QPoint(27, 5));
    EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVED, 21}}));

    // Past either end: the limits.
    Press(s, QPoint(27, 5));
    Drag(s, QPoint(500, 5));
    EXPECT_EQ(s->GetPos(), 61);
    Drag(s, QPoint(-500, 5));
    EXPECT_EQ(s->GetPos(), 0);
    Release(s, QPoint(-500, 5));
    EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVING, 61}, {WM_SLIDER_MOVING, 0}, {WM_SLIDER_MOVED, 0}}));

    // The Part's range: dragging past the right end sets the maximum.
    s->SetRange(-80, 100);
    s->SetPos(10);
    Press(s, QPoint(36, 5));
    Drag(s, QPoint(90, 5));
    EXPECT_EQ(s->GetPos(), 100);
    Release(s, QPoint(90, 5));
    r.Messages();
}

TEST(CBitmapSliderTest, KeysDisabledStateAndOneValueRange)
{
    DragRig r;
    CBitmapSlider* s = r.s;
    s->SetPageSize(20);
    const struct {
        Qt::Key key;
        int pos;
    } keys[] = {{Qt::Key_PageUp, 10}, {Qt::Key_PageDown, 30}, {Qt::Key_End, 61}, {Qt::Key_Right, 61},
                {Qt::Key_Home, 0},    {Qt::Key_Left, 0},      {Qt::Key_Down, 1}, {Qt::Key_Up, 0}};
    for (const auto& k : keys) {
        QTest::keyClick(s, k.key);
        EXPECT_EQ(s->GetPos(), k.pos) << k.key;
        EXPECT_EQ(r.Messages(), (Msgs{{WM_SLIDER_MOVED, k.pos}})) << k.key;
    }
    QTest::keyClick(s, Qt::Key_A);
    EXPECT_EQ(r.Messages(), Msgs{});

    // Disabled: nothing moves and nothing is posted.
    s->SetPos(30);
    s->Enable(false);
    for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_End, Qt::Key_Left}) QTest::keyClick(s, k);
    Press(s, QPoint(60, 5));
    Drag(s, QPoint(10, 5));
    Release(s, QPoint(10, 5));
    EXPECT_EQ(s->GetPos(), 30);
    EXPECT_EQ(r.Messages(), Msgs{});
    // Disabling during a drag ends it.
    s->Enable(true);
    Press(s, QPoint(36, 5));
    s->Enable(false);
    EXPECT_FALSE(s->IsDragging());
    s->Enable(true);
    Drag(s, QPoint(60, 5));
    Release(s, QPoint(60, 5));
    EXPECT_EQ(s->GetPos(), 30);
    r.Messages();

    // One value: position, paint and drag still work.
    s->SetRange(5, 5);
    EXPECT_EQ(s->SetPos(9), 6);
    EXPECT_EQ(s->GetPos(), 5);
    Press(s, QPoint(40, 5));
    Drag(s, QPoint(70, 5));
    Release(s, QPoint(70, 5));
    EXPECT_EQ(s->GetPos(), 5);
    EXPECT_FALSE(Grab(s).isNull());
    r.Messages();
}

TEST(CBitmapSliderTest, TabMovesTheFocusOn)
{
    QWidget w;
    CBitmapSlider s(&w);
    MakeVolume(s);
    QWidget next(&w);
    next.setFocusPolicy(Qt::StrongFocus);
    next.setGeometry(0, 20, 30, 20);
    w.resize(120, 60);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    s.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &s);
    QTest::keyClick(&s, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), &s) << "arrows stay with the slider";
    QTest::keyClick(&s, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &next);
    w.hide();
}

TEST(CBitmapSliderTest, PaintsChannelThumbAndTheParentSkin)
{
    const QImage channel = velkor::skin::LoadSkinBitmap(190), active = velkor::skin::LoadSkinBitmap(191);
    const QImage thumb = velkor::skin::LoadSkinBitmap(192), thumbActive = velkor::skin::LoadSkinBitmap(194);
    const QRgb key = channel.pixel(0, 0);
    CoordinateSkin top;
    top.resize(200, 100);
    CBitmapSlider s(&top, 1090);
    MakeVolume(s);
    s.move(30, 40);
    s.SetRange(0, 10);
    s.SetPos(5);
    const int p = s.ValueToPixel(5);
    ASSERT_EQ(p, 49);
    const QImage g = Grab(&s);
    int keyed = 0, left = 0, right = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 100; ++x) {
            if (x >= p - 6 && x <= p + 6) {
                EXPECT_EQ(g.pixel(x, y), thumb.pixel(x - p + 6, y)) << "thumb at " << x << "," << y;
            } else if (channel.pixel(x, y) == key) {
                EXPECT_EQ(g.pixel(x, y), CoordinateSkin::At(30 + x, 40 + y)) << x << "," << y;
                ++keyed;
            } else if (x < p) {
                EXPECT_EQ(g.pixel(x, y), active.pixel(x, y)) << "active channel at " << x << "," << y;
                ++left;
            } else {
                EXPECT_EQ(g.pixel(x, y), channel.pixel(x, y)) << "channel at " << x << "," << y;
                ++right;
            }
        }
    EXPECT_GT(keyed, 100);
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
    // While dragged, the active thumb.
    Press(&s, QPoint(p, 6));
    EXPECT_EQ(Grab(&s).pixel(p, 6), thumbActive.pixel(6, 6));
    Release(&s, QPoint(p, 6));

    // Focus rectangle, when asked for: inverted dots on the outline.
    s.SetDrawFocusRect(true);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&s, &in);
    const QImage f = Grab(&s);
    EXPECT_EQ(f.pixel(0, 0), ~CoordinateSkin::At(30, 40) | 0xFF000000u);
    EXPECT_EQ(f.pixel(1, 0), CoordinateSkin::At(31, 40));
    s.Enable(false);
    EXPECT_EQ(Grab(&s).pixel(0, 0), CoordinateSkin::At(30, 40)) << "no focus rectangle while disabled";
}

TEST(CBitmapSliderTest, KeyedThumbOverAnOpaqueChannel)
{
    const QImage thumb = velkor::skin::LoadSkinBitmap(347), active = velkor::skin::LoadSkinBitmap(344);
    CoordinateSkin top;
    top.resize(700, 40);
    CBitmapSlider s(&top, 1088);
    ASSERT_TRUE(s.SetBitmapChannel(341, 344, false, 0, 0, 0));
    ASSERT_TRUE(s.SetBitmapThumb(347, 348, true, 0xFF000000u, 0, 0));
    s.SetDrawFocusRect(false);
    s.SetRange(0, 629);
    s.SetPos(300);
    const int p = s.ValueToPixel(300);
    const QImage g = Grab(&s);
    // The thumb's key corner shows the channel (the active part, left of the
    // centre), its middle the thumb.
    EXPECT_EQ(g.pixel(p - 5, 0), active.pixel(p - 5, 0));
    EXPECT_EQ(g.pixel(p, 5), thumb.pixel(5, 5));
}

TEST(CBitmapSliderTest, MemDCStartsFromTheParentSkinOrTheBackground)
{
    CoordinateSkin top;
    top.resize(100, 100);
    QWidget child(&top);
    child.setGeometry(20, 30, 50, 30);
    QPalette pal = child.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    child.setPalette(pal);
    QImage target(50, 30, QImage::Format_RGB32);
    target.fill(qRgb(9, 9, 9));
    {
        CMemDC mem(target, &child, QRect(10, 5, 20, 10), true);
        ASSERT_EQ(mem.Image().size(), QSize(20, 10));
        EXPECT_EQ(mem.Image().pixel(0, 0), CoordinateSkin::At(30, 35));
        EXPECT_EQ(target.pixel(10, 5), qRgb(9, 9, 9)) << "copied back only at the end";
    }
    EXPECT_EQ(target.pixel(10, 5), CoordinateSkin::At(30, 35));
    EXPECT_EQ(target.pixel(29, 14), CoordinateSkin::At(49, 44));
    EXPECT_EQ(target.pixel(0, 0), qRgb(9, 9, 9));
    {
        CMemDC mem(target, &child);
        EXPECT_EQ(mem.Image().size(), QSize(50, 30));
        mem.Image().setPixel(3, 3, qRgb(200, 0, 0));
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(3, 3), qRgb(200, 0, 0));
}
