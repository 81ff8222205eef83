// The source choice logic against a scripted view, drive lister and engine
// and a settings file of its own: set-up, the three choices, the browsers,
// Apply by kind and the close box.
#include "ui/logic/SourcegetController.h"

#include "common/UiText.h"
#include "platform/Trace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "ui/SourceFakes.h"

namespace fs = std::filesystem;
using Kind = DriveLister::Kind;
using Icon = SourcegetView::Icon;

namespace {

// Plays the dialog in both directions: what the controller sets is recorded in public fields, and
// a test writes the same fields to act as the user, for example a typed password in texts or a
// picked drive in selected.
class FakeView : public SourcegetView {
public:
    std::string caption;
    std::map<SourcegetCtl, std::string> texts;
    std::map<SourcegetCtl, bool> enabled;
    // A single field holds the checked button, so checking one choice unchecks the others, as in a
    // radio group. Label is not one of the choices, so Disk, File and Path all read as unchecked
    // until CheckChoice runs.
    SourcegetCtl checked = SourcegetCtl::Label;  // none yet
    std::vector<std::string> drives;
    int selected = -1;
    std::vector<std::pair<int, Icon>> messages;
    std::optional<std::string> fileAnswer;  // nullopt: the browser is cancelled
    std::optional<std::string> folderAnswer;
    std::string folderTitle, folderStart;
    // Empty while the dialog is open, which lets a test tell "not ended" from any result code.
    std::optional<int> ended;

    void SetCaption(const std::string& text) override { caption = text; }
    void SetControlText(SourcegetCtl id, const std::string& text) override { texts[id] = text; }
    std::string ControlText(SourcegetCtl id) const override
    {
        // A lookup that adds nothing: reading a control that has no text must not create an entry,
        // because the set-up test compares the whole map.
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    // Only controls that were switched get an entry, so an empty map proves that no call was made
    // at all.
    void EnableControl(SourcegetCtl id, bool enable) override { enabled[id] = enable; }
    void CheckChoice(SourcegetCtl radio) override { checked = radio; }
    bool IsChecked(SourcegetCtl radio) const override { return checked == radio; }
    void AddDrive(const std::string& root) override { drives.push_back(root); }
    void SelectDrive(int index) override { selected = index; }
    int SelectedDrive() const override { return selected; }
    std::string DisplayedDrive() const override
    {
        // Both bounds are checked because the selection may be -1 and tests set it directly,
        // without regard to the number of drives.
        return selected >= 0 && selected < static_cast<int>(drives.size()) ? drives[static_cast<size_t>(selected)]
                                                                           : std::string();
    }
    void ShowMessage(int textId, Icon icon) override { messages.emplace_back(textId, icon); }
    bool ChooseFile(std::string* path) override
    {
        // A cancelled browser returns false and leaves the caller's string as it was.
        if (!fileAnswer) return false;
        *path = *fileAnswer;
        return true;
    }
    bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) override
    {
        // Title and start folder are noted before the answer is looked at, so they can be checked
        // after a cancelled browser too.
        folderTitle = title;
        folderStart = start;
        if (!folderAnswer) return false;
        *path = *folderAnswer;
        return true;
    }
    void EndDialog(int result) override { ended = result; }
};

// Binary mode keeps the bytes as they are on disk, so two readings can be compared to show that a
// file was not touched.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Holds one set of fakes per test. A test first arranges the owner, the drives and the stored
// settings and then calls Open, because set-up reads them. The controller is declared last and so
// is destroyed first, before the objects it was built with.
class SourcegetControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are English, so the language is fixed first; 1033 is the Windows
        // language id of US English.
        SetUiLangId(1033);
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        // The test's name is part of the directory, so tests that run side by side do not share a
        // settings file.
        m_dir = fs::path(tmp ? tmp : "/tmp") /
                ("sourceget-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left behind; a stored folder from then would show up in the
        // folder edit.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_profile = std::make_unique<ProfileFile>((m_dir / "Default_Folder.ini").string());
        lister.drives = {
            {"A:\\", Kind::Removable}, {"C:\\", Kind::Fixed}, {"E:\\", Kind::Removable}, {"F:\\", Kind::RamDisk}};
        lister.devices = {{'E', 3, 0}, {'F', 4, 1}};
    }

    // Builds the controller and runs its set-up. The reference holds until the next Open, which
    // replaces the controller.
    SourcegetController& Open()
    {
        m_controller = std::make_unique<SourcegetController>(view, owner, engine, lister, *m_profile);
        m_controller->OnInitDialog();
        return *m_controller;
    }

    FakeDriveLister lister;
    FakeZtEngine engine;
    SourceState owner;
    FakeView view;
    fs::path m_dir;
    std::unique_ptr<ProfileFile> m_profile;
    std::unique_ptr<SourcegetController> m_controller;
};

}  // namespace

TEST_F(SourcegetControllerTest, SetUpTextsAndPasswordEdit)
{
    // Stored before Open, since set-up copies the saved folder into the folder edit.
    ASSERT_TRUE(m_profile->WriteString("FolderPath", "Path", "/media/saved/"));
    SourcegetController& c = Open();
    EXPECT_EQ(view.caption, "Open");
    const std::map<SourcegetCtl, std::string> texts = {
        {SourcegetCtl::Disk, "DISK"}, {SourcegetCtl::Apply, "Open"}, {SourcegetCtl::Label, "Password:"},
        {SourcegetCtl::Path, "PATH"}, {SourcegetCtl::File, "FILE"},  {SourcegetCtl::FolderPath, "/media/saved/"},
    };
    // The whole map is compared, so set-up must also leave the file and password edits without a
    // text.
    EXPECT_EQ(view.texts, texts);
    EXPECT_EQ(view.enabled, (std::map<SourcegetCtl, bool>{{SourcegetCtl::Password, false}}));
    EXPECT_TRUE(view.IsChecked(SourcegetCtl::Disk));
    EXPECT_EQ(c.Kind(), 'C');
    EXPECT_EQ(view.drives, (std::vector<std::string>{"E:\\", "F:\\"}));  // no 'A', no fixed disk

    // A card needs a password: the edit stays enabled.
    FakeView second;
    // Set before the second set-up, which is where the flag is read. The check expects no enable
    // call at all, not one with true.
    owner.m_needPassword = true;
    SourcegetController(second, owner, engine, lister, *m_profile).OnInitDialog();
    EXPECT_TRUE(second.enabled.empty());
}

TEST_F(SourcegetControllerTest, FirstSourcePathPreselectsItsDrive)
{
    struct Case {
        std::vector<std::string> paths;
        std::vector<DriveLister::Drive> drives;
        int selected;
    };
    const Case cases[] = {
        {{"F:\\"}, {{"E:\\", Kind::Removable}, {"F:\\", Kind::Removable}}, 1},
        {{"F:\\", "E:\\"}, {{"E:\\", Kind::Removable}, {"F:\\", Kind::Removable}}, 1},
        {{"X:\\"}, {{"E:\\", Kind::Removable}, {"F:\\", Kind::Removable}}, 0},
        {{}, {{"E:\\", Kind::Removable}, {"F:\\", Kind::Removable}}, 0},
        {{"E:\\"}, {}, -1},
    };
    for (const Case& t : cases) {
        FakeView v;
        SourceState s;
        s.m_sourcePaths = t.paths;
        lister.drives = t.drives;
        // A temporary controller is enough, because the selection is left in the view.
        SourcegetController(v, s, engine, lister, *m_profile).OnInitDialog();
        EXPECT_EQ(v.selected, t.selected) << (t.paths.empty() ? "(no paths)" : t.paths[0]);
    }
}

TEST_F(SourcegetControllerTest, CardWithoutUsableDriveAsksForOne)
{
    lister.drives = {{"A:\\", Kind::Removable}, {"C:\\", Kind::Fixed}};
    Open().OnApply();
    EXPECT_EQ(view.messages, (std::vector<std::pair<int, Icon>>{{304, Icon::Information}}));
    // The dialog stays open after the message, so the user can still make another choice.
    EXPECT_FALSE(view.ended);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SourcegetControllerTest, CardApplyRegistersTheDriveWithControlZero)
{
    engine.CreateCtrl();  // the owner's control 0
    // The fake also records the call made by the test itself; it is cleared so that the list below
    // holds the calls of Apply alone.
    engine.calls.clear();
    owner.m_pCtrl[0] = engine.Token(0);
    // Old values that Apply must replace and not add to: the count has to end at 1, not 6, and
    // "old" has to leave the path list.
    owner.m_nSourceCount = 5;
    owner.m_sourcePaths = {"old"};
    owner.m_chSourceKind = 'L';
    SourcegetController& c = Open();
    view.texts[SourcegetCtl::Password] = "secret";
    view.selected = 1;  // F:

    // The capture has to begin before Apply, because the loop at the end looks for the password in
    // the traces written meanwhile.
    velkor::TraceCapture traces;
    c.OnApply();
    // The running source is stopped before the new one is opened. The 4 in the address is the
    // device number the lister gives for F:, not the list index 1.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"StopSource 0", "OpenSource 0 vix5://4"}));
    EXPECT_EQ(owner.m_nSourceCount, 1);
    EXPECT_EQ(owner.m_sourcePaths, (std::vector<std::string>{"F:\\"}));
    EXPECT_EQ(owner.m_strVolumePath, "\\\\.\\F:");
    EXPECT_EQ(owner.m_strPassword, "secret");
    EXPECT_EQ(owner.m_selectedDrive, (SourceDrive{1, "F:\\"}));
    EXPECT_EQ(owner.m_chSourceKind, 'C');
    EXPECT_EQ(view.ended, SourcegetView::kIdOk);
    // Only the chosen drive is queried; E: is left alone.
    EXPECT_EQ(lister.queried, (std::vector<char>{'F'}));
    for (const std::string& text : traces.Texts()) EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST_F(SourcegetControllerTest, CardApplyWithFailingDeviceQueryRegistersNothing)
{
    lister.devices.clear();
    owner.m_strVolumePath = "\\\\.\\Q:";
    owner.m_sourcePaths = {"E:\\"};
    owner.m_nSourceCount = 1;
    SourcegetController& c = Open();
    view.texts[SourcegetCtl::Password] = "pw";
    c.OnApply();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"StopSource -1"}));  // no control yet
    // The old registration is dropped even though no new one follows: the count and the paths are
    // cleared and the new password is taken, while the volume path keeps its old value.
    EXPECT_EQ(owner.m_nSourceCount, 0);
    EXPECT_TRUE(owner.m_sourcePaths.empty());
    EXPECT_EQ(owner.m_strPassword, "pw");
    EXPECT_EQ(owner.m_strVolumePath, "\\\\.\\Q:");
    EXPECT_EQ(owner.m_pCtrl[0], nullptr);
    EXPECT_EQ(owner.m_chSourceKind, 'C');
    // The dialog still ends with OK, so that result does not prove that a source was registered;
    // the count of 0 does tell.
    EXPECT_EQ(view.ended, SourcegetView::kIdOk);
}

TEST_F(SourcegetControllerTest, FileChoiceHandsOverAOneEntryList)
{
    SourcegetController& c = Open();
    c.OnFile();
    EXPECT_EQ(c.Kind(), 'F');
    c.OnApply();  // empty file edit: nothing
    EXPECT_FALSE(view.ended);
    EXPECT_EQ(c.Kind(), 'F');
    EXPECT_TRUE(owner.m_pathList.empty());

    // A cancelled browser still chooses FILE and keeps the edit.
    c.OnDisk();
    view.texts[SourcegetCtl::FilePath] = "/rec/kept.avi";
    c.OnFileBrowse();
    EXPECT_TRUE(view.IsChecked(SourcegetCtl::File));
    EXPECT_EQ(c.Kind(), 'F');
    EXPECT_EQ(view.texts[SourcegetCtl::FilePath], "/rec/kept.avi");

    view.fileAnswer = "/rec/PICT0001.AVI";
    c.OnFileBrowse();
    // Two old entries, to show that Apply replaces the list and does not append to it.
    owner.m_pathList = {"/a", "/b"};
    c.OnApply();
    EXPECT_EQ(owner.m_chosenFile, "/rec/PICT0001.AVI");
    EXPECT_EQ(owner.m_pathList, (std::vector<std::string>{"/rec/PICT0001.AVI"}));
    // The controller's own kind is 'F' here, but the owner receives 'L', the same letter as for a
    // folder: both are handed over as a path list.
    EXPECT_EQ(owner.m_chSourceKind, 'L');
    EXPECT_EQ(view.ended, SourcegetView::kIdOk);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SourcegetControllerTest, DriveListChangeChoosesTheCard)
{
    SourcegetController& c = Open();
    // The test checks the button itself, as a click would, and then calls the handler, so the
    // drive change has a file choice to undo.
    view.CheckChoice(SourcegetCtl::File);
    c.OnFile();
    c.OnDriveSelChange();
    EXPECT_TRUE(view.IsChecked(SourcegetCtl::Disk));
    EXPECT_EQ(c.Kind(), 'C');
}

TEST_F(SourcegetControllerTest, FolderChoiceIsStoredWithOneTrailingSlash)
{
    struct Case {
        const char* chosen;
        const char* stored;
    };
    // A slash is added only where none ends the path, so the root stays "/" and does not become
    // "//".
    const Case cases[] = {{"/media/backup", "/media/backup/"}, {"/media/backup/", "/media/backup/"}, {"/", "/"}};
    for (const Case& t : cases) {
        FakeView v;
        SourceState s;
        // View, owner and controller are new in each round, but the settings file is shared, so a
        // round starts with the folder stored by the one before.
        SourcegetController c(v, s, engine, lister, *m_profile);
        c.OnInitDialog();
        v.folderAnswer = t.chosen;
        c.OnFolderBrowse();
        EXPECT_EQ(m_profile->GetString("FolderPath", "Path", "?"), t.stored) << t.chosen;
        EXPECT_EQ(v.texts[SourcegetCtl::FolderPath], t.stored);
        EXPECT_TRUE(v.IsChecked(SourcegetCtl::Path));
        EXPECT_EQ(c.Kind(), 'L');
        EXPECT_TRUE(s.m_bFolderChosen);
        EXPECT_TRUE(v.messages.empty());
        EXPECT_EQ(v.folderTitle, "Select the backup folder");
        // Apply hands over the folder with its added slash, not the string the browser returned.
        c.OnApply();
        EXPECT_EQ(s.m_chosenFolder, t.stored);
        EXPECT_EQ(s.m_pathList, (std::vector<std::string>{t.stored}));
        EXPECT_EQ(s.m_chSourceKind, 'L');
    }
    // After three rounds the file holds one key with the last value, so each write replaces the
    // one before.
    EXPECT_EQ(ReadAll(m_profile->Path()), "[FolderPath]\nPath=/\n");
}

TEST_F(SourcegetControllerTest, CancelledFolderBrowserChangesNothing)
{
    ASSERT_TRUE(m_profile->WriteString("FolderPath", "Path", "/old/"));
    // Read before the dialog opens, so the comparison covers set-up as well as the cancelled
    // browser.
    const std::string before = ReadAll(m_profile->Path());
    SourcegetController& c = Open();
    c.OnFolderBrowse();
    EXPECT_EQ(view.folderStart, "/old/");  // the browser starts at the stored folder
    EXPECT_EQ(ReadAll(m_profile->Path()), before);
    EXPECT_EQ(view.texts[SourcegetCtl::FolderPath], "/old/");
    EXPECT_TRUE(view.IsChecked(SourcegetCtl::Disk));
    EXPECT_EQ(c.Kind(), 'C');
    EXPECT_FALSE(owner.m_bFolderChosen);
}

// The choice still selects PATH; the folder edit, and so Apply, keep the
// folder shown before.
TEST_F(SourcegetControllerTest, FailedFolderWriteLeavesTheFolderEditAsItWas)
{
    ASSERT_TRUE(m_profile->WriteString("FolderPath", "Path", "/old/"));
    const std::string before = ReadAll(m_profile->Path());
    SourcegetController& c = Open();
    // A directory in the place of the temporary file cannot be opened for writing, so the store
    // fails while the settings file itself stays readable.
    fs::create_directory(m_profile->TempPath());
    view.folderAnswer = "/media/new";
    c.OnFolderBrowse();
    EXPECT_EQ(view.messages, (std::vector<std::pair<int, Icon>>{{310, Icon::Warning}}));
    EXPECT_EQ(ReadAll(m_profile->Path()), before);
    EXPECT_EQ(view.texts[SourcegetCtl::FolderPath], "/old/");
    EXPECT_TRUE(view.IsChecked(SourcegetCtl::Path));
    EXPECT_EQ(c.Kind(), 'L');
    c.OnApply();
    EXPECT_EQ(owner.m_pathList, (std::vector<std::string>{"/old/"}));
}

TEST_F(SourcegetControllerTest, CloseBoxKeepsTheShownDriveAndOpensNothing)
{
    // The first path preselects F:\, which is index 1. The second path and the kind 'L' are there
    // to show what closing replaces and what it keeps.
    owner.m_sourcePaths = {"F:\\", "/x"};
    owner.m_chSourceKind = 'L';
    SourcegetController& c = Open();
    EXPECT_EQ(view.selected, 1);
    view.selected = 0;
    c.OnFile();
    c.OnClose();
    EXPECT_EQ(owner.m_sourcePaths, (std::vector<std::string>{"E:\\"}));
    EXPECT_EQ(owner.m_chSourceKind, 'L');
    EXPECT_EQ(view.ended, SourcegetView::kIdCancel);
    EXPECT_TRUE(engine.calls.empty());
}
