// Every text that the windows draw in a room of fixed size, in each of the
// 14 UI languages, measured against that room in the font it is drawn in
// (tests/ui/TextRoomChecks.h): the opened ToolBox, the source choice
// dialog, the backup dialog in each of its five modes, the colour
// adjustment window, and the main window's GPS information area (the speed
// caption relabelled after a language change, and the value texts of the
// widest fixes). Offscreen; screenshots of the ToolBox in every language
// and of the other windows in German, French, Japanese and Russian are
// kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GroupFakes.h"
#include "PartState.h"
#include "app/logic/BackUpDlgLogic.h"
#include "app/windows/CBackUpDlg.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/MainPanels.h"
#include "app/windows/QtGpsInfoLabels.h"
#include "common/LanguageTable.h"
#include "common/UiText.h"
#include "fixtures/TestFolder.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CSourcegetDlg.h"
#include "ui/logic/ProfileFile.h"
#include "ui/SourceFakes.h"
#include "ui/TextRoomChecks.h"
#include "ui/ToolBoxFakes.h"

namespace {

using text_rooms::ClippedTexts;
using None = std::vector<std::string>;
using Mode = BackUpDlgLogic::Mode;

// Saves what the window draws now as a PNG in the folder that VELKOR_ARTIFACTS names. That folder
// must exist already, since saving does not create it. A failed save fails the test but does not
// stop it, so the remaining languages are still measured.
void Shot(QWidget& window, const QString& name)
{
    EXPECT_TRUE(window.grab().save(qEnvironmentVariable("VELKOR_ARTIFACTS") + "/" + name + ".png"));
}

// Answers each prompt at once, as a user who cancels would: both choosers return false and leave
// the output string untouched. No box can then hold up the run waiting for an answer.
class QuietPrompts : public SourcegetPrompts {
public:
    void ShowMessage(QWidget*, const QString&, Icon) override {}
    bool ChooseFile(QWidget*, QString*) override { return false; }
    bool ChooseFolder(QWidget*, const QString&, const QString&, QString*) override { return false; }
};

// Hands out a reference to one state that lives as long as the fixture, so a change made through
// it is still there for the next language's dialog.
class SourceOwnerStub : public SourceOwner {
public:
    SourceState state;
    SourceState& Source() override { return state; }
};

class TextRooms : public testing::Test {
protected:
    TextRooms()
    {
        // Local times must not depend on the machine's zone; tzset() makes the C library take up
        // the new TZ.
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
        toolBoxDrives.drives = {{"D:\\", DriveLister::Kind::Removable}, {"E:\\", DriveLister::Kind::Removable}};
        toolBoxOwner.source.m_sourcePaths = {"E:\\"};
        toolBoxOwner.zoneHours = -12;
        sourceDrives.drives = {{"E:\\", DriveLister::Kind::Removable}, {"F:\\", DriveLister::Kind::Removable}};
        sourceDrives.devices = {{'E', 2, 0}, {'F', 5, 0}};
        // The backup dialog's records: group 1 of four files, the third
        // locked; group 3 damaged.
        mainServices.userLang = 1033;
        groups = std::make_unique<MainController>(groupView, groupEngine, mainServices, groupSettings);
        groups->Recordings().SetView(&groupView.grid);
        groups->Source().m_chSourceKind = 'C';
        groups->GroupOps().SetBackupFolder("/tmp/");
        RecordingsPart& recordings = groups->Recordings();
        PartState::RecFile(recordings) = MakeRecords({{2}, {4}, {1}, {1, false, true}});
        // Group 0 takes indexes 0 and 1 and group 1 takes 2 to 5, so index 4 is the third file of
        // group 1.
        PartState::RecFile(recordings)[4].m_byLock = 0x02;
        // The last valid index, not the count: 2 + 4 + 1 + 1 files make 8 records, so it is 7
        // here.
        PartState::LastFileIndx(recordings) = static_cast<int>(PartState::RecFile(recordings).size()) - 1;
        PartState::SelItem(recordings) = 1;
    }
    // The UI language is set outside the fixture and would outlast it, so it goes back to the
    // value the constructor set.
    ~TextRooms() override { SetUiLangId(1033); }

    // The languages whose screenshots are kept for windows other than the ToolBox: German, French,
    // Japanese and Russian, in this order. It limits the pictures only, not the measuring.
    static bool Shown(uint16_t langId) { return langId == 1031 || langId == 1036 || langId == 1041 || langId == 1049; }

    // The caller has set the UI language already; langId only names the picture, here and in the
    // functions below. The dialog is made anew on each call, and an empty result means that every
    // text fits.
    None ToolBox(uint16_t langId)
    {
        CFormatDlg dialog(
            toolBoxOwner, nullptr,
            CFormatDlg::Services{&toolBoxEngine, &toolBoxMessages, &chooser, &toolBoxSettings, &toolBoxDrives});
        dialog.OnInitDialog();
        dialog.show();
        const None clipped = ClippedTexts(&dialog);
        Shot(dialog, QStringLiteral("ToolBox-%1").arg(langId));
        return clipped;
    }

    None SourceDialog(uint16_t langId)
    {
        CSourcegetDlg dialog(sourceOwner, sourceEngine, sourceDrives, sourceSettings, nullptr, &prompts);
        dialog.show();
        const None clipped = ClippedTexts(&dialog);
        if (Shown(langId)) Shot(dialog, QStringLiteral("SourceDialog-%1").arg(langId));
        return clipped;
    }

    // Runs the five modes one after another on the same GroupOps object, so the mode flags must be
    // set before each dialog is made.
    None BackUpDialog(uint16_t langId)
    {
        struct Case {
            const char* name;
            Mode mode;
        };
        const Case modes[] = {{"backup", Mode::Backup},
                              {"delete", Mode::Delete},
                              {"unlock", Mode::Unlock},
                              {"kml", Mode::Kml},
                              {"repair", Mode::Repair}};
        None clipped;
        for (const Case& c : modes) {
            // Backup is the mode with no flag set. For Kml only the last argument is true; for
            // Backup and Repair all are false, and the repair flag set next tells those two apart.
            PartState::SetModes(groups->GroupOps(), c.mode == Mode::Delete, c.mode == Mode::Unlock, 0,
                                c.mode == Mode::Kml);
            groups->GroupOps().SetRepairMode(c.mode == Mode::Repair);
            CBackUpDlg dialog(groups->GroupOps());
            EXPECT_TRUE(dialog.OnInitDialog()) << c.name;
            dialog.show();
            // The size text of one checked file.
            dialog.SetRowChecked(0, true);
            // The inner parentheses make a std::string first; without them two plain character
            // pointers would be added, which does not compile. The prefix tells which mode clipped
            // the text, as in "kml ...".
            for (const std::string& text : ClippedTexts(&dialog)) clipped.push_back(c.name + (" " + text));
            if (Shown(langId)) Shot(dialog, QStringLiteral("BackUpDialog-%1-%2").arg(c.name).arg(langId));
            dialog.EndDialog(MainView::kOk);
            // Repair is the last mode, so without this the next language's first SetModes call
            // would still find repair mode on.
            groups->GroupOps().SetRepairMode(false);
        }
        return clipped;
    }

    None ColourWindow(uint16_t langId)
    {
        CColorAdjustDlg dialog(nullptr);
        dialog.show();
        const None clipped = ClippedTexts(&dialog);
        if (Shown(langId)) Shot(dialog, QStringLiteral("ColourWindow-%1").arg(langId));
        return clipped;
    }

    // The main window is relabelled as a language change in the ToolBox
    // does it; its information area shows the widest fixes.
    None InformationArea(uint16_t langId)
    {
        // The main window is made once, in the first language, and kept. Later languages therefore
        // reach it through UpdateLanguageTexts() rather than through a new window.
        if (!mainWindow) {
            unsetenv("VELKOR_CARD_IMAGES");
            mainWindow = std::make_unique<CZTPLAYDlg>((folder / "Default_Folder.ini").string());
            mainWindow->open();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
            mainWindow->ShowGpsInfo(true);
        }
        mainWindow->UpdateLanguageTexts();
        text_rooms::Clipped values;
        MainPanels& panels = mainWindow->Controller().Panels();
        // The first fix lies just inside -90 and -180 degrees; the second is positive in both,
        // with other digits, as sign and digits both affect the drawn width.
        const _GpsValEntry widest[] = {{0, 1, -89.9999, -179.9999, 999.9, 0}, {0, 1, 88.8888, 177.7777, 888.8, 0}};
        for (const _GpsValEntry& fix : widest) {
            panels.UpdateGpsInfo(fix);
            for (int i = 0; i < 3; ++i) {
                // Each value is checked inside the loop because the next fix replaces the label
                // texts; measuring after the loop would see the second fix only.
                const DlgTextLabel& label = panels.GpsLabel(i);
                values.CheckText("GPS value " + std::to_string(i), QString::fromStdString(label.Text()),
                                 QtGpsInfoLabels::AreaFont(), label.Rect().Width());
            }
        }
        // Lets pending events from the relabelling and the new values be handled before the
        // widgets are measured.
        QApplication::processEvents();
        // The clipped values gathered above are passed in, so that one result covers both them and
        // the window's own texts.
        const None clipped = ClippedTexts(mainWindow.get(), values);
        if (Shown(langId)) {
            const QImage band = mainWindow->grab(QRect(0, 0, 720, 44)).toImage();
            // Doubled in size: the strip of 720 by 44 becomes 1440 by 88 at a pixel ratio of 1.
            EXPECT_TRUE(band.scaled(band.size() * 2)
                            .save(qEnvironmentVariable("VELKOR_ARTIFACTS") +
                                  QStringLiteral("/InformationArea-%1.png").arg(langId)));
        }
        return clipped;
    }

    TestFolder folder{"text-rooms"};  // first: goes last
    // The ToolBox's services.
    toolbox_test::Journal journal;
    toolbox_test::FakeEngine toolBoxEngine{journal};
    toolbox_test::FakeOwner toolBoxOwner{journal};
    toolbox_test::FakeMessages toolBoxMessages{journal};
    toolbox_test::FakeChooser chooser;
    // Each settings file lies in the scratch folder, which starts empty, so nothing saved by an
    // earlier run is read.
    toolbox_test::TestProfile toolBoxSettings{(folder / "ToolBox.ini").string()};
    toolbox_test::FakeLister toolBoxDrives;
    // The source choice dialog's.
    SourceOwnerStub sourceOwner;
    FakeZtEngine sourceEngine;
    FakeDriveLister sourceDrives;
    ProfileFile sourceSettings{(folder / "Source.ini").string()};
    QuietPrompts prompts;
    // The backup dialog's main window logic.
    GroupFakeView groupView;
    JobFakeEngine groupEngine;
    FakeMainServices mainServices;
    ProfileFile groupSettings{(folder / "Groups.ini").string()};
    // Declared after the fakes and settings it is given, so it is destroyed before them.
    std::unique_ptr<MainController> groups;
    // Null until InformationArea() first runs. As the last member it is destroyed first, while the
    // folder with its settings file still exists.
    std::unique_ptr<CZTPLAYDlg> mainWindow;
};

TEST_F(TextRooms, EveryFixedRoomTextFitsInEveryLanguage)
{
    const std::pair<const char*, std::function<None(uint16_t)>> windows[] = {
        {"ToolBox", [this](uint16_t langId) { return ToolBox(langId); }},
        {"source dialog", [this](uint16_t langId) { return SourceDialog(langId); }},
        {"backup dialog", [this](uint16_t langId) { return BackUpDialog(langId); }},
        {"colour window", [this](uint16_t langId) { return ColourWindow(langId); }},
        {"information area", [this](uint16_t langId) { return InformationArea(langId); }},
    };
    for (const LanguageRow& row : kLanguageTable) {
        // Must come before the windows are built or relabelled, as they take their texts in the
        // language set here.
        SetUiLangId(row.langId);
        // A failure prints the clipped texts with the window and language id, and the loop goes
        // on, so one run reports every misfit.
        for (const auto& [name, texts] : windows) EXPECT_EQ(texts(row.langId), None{}) << name << " " << row.langId;
    }
    // The window exists by now, because the last entry of the list made it in the first language.
    mainWindow->reject();
}

}  // namespace
