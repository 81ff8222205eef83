// The source choice dialog as a Qt window (offscreen): its layout from the
// template, the wiring of its controls to the logic, the modal results, and
// Apply with the real engine on a card image of the drive table.
#include "ui/widgets/CSourcegetDlg.h"

#include "common/LanguageTable.h"
#include "common/UiText.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "platform/RawDevice.h"
#include "fixtures/CardImageDriveTable.h"
#include "fixtures/TestFolder.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/logic/RawDriveLister.h"
#include "ui/logic/ZtEngineForwarder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "ui/SourceFakes.h"

namespace fs = std::filesystem;
using Kind = DriveLister::Kind;

namespace {

// Runs the source dialog against fake drives, a fake engine and canned answers to its prompts, and
// in the last test against the real engine. A test prepares the owner's state and the drive list,
// builds the dialog, works its controls with mouse and keys, and then reads the outcome from the
// dialog result and the owner's state. The drive list on screen is filled when the dialog is
// shown, so tests that use it show the dialog first.
class FakePrompts : public SourcegetPrompts {
public:
    std::vector<QString> messages;
    QString file;  // empty: cancelled
    QString folder;

    void ShowMessage(QWidget*, const QString& text, Icon) override { messages.push_back(text); }
    bool ChooseFile(QWidget*, QString* path) override
    {
        *path = file;
        return !file.isEmpty();
    }
    bool ChooseFolder(QWidget*, const QString&, const QString&, QString* path) override
    {
        *path = folder;
        return !folder.isEmpty();
    }
};

// Holds the state the dialog reads its start values from and writes its choice to. It lives
// outside the dialog, so a test can still read it when the dialog is gone.
class Owner : public SourceOwner {
public:
    SourceState state;
    SourceState& Source() override { return state; }
};

// Gives each test two removable drives, E: at index 0 and F: at index 1. SetUp sets the language
// back to 1033 because one test walks through the whole language table. The profile file lies in
// the test folder, and since it is declared after the folder it is destroyed before it.
class CSourcegetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUiLangId(1033);
        profile = std::make_unique<ProfileFile>((m_dir / "Default_Folder.ini").string());
        lister.drives = {{"E:\\", Kind::Removable}, {"F:\\", Kind::Removable}};
        lister.devices = {{'E', 2, 0}, {'F', 5, 0}};
    }

    TestFolder m_dir{"sourceget-dialog"};
    FakeDriveLister lister;
    FakeZtEngine engine;
    FakePrompts prompts;
    Owner owner;
    std::unique_ptr<ProfileFile> profile;
};

// Gives null when the control has another class than T, so a use of the result also relies on the
// control's type.
template <typename T>
T* As(CSourcegetDlg& dlg, SourcegetCtl id)
{
    return qobject_cast<T*>(dlg.Control(id));
}

// A click on a radio's indicator (the rest of its rectangle may be empty).
void ClickRadio(QWidget* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }

}  // namespace

TEST_F(CSourcegetDlgTest, LaidOutFromItsTemplate)
{
    // The remembered source is the second drive, so the list must open on F: and not on its first
    // entry.
    owner.state.m_sourcePaths = {"F:\\"};
    CSourcegetDlg dlg(owner, engine, lister, *profile, nullptr, &prompts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // The client area and every control from the template in the substitute
    // font's base units.
    const QFont font = CDlgDpiLayout::MakeFont(DlgTemplateFont{}, -11);
    // The expected pixels come from the same font measurement and unit conversion as the layout,
    // not from fixed numbers, so they hold for whichever substitute font is installed.
    const CDlgDpiLayout::FontMetrics m = CDlgDpiLayout::MeasureFont(font);
    const DlgLayoutMath::BaseUnits units = DlgLayoutMath::BaseUnitsFor(m.extent52, m.height);
    const DlgLayoutMath::PixelRect client = DlgLayoutMath::ToPixels(units, 0, 0, 251, 114);
    EXPECT_EQ(dlg.size(), QSize(client.width, client.height));
    // Direct children come in the order they were created, and the loop relies on it: child i must
    // be template item i. An extra helper widget directly under the dialog would break the count.
    const QList<QWidget*> children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), static_cast<qsizetype>(kSourcegetDlgTemplate.items.size()));
    for (size_t i = 0; i < kSourcegetDlgTemplate.items.size(); ++i) {
        const DlgItemTemplate& item = kSourcegetDlgTemplate.items[i];
        const DlgLayoutMath::PixelRect r = DlgLayoutMath::ToPixels(units, item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(CDlgDpiLayout::ControlId(children[static_cast<qsizetype>(i)]), item.id);
        EXPECT_EQ(children[static_cast<qsizetype>(i)]->geometry(), QRect(r.x, r.y, r.width, r.height)) << item.id;
        EXPECT_EQ(children[static_cast<qsizetype>(i)]->font().pixelSize(), 12) << item.id;
    }

    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Open"));
    EXPECT_EQ(As<QRadioButton>(dlg, SourcegetCtl::Disk)->text(), QStringLiteral("DISK"));
    EXPECT_EQ(As<QLabel>(dlg, SourcegetCtl::Label)->text(), QStringLiteral("Password:"));
    EXPECT_EQ(As<QPushButton>(dlg, SourcegetCtl::FileBrowse)->text(), QStringLiteral("..."));
    EXPECT_TRUE(As<QPushButton>(dlg, SourcegetCtl::Apply)->isDefault());
    EXPECT_EQ(As<QLineEdit>(dlg, SourcegetCtl::Password)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(As<QLineEdit>(dlg, SourcegetCtl::Password)->isEnabled());
    EXPECT_TRUE(As<QRadioButton>(dlg, SourcegetCtl::Disk)->isChecked());
    QComboBox* drives = As<QComboBox>(dlg, SourcegetCtl::DriveList);
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->currentText(), QStringLiteral("F:\\"));

    // Needs VELKOR_ARTIFACTS to name a writable folder. If it is unset the path starts at the root
    // folder, and the save most likely fails.
    const QString shot = qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/CSourcegetDlg-offscreen.png");
    EXPECT_TRUE(dlg.grab().save(shot));
}

TEST_F(CSourcegetDlgTest, TextsFitTheirControlsInEveryLanguage)
{
    for (const LanguageRow& language : kLanguageTable) {
        // Set before the dialog is built, with a new dialog for each language, so no text is left
        // from the previous one.
        SetUiLangId(language.langId);
        CSourcegetDlg dlg(owner, engine, lister, *profile, nullptr, &prompts);
        dlg.show();
        for (SourcegetCtl id :
             {SourcegetCtl::Disk, SourcegetCtl::File, SourcegetCtl::Path, SourcegetCtl::Label, SourcegetCtl::Apply}) {
            QWidget* control = dlg.Control(id);
            // A control wants at least its size hint to show its text uncut; the width itself is
            // fixed by the template.
            EXPECT_LE(control->sizeHint().width(), control->width())
                << language.langId << " control " << static_cast<int>(id);
        }
        if (language.langId == 1031) {
            EXPECT_TRUE(dlg.grab().save(qEnvironmentVariable("VELKOR_ARTIFACTS") +
                                        QStringLiteral("/CSourcegetDlg-1031-offscreen.png")));
        }
    }
}

TEST_F(CSourcegetDlgTest, ControlsReachTheLogic)
{
    // The password field is enabled by this flag; in the layout test, which leaves the flag alone,
    // it is disabled.
    owner.state.m_needPassword = true;
    CSourcegetDlg dlg(owner, engine, lister, *profile, nullptr, &prompts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(As<QLineEdit>(dlg, SourcegetCtl::Password)->isEnabled());

    ClickRadio(As<QRadioButton>(dlg, SourcegetCtl::Path));
    EXPECT_EQ(dlg.Controller().Kind(), 'L');
    ClickRadio(As<QRadioButton>(dlg, SourcegetCtl::File));
    EXPECT_EQ(dlg.Controller().Kind(), 'F');
    EXPECT_FALSE(As<QRadioButton>(dlg, SourcegetCtl::Path)->isChecked());

    // A change in the drive list goes back to the card.
    QTest::keyClick(As<QComboBox>(dlg, SourcegetCtl::DriveList), Qt::Key_Down);
    // The kind letters are 'C' for the card, 'F' for a file and 'L' for a folder. The Down key
    // moves the list from entry 0 to 1, and that change alone takes the choice away from the file
    // radio.
    EXPECT_EQ(dlg.Controller().Kind(), 'C');
    EXPECT_TRUE(As<QRadioButton>(dlg, SourcegetCtl::Disk)->isChecked());
    EXPECT_EQ(dlg.SelectedDrive(), 1);

    prompts.folder = QStringLiteral("/media/backup");
    QTest::mouseClick(As<QPushButton>(dlg, SourcegetCtl::FolderBrowse), Qt::LeftButton);
    // The chosen folder gets a closing slash, and choosing it also selects its radio, so the user
    // need not click both.
    EXPECT_EQ(As<QLineEdit>(dlg, SourcegetCtl::FolderPath)->text(), QStringLiteral("/media/backup/"));
    EXPECT_TRUE(As<QRadioButton>(dlg, SourcegetCtl::Path)->isChecked());

    prompts.file = QStringLiteral("/rec/PICT0002.avi");
    QTest::mouseClick(As<QPushButton>(dlg, SourcegetCtl::FileBrowse), Qt::LeftButton);
    EXPECT_EQ(As<QLineEdit>(dlg, SourcegetCtl::FilePath)->text(), prompts.file);
    EXPECT_TRUE(As<QRadioButton>(dlg, SourcegetCtl::File)->isChecked());

    QTest::mouseClick(As<QPushButton>(dlg, SourcegetCtl::Apply), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), SourcegetView::kIdOk);
    EXPECT_EQ(owner.state.m_pathList, (std::vector<std::string>{"/rec/PICT0002.avi"}));
    // An applied file is stored as kind 'L' with a path list of one entry, although the
    // controller's kind for the file radio is 'F'. Code that reads the state cannot tell the two
    // apart by this letter.
    EXPECT_EQ(owner.state.m_chSourceKind, 'L');
}

TEST_F(CSourcegetDlgTest, ModalResults)
{
    struct Case {
        const char* what;
        std::function<void(CSourcegetDlg&)> act;
        int result;
        std::vector<std::string> paths;
    };
    // The two ways to cancel differ in what they leave behind. The close box returns cancel but
    // still stores the selected drive, so "old" becomes E:, while Escape leaves "old" in place.
    // Apply and Return both store the drive and return OK.
    const Case cases[] = {
        {"apply",
         [](CSourcegetDlg& d) { QTest::mouseClick(As<QPushButton>(d, SourcegetCtl::Apply), Qt::LeftButton); },
         SourcegetView::kIdOk,
         {"E:\\"}},
        {"return key", [](CSourcegetDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, SourcegetView::kIdOk, {"E:\\"}},
        {"close box", [](CSourcegetDlg& d) { d.close(); }, SourcegetView::kIdCancel, {"E:\\"}},
        {"escape", [](CSourcegetDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, SourcegetView::kIdCancel, {"old"}},
    };
    for (const Case& c : cases) {
        Owner o;
        o.state.m_sourcePaths = {"old"};
        CSourcegetDlg dlg(o, engine, lister, *profile, nullptr, &prompts);
        // exec blocks until the dialog ends, so the action is queued first and runs inside its
        // event loop. An action that failed to end the dialog would leave the test hanging here.
        QTimer::singleShot(0, &dlg, [&] { c.act(dlg); });
        EXPECT_EQ(dlg.exec(), c.result) << c.what;
        EXPECT_EQ(o.state.m_sourcePaths, c.paths) << c.what;
    }

    // No usable drive: Apply on the card shows 304 and the dialog stays.
    lister.drives.clear();
    CSourcegetDlg empty(owner, engine, lister, *profile, nullptr, &prompts);
    empty.show();
    QTest::mouseClick(As<QPushButton>(empty, SourcegetCtl::Apply), Qt::LeftButton);
    EXPECT_TRUE(empty.isVisible());
    // The prompts are shared with the cases above, so a list of exactly one text also shows that
    // none of those brought up a message.
    EXPECT_EQ(prompts.messages, (std::vector<QString>{QStringLiteral("Please select the disk.")}));
}

TEST_F(CSourcegetDlgTest, DrivesListedWithoutShowing)
{
    CSourcegetDlg dlg(owner, engine, lister, *profile, nullptr, &prompts);
    EXPECT_EQ(dlg.EnumerateDrives(), 1);
    EXPECT_EQ(dlg.UsableDrives(), (std::vector<SourceDrive>{{1, "E:\\"}, {1, "F:\\"}}));
    // Listing the drives fills UsableDrives but not the combo box, which stays empty until the
    // dialog is shown.
    EXPECT_EQ(As<QComboBox>(dlg, SourcegetCtl::DriveList)->count(), 0);
}

// The real engine and the drive table with a card image named in
// VELKOR_CARD_IMAGES in a system without removable disks.
TEST_F(CSourcegetDlgTest, CardImageRegisteredWithTheRealEngine)
{
    // Must exist before the volume lookup and the real lister, which find drive D: through this
    // table.
    CardImageDriveTable table("sourceget-dialog-image");
    velkor::RawVolumeInfo info;
    ASSERT_TRUE(velkor::RawDevice::FindVolume('D', &info));

    RawDriveLister realLister;
    ZtEngineForwarder realEngine;
    Owner o;
    {
        CSourcegetDlg dlg(o, realEngine, realLister, *profile, nullptr, &prompts);
        dlg.show();
        QComboBox* drives = As<QComboBox>(dlg, SourcegetCtl::DriveList);
        ASSERT_EQ(drives->count(), 1);
        EXPECT_EQ(drives->itemText(0), QStringLiteral("D:\\"));
        QTest::mouseClick(As<QPushButton>(dlg, SourcegetCtl::Apply), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), SourcegetView::kIdOk);
    }
    // Read after the block has destroyed the dialog: the control that Apply registered is kept in
    // the owner's state and outlives the window.
    ZTCtrl* ctrl = o.state.m_pCtrl[0];
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->GetSourceAddress(), "vix5://" + std::to_string(info.driveNumber));
    EXPECT_EQ(ctrl->GetCardFlag(), 1);
    EXPECT_EQ(o.state.m_nSourceCount, 1);
    EXPECT_EQ(o.state.m_strVolumePath, "\\\\.\\D:");
    EXPECT_EQ(o.state.m_sourcePaths, (std::vector<std::string>{"D:\\"}));
    // Neither the dialog nor the state has released the control, so the test does, while the card
    // table it was opened on still exists.
    ZT_DestroyCtrl(ctrl);
}
