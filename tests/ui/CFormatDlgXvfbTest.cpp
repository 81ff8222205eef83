// The ToolBox as a real window on the X display, with a scripted engine and
// main window: its look after the opening in English and German (the
// screenshots are kept), and a speed test whose worker moves the bar.
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "ToolBoxFakes.h"
#include "fixtures/TestFolder.h"
#include "common/UiText.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CTextProgressCtrl.h"

using namespace toolbox_test;
using namespace FormatDlgId;

namespace {

// Opens the dialog at a fixed place with E: as source and compares geometry, texts and bar pixels
// with set values. Open waits until the window is exposed and a little longer, so that checks and
// screenshots see a settled dialog. The speed test holds the scripted worker on a latch while the
// bar is examined, then releases it and waits for the worker to finish.
class ToolBoxWindow : public testing::Test {
protected:
    ToolBoxWindow()
    {
        SetUiLangId(1033);
        drives.drives = {{"D:\\", DriveLister::Kind::Removable}, {"E:\\", DriveLister::Kind::Removable}};
        owner.source.m_sourcePaths = {"E:\\"};
        owner.zoneHours = 8;
    }
    // The language outlives the fixture, so the German test would otherwise leave it set for the
    // tests that follow.
    ~ToolBoxWindow() override { SetUiLangId(1033); }

    std::unique_ptr<CFormatDlg> Open()
    {
        auto dialog = std::make_unique<CFormatDlg>(
            owner, nullptr, CFormatDlg::Services{&engine, &messages, &chooser, &settings, &drives});
        dialog->OnInitDialog();
        dialog->move(40, 40);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(50);
        return dialog;
    }
    void Shot(QWidget* dialog, const char* name)
    {
        // With the variable unset the path is just "/" and the name; a save that fails there fails
        // the test. grab() renders the widget itself, so other windows on the display don't show
        // up.
        const QString path = qEnvironmentVariable("VELKOR_ARTIFACTS") + "/" + name;
        EXPECT_TRUE(dialog->grab().save(path));
    }

    TestFolder folder{"format-dlg"};  // first: goes last
    Journal journal;
    FakeEngine engine{journal};
    FakeOwner owner{journal};
    FakeMessages messages{journal};
    FakeChooser chooser;
    TestProfile settings{(folder / "Default_Folder.ini").string()};
    FakeLister drives;
};

TEST_F(ToolBoxWindow, OpensAt705By290WithItsVisibleGroupsInside)
{
    // Stops at once under another platform plugin such as offscreen, where this would not be a
    // test of a real X window.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(705, 290));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ToolBox"));
    const QRect client = dialog->rect();
    for (int id : {1037, 1049, 1029, 1030, 1103, 1040, 1045, 1024, 1046, 1025, 1047, 1033,
                   1000, 1128, 1126, 1127, 1132, 1133, 1137, 1138, 1139, 1134, 1013}) {
        QWidget* control = dialog->Control(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
        EXPECT_TRUE(client.contains(control->geometry())) << id;
    }
    // The button may be visible or lie in the client area, but not both.
    EXPECT_FALSE(dialog->Control(kFwUpload120M)->isVisible() &&
                 client.intersects(dialog->Control(kFwUpload120M)->geometry()));
    EXPECT_EQ(dialog->Control(1013)->pos(), QPoint(540, 210));
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->Control(kDriveList))->currentText(), QStringLiteral("E:\\"));
    Shot(dialog.get(), "ToolBox-English.png");
}

TEST_F(ToolBoxWindow, OpensInGerman)
{
    // Set after the fixture's 1033 and before Open, so the dialog is built in German and
    // LoadUiString below reads the same language.
    SetUiLangId(1031);
    auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(705, 290));
    EXPECT_EQ(qobject_cast<QPushButton*>(dialog->Control(kFormatCard))->text().toStdString(), LoadUiString(433));
    Shot(dialog.get(), "ToolBox-German.png");
}

TEST_F(ToolBoxWindow, SpeedTestMovesTheBar)
{
    auto dialog = Open();
    engine.progressSteps = {10, 35, 62};
    engine.latch.Arm();
    QTest::mouseClick(dialog->Control(kSpeedTest), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.latch.Entered(); }, 5000));
    auto* bar = dialog->Control(kProgress);
    // Entering the latch doesn't prove that the bar has received the last step yet, so its
    // position is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CTextProgressCtrl*>(bar)->GetPos() == 62; }, 5000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(135, 244, 200, 20));
    EXPECT_FALSE(dialog->isEnabled());
    QTest::qWait(50);
    // The filled part is the bar colour 0xFF0000 (blue), the rest white.
    const QImage bars = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Out of 100, 62 fills 124 of the 200 pixels: column 20 lies in the filled part and column 190
    // beyond it.
    EXPECT_EQ(bars.pixel(20, 3), qRgb(0, 0, 255));
    EXPECT_EQ(bars.pixel(190, 3), qRgb(255, 255, 255));
    // Taken before the release, because the bar is hidden again once the worker has ended.
    Shot(dialog.get(), "ToolBox-SpeedTest.png");
    engine.latch.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Logic().WorkerRunning(); }, 5000));
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].id, 132);
}

}  // namespace
