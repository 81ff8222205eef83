// The main window's tool windows as a person meets them on the X display,
// with real mouse and key events (xdotool) on the real window and engine:
// the colour window opens inside the screen clear of the window's buttons
// (also under openbox) and its button closes it, it follows a language
// change made in the ToolBox while it is open, and its sliders change the
// paused picture on their first move; the Map button's reach check (3 s
// against a port that never answers) leaves the window painting, a second
// press meanwhile does nothing, and Exit ends the program meanwhile; a card
// whose image goes away while it is open leaves the G-sensor graph without
// readout; the backup folder chosen in the ToolBox's folder browser becomes
// the window's, and the next Save writes there. The screenshots are kept.
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MainWindowXvfbRig.h"
#include "SilentMapService.h"
#include "WindowManagerRig.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/RecordingsPart.h"
#include "XInput.h"
#include "app/logic/MainIds.h"
#include "app/logic/RouteNetworkProbe.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CGSensor.h"
#include "ui/logic/FormatDlgIds.h"
#include "ui/logic/ProfileFile.h"

using namespace main_window_xvfb;

namespace {

QString Text(int id) { return QString::fromStdString(LoadUiString(id)); }

// The colour window's title and labels, in the order of their texts.
QStringList ColourTexts(CColorAdjustDlg* colour)
{
    QStringList texts{colour->windowTitle()};
    for (int id = IDC_LABEL_BRIGHTNESS; id <= IDC_LABEL_RESET; ++id) texts << colour->Label(id)->text();
    return texts;
}

QStringList ExpectedColourTexts() { return {Text(159), Text(180), Text(181), Text(182), Text(160)}; }

// Paints of a window, with their times.
class PaintLog : public QObject {
public:
    explicit PaintLog(const QElapsedTimer& clock) : m_clock(clock) {}
    std::vector<qint64> times;
    // The longest time without a paint between from and to.
    qint64 LongestGap(qint64 from, qint64 to) const
    {
        qint64 last = from, longest = 0;
        for (qint64 t : times) {
            if (t < from || t > to) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, to - last);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) times.push_back(m_clock.elapsed());
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
};

class ToolWindowsXvfb : public MainWindowXvfb {};

}  // namespace

// Beside the window as it opens (centred) the colour window has no room
// (the corner runs past the screen's right edge): it opens above the
// bottom row of buttons. Beside a window moved left it opens at the corner.
TEST_F(ToolWindowsXvfb, ColourWindowOpensClearOfTheButtons)
{
    Open();
    ASSERT_NO_FATAL_FAILURE(ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1280, 1024), false,
                                                                "ColourWindowClearOfTheButtons.png"));
    window->move(40, 60);
    ASSERT_TRUE(WaitFor([&] { return xinput::XGeometry(window->winId()).topLeft() == QPoint(40, 60); }, 3000));
    ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1280, 1024), true, "ColourWindowAtTheCorner.png");
}

// The same under openbox, which frames the colour window and keeps a frame
// that would run past the screen's edge on the screen.
TEST_F(ToolWindowsXvfb, ColourWindowOpensClearOfTheButtonsUnderOpenbox)
{
    xinput::WindowManager openbox;
    ASSERT_TRUE(openbox.Running());
    Open();
    ASSERT_NO_FATAL_FAILURE(ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1280, 1024), false,
                                                                "ColourWindowClearOfTheButtonsOpenbox.png"));
    window->move(40, 60);
    ASSERT_TRUE(WaitFor([&] { return xinput::XGeometry(window->winId()).topLeft() == QPoint(40, 60); }, 3000));
    ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1280, 1024), true, "ColourWindowAtTheCornerOpenbox.png");
    window.reset();
}

TEST_F(ToolWindowsXvfb, ColourWindowFollowsALanguageChange)
{
    MakeCard();
    UseCard();
    Open();
    QPointer<CColorAdjustDlg> colour = OpenColourWindow(*window);
    ASSERT_FALSE(colour.isNull());
    const QStringList english = ColourTexts(colour);
    EXPECT_EQ(english, ExpectedColourTexts());

    // The ToolBox runs modally: the script acts from the event loop it runs.
    bool applied = false, closed = false, acting = false;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        auto* toolBox = qobject_cast<CFormatDlg*>(QApplication::activeModalWidget());
        if (toolBox == nullptr || acting || closed) return;
        acting = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolBox));
        ASSERT_TRUE(SelectLanguage(*toolBox, 1031));
        QWidget* apply = toolBox->Control(FormatDlgId::kLanguageApply);
        EXPECT_TRUE(xinput::Click(apply->mapToGlobal(apply->rect().center())));
        applied = WaitFor([] { return GetUiLangId() == 1031; }, 5000);
        closed = true;
        toolBox->Logic().OnClose();
    });
    script.start();
    QTimer guard;
    CloseForgottenDialogs(guard);
    ASSERT_TRUE(ClickControl(*window, MainCtl::ToolBox));
    EXPECT_TRUE(WaitFor(
        [&] { return closed && qobject_cast<CFormatDlg*>(QApplication::activeModalWidget()) == nullptr; }, 20000));
    script.stop();
    ASSERT_TRUE(applied) << "the language did not change";

    ASSERT_FALSE(colour.isNull());
    EXPECT_TRUE(colour->isVisible());
    EXPECT_EQ(ColourTexts(colour), ExpectedColourTexts());
    EXPECT_NE(ColourTexts(colour), english);
    QTest::qWait(300);  // the ToolBox's place repainted
    EXPECT_TRUE(GrabScreen().save(Artifact("ColourWindowGerman.png")));
}

// The picture stays paused on the card's first frame. The thumb's first move
// of a drag shows its setting while the button is still down; a key's one
// move shows its own.
TEST_F(ToolWindowsXvfb, ColourSliderMovesChangeThePausedPicture)
{
    MakeCard();
    UseCard();
    Open();
    ASSERT_EQ(window->Controller().Transport().Paused(), 1);
    const QRect view = ViewOnScreen();
    ASSERT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), view) < 0.5; }, 5000)) << "no picture";
    CColorAdjustDlg* colour = OpenColourWindow(*window);
    ASSERT_NE(colour, nullptr);
    ASSERT_FALSE(view.intersects(colour->frameGeometry()));
    CBitmapSlider* brightness = colour->Slider(IDC_SLIDER_BRIGHTNESS);
    ASSERT_EQ(brightness->GetPos(), 0);
    QTest::qWait(200);
    const double plain = MeanLevel(GrabScreen(), view);

    const QPoint thumb = brightness->mapToGlobal(QPoint(brightness->ValueToPixel(0), brightness->height() / 2));
    ASSERT_TRUE(xinput::Press(thumb));
    ASSERT_TRUE(xinput::MoveTo(thumb + QPoint(12, 0)));
    EXPECT_TRUE(WaitFor([&] { return brightness->GetPos() > 0; }, 3000)) << "the thumb did not move";
    const int dragged = brightness->GetPos();
    double level = plain;
    EXPECT_TRUE(WaitFor(
        [&] {
            level = MeanLevel(GrabScreen(), view);
            return level > plain + 10;
        },
        3000))
        << "brightness " << dragged << ": the picture kept its level " << plain << " (now " << level << ")";
    EXPECT_TRUE(GrabScreen().save(Artifact("ColourSliderDragged.png")));
    ASSERT_TRUE(xinput::Release());
    EXPECT_EQ(brightness->GetPos(), dragged);
    QTest::qWait(200);
    const double afterDrag = MeanLevel(GrabScreen(), view);

    ASSERT_TRUE(xinput::Key(QStringLiteral("Home")));
    ASSERT_TRUE(WaitFor([&] { return brightness->GetPos() == -100; }, 3000)) << "Home did not reach the slider";
    EXPECT_TRUE(WaitFor(
        [&] {
            level = MeanLevel(GrabScreen(), view);
            return level < plain - 10;
        },
        3000))
        << "Home: the picture kept its level " << afterDrag << " (now " << level << ")";
    EXPECT_TRUE(GrabScreen().save(Artifact("ColourSliderHome.png")));
    EXPECT_EQ(window->Controller().Transport().Paused(), 1);
}

TEST_F(ToolWindowsXvfb, MapCheckLeavesTheWindowPaintingAndASecondPressDoesNothing)
{
    MakeCard();
    UseCard();
    Open(std::make_unique<BoxWindow>(SettingsPath()));
    auto& boxes = static_cast<BoxWindow&>(*window);
    SilentMapService service(dir);
    service.Attach(*window);
    struct Restore {
        QtMainPanels& panels;
        ~Restore() { panels.SetNetworkProbe(nullptr); }
    } restore{window->Panels()};
    CountingProbe& probe = *service.probe;
    MainPanels& panels = window->Controller().Panels();

    QElapsedTimer& clock = boxes.clock;
    clock.start();
    PaintLog paints(clock);
    window->installEventFilter(&paints);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { window->update(); });
    repaint.start(40);

    const qint64 pressed = clock.elapsed();
    ASSERT_TRUE(ClickControl(*window, MainCtl::Map));
    ASSERT_TRUE(WaitFor([&] { return probe.checks == 1; }, 3000));
    EXPECT_TRUE(panels.MapCheckRunning());
    QTest::qWait(500);
    ASSERT_TRUE(ClickControl(*window, MainCtl::Map));
    EXPECT_TRUE(panels.MapCheckRunning()) << "the check ended before the second press";
    EXPECT_TRUE(WaitFor([&] { return !boxes.boxes.empty(); }, 10000)) << "the check never answered";
    QTest::qWait(300);
    repaint.stop();
    window->removeEventFilter(&paints);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], LoadUiString(157));
    const qint64 answered = boxes.boxTimes[0];
    EXPECT_GE(answered - pressed, RouteNetworkProbe::kDefaultTimeoutMs - 200) << "the check ended early";
    // The window painted all along; the second press changed nothing.
    EXPECT_LT(paints.LongestGap(pressed, answered), RouteNetworkProbe::kDefaultTimeoutMs / 2);
    EXPECT_EQ(probe.checks, 1);
    EXPECT_FALSE(panels.MapCheckRunning());
    EXPECT_FALSE(window->Panels().HasMapWindow());
    EXPECT_EQ(window->Controller().Panels().MapOn(), 1);
    EXPECT_TRUE(panels.InfoShown());
}

// The program ends at once while a check runs; the check's answer, after the
// window is gone, touches nothing of it (the sanitizers watch).
TEST_F(ToolWindowsXvfb, ExitWhileTheMapCheckRuns)
{
    MakeCard();
    UseCard();
    Open(std::make_unique<BoxWindow>(SettingsPath()));
    SilentMapService service(dir);
    service.Attach(*window);
    ASSERT_TRUE(ClickControl(*window, MainCtl::Map));
    ASSERT_TRUE(WaitFor([&] { return service.probe->checks == 1; }, 3000));
    ASSERT_TRUE(window->Controller().Panels().MapCheckRunning());
    ASSERT_TRUE(ClickControl(*window, MainCtl::Exit));
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }, 5000)) << "Exit did not end the window";
    EXPECT_TRUE(static_cast<BoxWindow&>(*window).boxes.empty());
    window.reset();
    EXPECT_TRUE(WaitFor([&] { return service.probe->answered == 1; }, RouteNetworkProbe::kDefaultTimeoutMs + 5000))
        << "the check never ended";
}

TEST_F(ToolWindowsXvfb, LostCardLeavesTheGSensorGraphWithoutReadout)
{
    RecordingSpec spec;
    spec.gsensor = RecordingFileBuilder::Samples(8);
    MakeCard(spec);
    UseCard();
    std::ofstream(SettingsPath()) << "[GSensor]\nEnable=1\n";
    Open();
    CGSensor* graph = window->Panels().GSensorWindow();
    ASSERT_NE(graph, nullptr) << "the graph opens at start";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph));
    auto showsValues = [&] {
        const auto& r = graph->Readout();
        return r.size() == 9 && r[2].text != QStringLiteral("0.000G");
    };
    // The paused first frame may already show its sample; else play.
    if (!WaitFor(showsValues, 2000)) {
        ASSERT_TRUE(ClickControl(*window, MainCtl::PausePlay));
    }
    ASSERT_TRUE(WaitFor(showsValues, 10000)) << "the readout shows no values";
    // Still showing values a moment later: on the screen, not only drawn
    // once before a full redraw of the graph.
    QTest::qWait(500);
    ASSERT_TRUE(WaitFor(showsValues, 10000)) << "the readout shows no values";
    const QRect band(graph->mapToGlobal(QPoint(0, 0)), QSize(graph->width(), 15));
    const QRgb back = qRgb(0x14, 0x14, 0x28);
    auto textPixels = [&] {
        const QImage shot = GrabScreen();
        int n = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) ++n;
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return textPixels() > 20; }, 3000));
    EXPECT_TRUE(GrabScreen().save(Artifact("GSensorBeforeTheCardWent.png")));

    std::filesystem::remove(CardPath());
    ASSERT_TRUE(WaitFor([&] { return window->Controller().Recordings().LastFileIndx() == -1; }, 15000))
        << "the lost card was not noticed";
    EXPECT_TRUE(graph->Readout().empty());
    EXPECT_EQ(graph->DrawnCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return textPixels() == 0; }, 3000)) << "the readout band still shows values";
    EXPECT_TRUE(GrabScreen().save(Artifact("GSensorAfterTheCardWent.png")));
}

// The ToolBox's Select button (hidden in the shipped ToolBox, shown and
// placed here) runs the folder browser; the folder chosen there is the
// window's backup folder at once, and the next Save, whose browser starts
// at it, writes its group there.
TEST_F(ToolWindowsXvfb, TheToolBoxBackupFolderIsUsedByTheNextSave)
{
    MakeCard();
    UseCard();
    const std::filesystem::path oldFolder = dir / "old", newFolder = dir / "new";
    std::filesystem::create_directories(oldFolder);
    std::filesystem::create_directories(newFolder);
    std::ofstream(SettingsPath()) << "[FolderPath]\nPath=" << oldFolder.string() << "/\n";
    Open(std::make_unique<BoxWindow>(SettingsPath()));
    ASSERT_EQ(window->Controller().GroupOps().BackupFolder(), oldFolder.string() + "/");

    // Each step's click is sent from a timer of its own, so that the script
    // keeps running in the modal loops the clicks open.
    enum class Step { ToolBox, Browser, Closing, Done } step = Step::ToolBox;
    QString startedAt;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (step == Step::ToolBox) {
            auto* toolBox = qobject_cast<CFormatDlg*>(modal);
            if (toolBox == nullptr || !toolBox->isVisible()) return;
            QWidget* select = toolBox->Control(FormatDlgId::kBackupSelect);
            select->move(540, 250);
            select->show();
            select->raise();
            step = Step::Browser;
            QTimer::singleShot(0,
                               [select] { EXPECT_TRUE(xinput::Click(select->mapToGlobal(select->rect().center()))); });
        } else if (step == Step::Browser) {
            auto* browser = qobject_cast<QFileDialog*>(modal);
            if (browser == nullptr || !Exposed(browser)) return;
            step = Step::Closing;
            startedAt = browser->directory().absolutePath();
            EXPECT_TRUE(GrabScreen().save(Artifact("ToolBoxBackupFolderBrowser.png")));
            QTimer::singleShot(0, [browser, &newFolder] { EXPECT_TRUE(ChooseFolder(browser, newFolder.string())); });
        } else if (step == Step::Closing) {
            // Once the choice is stored, the button's handler has ended.
            auto* toolBox = qobject_cast<CFormatDlg*>(modal);
            if (toolBox == nullptr || !std::filesystem::exists(SettingsPath())) return;
            if (ProfileFile(SettingsPath()).GetString("FolderPath", "Path", "") != newFolder.string() + "/") return;
            step = Step::Done;
            toolBox->Logic().OnClose();
        }
    });
    script.start();
    QTimer guard;
    CloseForgottenDialogs(guard);
    ASSERT_TRUE(ClickControl(*window, MainCtl::ToolBox));
    EXPECT_TRUE(WaitFor(
        [&] {
            // The main window itself runs as a window-modal dialog.
            QWidget* modal = QApplication::activeModalWidget();
            return step == Step::Done && (modal == nullptr || modal == window.get());
        },
        20000));
    script.stop();
    ASSERT_EQ(step, Step::Done) << "the browser never came";
    EXPECT_EQ(startedAt, QString::fromStdString(oldFolder.string()));
    EXPECT_EQ(ProfileFile(SettingsPath()).GetString("FolderPath", "Path", ""), newFolder.string() + "/");
    EXPECT_EQ(window->Controller().GroupOps().BackupFolder(), newFolder.string() + "/")
        << "the window kept its old folder";

    // The next Save, with the first group checked: its browser starts at the
    // new folder and is answered as it stands.
    const QString saveStartedAt = SaveFirstGroupWhereTheBrowserStarts(*window);
    EXPECT_EQ(saveStartedAt, QString::fromStdString(newFolder.string()));
    EXPECT_TRUE(
        WaitFor([&] { return !window->Controller().GroupOps().JobRunning() && !Names(newFolder).empty(); }, 30000))
        << "the save wrote nothing to the new folder";
    for (const std::string& name : Names(newFolder)) EXPECT_EQ(name.rfind("G", 0), 0u) << name;
    EXPECT_TRUE(Names(oldFolder).empty());
    EXPECT_TRUE(GrabScreen().save(Artifact("SavedToTheToolBoxFolder.png")));
}
