// The source choice dialog as a real window on the X display: it lists a
// card image of the drive table (VELKOR_CARD_IMAGES), a click on Apply
// registers the card with the real engine, and a screenshot is kept.
#include "ui/widgets/CSourcegetDlg.h"

#include "common/UiText.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "platform/RawDevice.h"
#include "fixtures/CardImageDriveTable.h"
#include "ui/logic/RawDriveLister.h"
#include "ui/logic/ZtEngineForwarder.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The dialog is given this owner and leaves its outcome in the state, so the state is a public
// member that the test can still read after exec() has returned.
class Owner : public SourceOwner {
public:
    SourceState state;
    SourceState& Source() override { return state; }
};

}  // namespace

TEST(CSourcegetDlgXvfbTest, ListsACardImageAndRegistersIt)
{
    // Under another platform plugin there would be no X window to grab, so the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SetUiLangId(1033);
    CardImageDriveTable table("sourceget-xvfb");
    velkor::RawVolumeInfo info;
    // The drive number found here is needed at the end, where the registered source address is
    // built from it.
    ASSERT_TRUE(velkor::RawDevice::FindVolume('D', &info));

    ProfileFile profile((table.Root() / "Default_Folder.ini").string());
    ASSERT_TRUE(profile.WriteString("FolderPath", "Path", "/media/backup/"));
    RawDriveLister lister;
    ZtEngineForwarder engine;
    Owner owner;
    owner.state.m_needPassword = true;
    CSourcegetDlg dlg(owner, engine, lister, profile);
    int result = -1;
    // exec() blocks in its own event loop, so the steps are queued beforehand and run once that
    // loop turns.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* drives = qobject_cast<QComboBox*>(dlg.Control(SourcegetCtl::DriveList));
        EXPECT_EQ(drives->count(), 1);
        EXPECT_EQ(drives->currentText(), QStringLiteral("D:\\"));
        QTest::qWait(50);
        const QString shot = qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/CSourcegetDlg.png");
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(dlg.winId()).save(shot));
        // The click comes last because Apply ends exec(), and the screenshot needs the window
        // still open.
        QTest::mouseClick(qobject_cast<QPushButton*>(dlg.Control(SourcegetCtl::Apply)), Qt::LeftButton);
    });
    result = dlg.exec();
    EXPECT_EQ(result, SourcegetView::kIdOk);
    ZTCtrl* ctrl = owner.state.m_pCtrl[0];
    // This stops the test on a null control, since the next lines dereference it.
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->GetSourceAddress(), "vix5://" + std::to_string(info.driveNumber));
    EXPECT_EQ(ctrl->GetCardFlag(), 1);
    EXPECT_EQ(owner.state.m_chSourceKind, 'C');
    ZT_DestroyCtrl(ctrl);
}
