// The skin button: which picture each state shows, kinds and sizes from
// the declaration and the strip, the check and radio rules with the group
// un-check, the release and Space rules, focus loss, and the masked frame.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/SkinArt.h"

using namespace skintest;

namespace {

// Sends made-up mouse, key and focus events to skin buttons and checks the picture number, check
// state and messages that follow. The pictures sit side by side in a strip: 0 normal, 1 hover, 2
// pressed or checked, 3 disabled, and a mask as a fifth where one is used. Within a test, steps
// build on the state left by earlier ones, so their order matters. Un-check messages are posted,
// so processEvents must run before their effect is read.
constexpr unsigned BS_AUTOCHECKBOX = 3, BS_AUTORADIOBUTTON = 9;

// A strip of five 4 x 4 frames: four plain colours, then a mask black on
// its left half and white on its right half.
QImage MaskedStrip()
{
    // Frame number is x / 4: x = 9 falls in frame 2, the blue pressed picture. The mask starts at
    // 16, so columns 16 and 17 are black, 18 and 19 white.
    QImage s(20, 4, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 4; ++y)
            s.setPixel(x, y, x < 16 ? colours[x / 4] : (x - 16 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)));
    return s;
}

}  // namespace

TEST(CLmSkinButtonTest, FrameTable)
{
    struct Case {
        bool disabled, pressed, checked, hover;
        int frame;
    };
    // The mixed rows fix the precedence: disabled wins over the rest, then pressed or checked,
    // then hover. A checked button under the pointer is still 2.
    const Case cases[] = {
        {false, false, false, false, 0}, {false, false, false, true, 1}, {false, true, false, false, 2},
        {false, false, true, false, 2},  {false, false, true, true, 2},  {true, false, false, false, 3},
        {true, true, true, true, 3},     {true, false, false, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLmSkinButton::FrameFor(c.disabled, c.pressed, c.checked, c.hover), c.frame)
            << c.disabled << c.pressed << c.checked << c.hover;
}

TEST(CLmSkinButtonTest, PointerScriptShowsTheRightPictures)
{
    // Declared first so that it is destroyed last: a QWidget deletes the children it still has,
    // which must not happen to buttons on the stack.
    QWidget parent;
    CLmSkinButton push(&parent);
    push.SetSkin(153);
    EXPECT_EQ(push.CurrentFrame(), 0);
    Hover(&push, QPoint(10, 10));
    EXPECT_TRUE(push.Hover());
    EXPECT_EQ(push.CurrentFrame(), 1);
    Press(&push, QPoint(10, 10));
    EXPECT_FALSE(push.Hover()) << "a press clears the hover";
    EXPECT_EQ(push.CurrentFrame(), 2);
    // The button is 45 pixels wide, so x = 80 is outside while the mouse button stays down.
    Drag(&push, QPoint(80, 10));
    EXPECT_EQ(push.CurrentFrame(), 0) << "dragged off";
    Drag(&push, QPoint(12, 12));
    EXPECT_EQ(push.CurrentFrame(), 2) << "back on";
    EXPECT_FALSE(push.Hover()) << "no hover while held";
    Release(&push, QPoint(12, 12));
    EXPECT_EQ(push.CurrentFrame(), 0);
    QEvent leave(QEvent::Leave);
    Hover(&push, QPoint(5, 5));
    QApplication::sendEvent(&push, &leave);
    EXPECT_FALSE(push.Hover());

    CLmSkinButton check(&parent, BS_AUTOCHECKBOX);
    check.SetSkin(154);
    check.SetCheck(1);
    Press(&check, QPoint(5, 5));
    Drag(&check, QPoint(-30, 5));
    // The push button above fell back to 0 here; a checked one keeps 2 because its check alone
    // selects that picture.
    EXPECT_EQ(check.CurrentFrame(), 2) << "dragged off a checked button";
    Release(&check, QPoint(-30, 5));
    check.setEnabled(false);
    EXPECT_EQ(check.CurrentFrame(), 3);
    Hover(&check, QPoint(5, 5));
    EXPECT_EQ(check.CurrentFrame(), 3);

    // The painted picture is the frame of the strip.
    push.resize(push.FrameSize());
    // The whole grab is compared, so the widget first needs the size of one frame. The Leave event
    // ended the hover, hence frame 0; the disabled frame starts at 3 * 45 = 135.
    const QImage strip = velkor::skin::LoadSkinBitmap(153);
    EXPECT_TRUE(Grab(&push) == strip.copy(0, 0, 45, 24));
    push.setEnabled(false);
    EXPECT_TRUE(Grab(&push) == strip.copy(135, 0, 45, 24));
}

TEST(CLmSkinButtonTest, KindsAndSizes)
{
    // Kinds are 0 push, 2 check box, 4 radio. The non-automatic styles 2 and 4 count as push, and
    // the high bit of 0x40000009 does not hide its 9.
    const std::pair<unsigned, int> kinds[] = {
        {0, 0},    {BS_AUTOCHECKBOX, 2}, {BS_AUTORADIOBUTTON, 4}, {2, 0}, {4, 0}, {6, 0}, {7, 2},
        {0x0B, 2}, {0x40000009, 4}};
    for (const auto& [style, kind] : kinds) {
        EXPECT_EQ(CLmSkinButton::KindFromStyle(style), kind) << style;
        EXPECT_EQ(CLmSkinButton(nullptr, style).Kind(), kind) << style;
    }
    CLmSkinButton b;
    b.SetSkin(153);
    EXPECT_EQ(b.size(), QSize(45, 24));
    int w = 0, h = 0;
    b.GetFrameSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(45, 24));
    // The last argument turns the mask on: the 180-pixel strip now holds five frames, so the
    // button is 180 / 5 = 36 wide, while GetFrameSize still answers 180 / 4 = 45.
    b.SetSkin(153, 0, 0, 0, 1);
    EXPECT_EQ(b.size(), QSize(36, 24));
    b.GetFrameSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(45, 24)) << "the frame size divides by four whatever the mask";

    // Values out of range are stored as the nearest limit: mode 5 as 2, mode -1 as 0, margin -3 as
    // 0.
    const struct {
        short drawMode, margin;
        int storedMode, storedMargin;
    } options[] = {{5, -3, 2, 0}, {-1, 4, 0, 4}, {1, 0, 1, 0}, {2, 32767, 2, 32767}};
    for (const auto& o : options) {
        b.SetSkin(153, o.drawMode, 0, o.margin, 0);
        EXPECT_EQ(b.DrawMode(), o.storedMode);
        EXPECT_EQ(b.Margin(), o.storedMargin);
    }
}

TEST(CLmSkinButtonTest, CheckRulesAndTheGroupUncheck)
{
    QWidget parent;
    CLmSkinButton push(&parent);
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0);

    CLmSkinButton r1(&parent, BS_AUTORADIOBUTTON), r2(&parent, BS_AUTORADIOBUTTON), r3(&parent, BS_AUTORADIOBUTTON);
    QWidget other(&parent);  // a plain control of the group ignores the message
    CLmSkinButton::SetDialogGroup({&r1, &r2, &other, &r3});
    MessageLog log;
    for (QObject* o : {(QObject*)&r1, (QObject*)&r2, (QObject*)&r3, (QObject*)&other}) log.Watch(o);
    r2.SetCheck(1);
    r3.SetCheck(1);
    // The checks of r2 and r3 post messages too. Delivering them and clearing the log leaves just
    // those of r1's check to count.
    QCoreApplication::processEvents();
    log.entries.clear();
    r1.SetCheck(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Count(&r1, WM_SKIN_UNCHECK), 0);
    EXPECT_EQ(log.Count(&r2, WM_SKIN_UNCHECK), 1);
    EXPECT_EQ(log.Count(&r3, WM_SKIN_UNCHECK), 1);
    EXPECT_EQ(log.Count(&other, WM_SKIN_UNCHECK), 1);
    EXPECT_EQ(r1.GetCheck(), 1);
    EXPECT_EQ(r2.GetCheck(), 0);
    EXPECT_EQ(r3.GetCheck(), 0);
    // Unchecking posts nothing.
    log.entries.clear();
    r1.SetCheck(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.entries.empty());

    // Alone: no group, a group of one, or no parent window.
    CLmSkinButton lone(&parent, BS_AUTORADIOBUTTON), single(&parent, BS_AUTORADIOBUTTON);
    CLmSkinButton orphan(nullptr, BS_AUTORADIOBUTTON), orphanMate(nullptr, BS_AUTORADIOBUTTON);
    CLmSkinButton::SetDialogGroup({&single});
    CLmSkinButton::SetDialogGroup({&orphan, &orphanMate});
    // Checked before orphan, so the last line can show that without a parent window both buttons
    // of a group stay checked.
    orphanMate.SetCheck(1);
    QCoreApplication::processEvents();
    for (QObject* o : {(QObject*)&lone, (QObject*)&single, (QObject*)&orphan, (QObject*)&orphanMate}) log.Watch(o);
    log.entries.clear();
    lone.SetCheck(1);
    single.SetCheck(1);
    orphan.SetCheck(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(orphanMate.GetCheck(), 1);
}

TEST(CLmSkinButtonTest, ReleaseAndSpaceRules)
{
    QWidget parent;
    CLmSkinButton check(&parent, BS_AUTOCHECKBOX);
    check.SetSkin(154);
    std::vector<int> seenAtClick;
    // Stores the state as it is during the signal, which shows whether the check changed before
    // clicked was sent.
    QObject::connect(&check, &QAbstractButton::clicked, [&] { seenAtClick.push_back(check.GetCheck()); });

    Press(&check, QPoint(5, 5));
    Drag(&check, QPoint(100, 5));
    Release(&check, QPoint(100, 5));
    EXPECT_EQ(check.GetCheck(), 0) << "released off the button";
    EXPECT_TRUE(seenAtClick.empty());

    Press(&check, QPoint(5, 5));
    Release(&check, QPoint(6, 6));
    EXPECT_EQ(check.GetCheck(), 1);
    ASSERT_EQ(seenAtClick.size(), 1u);
    EXPECT_EQ(seenAtClick[0], 1) << "the click handler sees the new state";

    // The key going down takes the state from 1 to 0; the release must not toggle it back, so the
    // click has to report 0.
    QTest::keyPress(&check, Qt::Key_Space);
    EXPECT_EQ(check.GetCheck(), 0) << "Space toggles on the key going down";
    QTest::keyRelease(&check, Qt::Key_Space);
    ASSERT_EQ(seenAtClick.size(), 2u);
    EXPECT_EQ(seenAtClick[1], 0);

    CLmSkinButton radio(&parent, BS_AUTORADIOBUTTON);
    radio.SetSkin(153);
    // The second click tells a radio from a check box, which would go back to 0.
    for (int i = 0; i < 2; ++i) {
        Press(&radio, QPoint(5, 5));
        Release(&radio, QPoint(5, 5));
        EXPECT_EQ(radio.GetCheck(), 1) << "a click on a checked radio keeps it checked";
    }

    // Losing the focus ends the press: the release changes and clicks nothing.
    Press(&check, QPoint(5, 5));
    ASSERT_TRUE(check.MouseDown());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&check, &out);
    EXPECT_FALSE(check.MouseDown());
    EXPECT_FALSE(check.isDown());
    // The mouse button is still held: moving over the button again must not start a new press, or
    // the release would toggle and click.
    Drag(&check, QPoint(6, 6));
    EXPECT_FALSE(check.isDown());
    Release(&check, QPoint(6, 6));
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_EQ(seenAtClick.size(), 2u);
}

TEST(CLmSkinButtonTest, MaskFrameShowsPictureWhereBlackAndParentSkinWhereWhite)
{
    WorkingFolder wd;
    wd.Save(QStringLiteral("UI/Play.bmp"), MaskedStrip());
    CoordinateSkin top;
    top.resize(100, 60);
    QWidget panel(&top);
    panel.setGeometry(10, 20, 80, 30);
    CLmSkinButton b(&panel);
    b.SetSkin(153, 0, 0, 0, 1);
    ASSERT_EQ(b.size(), QSize(4, 4));
    // The button is at (5, 3) in a panel at (10, 20), so its corner is (15, 23) in the top window.
    // Its column 2 must show the skin at x = 17; leaving out the panel would give 7.
    b.move(5, 3);
    const QImage normal = Grab(&b);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(normal.pixel(0, y), qRgb(200, 0, 0));
        EXPECT_EQ(normal.pixel(1, y), qRgb(200, 0, 0));
        EXPECT_EQ(normal.pixel(2, y), CoordinateSkin::At(17, 23 + y));
        EXPECT_EQ(normal.pixel(3, y), CoordinateSkin::At(18, 23 + y));
    }
    Press(&b, QPoint(1, 1));
    EXPECT_EQ(Grab(&b).pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(Grab(&b).pixel(3, 0), CoordinateSkin::At(18, 23));
    Release(&b, QPoint(1, 1));
}
