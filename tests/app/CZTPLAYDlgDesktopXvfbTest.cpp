// The main window on a desktop: double clicks, drags and views by real X
// input (xdotool), run application-modal as the program runs it, on a bare
// display and under each window manager of the rig (openbox, xfwm4,
// metacity), as a user has the program: double clicks on the picture
// (150 ms and 300 ms between the clicks) put the display full screen over
// the whole screen, above the window, and back at its place and size;
// double clicks on the skin background switch the view, and a click with
// the pointer trembling by a pixel or two leaves the window where it is; a
// drag of the skin background moves the window as far as the pointer went,
// and the window takes a double click after it; after a drag past an edge
// of the screen (where metacity holds the window), drags back move the main
// window and the backup dialog from where they stand; no drag is left over from
// a double click on the skin, on whichever band it came; a change of view,
// by its buttons or by a double click, leaves a window that fits where it
// was; what opens from the window (the display's menu, the source dialog)
// opens where the window is.
// The screenshots of full screen, of both views and of the source dialog
// are kept, named after the desktop.
//
// Screen points are taken from the X server's geometry of the window: a
// window manager may leave Qt's own idea of a new window's place behind.
// Test thread.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowDesktopRig.h"
#include "WindowManagerRig.h"
#include "XInput.h"
#include "app/windows/CBackUpDlg.h"
#include "ui/widgets/CSourcegetDlg.h"

using namespace main_window_xvfb;
using xinput::Desktop;
using xinput::DesktopName;

namespace {

// The frame a window manager says it put around an X window ("left,
// right, top, bottom"); empty when it says nothing.
QString FrameExtents(unsigned long windowId)
{
    const xinput::Tool t = xinput::RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(windowId),
                                                                     QStringLiteral("_NET_FRAME_EXTENTS")});
    const int eq = t.out.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : t.out.mid(eq + 1).trimmed();
}

bool Near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2; }

// A press, the pointer trembling by a pixel or two for 90 ms, the release,
// as a hand clicks; when `twice`, a second such click `delay` ms after the
// first press (at least right after its release). One xdotool run, so that
// a loaded machine keeps the timing.
bool TremblingClick(QPoint at, bool twice, int delay = 150)
{
    auto to = [&](int dx, int dy) {
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x() + dx), QString::number(at.y() + dy)};
    };
    const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.03")};
    QStringList script;
    script << QStringLiteral("mousedown") << QStringLiteral("1") << pause << to(1, 0) << pause << to(2, 1) << pause
           << QStringLiteral("mouseup") << QStringLiteral("1");
    if (twice)
        script << QStringLiteral("sleep") << QString::number(std::max(delay - 90, 0) / 1000.0, 'f', 3)
               << QStringLiteral("mousedown") << QStringLiteral("1") << pause << to(1, 2) << pause
               << QStringLiteral("mouseup") << QStringLiteral("1");
    return xinput::MoveTo(at) && xinput::Xdotool(script);
}

class DesktopXvfb : public MainWindowOnDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowOnDesktop::SetUp());
        // Qt's double-click time must take 300 ms between the clicks, with
        // room for the press itself and a loaded machine.
        ASSERT_GE(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 400);
        MakeCard();
        UseCard();
        ASSERT_NO_FATAL_FAILURE(OpenModal());
    }
    QRect DisplayOnX() const { return OnScreenAsXHasIt(window->Display(1)); }

    std::string Shot(const char* what) const { return xinput::DesktopLabel(GetParam()) + std::string(what) + ".png"; }

    QPoint BareSkin() const { return BareSkinOnX(*window); }

    // A skinned window pushed by a drag of its skin 500 pixels past an edge
    // of the screen (where a manager that keeps windows on the screen holds
    // it), then dragged back three times by `back`: each drag moves it as
    // far as the pointer went, from where it stands.
    void ExpectDragsBackFromAnEdge(QWidget& skinned, QPoint push, QPoint back, bool byBottomBand)
    {
        const QRect screen = window->screen()->geometry();
        const auto grip = [&] { return byBottomBand ? BottomBandOnX(skinned) : BareSkinOnX(skinned); };
        const auto at = [&] { return xinput::XGeometry(skinned.winId()).topLeft(); };
        const auto where = [](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
        const QPoint from = grip();
        ASSERT_TRUE(screen.contains(from) && screen.contains(from + push)) << "no room for the push at " << where(from);
        const QPoint before = at();
        ASSERT_TRUE(xinput::Drag(from, from + push, 10));
        QTest::qWait(300);
        const QRect pushed = xinput::XGeometry(skinned.winId());
        if (GetParam() == Desktop::Metacity) {
            EXPECT_TRUE(screen.contains(pushed))
                << "metacity let the window past the edge, to " << where(pushed.topLeft());
        }
        EXPECT_NE(pushed.topLeft(), before) << "the push moved nothing";
        // Each drag's way takes the pointer far beyond the double-click
        // distance: the next press starts a gesture of its own.
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(testing::Message() << "drag back " << i << " from " << where(at()));
            const QPoint start = at();
            const QPoint point = grip();
            ASSERT_TRUE(screen.contains(point) && screen.contains(point + back)) << "no room at " << where(point);
            ASSERT_TRUE(xinput::Drag(point, point + back, 5));
            EXPECT_TRUE(WaitFor([&] { return Near(at(), start + back); }, 3000))
                << "moved by " << where(at() - start) << " instead of " << where(back);
            QTest::qWait(150);
        }
        EXPECT_TRUE(Near(skinned.pos(), at()))
            << "Qt has the window at " << where(skinned.pos()) << ", the server at " << where(at());
    }

    void ExpectNoFrame()
    {
        const QString extents = FrameExtents(window->winId());
        EXPECT_TRUE(extents.isEmpty() || extents == QStringLiteral("0, 0, 0, 0"))
            << "a frame around the frameless window: " << extents.toStdString();
    }
};

}  // namespace

// Each double click on the picture opens full screen over the whole screen,
// and one there returns the display to its place and size.
TEST_P(DesktopXvfb, DoubleClicksOnThePictureOpenFullScreenAndReturn)
{
    CColorCStatic* display = window->Display(1);
    const QRect place = display->geometry();
    const QRect onScreen = DisplayOnX();
    const QRect screen = window->screen()->geometry();
    const QRect windowAt = WindowOnX();
    ASSERT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), onScreen) < 0.5; }, 5000)) << "no picture";
    ExpectNoFrame();

    for (int delay : {150, 300}) {
        int opened = 0;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(testing::Message() << delay << " ms, try " << i + 1);
            const testing::AssertionResult shown =
                xinput::DoubleClickTaken(onScreen.center(), delay, [&] { return display->IsFullScreenShown(); });
            if (!shown) {
                ADD_FAILURE() << "no full screen: " << shown.message();
                Rest();
                continue;
            }
            ++opened;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
            EXPECT_TRUE(WaitFor([&] { return xinput::XGeometry(display->winId()) == screen; }, 3000))
                << "full screen does not cover the screen";
            // The top window of the manager's stacking order, over the
            // main window (which a manager keeps above the rest of the
            // program while it runs modally).
            if (manager) {
                EXPECT_TRUE(WaitFor(
                    [&] {
                        const std::vector<unsigned long> ids = xinput::ClientStacking();
                        return !ids.empty() && ids.back() == display->winId();
                    },
                    3000))
                    << "full screen is not the top window";
            }
            // The picture across the whole width, black above and below it
            // to the screen's corners: no skin, frame or panel left.
            const int middle = screen.height() / 2;
            const auto pictureShown = [&](const QImage& full) {
                for (QPoint p : {QPoint(0, 0), QPoint(screen.width() - 1, 0), QPoint(0, screen.height() - 1),
                                 QPoint(screen.width() - 1, screen.height() - 1)})
                    if (MeanLevel(full, QRect(p, QSize(1, 1))) >= 16) return false;
                return MeanLevel(full, QRect(0, middle, 4, 4)) > 16 &&
                       MeanLevel(full, QRect(screen.width() - 4, middle, 4, 4)) > 16 &&
                       MeanLevel(full, QRect(screen.center(), QSize(8, 8))) > 16;
            };
            QImage full;
            EXPECT_TRUE(WaitFor([&] { return pictureShown(full = GrabScreen()); }, 3000))
                << "the picture is not on the whole screen";
            if (i == 0) full.save(Artifact(Shot("FullScreen")));
            Rest();
            ASSERT_TRUE(xinput::DoubleClickTaken(
                screen.center(), delay, [&] { return !display->IsFullScreenShown(); }, 3000))
                << "did not return";
            EXPECT_EQ(display->parentWidget(), window.get());
            EXPECT_EQ(display->geometry(), place);
            EXPECT_TRUE(WaitFor([&] { return DisplayOnX() == onScreen && xinput::IsViewable(window->winId()); }, 3000));
            EXPECT_EQ(WindowOnX(), windowAt) << "the main window did not come back to its place and size";
            EXPECT_EQ(window->Controller().LayoutMode(), 2) << "a double click in full screen switched the view";
            Rest();
        }
        EXPECT_EQ(opened, 10) << delay << " ms between the clicks";
    }
    EXPECT_EQ(window->Controller().FullScreen(), 0);
    ExpectNoFrame();
}

// A click with a trembling pointer moves nothing; each double click on the
// skin background switches the view (also when the pointer trembles).
TEST_P(DesktopXvfb, ClicksOnTheSkinMoveNothingAndDoubleClicksSwitchTheView)
{
    MainController& c = window->Controller();
    ASSERT_EQ(c.LayoutMode(), 2);
    const QRect at = WindowOnX();
    QPoint skin = BareSkin();
    ASSERT_GE(skin.x(), 0) << "no bare skin";
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(TremblingClick(skin, false));
        QTest::qWait(300);
        EXPECT_EQ(WindowOnX(), at) << "a click moved the window";
        EXPECT_EQ(window->pos(), at.topLeft());
        EXPECT_EQ(c.LayoutMode(), 2);
        Rest();
    }

    struct Gesture {
        const char* name;
        int delay;
        bool trembling;
    };
    const Gesture gestures[] = {{"150 ms", 150, false},
                                {"300 ms", 300, false},
                                {"150 ms trembling", 150, true},
                                {"300 ms trembling", 300, true},
                                {"80 ms", 80, false}};
    bool shotLarge = false, shotSmall = false;
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        const int before = c.LayoutMode();
        skin = BareSkin();
        ASSERT_GE(skin.x(), 0) << "no bare skin";
        EXPECT_TRUE(xinput::DoubleClickTaken(
            [&] { return g.trembling ? TremblingClick(skin, true, g.delay) : xinput::DoubleClick(skin, g.delay); },
            [&] { return c.LayoutMode() != before; }))
            << "the view did not switch";
        EXPECT_EQ(c.LayoutMode(), before == 0 ? 2 : 0);
        // The layout's size for the view, on the X server too.
        EXPECT_TRUE(WaitFor([&] { return WindowOnX() == window->geometry(); }, 3000));
        QTest::qWait(300);
        if (c.LayoutMode() == 0 && !shotLarge) shotLarge = GrabScreen().save(Artifact(Shot("LargeView")));
        if (c.LayoutMode() == 2 && !shotSmall) shotSmall = GrabScreen().save(Artifact(Shot("SmallView")));
        Rest();
    }
    EXPECT_TRUE(shotLarge && shotSmall);
    ExpectNoFrame();
}

// A drag of the skin background by 100 pixels moves the window by as much,
// fast (steps of 10 pixels) or slowly (of one); the window takes a double
// click after it.
TEST_P(DesktopXvfb, DragsOfTheSkinMoveTheWindow)
{
    const QRect screen = window->screen()->geometry();
    for (int steps : {10, 100}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        const QRect at = WindowOnX();
        const QPoint skin = BareSkin();
        ASSERT_GE(skin.x(), 0) << "no bare skin";
        // Towards the sides with room.
        const QPoint way(at.right() + 110 < screen.right() ? 100 : -100,
                         at.bottom() + 110 < screen.bottom() ? 100 : -100);
        ASSERT_TRUE(xinput::Drag(skin, skin + way, steps));
        const QPoint to = at.topLeft() + way;
        EXPECT_TRUE(WaitFor([&] { return Near(WindowOnX().topLeft(), to); }, 3000))
            << "from " << at.x() << "," << at.y() << " to " << WindowOnX().x() << "," << WindowOnX().y();
        EXPECT_TRUE(WaitFor([&] { return Near(window->pos(), to); }, 3000)) << "Qt does not know where the window is";
        EXPECT_EQ(WindowOnX().size(), at.size());
        EXPECT_EQ(window->Controller().LayoutMode(), 2);
        Rest();
    }

    const QPoint again = BareSkin();
    ASSERT_GE(again.x(), 0) << "no bare skin";
    EXPECT_TRUE(xinput::DoubleClickTaken(again, 150, [&] { return window->Controller().LayoutMode() == 0; }))
        << "no double click";
}

// A drag of the skin 500 pixels past the screen's right edge, then three of
// 100 pixels back, for the backup dialog (a skinned window of its own over
// the main window) and the main window; for the main window also at the left
// edge, and at the top edge by the bottom band: where a manager held the
// window at the edge, each drag back moves it from where it stands, not from
// where the push asked for.
TEST_P(DesktopXvfb, DragsBackFromAnEdgeFollowThePointer)
{
    {
        SCOPED_TRACE("the backup dialog");
        CBackUpDlg dialog(window->Controller().GroupOps(), window.get());
        ASSERT_TRUE(dialog.OnInitDialog());
        // As its modal run shows it.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(WaitFor([&] { return xinput::XGeometry(dialog.winId()).topLeft() == dialog.pos(); }, 5000));
        QTest::qWait(300);
        ASSERT_NO_FATAL_FAILURE(ExpectDragsBackFromAnEdge(dialog, {500, 0}, {-100, 0}, false));
        dialog.done(QDialog::Rejected);
    }

    struct Edge {
        const char* name;
        QPoint push, back;
        bool byBottomBand;
    };
    const Edge edges[] = {{"right", {500, 0}, {-100, 0}, false},
                          {"left", {-500, 0}, {100, 0}, false},
                          {"top", {0, -500}, {0, 100}, true}};
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        ASSERT_NO_FATAL_FAILURE(ExpectDragsBackFromAnEdge(*window, edge.push, edge.back, edge.byBottomBand));
    }
    EXPECT_EQ(window->Controller().LayoutMode(), 2);
}

// Double clicks on the skin's title band and on its bottom band (small,
// large, small) leave no drag behind: a press on the picture with a
// pointer that trembles by 3 pixels, a drag of 100 pixels from the picture
// and one from the Play button move nothing, and a drag of the skin still
// moves the window as far as the pointer went.
TEST_P(DesktopXvfb, NoDragIsLeftOverFromADoubleClickOnTheSkin)
{
    MainController& c = window->Controller();
    ASSERT_EQ(c.LayoutMode(), 2);
    // Back to the small view by the title band again, then by the bottom band.
    for (const bool byBottom : {false, true}) {
        const int delay = byBottom ? 300 : 150;
        SCOPED_TRACE(testing::Message() << delay << " ms between the clicks, back by the "
                                        << (byBottom ? "bottom" : "title") << " band");
        const QPoint title = BareSkin();
        ASSERT_GE(title.x(), 0) << "no bare skin";
        ASSERT_TRUE(xinput::DoubleClickTaken(title, delay, [&] { return c.LayoutMode() == 0; }))
            << "the title band switched no view";
        ASSERT_TRUE(WaitFor([&] { return WindowOnX() == window->geometry(); }, 3000));
        Rest();
        const QPoint bottom = byBottom ? BottomBandOnX(*window) : BareSkin();
        ASSERT_GE(bottom.x(), 0) << "no bare band";
        ASSERT_TRUE(xinput::DoubleClickTaken(bottom, delay, [&] { return c.LayoutMode() == 2; }))
            << "the bottom band switched no view";
        ASSERT_TRUE(WaitFor([&] { return WindowOnX() == window->geometry(); }, 3000));
        QTest::qWait(200);
        Rest();

        const QRect at = WindowOnX();
        const QPoint picture = DisplayOnX().center();
        const QPoint play = OnScreenAsXHasIt(window->Control(MainCtl::PausePlay)).center();
        struct Gesture {
            const char* name;
            QPoint from, to;
            int steps;
        };
        const Gesture gestures[] = {{"a press on the picture moved by 3 pixels", picture, picture + QPoint(3, 0), 3},
                                    {"a drag from the picture", picture, picture + QPoint(100, 100), 10},
                                    {"a drag from the Play button", play, play + QPoint(100, -100), 10}};
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(g.name);
            ASSERT_TRUE(xinput::Drag(g.from, g.to, g.steps));
            QTest::qWait(300);
            EXPECT_EQ(WindowOnX(), at) << "moved from " << at.x() << "," << at.y() << " to " << WindowOnX().x() << ","
                                       << WindowOnX().y();
            EXPECT_EQ(c.LayoutMode(), 2);
            if (window->Display(1)->IsFullScreenShown()) window->Display(1)->ToggleFullScreen();
            Rest();
        }

        const QPoint skin = BareSkin();
        ASSERT_GE(skin.x(), 0) << "no bare skin";
        const QPoint way(100, at.top() > 200 ? -100 : 100);
        ASSERT_TRUE(xinput::Drag(skin, skin + way, 10));
        const QPoint to = at.topLeft() + way;
        EXPECT_TRUE(WaitFor([&] { return Near(WindowOnX().topLeft(), to); }, 3000))
            << "the skin's drag from " << at.x() << "," << at.y() << " to " << WindowOnX().x() << ","
            << WindowOnX().y();
        Rest();
        // Back for the next round.
        ASSERT_TRUE(xinput::Drag(BareSkin(), BareSkin() - way, 10));
        EXPECT_TRUE(WaitFor([&] { return Near(WindowOnX().topLeft(), at.topLeft()); }, 3000));
        Rest();
    }
}

// A change of view by the view buttons (small, medium, large, small) and by
// double clicks on the skin background (large, small) leaves the window's
// top-left where it was whenever the window fits the screen there in its new
// size, and keeps it on the screen where it does not.
TEST_P(DesktopXvfb, ViewChangesLeaveAWindowThatFitsWhereItIs)
{
    MainController& c = window->Controller();
    ASSERT_EQ(c.LayoutMode(), 2);
    const QRect screen = window->screen()->geometry();
    struct Change {
        const char* name;
        int button;  // 0: a double click on the skin
        int mode;
    };
    const Change changes[] = {{"medium button", MainCtl::MediumView, 1},
                              {"large button", MainCtl::LargeView, 0},
                              {"small button", MainCtl::SmallView, 2},
                              {"large by the skin", 0, 0},
                              {"small by the skin", 0, 2},
                              {"medium button again", MainCtl::MediumView, 1}};
    int kept = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QRect before = WindowOnX();
        if (change.button != 0) {
            const QWidget* button = window->Control(change.button);
            ASSERT_TRUE(button != nullptr && button->isVisible());
            ASSERT_TRUE(ClickAsXHasIt(button));
        } else {
            const QPoint skin = BareSkin();
            ASSERT_GE(skin.x(), 0) << "no bare skin";
            ASSERT_TRUE(xinput::DoubleClickTaken(skin, 150, [&] { return c.LayoutMode() == change.mode; }))
                << "the view did not change";
        }
        ASSERT_TRUE(WaitFor([&] { return c.LayoutMode() == change.mode; }, 2000)) << "the view did not change";
        EXPECT_TRUE(WaitFor([&] { return WindowOnX() == window->geometry(); }, 3000));
        QTest::qWait(200);
        const QRect after = WindowOnX();
        // The layout's rule: room to the screen's right edge, and 32
        // pixels below the window for a task bar.
        const bool fits =
            before.x() + after.width() <= screen.width() && before.y() + after.height() + 32 <= screen.height();
        if (fits) {
            ++kept;
            EXPECT_EQ(after.topLeft(), before.topLeft())
                << "moved from " << before.x() << "," << before.y() << " to " << after.x() << "," << after.y();
        }
        EXPECT_TRUE(screen.contains(after))
            << after.x() << "," << after.y() << " " << after.width() << "x" << after.height();
        Rest();
    }
    EXPECT_GE(kept, 3) << "too few changes where the window fitted";
}

// Qt maps through the window where the X server has it, so that what opens
// at a point of the window opens there: the display's right-click menu at
// the pointer, the source dialog of Open about the window's centre.
TEST_P(DesktopXvfb, WhatOpensFromTheWindowOpensWhereTheWindowIs)
{
    EXPECT_TRUE(WaitFor([&] { return window->mapToGlobal(QPoint(0, 0)) == WindowOnX().topLeft(); }, 3000))
        << "Qt maps the window's corner to " << window->mapToGlobal(QPoint(0, 0)).x() << ","
        << window->mapToGlobal(QPoint(0, 0)).y() << ", the server has it at " << WindowOnX().x() << ","
        << WindowOnX().y();

    // Each of the two answers what has come up, from a timer of its own:
    // the menu and the dialog run modal loops of their own.
    QRect menuOnX, dialogOnX;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !menuOnX.isValid()) {
            if (!menu->windowHandle() || !menu->windowHandle()->isExposed()) return;
            QTest::qWait(100);
            menuOnX = xinput::XGeometry(menu->winId());
            xinput::Key(QStringLiteral("Escape"));
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CSourcegetDlg*>(w);
            if (!dialog || !dialog->isVisible() || dialogOnX.isValid()) continue;
            if (!dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
            QTest::qWait(300);
            dialogOnX = xinput::XGeometry(dialog->winId());
            GrabScreen().save(Artifact(Shot("SourceDialog")));
            dialog->reject();
            return;
        }
    });
    script.start();

    const QPoint at = DisplayOnX().center();
    ASSERT_TRUE(xinput::RightClick(at));
    EXPECT_TRUE(WaitFor([&] { return menuOnX.isValid() && QApplication::activePopupWidget() == nullptr; }, 5000));
    ASSERT_TRUE(menuOnX.isValid()) << "no menu came up";
    EXPECT_LE((menuOnX.topLeft() - at).manhattanLength(), 4)
        << "the menu at " << menuOnX.x() << "," << menuOnX.y() << ", the pointer at " << at.x() << "," << at.y();
    Rest();

    ASSERT_TRUE(ClickAsXHasIt(window->Control(MainCtl::Open)));
    EXPECT_TRUE(WaitFor([&] { return dialogOnX.isValid(); }, 5000)) << "no source dialog";
    script.stop();
    ASSERT_TRUE(dialogOnX.isValid());
    // Over the window, about its centre: Qt moves a dialog it centres by the
    // frame it reckons a window manager puts around it.
    const QRect main = WindowOnX();
    EXPECT_TRUE(main.contains(dialogOnX));
    EXPECT_LE((dialogOnX.center() - main.center()).manhattanLength(), 64)
        << "the dialog at " << dialogOnX.x() << "," << dialogOnX.y() << " " << dialogOnX.width() << "x"
        << dialogOnX.height() << ", the window at " << main.x() << "," << main.y() << " " << main.width() << "x"
        << main.height();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopXvfb, xinput::AllDesktops(), DesktopName);
