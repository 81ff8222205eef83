// The source choice dialog as a real window on the X display: it lists a
// card image of the drive table (VELKOR_CARD_IMAGES), a click on Apply
// registers the card with the real engine, and a screenshot is kept.
#include "ui/CSourcegetDlg.h"

#include "common/UiText.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "platform/LinuxRawDiskBackend.h"
#include "platform/RawDevice.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "ui/RawDriveLister.h"
#include "ui/ZtEngineForwarder.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class Owner : public SourceOwner {
public:
    SourceState state;
    SourceState& Source() override { return state; }
};

}  // namespace

TEST(CSourcegetDlgXvfbTest, ListsACardImageAndRegistersIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SetUiLangId(1033);
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path root = fs::path(tmp ? tmp : "/tmp") / "sourceget-xvfb";
    fs::remove_all(root);
    fs::create_directories(root / "sys/block");
    fs::create_directories(root / "dev");
    const fs::path image = root / "card.img";
    {
        std::ofstream out(image, std::ios::binary);
        out.seekp(1024 * 1024 - 1);
        out.put('\0');
    }
    setenv("VELKOR_CARD_IMAGES", image.string().c_str(), 1);
    velkor::LinuxRawDiskBackend backend((root / "sys").string(), (root / "dev").string(), "VELKOR_CARD_IMAGES");
    velkor::ScopedRawDiskBackend scoped(backend);
    velkor::RawVolumeInfo info;
    ASSERT_TRUE(velkor::RawDevice::FindVolume('D', &info));

    ProfileFile profile((root / "Default_Folder.ini").string());
    ASSERT_TRUE(profile.WriteString("FolderPath", "Path", "/media/backup/"));
    RawDriveLister lister;
    ZtEngineForwarder engine;
    Owner owner;
    owner.state.m_needPassword = true;
    CSourcegetDlg dlg(owner, engine, lister, profile);
    int result = -1;
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* drives = qobject_cast<QComboBox*>(dlg.Control(SourcegetCtl::DriveList));
        EXPECT_EQ(drives->count(), 1);
        EXPECT_EQ(drives->currentText(), QStringLiteral("D:\\"));
        QTest::qWait(50);
        const QString shot = qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/CSourcegetDlg.png");
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(dlg.winId()).save(shot));
        QTest::mouseClick(qobject_cast<QPushButton*>(dlg.Control(SourcegetCtl::Apply)), Qt::LeftButton);
    });
    result = dlg.exec();
    EXPECT_EQ(result, SourcegetView::kIdOk);
    ZTCtrl* ctrl = owner.state.m_pCtrl[0];
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->GetSourceAddress(), "vix5://" + std::to_string(info.driveNumber));
    EXPECT_EQ(ctrl->GetCardFlag(), 1);
    EXPECT_EQ(owner.state.m_chSourceKind, 'C');
    ZT_DestroyCtrl(ctrl);
    unsetenv("VELKOR_CARD_IMAGES");
}
