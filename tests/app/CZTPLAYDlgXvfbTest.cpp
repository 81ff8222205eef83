// The main window as a real window on the X display, with the real engine:
// on a card image it opens paused with the first picture on the display;
// Open runs the real source dialog, whose Apply opens the card; a language
// chosen in the real ToolBox relabels the list's columns and the buttons'
// tooltips. Then the start script's smoke test: the player program started
// by scripts/start-player.sh on a fresh folder makes its sample card, shows
// its picture, plays on a click on Play and ends on Escape, writing its
// settings. Every window gets a settings file of its own; the drive table
// sees only the card images of the test (an empty sysfs folder). The
// screenshots are kept.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "MainWindowXvfbRig.h"
#include "XInput.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingsPart.h"
#include "common/UiText.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/CSourcegetDlg.h"
#include "ui/logic/FormatDlgIds.h"

using namespace main_window_xvfb;
using xinput::RunTool;
using xinput::Tool;

TEST_F(MainWindowXvfb, OpensACardImagePausedWithItsFirstPictureOnTheDisplay)
{
    MakeCard();
    UseCard();
    Open();
    MainController& c = window->Controller();
    EXPECT_EQ(c.ControlState(), 3);
    EXPECT_EQ(c.Transport().Paused(), 1);
    EXPECT_EQ(window->SkinButtonCount(), 16);
    EXPECT_EQ(QApplication::focusWidget(), window->RecordList());
    // The view where the layout put it, the picture in it.
    EXPECT_EQ(window->Display(1)->geometry(), window->ViewRect());
    EXPECT_EQ(window->ViewRect().size(), QSize(640, 360));
    EXPECT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), ViewOnScreen()) < 0.5; }, 5000));
    EXPECT_TRUE(GrabScreen().save(Artifact("MainWindowOnACard.png")));
    // Skinned: the buttons have their bitmaps, the list its coloured header.
    EXPECT_FALSE(window->Button(MainCtl::Open)->toolTip().isEmpty());
    EXPECT_EQ(window->RecordList()->Header()->GradientTop(), 0xACA0A0u);
    EXPECT_EQ(window->RecordList()->headerItem()->text(2), QString::fromStdString(LoadUiString(103)));
    EXPECT_EQ(window->RecordList()->columnWidth(0) > 0, true);
    EXPECT_TRUE(window->FileGrid()->isVisible());

    // The colour window beside the window's buttons, on the screen (the
    // centred window leaves no room at its corner); closed by a second press.
    QTest::mouseClick(window->Button(MainCtl::ColorAdjust), Qt::LeftButton);
    QPointer<CColorAdjustDlg> colour = window->ColorAdjustWindow();
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(colour));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(colour->frameGeometry()));
    EXPECT_EQ(Ids(SkinButtonsUnder(*window, colour->frameGeometry())), "");
    EXPECT_TRUE(GrabScreen().save(Artifact("MainWindowColourAdjust.png")));
    QTest::mouseClick(window->Button(MainCtl::ColorAdjust), Qt::LeftButton);
    EXPECT_TRUE(colour.isNull());
    window->reject();
}

TEST_F(MainWindowXvfb, OpenRunsTheSourceDialogAndApplyOpensTheCard)
{
    MakeCard();
    Open();
    MainController& c = window->Controller();
    ASSERT_EQ(c.ControlState(), 0);
    UseCard();
    bool applied = false;
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = qobject_cast<CSourcegetDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* drives = qobject_cast<QComboBox*>(dialog->Control(SourcegetCtl::DriveList));
        ASSERT_NE(drives, nullptr);
        EXPECT_EQ(drives->currentText(), QStringLiteral("D:\\"));
        EXPECT_TRUE(dialog->grab().save(Artifact("MainWindowSourceDialog.png")));
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(SourcegetCtl::Apply)), Qt::LeftButton);
        applied = true;
    });
    QTest::mouseClick(window->Button(MainCtl::Open), Qt::LeftButton);
    EXPECT_TRUE(applied);
    EXPECT_EQ(c.ControlState(), 3);
    EXPECT_EQ(c.Source().m_chSourceKind, 'C');
    EXPECT_EQ(c.Source().m_strVolumePath, "\\\\.\\D:");
    EXPECT_EQ(c.Sources().Status(), "Working");
    EXPECT_GE(c.Recordings().LastFileIndx(), 0);
    EXPECT_TRUE(window->IsControlEnabled(MainCtl::PausePlay));
    EXPECT_TRUE(WaitFor([&] { return BlackShare(GrabScreen(), ViewOnScreen()) < 0.5; }, 5000));
    window->reject();
}

TEST_F(MainWindowXvfb, LanguageChosenInTheToolBoxRelabelsColumnsAndToolTips)
{
    MakeCard();
    UseCard();
    Open();
    const QString englishColumn = window->RecordList()->headerItem()->text(0);
    const QString englishOpen = window->Button(MainCtl::Open)->toolTip();
    bool chosen = false;
    QTimer::singleShot(0, window.get(), [&] {
        auto* toolBox = qobject_cast<CFormatDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(toolBox, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(toolBox));
        ASSERT_TRUE(SelectLanguage(*toolBox, 1031));
        QTest::mouseClick(qobject_cast<QPushButton*>(toolBox->Control(FormatDlgId::kLanguageApply)), Qt::LeftButton);
        chosen = true;
        toolBox->Logic().OnClose();
    });
    QTest::mouseClick(window->Button(MainCtl::ToolBox), Qt::LeftButton);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(GetUiLangId(), 1031);
    const QString column = window->RecordList()->headerItem()->text(0);
    const QString open = window->Button(MainCtl::Open)->toolTip();
    EXPECT_EQ(column, QString::fromStdString(LoadUiString(MainText::ColumnId)));
    EXPECT_EQ(open, QString::fromStdString(LoadUiString(106)));
    EXPECT_NE(column, englishColumn);
    EXPECT_NE(open, englishOpen);
    EXPECT_EQ(window->Button(MainCtl::PausePlay)->toolTip(), QString::fromStdString(LoadUiString(MainText::Play)));
    EXPECT_TRUE(window->grab().save(Artifact("MainWindowGerman.png")));
    window->reject();
}

// ------------------------------------------------------- the start script

namespace {

// The window's id and its place on the screen, from xwininfo.
bool FindPlayerWindow(QString* id, QRect* geometry)
{
    const Tool t = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("VelkorPlayer")});
    if (t.exitCode != 0) return false;
    auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        const auto m = re.match(t.out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const auto m = QRegularExpression(QStringLiteral("Window id:\\s*(0x[0-9a-fA-F]+)")).match(t.out);
    if (!m.hasMatch()) return false;
    *id = m.captured(1);
    *geometry = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    return geometry->width() > 0;
}

QImage ImportScreen(const QString& path)
{
    const Tool t = RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return t.exitCode == 0 ? QImage(path) : QImage();
}

// Hard links keep the player's own folder (beside the executable, where its
// settings go) fresh; a copy where links are refused.
bool LinkOrCopy(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to, error);
    return !error;
}

}  // namespace

TEST_F(MainWindowXvfb, StartScriptRunsThePlayerOnItsSampleCard)
{
    // Where the view and the Play button are inside the window: the same
    // layout on the same screen, from a window of this process.
    Open();
    const QRect view = window->ViewRect();
    const QPoint play = window->Button(MainCtl::PausePlay)->geometry().center();
    window->reject();
    window.reset();
    QApplication::processEvents();

    const fs::path build = fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path();
    const char* source = std::getenv("VELKOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path script = fs::path(source) / "scripts/start-player.sh";
    const fs::path bin = dir / "build/src/app";
    fs::create_directories(bin);
    ASSERT_TRUE(LinkOrCopy(build / "src/app/VelkorPlayer", bin / "VelkorPlayer")) << "VelkorPlayer is not built";
    ASSERT_TRUE(LinkOrCopy(build / "src/app/SampleCard", bin / "SampleCard")) << "SampleCard is not built";

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELKOR_CARD_IMAGES"));
    env.insert(QStringLiteral("VELKOR_SYSFS_ROOT"), QString::fromStdString((dir / "sys").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QStringLiteral("bash"),
                 {QString::fromStdString(script.string()), QString::fromStdString((bin / "VelkorPlayer").string())});
    ASSERT_TRUE(player.waitForStarted(5000));

    QString id;
    QRect frame;
    const bool found = WaitFor([&] { return FindPlayerWindow(&id, &frame); }, 30000);
    EXPECT_TRUE(fs::exists(dir / "build/sample-card.img"));
    if (found) {
        // The window is mapped before its set-up places it: read its place
        // again with every screenshot.
        QRect viewOnScreen;
        QImage before;
        const bool picture = WaitFor(
            [&] {
                if (!FindPlayerWindow(&id, &frame)) return false;
                viewOnScreen = view.translated(frame.topLeft());
                before = ImportScreen(Artifact("StartScriptPaused.png"));
                return !before.isNull() && BlackShare(before, viewOnScreen) < 0.5;
            },
            20000);
        EXPECT_TRUE(picture) << "no picture in the view";

        const QPoint click = frame.topLeft() + play;
        EXPECT_EQ(RunTool(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                           QStringLiteral("click"), QStringLiteral("1")})
                      .exitCode,
                  0);
        // Soon the view shows another picture. The sample's pictures repeat
        // every few frames, so a shot that lands on the first picture's twin
        // is followed by more, a frame or two apart; a loaded machine (the
        // program runs under the sanitizers) may take seconds to start.
        QTest::qWait(1000);
        double changed = 0;
        for (int shot = 0; shot < 60 && changed <= 0.01; ++shot) {
            if (shot > 0) QTest::qWait(150);
            changed = ChangedShare(before, ImportScreen(Artifact("StartScriptPlaying.png")), viewOnScreen);
        }
        EXPECT_GT(changed, 0.01) << "the picture did not move after a click at (" << click.x() << "," << click.y()
                                 << "), window at (" << frame.x() << "," << frame.y() << ") " << frame.width() << "x"
                                 << frame.height() << ", Play at (" << play.x() << "," << play.y() << ")";

        // Focus, then Escape; once more if a busy server lost the focus.
        bool ended = false;
        for (int attempt = 0; attempt < 2 && !ended; ++attempt) {
            EXPECT_EQ(RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id})
                          .exitCode,
                      0);
            EXPECT_EQ(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}).exitCode,
                      0);
            ended = player.waitForFinished(15000);
        }
        EXPECT_TRUE(ended) << "Escape did not end the player";
    } else {
        ADD_FAILURE() << "xwininfo finds no VelkorPlayer window";
        player.terminate();
        player.waitForFinished(30000);
    }
    ASSERT_EQ(player.state(), QProcess::NotRunning);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_TRUE(fs::exists(bin / "Default_Folder.ini"));
}
