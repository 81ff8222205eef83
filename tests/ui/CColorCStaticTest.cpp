// The video display: its menus as a function of the owner's state, the
// presenter's picture and geometry, and recordings played by the real
// engine into it (the sample card's pictures as the display copied them
// before it painted kept surfaces).
#include <QAction>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/EngineMessageLog.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "fixtures/SavedRecordingBuilder.h"
#include "fixtures/ZTEngineRig.h"
#include "engine/MediaPlayCtrl.h"
#include "platform/MemoryPresenter.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/logic/DisplayMenuModel.h"
#include "ui/logic/DisplayOwner.h"

namespace {

// Tests the video display in three settings: its menu model alone, the widget with a fake owner,
// and the widget as the presenter of the real engine. The fake answers the display's questions
// from plain fields and counts redraw requests; with realEngine set it also passes them on to
// ZT_RedrawVideo. Pictures are checked by grabbing the widget after the event loop has run. In the
// engine tests the presenters and logs are declared before the engine objects that point to them,
// and the engine is shut down while they still exist.
struct FakeOwner : DisplayOwner {
    int state = 0;
    bool paused = false;
    int speed = 4;
    bool keepRatio = true;
    bool fullScreen = false;
    int redraws = 0;
    bool realEngine = false;
    std::vector<int> commands;
    int ControlState() const override { return state; }
    bool IsPaused() const override { return paused; }
    int SpeedIndex() const override { return speed; }
    bool KeepRatio() const override { return keepRatio; }
    void SetFullScreenFlag(bool on) override { fullScreen = on; }
    void RedrawVideo() override
    {
        ++redraws;
        if (realEngine) ZT_RedrawVideo();
    }
    void OnDisplayCommand(int id) override { commands.push_back(id); }
};

using Enabled = std::map<int, bool>;

// Keyed by id, so the comparison ignores the order and texts of the entries; those are checked in
// a separate test.
Enabled EnabledOf(const std::vector<DisplayMenuModel::Item>& items)
{
    Enabled e;
    for (const auto& i : items) e[i.id] = i.enabled;
    return e;
}

std::string TextOf(const std::vector<DisplayMenuModel::Item>& items, int id)
{
    for (const auto& i : items)
        if (i.id == id) return i.text;
    return "<none>";
}

// The default speed index 4 is one at which the display menu offers Snapshot in states 3 and 10;
// keepRatio stays at the default of Input.
DisplayMenuModel::Input At(int state, int speed = 4, bool paused = false, bool fullScreen = false)
{
    DisplayMenuModel::Input in;
    in.controlState = state;
    in.speedIndex = speed;
    in.paused = paused;
    in.fullScreen = fullScreen;
    return in;
}

class CColorCStaticTest : public testing::Test {
protected:
    void SetUp() override { SetUiLangId(1033); }
};

// Short names keep each table row on one line. They are the ids of the display menu; the
// full-screen menu has ids of its own.
constexpr int P = ID_DISPLAY_PAUSE, S = ID_DISPLAY_STOP, O = ID_DISPLAY_OPEN, N = ID_DISPLAY_SNAPSHOT,
              F = ID_DISPLAY_FASTPLAY, W = ID_DISPLAY_SLOWPLAY, T = ID_DISPLAY_TOOLBOX, M = ID_DISPLAY_GOOGLEMAP,
              G = ID_DISPLAY_GSENSOR;

}  // namespace

TEST_F(CColorCStaticTest, DisplayMenuEnablingByControlState)
{
    struct Step {
        int state;
        int speed;
        Enabled expected;
    };
    // One model through a run of right clicks: later states keep what
    // earlier ones left where the table says "unchanged".
    const std::vector<Step> run{
        {0, 4, {{P, 0}, {S, 0}, {O, 1}, {N, 0}, {F, 0}, {W, 0}, {T, 0}, {M, 1}, {G, 1}}},
        {2, 4, {{P, 0}, {S, 0}, {O, 1}, {N, 0}, {F, 0}, {W, 0}, {T, 0}, {M, 1}, {G, 1}}},
        {3, 4, {{P, 1}, {S, 1}, {O, 1}, {N, 1}, {F, 1}, {W, 1}, {T, 1}, {M, 1}, {G, 1}}},
        {2, 4, {{P, 0}, {S, 0}, {O, 1}, {N, 0}, {F, 0}, {W, 0}, {T, 1}, {M, 1}, {G, 1}}},
        {7, 4, {{P, 0}, {S, 0}, {O, 1}, {N, 0}, {F, 0}, {W, 0}, {T, 1}, {M, 1}, {G, 1}}},
        {10, 4, {{P, 1}, {S, 1}, {O, 1}, {N, 1}, {F, 1}, {W, 1}, {T, 1}, {M, 1}, {G, 1}}},
        {10, 6, {{P, 1}, {S, 1}, {O, 1}, {N, 0}, {F, 1}, {W, 1}, {T, 1}, {M, 1}, {G, 1}}},
        {3, 0, {{P, 1}, {S, 1}, {O, 1}, {N, 0}, {F, 1}, {W, 1}, {T, 1}, {M, 1}, {G, 1}}},
        {7, 4, {{P, 1}, {S, 1}, {O, 1}, {N, 0}, {F, 1}, {W, 1}, {T, 1}, {M, 1}, {G, 1}}},
    };
    // All rows share this model and their order matters. State 2 shows T disabled in the second
    // row but enabled in the fourth, because state 3 came between. State 7 changes nothing: the
    // last row keeps N disabled from the speed 0 row before it, although its own speed is 4.
    DisplayMenuModel model;
    for (size_t i = 0; i < run.size(); ++i) {
        const auto items = model.RightClick(At(run[i].state, run[i].speed));
        EXPECT_EQ(EnabledOf(items), run[i].expected) << "step " << i << " state " << run[i].state;
    }
}

TEST_F(CColorCStaticTest, MenuTextsAndTheFullScreenMenu)
{
    DisplayMenuModel model;
    auto items = model.RightClick(At(3));
    // Stops the test here if the count is off, since the loop below indexes texts by position.
    ASSERT_EQ(items.size(), 9u);  // no channel entry
    const std::vector<std::string> texts{"Pause",       "Stop",    "Open", "Snapshot", "Fast Forward",
                                         "Slow Motion", "Setting", "Map",  "G-Sensor"};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].text, texts[i]);
    EXPECT_EQ(TextOf(model.RightClick(At(3, 4, true)), P), "Play");

    // The fullScreen flag makes the same model return the four-entry menu in place of the
    // nine-entry one.
    DisplayMenuModel::Input in = At(3, 4, true, true);
    in.keepRatio = true;
    items = model.RightClick(in);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_PAUSE), "Play");
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_FASTPLAY), "Fast Forward");
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_SLOWPLAY), "Slow Motion");
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_RATIO), "Full Screen (to maintain aspect ratio)");
    for (const auto& i : items) EXPECT_TRUE(i.enabled);
    in.keepRatio = false;
    in.paused = false;
    items = model.RightClick(in);
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_RATIO), "Full screen (stretch)");
    EXPECT_EQ(TextOf(items, ID_FULLSCREEN_PAUSE), "Pause");
}

TEST_F(CColorCStaticTest, FullScreenRightClicksApplyTheTableButNotForStateTen)
{
    DisplayMenuModel model;
    // Leaves P and T disabled, so that the next call can show that state 10 has no effect in full
    // screen; in the display menu it would enable both.
    model.RightClick(At(0));
    model.RightClick(At(10, 4, false, true));
    EXPECT_FALSE(model.IsEnabled(P));
    EXPECT_FALSE(model.IsEnabled(T));
    // With speed 6 the display menu would disable N, but here it comes out enabled.
    model.RightClick(At(3, 6, false, true));  // the speed rule is the display menu's own
    EXPECT_TRUE(model.IsEnabled(P));
    EXPECT_TRUE(model.IsEnabled(N));
    // State 2 disables S but leaves T as state 3 set it, just as in the display menu.
    model.RightClick(At(2, 4, false, true));
    EXPECT_FALSE(model.IsEnabled(S));
    EXPECT_TRUE(model.IsEnabled(T));
}

TEST_F(CColorCStaticTest, MenuActionsCarryIdsAndNeedAnOwner)
{
    CColorCStatic display;
    // The menu is built from the owner's state, so without an owner there is none and the caller
    // gets null.
    EXPECT_EQ(display.CreateMenu(), nullptr);
    FakeOwner owner;
    display.SetOwnerDialog(&owner);
    std::unique_ptr<QMenu> menu = display.CreateMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 9);
    EXPECT_EQ(actions[0]->data().toInt(), ID_DISPLAY_PAUSE);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Open"));
    EXPECT_TRUE(actions[2]->isEnabled());
    // The owner reports state 0, in which Open is available and Snapshot is not.
    EXPECT_FALSE(actions[3]->isEnabled());
    for (QAction* a : actions) EXPECT_FALSE(a->text().contains(QStringLiteral("CHANNEL"), Qt::CaseInsensitive));
}

TEST_F(CColorCStaticTest, PresentScalesIntoTheBackBufferAtItsScreenPlace)
{
    QWidget top;
    // Window and display both sit away from the origin, so mixing up screen, window and widget
    // coordinates would show in the checks below.
    top.setGeometry(100, 80, 400, 300);
    CColorCStatic display(&top);
    display.setGeometry(30, 20, 160, 120);
    FakeOwner owner;
    display.SetOwnerDialog(&owner);
    top.show();
    QCoreApplication::processEvents();
    EXPECT_GT(owner.redraws, 0);  // shown: the geometry asked for a redraw

    const velkor::VRect client = display.ClientRectOnScreen();
    const QPoint origin = display.mapToGlobal(QPoint(0, 0));
    // Right and bottom are exclusive: the left edge plus the width of 160, the top edge plus the
    // height of 120.
    EXPECT_EQ(client, (velkor::VRect{origin.x(), origin.y(), origin.x() + 160, origin.y() + 120}));
    EXPECT_FALSE(display.IsFullScreen());
    EXPECT_GT(display.ScreenSize().width, 0);

    // A red surface into the right half of the display, in screen coordinates.
    velkor::Surface red(8, 8, 32);
    red.FillValue(0x00FF0000);  // BGRA: red
    // The destination becomes x 80 to 160 and y 0 to 120 in the widget, so the 8 x 8 surface is
    // stretched ten times across and fifteen times down. Pixel (120, 60) falls inside it, and (40,
    // 60) stays in the untouched black half.
    display.Present(red, {0, 0, 8, 8}, {client.left + 80, client.top, client.right, client.bottom}, false);
    QCoreApplication::processEvents();
    QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(120, 60), qRgb(0xFF, 0, 0));
    EXPECT_EQ(shot.pixel(40, 60), qRgb(0, 0, 0));

    // Paint never asks the engine; a move of the window does.
    const int before = owner.redraws;
    display.repaint();
    EXPECT_EQ(owner.redraws, before);
    top.move(150, 90);
    // The move may reach the widgets only through the event loop, so the count is read after this.
    QCoreApplication::processEvents();
    EXPECT_GT(owner.redraws, before);
    EXPECT_EQ(display.ClientRectOnScreen().left, display.mapToGlobal(QPoint(0, 0)).x());

    display.Clear();
    QCoreApplication::processEvents();
    shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(120, 60), qRgb(0, 0, 0));
}

TEST_F(CColorCStaticTest, WithoutAnOwnerNoRedrawAndNoFullScreen)
{
    CColorCStatic display;
    display.resize(64, 48);
    display.show();
    QTest::mouseDClick(&display, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(display.IsFullScreenShown());
    // A widget without a parent is a window anyway, so isFullScreen() is the part that decides
    // here.
    EXPECT_FALSE(display.isWindow() && display.isFullScreen());
}

TEST_F(CColorCStaticTest, FullScreenSwitchKeepsTheSameWidget)
{
    QWidget top;
    top.setGeometry(50, 50, 400, 300);
    CColorCStatic display(&top);
    display.setGeometry(10, 20, 200, 150);
    FakeOwner owner;
    display.SetOwnerDialog(&owner);
    top.show();
    display.ToggleFullScreen();
    EXPECT_TRUE(display.IsFullScreenShown());
    EXPECT_TRUE(owner.fullScreen);
    EXPECT_TRUE(display.isWindow());
    EXPECT_TRUE(display.IsFullScreen());
    // The saved rectangle is in the parent's coordinates, ready to be applied when the display
    // returns to its parent.
    EXPECT_EQ(display.SavedRect(), QRect(10, 20, 200, 150));
    QTest::keyClick(&display, Qt::Key_Escape);
    EXPECT_FALSE(display.IsFullScreenShown());
    EXPECT_FALSE(owner.fullScreen);
    // Leaving full screen must restore both the parent and the place within it; the same widget
    // object is used throughout, so an engine holding a pointer to it needs no new one.
    EXPECT_EQ(display.parentWidget(), &top);
    EXPECT_EQ(display.geometry(), QRect(10, 20, 200, 150));
    EXPECT_FALSE(display.IsFullScreen());
}

TEST_F(CColorCStaticTest, RecordingPlayedByTheEngineShowsItsFirstFrame)
{
    ZTEngineRig::UseScratchDebugLog();
    QWidget top;
    top.setGeometry(0, 0, 700, 520);
    CColorCStatic display(&top);
    // The same size as the recording written below.
    display.setGeometry(10, 10, 640, 480);
    FakeOwner owner;
    // From here on, a geometry change of the display makes the real engine draw again.
    owner.realEngine = true;
    display.SetOwnerDialog(&owner);
    top.show();
    QCoreApplication::processEvents();

    EngineMessageLog log;
    velkor::MemoryPresenter second(640, 480);
    ZTCtrl* ctrl = ZT_CreateCtrl();
    ZT_SetNotifyWindows(ctrl, &log, &log);
    ZT_SetChannelWindows(ctrl, &display, &second);
    MediaPlayCtrl* player = ZT_GetMediaPlayCtrl(ctrl);
    ASSERT_NE(player, nullptr);

    SavedRecordingSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.header = SavedRecordingBuilder::Header({21, 1, 2, 3, 4, 5}, 2, 2);
    const std::string path = ScratchPath("display_first_frame.avi");
    ASSERT_TRUE(SavedRecordingBuilder::Write(path, spec));
    // The return conventions differ: 0 is expected from this call, but 1 from ZT_LoadFile.
    EXPECT_EQ(ZT_SetSourceType(player, 1), 0);
    ASSERT_EQ(ZT_LoadFile(player, path.c_str()), 1);
    // The picture is grabbed only after the engine has reported a position, and after the event
    // loop has had a chance to paint it.
    ASSERT_TRUE(log.WaitFor(WM_PLAY_POSITION, 1, 5000));
    QCoreApplication::processEvents();
    const QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Dark left half, light right half, as recorded.
    const int left = qGray(shot.pixel(160, 300)), right = qGray(shot.pixel(480, 300));
    EXPECT_NEAR(left, MjpegTestFrames::kLeftLuma, 24);
    EXPECT_NEAR(right, MjpegTestFrames::kRightLuma, 24);

    // A repaint of the display reaches no engine function.
    const int before = owner.redraws;
    display.repaint();
    EXPECT_EQ(owner.redraws, before);

    // The player is stopped, closed and released before its control is destroyed.
    ZT_Stop(player);
    ZT_Close(player);
    ZT_ReleaseMediaPlayCtrl(player);
    ZT_StopSource(ctrl);
    ZT_DestroyCtrl(ctrl);
    std::remove(path.c_str());
}

namespace {

// Stands between the engine and the display: the display gets every call,
// and beside it the picture is made as the display made it before it kept
// surfaces (every picture scaled into an image of the widget's size).
class CopyingTee : public velkor::VideoPresenter {
public:
    // Only a reference is kept, so the display must outlive the tee. Geometry questions go
    // straight to it, so the engine computes the same rectangles as it would for the display
    // alone.
    explicit CopyingTee(CColorCStatic& display) : m_display(display) {}
    velkor::VRect ClientRectOnScreen() const override { return m_display.ClientRectOnScreen(); }
    velkor::VSize ScreenSize() const override { return m_display.ScreenSize(); }
    bool IsFullScreen() const override { return m_display.IsFullScreen(); }
    // The display is called before the lock is taken, so m_mutex is never held during a call into
    // it.
    void Clear() override
    {
        m_display.Clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        Fit();
        m_image.fill(Qt::black);
    }
    void Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                 bool rotate180) override
    {
        m_display.Present(surface, src, dst, rotate180);
        Copy(surface, src, dst, rotate180);
    }
    // The pointer is passed on as a copy, not moved, because Copy() still reads the surface
    // afterwards. It must not be null.
    void PresentSurface(std::shared_ptr<const velkor::Surface> surface, const velkor::VRect& src,
                        const velkor::VRect& dst, bool rotate180) override
    {
        m_display.PresentSurface(surface, src, dst, rotate180);
        Copy(*surface, src, dst, rotate180);
    }
    // Returns a separate copy made under the lock, so the caller never sees a picture that is half
    // written.
    QImage Image()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_image.copy();
    }

private:
    // The caller holds m_mutex. The image is replaced only when the widget's size has changed; a
    // new QImage has undefined contents, hence the black fill. At an unchanged size the old pixels
    // stay, so whatever a later picture does not cover remains.
    void Fit()
    {
        const QSize size = m_display.size();
        if (m_image.size() == size) return;
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
    // Moves the destination from screen to widget coordinates: with the client's left edge at 100,
    // a destination left of 110 becomes 10. It then scales straight into the image's own memory,
    // using bytesPerLine() as the row pitch.
    void Copy(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst, bool rotate180)
    {
        const velkor::VRect client = ClientRectOnScreen();
        std::lock_guard<std::mutex> lock(m_mutex);
        Fit();
        const velkor::VRect local{dst.left - client.left, dst.top - client.top, dst.right - client.left,
                                  dst.bottom - client.top};
        velkor::StretchToBgra(surface, src, local, rotate180, m_image.bits(), m_image.width(), m_image.height(),
                              int(m_image.bytesPerLine()));
    }

    CColorCStatic& m_display;
    // Guards m_image, which the presenter calls write and Image() reads.
    std::mutex m_mutex;
    QImage m_image;
};

// The pixels that differ between the display's grab and the copied picture.
int Differences(const QImage& shown, const QImage& copied)
{
    // Images of different sizes give -1, which fails a comparison with 0 and keeps the loop from
    // reading outside the smaller one.
    if (shown.size() != copied.size()) return -1;
    // Only the colour bytes are compared; the mask drops the top byte.
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (copied.pixel(x, y) & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace

TEST_F(CColorCStaticTest, SampleCardPicturesShowAsTheyWereCopied)
{
    // Relative to the working directory, so the test has to be started from a folder that has
    // ../src/app beside it.
    const std::string program = std::filesystem::absolute("../src/app/SampleCard").string();
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is built with the tree";
    const std::string image = ScratchPath("display_sample.img");
    ASSERT_EQ(std::system((program + " '" + image + "'").c_str()), 0);
    // Set before the card is opened below, and removed at the end so that later tests in the same
    // process do not pick it up.
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);

    ZTEngineRig::UseScratchDebugLog();
    QWidget top;
    top.setGeometry(0, 0, 700, 420);
    // This display gets no owner, so it asks for no redraws itself; the test calls ZT_RedrawVideo
    // wherever it needs one.
    CColorCStatic display(&top);
    display.setGeometry(10, 10, 640, 360);
    top.show();
    QCoreApplication::processEvents();
    // Declared outside the block below, so it outlives the rig whose engine presents into it.
    CopyingTee tee(display);
    {
        ZTEngineRig rig(false);
        // Puts the tee in place of the first channel's window and keeps the rig's own second one.
        ZT_SetChannelWindows(rig.ctrl, &tee, &rig.window2);
        MediaPlayCtrl* p = rig.Player();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(rig.OpenCard(DrivePath('D')).drive, 0);
        ASSERT_EQ(ZT_PlayIndex(p, 0), 0);
        ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 1, 5000));
        // kept: the display paints the engine's surface itself (a turned
        // picture is copied, as before).
        auto compare = [&](const char* what, bool kept) {
            // The checks sit in a lambda shared by all the stages, so a failure message needs the
            // stage's name.
            SCOPED_TRACE(what);
            QCoreApplication::processEvents();
            const QImage shown = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(Differences(shown, tee.Image()), 0);
            // Pixel equality alone would also hold for a display that copied every picture; this
            // tells the two ways of painting apart.
            EXPECT_EQ(display.KeepsSurface(), kept);
            EXPECT_GT(qGray(shown.pixel(320, 180)) + qGray(shown.pixel(100, 100)), 0);  // not all black
            // Saves the grab under the stage's name, with hyphens for spaces. The two seeks share
            // one name, so the picture of frame 31 replaces that of frame 7.
            shown.save(qEnvironmentVariable("VELKOR_ARTIFACTS") + "/display-sample-card-" +
                       QString(what).replace(' ', '-') + ".png");
        };
        compare("first frame", true);
        for (int frame : {7, 31}) {
            ASSERT_GE(ZT_Seek(p, frame), 0);
            compare("sought while paused", true);
        }
        ZT_SetColorAdjust(rig.ctrl, 30, -20, 40);
        // Has the picture on show presented again, now with the new adjustment.
        ZT_RedrawVideo();
        compare("colour adjustment", true);
        // Back to neutral, so the next stages are compared without the colour change.
        ZT_SetColorAdjust(rig.ctrl, 0, 0, 0);
        ZT_SetSpeed(p, 6);  // the speed label on the picture
        ASSERT_TRUE(ZT_Play(p));
        // Waits with the event loop running, so the display can paint while the recording plays.
        QTest::qWait(800);
        // Playing is paused before the comparison; otherwise a new picture could arrive between
        // the grab and the tee's copy, and the two would differ.
        ZT_Pause(p);
        QTest::qWait(100);
        ZT_RedrawVideo();
        compare("speed label", true);
        // The turned picture is the one stage that expects KeepsSurface() to be false, which
        // covers the copying path of the display.
        ZT_SetRotate180(rig.ctrl, 1);
        ZT_RedrawVideo();
        compare("turned", false);
        ZT_SetRotate180(rig.ctrl, 0);
        // Player, source and disk are closed in this order while the rig's control still exists.
        ZT_Close(p);
        ZT_StopSource(rig.ctrl);
        ZT_CloseDisk();
    }
    unsetenv("VELKOR_CARD_IMAGES");
    std::remove(image.c_str());
}
