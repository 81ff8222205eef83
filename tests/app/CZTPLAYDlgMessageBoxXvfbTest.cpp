// The message boxes of the main window, its source dialog and the ToolBox it
// keeps unshown, as a person meets them on the X display, driven by real
// clicks and keys (xdotool) on the real window and engine, on a bare display
// and under openbox: each box opens centred over the window it speaks for
// (as the X server has both) with the caption the window's other boxes
// carry. After Open: the refusal of a card image too small for a card (half
// its size, or empty) and the report of a card without recordings stand
// over the main window; "select the disk" with no drive listed stands over
// the source dialog. The box of the set-up (the map wanted at start without
// a network), shown before the window is on the screen, stands where the
// window then opens. On Save's backup-folder road, whose folder browser and
// settings write come from the unshown ToolBox, the browser belongs to the
// main window and every box stands over it. A box of the open ToolBox
// stands over the ToolBox. A box that comes while the display is full
// screen (the map service's "cannot be reached" after the Map button's
// check against a loopback port that never answers, a job's report) opens
// with full screen left, over the main window, the top of the manager's
// stacking order, and a real click on its button closes it. The other boxes
// are closed by a real key; the screenshots are kept.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowDesktopRig.h"
#include "SilentMapService.h"
#include "WindowManagerRig.h"
#include "XInput.h"
#include "app/logic/MainIds.h"
#include "app/logic/RouteNetworkProbe.h"
#include "app/windows/EngineReportEvent.h"
#include "engine/EngineMessages.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "ui/logic/FormatDlgIds.h"
#include "ui/logic/SourcegetDlgTemplate.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CSourcegetDlg.h"

using namespace main_window_xvfb;

namespace {

namespace fs = std::filesystem;

// A box's centre may lie this far from its window's: a window manager's
// frame and title bar move the box's own window within it.
constexpr int kCentreSlack = 40;

// A box as it stood on the screen, and the windows it could stand over, as
// the X server had them then.
struct SeenBox {
    QRect geometry;
    std::string caption;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QRect mainWindow;
    QRect dialog;  // the dialog the box belongs to (empty: the main window's)
};

// The message box among the top-level windows that is shown, or null.
QMessageBox* ShownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
    return nullptr;
}

// A window shown on the X display, with a moment for a window manager to
// place it and for its first paint.
bool Placed(QWidget* window)
{
    if (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) return false;
    if (!xinput::IsViewable(window->winId())) return false;
    QTest::qWait(300);
    return true;
}

// A key pressed in a window: the window is made the active one first.
void KeyIn(QWidget* window, const char* key)
{
    window->activateWindow();
    QTimer::singleShot(0, [key] { EXPECT_TRUE(xinput::Key(QString::fromLatin1(key))); });
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The box stood centred over the window, as the X server had both.
void ExpectCentredOver(const QRect& box, const QRect& window, const std::string& what)
{
    ASSERT_TRUE(window.isValid()) << what << ": no window to stand over";
    ASSERT_TRUE(box.isValid()) << what;
    EXPECT_LE((box.center() - window.center()).manhattanLength(), kCentreSlack)
        << what << ": the box at " << Describe(box) << ", the window at " << Describe(window);
}

// What the script does with a dialog other than the source dialog, when it
// opens and again (again) each time it is left open after boxes of its own:
// its answer by a real click or key; false when it could not answer.
using DialogAnswer = std::function<bool(QDialog*, bool again)>;

class MessageBoxXvfb : public MainWindowOnDesktop {
protected:
    // The desktop in the screenshots' names and the failures' texts.
    std::string Display() const
    {
        return GetParam() == xinput::Desktop::Bare ? "bare" : xinput::DesktopLabel(GetParam());
    }

    // Runs one command of the main window by a real click on its button and
    // answers what comes, one window at a time, from a timer of its own (so
    // that it goes on inside the modal loops the answers open): each message
    // box is measured, kept in a screenshot and closed by a real Return;
    // another dialog is answered when it opens and again each time it is
    // left open after boxes of its own (the source dialog by a real click on
    // Apply, then by Escape; any other by the test's answer). Returns the
    // boxes in their order, once no dialog is open any more.
    std::vector<SeenBox> RunCommand(int button, const std::string& shots, const DialogAnswer& other = {})
    {
        return RunScript([this, button] { return ClickAsXHasIt(window->Control(button)); }, shots, other);
    }

    // The same for what start does (true when it could). Each box is
    // answered by onBox where the test has set it.
    std::vector<SeenBox> RunScript(const std::function<bool()>& start, const std::string& shots,
                                   const DialogAnswer& other = {})
    {
        std::vector<SeenBox> boxes;
        // The windows answered, with the count of boxes then (a window gone
        // leaves a null). A tick waits (for a window to be placed, or for
        // the X tools) only for a window not yet answered: while an answer
        // is on its way, the window it opens must open in the answer's loop,
        // not in the tick's.
        std::vector<std::pair<QPointer<QWidget>, size_t>> answered;
        auto Answer = [&](QWidget* w) -> std::pair<QPointer<QWidget>, size_t>* {
            for (auto& entry : answered)
                if (entry.first == w) return &entry;
            return nullptr;
        };
        bool clicked = false;
        QTimer script;
        script.setInterval(50);
        QObject::connect(&script, &QTimer::timeout, [&] {
            if (QMessageBox* box = ShownBox()) {
                if (Answer(box) || !Placed(box)) return;
                answered.emplace_back(box, boxes.size());
                SeenBox seen{xinput::XGeometry(box->winId()),    box->windowTitle().toStdString(),
                             box->text().toStdString(),          box->icon(),
                             xinput::XGeometry(window->winId()), QRect()};
                QWidget* under = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                if (under != nullptr && under != window.get() && under->isVisible())
                    seen.dialog = xinput::XGeometry(under->winId());
                boxes.push_back(seen);
                EXPECT_TRUE(GrabScreen().save(Artifact(shots + "_" + std::to_string(boxes.size()) + ".png")));
                if (onBox)
                    onBox(box);
                else
                    KeyIn(box, "Return");
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == window.get()) return;
            auto* entry = Answer(dialog);
            if (entry != nullptr && boxes.size() == entry->second) return;
            if (entry == nullptr && !Placed(dialog)) return;
            const bool again = entry != nullptr;
            if (again) {
                entry->second = boxes.size();
            } else {
                answered.emplace_back(dialog, boxes.size());
                const std::string name = dialog->metaObject()->className();
                EXPECT_TRUE(GrabScreen().save(Artifact(shots + "_" + name + ".png")));
            }
            if (auto* source = qobject_cast<CSourcegetDlg*>(dialog)) {
                if (again) {
                    KeyIn(source, "Escape");
                } else {
                    QWidget* apply = source->Control(SourcegetCtl::Apply);
                    QTimer::singleShot(0, [apply] { EXPECT_TRUE(ClickAsXHasIt(apply)); });
                }
                return;
            }
            ASSERT_TRUE(other) << "a " << dialog->metaObject()->className() << " the test did not expect";
            QTimer::singleShot(0, [dialog, again, &other] { EXPECT_TRUE(other(dialog, again)); });
        });
        script.start();
        QTimer guard;
        CloseForgottenDialogs(guard);
        QTimer::singleShot(0, [&] { clicked = start(); });
        EXPECT_TRUE(WaitFor(
            [&] {
                // The main window itself runs as a window-modal dialog.
                QWidget* modal = QApplication::activeModalWidget();
                return clicked && ShownBox() == nullptr && (modal == nullptr || modal == window.get());
            },
            30000))
            << "the script stopped";
        script.stop();
        return boxes;
    }

    // Open with the source dialog's Apply on the test's card image (none:
    // no drive listed): the boxes that came.
    std::vector<SeenBox> OpenCardImage(const std::string& shots)
    {
        Open();
        EXPECT_NE(window->Controller().ControlState(), 3) << "the automatic opening took the card";
        std::vector<SeenBox> boxes = RunCommand(MainCtl::Open, shots);
        EXPECT_EQ(window->Controller().ControlState(), 2) << "something was opened";
        return boxes;
    }

    // The boxes of Open on card images it cannot open: too small for a card
    // (half the card's size, or empty), a card without recordings, and no
    // card image at all.
    void CheckOpenRoad(const std::string& display)
    {
        struct Case {
            const char* name;
            std::function<void()> make;  // null: no card image
            int text;
            QMessageBox::Icon icon;
            std::string caption;
            bool overSourceDialog;
        };
        const std::string warning = LoadUiString(147);
        const Case cases[] = {
            {"HalfSize",
             [&] {
                 MakeCard();
                 fs::resize_file(CardPath(), fs::file_size(CardPath()) / 2);
             },
             332, QMessageBox::Warning, warning, false},
            {"ZeroByte", [&] { std::ofstream(CardPath(), std::ios::trunc).close(); }, 332, QMessageBox::Warning,
             warning, false},
            {"NoRecordings", [&] { ASSERT_TRUE(RecordingCardBuilder().Save(CardPath().string())); }, 302,
             QMessageBox::Warning, warning, false},
            {"NoDrive", nullptr, 304, QMessageBox::Information, QGuiApplication::applicationDisplayName().toStdString(),
             true},
        };
        for (const Case& c : cases) {
            const std::string what = display + " " + c.name;
            SCOPED_TRACE(what);
            unsetenv("VELKOR_CARD_IMAGES");
            if (c.make) {
                c.make();
                UseCard();
            }
            const std::vector<SeenBox> boxes = OpenCardImage("Open_" + display + "_" + c.name);
            ASSERT_EQ(boxes.size(), 1u) << what;
            const SeenBox& box = boxes[0];
            EXPECT_EQ(box.text, LoadUiString(c.text)) << what;
            EXPECT_EQ(box.icon, c.icon) << what;
            EXPECT_EQ(box.caption, c.caption) << what;
            EXPECT_NE(box.caption, LoadUiString(431)) << what;
            ExpectCentredOver(box.geometry, c.overSourceDialog ? box.dialog : box.mainWindow, what);
            window.reset();
        }
    }

    // A box of the open ToolBox: Format Card's question (answered No by
    // Return, its default) stands over the ToolBox with its caption.
    void CheckToolBoxBox(const std::string& display)
    {
        MakeCard();
        UseCard();
        Open();
        ASSERT_EQ(window->Controller().ControlState(), 3);
        const DialogAnswer answer = [](QDialog* dialog, bool again) {
            auto* toolBox = qobject_cast<CFormatDlg*>(dialog);
            if (toolBox == nullptr) return false;
            if (!again) return ClickAsXHasIt(toolBox->Control(FormatDlgId::kFormatCard));
            toolBox->activateWindow();
            return xinput::Key(QStringLiteral("Escape"));
        };
        const std::vector<SeenBox> boxes = RunCommand(MainCtl::ToolBox, "ToolBox_" + display, answer);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, LoadUiString(308));  // "Do you want to format this card?"
        EXPECT_EQ(boxes[0].caption, LoadUiString(431));
        ExpectCentredOver(boxes[0].geometry, boxes[0].dialog, display + " ToolBox box");
        EXPECT_EQ(window->Controller().ControlState(), 3) << "the card was formatted";
    }

    // The map wanted at start on a machine without a network: the box the
    // set-up shows before the window is on the screen stands where the
    // window then opens.
    void CheckSetUpBox(const std::string& display)
    {
        std::ofstream(SettingsPath()) << "[GoogleMap]\nEnable=1\n";
        const std::string routes = (dir / "route").string();
        std::ofstream(routes)
            << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        RouteNetworkProbe offline(routes, routes);
        auto made = std::make_unique<CZTPLAYDlg>(SettingsPath());
        made->Panels().SetNetworkProbe(&offline);
        const std::vector<SeenBox> boxes = RunScript(
            [&] {
                window = std::move(made);
                window->open();
                return true;
            },
            "SetUp_" + display);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(WaitFor([&] { return xinput::IsViewable(window->winId()); }, 5000));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, LoadUiString(329));  // no network
        EXPECT_EQ(boxes[0].caption, LoadUiString(147));
        ExpectCentredOver(boxes[0].geometry, xinput::XGeometry(window->winId()), display + " set-up box");
    }

    // A box that comes while the display is full screen: full screen by a
    // real double click on the picture after `before`, then `after`, which
    // makes the box come (or has made it come, some time later). Full screen
    // is left before the box opens, under every manager and on a bare
    // display, and the box is the top of the manager's stacking order; a
    // real click on its button closes it.
    void CheckBoxDuringFullScreen(const std::function<bool()>& before, const std::function<void()>& after, int text,
                                  const std::string& shots)
    {
        MakeCard();
        UseCard();
        ASSERT_NO_FATAL_FAILURE(OpenModal());
        CColorCStatic* display = window->Display(1);
        const QPoint picture = OnScreenAsXHasIt(display).center();
        ASSERT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), OnScreenAsXHasIt(display)) < 0.5; }, 5000))
            << "no picture";
        // Whether full screen was shown before the box came, was still shown
        // when the box stood on the screen, and the box stood on top then.
        bool fullScreenSeen = false, fullScreenBefore = false, fullScreenThen = true, onTop = false, came = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { fullScreenSeen = fullScreenSeen || display->IsFullScreenShown(); });
        watch.start(10);
        onBox = [&](QMessageBox* box) {
            came = true;
            fullScreenBefore = fullScreenSeen;
            fullScreenThen = display->IsFullScreenShown();
            const std::vector<unsigned long> stacking = xinput::ClientStacking();
            onTop = !stacking.empty() && stacking.back() == box->winId();
            QPointer<QMessageBox> open(box);
            QTimer::singleShot(0, [open] {
                EXPECT_TRUE(ClickAsXHasIt(open->button(QMessageBox::Ok)));
                if (WaitFor([&] { return open.isNull() || !open->isVisible(); }, 3000)) return;
                ADD_FAILURE() << "a click on its button did not close the box";
                open->done(QMessageBox::Ok);
            });
        };
        const std::vector<SeenBox> boxes = RunScript(
            [&] {
                if (!before()) return false;
                const testing::AssertionResult shown =
                    xinput::DoubleClickTaken(picture, 150, [&] { return display->IsFullScreenShown(); });
                EXPECT_TRUE(shown) << "no full screen: " << shown.message();
                if (!shown) return false;
                after();
                // The script answers the box in its own loop meanwhile.
                EXPECT_TRUE(WaitFor([&] { return came; }, 15000)) << "no box came";
                return came;
            },
            shots + "_" + Display());
        onBox = nullptr;
        watch.stop();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, LoadUiString(text));
        EXPECT_TRUE(fullScreenBefore) << "the box came before full screen";
        EXPECT_FALSE(fullScreenThen) << "the box opened while the display was full screen";
        if (manager) {
            EXPECT_TRUE(onTop) << "the box is not the top window";
        }
        ExpectCentredOver(boxes[0].geometry, boxes[0].mainWindow, "the box");
        EXPECT_EQ(window->Controller().FullScreen(), 0);
        EXPECT_EQ(display->parentWidget(), window.get());
    }

    // Save on a card whose settings file cannot be written while the folder
    // browser is open (it has become a folder): the browser of the unshown
    // ToolBox, the failed write's box, the request to choose a folder, the
    // browser again (cancelled) and the report that there is no folder, all
    // over the main window.
    void CheckSaveRoad(const std::string& display)
    {
        MakeCard();
        UseCard();
        Open();
        ASSERT_EQ(window->Controller().ControlState(), 3);
        const fs::path settings = SettingsPath(), kept = dir / "kept.ini", chosen = dir / "backup";
        fs::create_directories(chosen);
        int browsers = 0;
        QRect browserOnScreen, windowOnScreen;
        QWidget* browserParent = nullptr;
        const DialogAnswer answer = [&](QDialog* dialog, bool) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (files == nullptr) return false;
            if (++browsers > 1) return xinput::Key(QStringLiteral("Escape"));
            browserParent = files->parentWidget();
            browserOnScreen = xinput::XGeometry(files->winId());
            windowOnScreen = xinput::XGeometry(window->winId());
            // The write of the choice fails.
            if (fs::exists(settings)) fs::rename(settings, kept);
            fs::create_directories(settings);
            files->setDirectory(QString::fromStdString(chosen.string()));
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
            auto* buttons = files->findChild<QDialogButtonBox*>();
            return buttons != nullptr && ClickAsXHasIt(buttons->button(QDialogButtonBox::Open));
        };
        const std::vector<SeenBox> boxes = RunCommand(MainCtl::Save, "Save_" + display, answer);
        fs::remove_all(settings);
        if (fs::exists(kept)) fs::rename(kept, settings);

        EXPECT_EQ(browsers, 2);
        EXPECT_EQ(browserParent, window.get()) << "the browser does not belong to the main window";
        if (display == "bare") {
            // Qt places it, leaving room for a frame it guesses at.
            EXPECT_TRUE(windowOnScreen.contains(browserOnScreen.center()))
                << "the browser at " << Describe(browserOnScreen) << ", the window at " << Describe(windowOnScreen);
        }
        const std::string warning = LoadUiString(147), program = window->windowTitle().toStdString();
        struct Expected {
            int text;
            std::string caption;
        };
        // "Setting failed ...", "Please select the default directory ..." and
        // "You haven't selected the default directory ...".
        const Expected expected[] = {{310, warning}, {326, program}, {327, warning}};
        ASSERT_EQ(boxes.size(), std::size(expected));
        for (size_t i = 0; i < boxes.size(); ++i) {
            const std::string what = display + " box " + std::to_string(expected[i].text);
            EXPECT_EQ(boxes[i].text, LoadUiString(expected[i].text)) << what;
            EXPECT_EQ(boxes[i].caption, expected[i].caption) << what;
            ExpectCentredOver(boxes[i].geometry, boxes[i].mainWindow, what);
        }
    }

    std::function<void(QMessageBox*)> onBox;
};

}  // namespace

TEST_P(MessageBoxXvfb, OpenRoadBoxesStandOverTheirWindow) { CheckOpenRoad(Display()); }

TEST_P(MessageBoxXvfb, SetUpBoxStandsWhereTheWindowOpens) { CheckSetUpBox(Display()); }

TEST_P(MessageBoxXvfb, OpenToolBoxBoxStandsOverTheToolBox) { CheckToolBoxBox(Display()); }

TEST_P(MessageBoxXvfb, SaveRoadBoxesStandOverTheMainWindow) { CheckSaveRoad(Display()); }

// The Map button's reach check against a service that never answers, full
// screen opened while it runs: its "Warning" box ("cannot reach the
// service") when the check gives up.
TEST_P(MessageBoxXvfb, MapServiceBoxDuringFullScreenIsSeenAndAnswered)
{
    // Time for the double click within the check, on a loaded machine too.
    SilentMapService service(dir, 5000);
    // The window's panels let go of the probe before it goes.
    struct Restore {
        std::unique_ptr<CZTPLAYDlg>& window;
        ~Restore()
        {
            if (window) window->Panels().SetNetworkProbe(nullptr);
        }
    } restore{window};
    CheckBoxDuringFullScreen(
        [&] {
            service.Attach(*window);
            return ClickAsXHasIt(window->Control(MainCtl::Map)) &&
                   WaitFor([&] { return service.probe->checks == 1; }, 3000);
        },
        [&] { EXPECT_EQ(service.probe->answered, 0) << "the check ended before full screen"; }, 157, "MapService");
}

// A job's report that comes while full screen is shown: the repair's
// "Repair complete!!".
TEST_P(MessageBoxXvfb, JobReportBoxDuringFullScreenIsSeenAndAnswered)
{
    CheckBoxDuringFullScreen(
        [] { return true; },
        [&] { QCoreApplication::postEvent(window.get(), new EngineReportEvent(WM_REPAIR_COMPLETE, 0, 0)); }, 336,
        "RepairComplete");
}

INSTANTIATE_TEST_SUITE_P(Desktops, MessageBoxXvfb, xinput::AllDesktops(), xinput::DesktopName);
