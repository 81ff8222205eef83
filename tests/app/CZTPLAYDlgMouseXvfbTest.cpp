// The main window's mouse on the X display, run application-modal as the
// program runs it (exec()), with real X input (xdotool) on the real window
// and engine: a double click puts the display full screen, where a right
// click shows the full-screen menu, whose Play reaches the window, and a
// second double click puts the display back at its place and size; Esc
// leaves full screen and then ends the window; a window ended while full
// screen takes the display along. A right click on the skin
// background shows the About menu; on the recordings list, the file grid,
// the sliders and the display it does not. The screenshots are kept.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "MainWindowXvfbRig.h"
#include "XInput.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CLmSkinButton.h"

using namespace main_window_xvfb;

namespace {

QString Text(int id) { return QString::fromStdString(LoadUiString(id)); }

// What a right click brought up: each menu that opened, with its texts and
// whether the X server showed it.
struct MenuSeen {
    int menus = 0;
    QStringList texts;
    bool mapped = false;
};

class MouseXvfb : public MainWindowXvfb {
protected:
    // A right click at a point of the screen. A menu that opens is recorded,
    // shot to the artifact when one is named, and handed to act (which must
    // close it); without act it is closed by Escape. A menu may open as late
    // as 700 ms after the click.
    MenuSeen RightClickAt(QPoint at, const std::string& shot = std::string(),
                          const std::function<void(QMenu*)>& act = nullptr)
    {
        MenuSeen seen;
        QPointer<QMenu> handled;
        QTimer script;
        script.setInterval(50);
        QObject::connect(&script, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || menu == handled.data()) return;
            handled = menu;
            ++seen.menus;
            if (!QTest::qWaitForWindowExposed(menu)) return;
            QTest::qWait(100);
            seen.mapped = xinput::IsViewable(menu->winId());
            for (QAction* a : menu->actions()) seen.texts << a->text();
            if (!shot.empty()) GrabScreen().save(Artifact(shot));
            if (act)
                act(menu);
            else
                xinput::Key(QStringLiteral("Escape"));
        });
        script.start();
        EXPECT_TRUE(xinput::RightClick(at));
        QTest::qWait(700);
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000);
        return seen;
    }
};

// The middle of a menu's item.
QPoint ItemOnScreen(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text) return menu->mapToGlobal(menu->actionGeometry(a).center());
    return QPoint(-1, -1);
}

}  // namespace

TEST_F(MouseXvfb, FullScreenTakesTheDoubleClickAndTheRightClickMenu)
{
    MakeCard();
    UseCard();
    OpenModal();
    MainController& c = window->Controller();
    ASSERT_EQ(c.Transport().Paused(), 1);
    CColorCStatic* display = window->Display(1);
    const QRect place = display->geometry();
    const QRect onScreen = ViewOnScreen();
    ASSERT_EQ(place, window->ViewRect());
    ASSERT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), onScreen) < 0.5; }, 5000)) << "no picture";

    ASSERT_TRUE(xinput::DoubleClick(onScreen.center()));
    ASSERT_TRUE(WaitFor([&] { return display->IsFullScreenShown(); }, 3000)) << "no full screen";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
    EXPECT_EQ(c.FullScreen(), 1);
    EXPECT_TRUE(WaitFor([&] { return xinput::XGeometry(display->winId()) == QRect(0, 0, 1280, 1024); }, 3000));

    // The full-screen menu; its Play reaches the window.
    const QPoint middle(640, 512);
    const MenuSeen menu = RightClickAt(middle, "FullScreenMenu.png", [](QMenu* m) {
        const QPoint play = ItemOnScreen(m, Text(MainText::Play));
        if (play.x() < 0)
            m->close();
        else
            xinput::Click(play);
    });
    EXPECT_EQ(menu.menus, 1) << "no menu came up";
    EXPECT_TRUE(menu.mapped) << "the menu is not on the screen";
    EXPECT_EQ(menu.texts.join('|').toStdString(),
              "Play|Fast Forward|Slow Motion|Full Screen (to maintain aspect ratio)");
    EXPECT_TRUE(WaitFor([&] { return c.Transport().Paused() == 0; }, 3000)) << "Play did not reach the window";
    EXPECT_EQ(window->Button(MainCtl::PausePlay)->toolTip().toStdString(), "Pause");
    EXPECT_TRUE(display->IsFullScreenShown());

    // Back by a second double click, at the old place and size.
    ASSERT_TRUE(xinput::DoubleClick(middle));
    ASSERT_TRUE(WaitFor([&] { return !display->IsFullScreenShown(); }, 3000)) << "the double click did not return";
    EXPECT_FALSE(display->isWindow());
    EXPECT_EQ(display->parentWidget(), window.get());
    EXPECT_EQ(display->geometry(), place);
    EXPECT_EQ(c.FullScreen(), 0);
    QTest::qWait(300);
    EXPECT_EQ(ViewOnScreen(), onScreen);
    EXPECT_TRUE(GrabScreen().save(Artifact("FullScreenLeft.png")));

    // Esc leaves full screen; a second Esc ends the window, as the program
    // ends on it.
    ASSERT_TRUE(xinput::DoubleClick(onScreen.center()));
    ASSERT_TRUE(WaitFor([&] { return display->IsFullScreenShown(); }, 3000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
    ASSERT_TRUE(xinput::Key(QStringLiteral("Escape")));
    ASSERT_TRUE(WaitFor([&] { return !display->IsFullScreenShown(); }, 3000)) << "Esc did not leave full screen";
    EXPECT_EQ(display->geometry(), place);
    EXPECT_TRUE(window->isVisible());
    QTest::qWait(200);
    ASSERT_TRUE(xinput::Key(QStringLiteral("Escape")));
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }, 5000)) << "Esc did not end the window";
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// Ended while full screen (as the program's end does): the display goes
// with the window, not left over the screen.
TEST_F(MouseXvfb, WindowEndedWhileFullScreenTakesTheDisplayAlong)
{
    MakeCard();
    UseCard();
    OpenModal();
    CColorCStatic* display = window->Display(1);
    ASSERT_TRUE(xinput::DoubleClick(ViewOnScreen().center()));
    ASSERT_TRUE(WaitFor([&] { return display->IsFullScreenShown(); }, 3000)) << "no full screen";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
    window->reject();
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(display->isVisible());
    EXPECT_FALSE(xinput::IsViewable(display->winId()));
    EXPECT_EQ(display->parentWidget(), window.get());
}

// The About menu on the skin only; the controls keep right clicks to
// themselves (the display shows its own menu and no About after it).
TEST_F(MouseXvfb, AboutMenuOnlyOnTheSkinBackground)
{
    MakeCard();
    UseCard();
    OpenModal();
    ASSERT_GT(window->FileGrid()->GetRowCount(), 1);

    // A point of the skin with no control under it, between the title's
    // logo and the list.
    QPoint skin(-1, -1);
    for (int y = 4; y < window->height() && skin.x() < 0; y += 6)
        for (int x = window->width() / 2; x < window->width() - 20; x += 6)
            if (window->childAt(x, y) == nullptr) {
                skin = window->mapToGlobal(QPoint(x, y));
                break;
            }
    ASSERT_GE(skin.x(), 0) << "no bare skin";
    const MenuSeen about = RightClickAt(skin, "AboutMenuOnTheSkin.png");
    EXPECT_EQ(about.menus, 1);
    EXPECT_TRUE(about.mapped);
    EXPECT_EQ(about.texts.join('|').toStdString(), "&About VelkorPlayer");

    struct Case {
        const char* name;
        QWidget* control;
        int menus;  // the display shows its own
    };
    const Case cases[] = {{"recordings list", window->RecordList(), 0},
                          {"file grid", window->FileGrid(), 0},
                          {"position slider", window->PositionSliderCtrl(), 0},
                          {"volume slider", window->VolumeSliderCtrl(), 0},
                          {"display", window->Display(1), 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.control->isVisible());
        const MenuSeen seen = RightClickAt(k.control->mapToGlobal(k.control->rect().center()));
        EXPECT_EQ(seen.menus, k.menus);
        EXPECT_FALSE(seen.texts.contains(Text(MainText::About))) << seen.texts.join('|').toStdString();
    }
    EXPECT_TRUE(window->isVisible());
    window->reject();
}
