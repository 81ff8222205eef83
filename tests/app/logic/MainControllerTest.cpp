// The main window's logic with a recorded view, a scripted engine and a
// settings file in a temporary folder: set-up, settings keys, automatic
// opening, shut-down, the roads of an open, engine reports and transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "LayoutFakes.h"
#include "MainFakes.h"
#include "PartState.h"
#include "fixtures/TestFolder.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/TimeZoneOffset.h"
#include "app/logic/TransportPart.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "engine/SnapshotFailure.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a missing settings file shows up as text that lacks the expected keys.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings store, logging each file write into a call log.
class LoggingProfile : public ProfileFile {
public:
    // The log is borrowed, not owned: the vector must outlive this store.
    LoggingProfile(std::string path, std::vector<std::string>* log) : ProfileFile(std::move(path)), m_log(log) {}

protected:
    // The entry is logged before the write is tried, so a write that fails is counted too. The
    // real write still happens, and the tests can read the file back.
    bool WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode) override
    {
        m_log->push_back("SettingsWrite");
        return ProfileFile::WriteFileBytes(path, bytes, mode);
    }

private:
    std::vector<std::string>* m_log;
};

// The engine, the services and the settings store write into one vector, engine.calls, so a test
// can check the order of calls across all three. The controller works on references to the other
// members. It is therefore declared last, which destroys it first, and TearDown resets it before
// anything else.
class MainControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUiLangId(1033);
        // The store is built before a test writes its settings text. The tests rely on it seeing
        // what WriteIni puts into the file later.
        m_settings = std::make_unique<LoggingProfile>((m_dir / "Default_Folder.ini").string(), &engine.calls);
        services.callLog = &engine.calls;
        services.userLang = 1033;
    }
    void TearDown() override
    {
        ctl.reset();
        // The UI language is global to the process, so a test that changed it would otherwise hand
        // its language to the next one.
        SetUiLangId(1033);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next line runs.
    void WriteIni(const std::string& text) { std::ofstream(m_dir / "Default_Folder.ini") << text; }
    std::string Ini() const { return ReadFile(m_dir / "Default_Folder.ini"); }
    std::string Key(const char* section, const char* key) const
    {
        return m_settings->GetString(section, key, "<none>");
    }

    MainController& Make()
    {
        // The new controller is built before the old one is destroyed, and the old one goes in
        // this same assignment. References returned by an earlier Make are dead from here on,
        // while the view, engine and services keep their state.
        ctl = std::make_unique<MainController>(view, engine, services, *m_settings);
        return *ctl;
    }
    // Set-up without any drive, with the engine's log emptied afterwards.
    MainController& Started()
    {
        Make();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference does not allow.
        EXPECT_TRUE(ctl->OnInitDialog());
        engine.calls.clear();
        view.boxes.clear();
        view.log.clear();
        return *ctl;
    }
    // A card listed and paused on its first frame, as after an open.
    MainController& CardListed()
    {
        Started();
        ctl->Source().m_chSourceKind = 'C';
        PartState::Paused(ctl->Transport()) = 1;
        engine.playing = false;
        // The index counts from zero, so 3 stands for a list of four entries; -1 means that
        // nothing is listed.
        PartState::LastFileIndx(ctl->Recordings()) = 3;
        ctl->SetControlState(3);
        // Emptied again so that nothing logged while the state was arranged counts in the test. A
        // test can then compare the whole log with its own calls.
        engine.calls.clear();
        return *ctl;
    }
    // Playing is held in two places, the controller's paused flag and the scripted engine. Both
    // must change together, or the controller and the engine would disagree about whether a pause
    // is needed.
    void Playing()
    {
        PartState::Paused(ctl->Transport()) = 0;
        engine.playing = true;
    }
    // The log from the first call that starts with `from`.
    std::vector<std::string> CallsFrom(const std::string& from) const
    {
        // rfind with position 0 matches only at the start of the string, so "SetSourceType" finds
        // "SetSourceType 2". If nothing matches, both iterators are the end and the result is
        // empty.
        auto it = std::find_if(engine.calls.begin(), engine.calls.end(),
                               [&](const std::string& c) { return c.rfind(from, 0) == 0; });
        return {it, engine.calls.end()};
    }
    // Compares the whole entry, arguments included, unlike CallsFrom and CountCalls, which match a
    // prefix.
    bool Called(const std::string& call) const
    {
        return std::find(engine.calls.begin(), engine.calls.end(), call) != engine.calls.end();
    }
    // The prefix covers longer names as well: "Play" would also count "PlayIndex 0", so callers
    // pass a prefix that is long enough to be distinct.
    int CountCalls(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(engine.calls.begin(), engine.calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    TestFolder m_dir{"main-ctl"};
    // Held by its base type so that a test can put a plain ProfileFile in place of the logging
    // one. It must be replaced before Make, because the controller is given a reference to the
    // object.
    std::unique_ptr<ProfileFile> m_settings;
    FakeMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    std::unique_ptr<MainController> ctl;
};

}  // namespace

TEST_F(MainControllerTest, LanguageIdFromTheSettingsFile)
{
    struct Case {
        const char* ini;  // nullptr: no file
        uint16_t expected;
    };
    // Differs from the 1033 set before each case, so falling back to the user's language can be
    // told from leaving the id untouched.
    services.userLang = 1031;
    // The text NULL, a missing key and a missing file all fall back to the user's language. A
    // value that is no number does not fall back: "abc" gives 0.
    const Case cases[] = {
        {"[System]\nLanguageID=1041\n", 1041}, {"[System]\nLanguageID=NULL\n", 1031},
        {"[System]\nOther=1\n", 1031},         {nullptr, 1031},
        {"[System]\nLanguageID=abc\n", 0},
    };
    for (const Case& c : cases) {
        // Removed in each round so that the nullptr case really runs without a file and does not
        // read the text of the case before it. Removing a file that is not there is no error.
        fs::remove(m_dir / "Default_Folder.ini");
        if (c.ini != nullptr) WriteIni(c.ini);
        // No case expects 1033, so an id that LoadLanguageId failed to set would be noticed.
        SetUiLangId(1033);
        Make().LoadLanguageId();
        EXPECT_EQ(GetUiLangId(), c.expected) << (c.ini ? c.ini : "no file");
    }
}

TEST_F(MainControllerTest, StartKeysAreReadAndWrittenBack)
{
    // The folder is made and then removed again, so the settings name a well-formed path that does
    // not exist when set-up reads it.
    const fs::path gone = m_dir / "gone";
    fs::create_directories(gone);
    WriteIni("[GoogleMap]\nEnable=yes\nSelect=2\nShowInfo=3\n[GSensor]\nEnable=\n[FolderPath]\nPath=" + gone.string() +
             "/\n");
    fs::remove(gone);
    MainController& c = Make();
    ASSERT_TRUE(c.OnInitDialog());
    // "yes" is read as 0 and that 0 is written back to the file. Select=2 likewise comes out as 0,
    // whereas ShowInfo=3 is taken over as it is.
    EXPECT_EQ(c.Panels().MapAtStart(), 0);
    EXPECT_FALSE(c.Panels().MapWindowWanted());
    EXPECT_EQ(Key("GoogleMap", "Enable"), "0");
    EXPECT_EQ(c.Panels().MapSelect(), 0);
    EXPECT_EQ(c.Panels().MapOn(), 3);
    // The empty G-sensor key takes its default (on) and is written back.
    EXPECT_EQ(Key("GSensor", "Enable"), "1");
    EXPECT_TRUE(c.Panels().GSensorWindowWanted());
    // A backup folder that no longer exists is dropped both from memory and from the file.
    EXPECT_EQ(Key("FolderPath", "Path"), "");
    EXPECT_EQ(c.GroupOps().BackupFolder(), "");
    // All of these repairs happen without a message to the user.
    EXPECT_TRUE(view.boxes.empty());

    // OnDestroy comes first and WriteBackSettings second, the order in which these tests always
    // shut the controller down. The G-sensor key ends as 0 although set-up had written 1: what is
    // stored at the end is not simply the value read at the start.
    c.OnDestroy();
    c.WriteBackSettings();
    EXPECT_EQ(Key("GoogleMap", "Select"), "0");
    EXPECT_EQ(Key("GoogleMap", "Enable"), "0");
    EXPECT_EQ(Key("GSensor", "Enable"), "0");
    EXPECT_EQ(Key("System", "LanguageID"), "1033");
}

TEST_F(MainControllerTest, MapKeysOneAndEmpty)
{
    // The counterpart of the test above: valid values and a folder that exists pass through
    // unchanged, the trailing slash of the path included.
    WriteIni("[GoogleMap]\nEnable=1\nSelect=1\n[GSensor]\nEnable=0\n[FolderPath]\nPath=" + m_dir.Path().string() +
             "/\n");
    MainController& c = Make();
    ASSERT_TRUE(c.OnInitDialog());
    EXPECT_TRUE(c.Panels().MapWindowWanted());
    EXPECT_EQ(c.Panels().MapSelect(), 1);
    EXPECT_FALSE(c.Panels().GSensorWindowWanted());
    EXPECT_EQ(c.GroupOps().BackupFolder(), m_dir.Path().string() + "/");
    // Tells the controller that the map window is up when the program closes; Enable is expected
    // to be stored as 1.
    view.mapWindow = true;
    c.OnDestroy();
    c.WriteBackSettings();
    EXPECT_EQ(Key("GoogleMap", "Enable"), "1");
    EXPECT_EQ(Key("GoogleMap", "Select"), "1");

    WriteIni("[GoogleMap]\nEnable=\n");
    // This Make destroys the controller behind c, so the lines below go through ctl. LoadSettings
    // alone is enough to write the default back, without the rest of set-up. An empty map key
    // becomes 0, where an empty G-sensor key becomes 1.
    Make().LoadSettings();
    EXPECT_EQ(Key("GoogleMap", "Enable"), "0");
    EXPECT_EQ(ctl->Panels().MapAtStart(), 0);
}

TEST_F(MainControllerTest, UnwritableSettingsEndTheDialogAtStartAndBoxEachKeyAtTheEnd)
{
    // The settings file's folder is a regular file: no write can succeed,
    // not even as root.
    std::ofstream(m_dir / "plain") << "x";
    // The store can be swapped here because no controller exists yet that refers to the old one.
    // This plain store does not log its writes, and the test counts message boxes instead.
    m_settings = std::make_unique<ProfileFile>((m_dir / "plain" / "Default_Folder.ini").string());
    MainController& c = Make();
    // Set-up writes some keys back, so a file that cannot be written is noticed at once. The
    // dialog ends after a single box, in contrast to the shut-down below, which goes on and
    // reports each key separately.
    EXPECT_FALSE(c.OnInitDialog());
    EXPECT_EQ(view.endResult, MainView::kOk);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, LoadUiString(MainText::SettingFailed));
    EXPECT_EQ(view.boxes[0].caption, LoadUiString(MainText::Warning));
    EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Exclamation);

    view.boxes.clear();
    c.OnDestroy();
    c.WriteBackSettings();
    // Enable, Select (0), Enable, LanguageID: four keys, four boxes.
    EXPECT_EQ(view.boxes.size(), 4u);
}

TEST_F(MainControllerTest, AutomaticOpeningTakesTheFirstDriveThatPasses)
{
    using Kind = DriveLister::Kind;
    services.drives.drives = {{"D:\\", Kind::Removable}, {"E:\\", Kind::Removable}};
    services.drives.devices = {{'D', 3}, {'E', 5}};

    // D is listed first but does not pass, so both roots are checked in list order and E is
    // opened.
    services.passingRoots = {"E:\\"};
    Make();
    ASSERT_TRUE(ctl->OnInitDialog());
    EXPECT_EQ(services.checked, (std::vector<std::string>{"D:\\", "E:\\"}));
    EXPECT_TRUE(Called("OpenSource 0 vix5://5"));
    EXPECT_TRUE(Called("OpenDrive E:\\"));
    EXPECT_EQ(ctl->Source().m_strVolumePath, "\\\\.\\E:");
    EXPECT_EQ(ctl->ControlState(), 3);

    services.passingRoots = {"D:\\", "E:\\"};
    services.checked.clear();
    // Assigning a fresh engine resets its state in place. The object keeps its address, so the log
    // pointers held by the settings store and the services stay valid.
    engine = FakeMainEngine();
    Make();
    ASSERT_TRUE(ctl->OnInitDialog());
    // D passes now, and the search ends there: E is not checked although it would pass as well.
    EXPECT_EQ(services.checked, (std::vector<std::string>{"D:\\"}));
    EXPECT_TRUE(Called("OpenSource 0 vix5://3"));

    // The device number query fails: nothing opened.
    services.drives.devices.clear();
    // The log still holds the calls of the successful round before, which would spoil the zero
    // counts below.
    engine.calls.clear();
    Make();
    ASSERT_TRUE(ctl->OnInitDialog());
    EXPECT_EQ(CountCalls("OpenSource"), 0);
    EXPECT_EQ(CountCalls("OpenDrive"), 0);
    // A drive that passed the check but has no device number leaves the controls in state 0, and
    // set-up still succeeds.
    EXPECT_EQ(ctl->ControlState(), 0);
}

TEST_F(MainControllerTest, SetUpBindsTheChannelsBeforeThePlayerAndClosingStopsInOrder)
{
    Make();
    ASSERT_TRUE(ctl->OnInitDialog());
    const auto bind = std::find(engine.calls.begin(), engine.calls.end(), "SetChannelWindows");
    const auto player = std::find(engine.calls.begin(), engine.calls.end(), "GetMediaPlayCtrl");
    ASSERT_NE(bind, engine.calls.end());
    // Iterators into the same vector compare by position, so "less than" here means "logged
    // earlier".
    EXPECT_LT(bind, player);
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 4);
    EXPECT_EQ(ctl->Recordings().LastFileIndx(), -1);
    EXPECT_EQ(ctl->Transport().KeepRatio(), 1);
    EXPECT_EQ(ctl->Source().m_chSourceKind, 'C');
    EXPECT_EQ(ctl->LayoutMode(), 2);
    EXPECT_EQ(ctl->Panels().Vista(), 0);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(view.log.back(), "focus 1034");

    Playing();
    // Fills the job block and the G-sensor copy by hand, so that their release in OnDestroy can be
    // observed. Four samples are enough, since only their presence matters.
    PartState::JobBlock(ctl->GroupOps()).resize(2);
    PartState::SetGSensorCopy(ctl->Panels(), 4, 4 * sizeof(GSensorSample));
    engine.calls.clear();
    ctl->OnDestroy();
    // The job block and the G-sensor copy go with the engine, once.
    EXPECT_TRUE(ctl->GroupOps().JobBlock().empty());
    EXPECT_EQ(ctl->Panels().GSensorCopy(), nullptr);
    EXPECT_EQ(ctl->Panels().GSensorHeld().size, 0u);
    // A second OnDestroy must add nothing: the complete log below holds each stop and release
    // once.
    ctl->OnDestroy();
    ctl->WriteBackSettings();
    // Playback stops before the file is closed and the player released, and the source stops
    // before the control is destroyed. The settings come last, with one file write for each of the
    // four keys.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Stop", "Close", "ReleaseMediaPlayCtrl", "StopSource",
                                                      "Sleep 500", "DestroyCtrl 0", "SettingsWrite", "SettingsWrite",
                                                      "SettingsWrite", "SettingsWrite"}));
    // The settings are written in the order Enable, Select, Enable, LanguageID.
    const std::string ini = Ini();
    const size_t map = ini.find("[GoogleMap]");
    const size_t gs = ini.find("[GSensor]");
    const size_t sys = ini.find("[System]");
    // npos is the largest size_t, so a missing [GoogleMap] or [GSensor] makes a comparison below
    // fail by itself. A missing [System] would let them pass, which is why it is checked first.
    ASSERT_NE(sys, std::string::npos);
    EXPECT_LT(map, gs);
    EXPECT_LT(gs, sys);
    // Searching from the [GoogleMap] position finds that section's own Enable and Select, not the
    // Enable under [GSensor].
    EXPECT_LT(ini.find("Enable", map), ini.find("Select", map));
}

namespace {

// What the source dialog would have chosen.
void ChooseCard(MainController& c, const std::string& root)
{
    c.Source().m_chSourceKind = 'C';
    c.Source().m_selectedDrive = {1, root};
    c.Source().m_sourcePaths = {root};
    c.Source().m_strVolumePath = "\\\\.\\" + root.substr(0, 1) + ":";
}

}  // namespace

TEST_F(MainControllerTest, SuccessfulOpensOfACardAFileAndAList)
{
    Started();
    ctl->Source().m_chSourceKind = 'F';  // something open before
    // Runs when the controller asks for the source dialog and changes the source as the user's
    // choice would, so the controller goes on as if the dialog had been accepted.
    view.onSourceDialog = [this] { ChooseCard(*ctl, "D:\\"); };
    engine.loadCount = 2;
    ctl->Sources().OpenSource(false);
    // Starting at SetSourceType leaves out the calls that close the previous source. The time
    // setting is written to the card between loading the list and playing, with the zone taken
    // from the scripted clock.
    EXPECT_EQ(CallsFrom("SetSourceType"),
              (std::vector<std::string>{"SetSourceType 2", "OpenDrive D:\\", "Close", "LoadFileList",
                                        "WriteTimeSetting D:\\ " + std::to_string(PcTimeZoneHours(services.now)),
                                        "SetVolumePath \\\\.\\D:", "GetFirstFileInfo", "SetSpeed 4", "GetFirstFileInfo",
                                        "PlayIndex 0"}));
    // PlayIndex 0 was called, yet the player counts as paused: an opened source waits on its first
    // frame, and the button offers Play.
    EXPECT_EQ(ctl->Transport().Paused(), 1);
    EXPECT_EQ(ctl->ControlState(), 3);
    EXPECT_EQ(ctl->Sources().Status(), "Working");
    EXPECT_EQ(ctl->Sources().TimeZone(), 8);
    EXPECT_EQ(view.bitmaps[MainCtl::PausePlay], MainBitmap::Play);
    EXPECT_TRUE(view.boxes.empty());

    engine.calls.clear();
    view.onSourceDialog = [this] {
        ctl->Source().m_chSourceKind = 'F';
        ctl->Source().m_chosenFile = "/v/a.avi";
    };
    ctl->Sources().OpenSource(false);
    // A single file needs neither a drive nor a time setting, and no PlayIndex follows. The volume
    // path still names D: because this choice did not touch the one left by the card.
    EXPECT_EQ(CallsFrom("SetSourceType"), (std::vector<std::string>{"SetSourceType 1", "LoadFile /v/a.avi",
                                                                    "SetVolumePath \\\\.\\D:", "GetFirstFileInfo",
                                                                    "SetSpeed 4", "GetFirstFileInfo"}));
    EXPECT_EQ(ctl->Transport().Paused(), 1);

    engine.calls.clear();
    view.onSourceDialog = [this] {
        ctl->Source().m_chSourceKind = 'L';
        ctl->Source().m_pathList = {"/v"};
    };
    // Set by hand so that the 10 expected below can only come from this open.
    PartState::ControlState(*ctl) = 0;
    ctl->Sources().OpenSource(false);
    EXPECT_EQ(CallsFrom("SetSourceType"), (std::vector<std::string>{"SetSourceType 1", "LoadFileListFromPaths 1",
                                                                    "SetVolumePath \\\\.\\D:", "GetFirstFileInfo",
                                                                    "SetSpeed 4", "GetFirstFileInfo", "PlayIndex 0"}));
    EXPECT_EQ(ctl->ControlState(), 10);
}

TEST_F(MainControllerTest, OneFailureTableForBothRoads)
{
    const std::string title;  // the window's title
    const std::string warning = LoadUiString(MainText::Warning);
    // The disk text is a format that takes the drive letter. It is filled with D because both
    // roads below use D:\.
    char text314[128];
    std::snprintf(text314, sizeof text314, LoadUiString(MainText::CheckDisk).c_str(), 'D');
    struct Case {
        int openResult;
        int count;
        int textId;  // 0: no box
        bool withCaption;
        bool automaticShows;
    };
    // Codes -1 to -3 share one text, while -4 to -6 and the arbitrary -99 share another. Only -8
    // is shown on the automatic road, where the other failures stay silent. The last row opens the
    // drive but finds no recordings.
    const Case cases[] = {
        {-1, 0, MainText::CheckDisk, false, false},   {-2, 0, MainText::CheckDisk, false, false},
        {-3, 0, MainText::CheckDisk, false, false},   {-8, 0, MainText::NoPrivilege, true, true},
        {-4, 0, MainText::NotFormatted, true, false}, {-5, 0, MainText::NotFormatted, true, false},
        {-6, 0, MainText::NotFormatted, true, false}, {-99, 0, MainText::NotFormatted, true, false},
        {0, 0, MainText::NoVideoData, true, false},
    };
    for (const Case& k : cases) {
        // Each row runs twice, once as the user's own open and once as the automatic one. The two
        // should differ in whether a box appears, not in the state they leave behind.
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(std::to_string(k.openResult) + (automatic ? " automatic" : " open"));
            Started();
            engine.openDriveResult = k.openResult;
            engine.loadCount = k.count;
            if (automatic) {
                ChooseCard(*ctl, "D:\\");
                // The automatic road has no dialog, so the drive root is put in place by hand
                // before LoadSource is called directly.
                PartState::DriveRoot(ctl->Sources()) = "D:\\";
                ctl->Sources().LoadSource();
            } else {
                view.onSourceDialog = [this] { ChooseCard(*ctl, "D:\\"); };
                ctl->Sources().OpenSource(false);
            }
            const bool shows = !automatic || k.automaticShows;
            ASSERT_EQ(view.boxes.size(), shows ? 1u : 0u);
            if (shows) {
                const std::string expected = k.textId == MainText::CheckDisk ? text314 : LoadUiString(k.textId);
                EXPECT_EQ(view.boxes[0].text, expected);
                EXPECT_EQ(view.boxes[0].caption, k.withCaption ? warning : title);
                EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Exclamation);
            }
            // The time setting depends on the drive having opened, not on recordings being found:
            // the row with result 0 and count 0 writes it as well.
            EXPECT_EQ(Called("WriteTimeSetting D:\\ " + std::to_string(PcTimeZoneHours(services.now))),
                      k.openResult == 0);
            // Whatever failed and whether or not it was shown, the controls end in state 2,
            // paused, and nothing is played.
            EXPECT_EQ(ctl->ControlState(), 2);
            EXPECT_EQ(ctl->Transport().Paused(), 1);
            EXPECT_EQ(CountCalls("PlayIndex"), 0);
        }
    }

    // Files that load nothing: 355 without a caption, information icon; a
    // path the system refuses for its length (a name of 300 bytes) is named
    // with the system's reason, as a warning.
    const std::string refused = m_dir.Path().string() + "/" + std::string(300, 'n');
    struct FileCase {
        char kind;
        std::string path;
        std::string text;
        std::string caption;
        MainView::Icon icon;
    };
    // The first two rows are paths the system could accept but which load nothing. In the other
    // two the name of 300 bytes is over the usual limit of 255, so the system's reason is
    // ENAMETOOLONG for whichever user runs the test.
    const FileCase fileCases[] = {
        {'F', "/v/a.avi", LoadUiString(MainText::FileNotFound), "", MainView::Icon::Information},
        {'L', "/v", LoadUiString(MainText::FileNotFound), "", MainView::Icon::Information},
        {'F', refused, refused + "\n\n" + std::strerror(ENAMETOOLONG), warning, MainView::Icon::Exclamation},
        {'L', refused, refused + "\n\n" + std::strerror(ENAMETOOLONG), warning, MainView::Icon::Exclamation},
    };
    for (const FileCase& k : fileCases) {
        SCOPED_TRACE(std::string(1, k.kind) + " " + k.path.substr(0, 10));
        Started();
        // Both results are set to nothing loaded, because a single file and a list of paths are
        // loaded through different engine calls.
        engine.loadFileResult = 0;
        engine.loadCount = 0;
        // Fills the chosen file and the path list alike, so one case structure serves both kinds.
        // k is captured by reference, which holds because the dialog runs within this round of the
        // loop.
        view.onSourceDialog = [this, &k] {
            ctl->Source().m_chSourceKind = k.kind;
            ctl->Source().m_chosenFile = k.path;
            ctl->Source().m_pathList = {k.path};
        };
        ctl->Sources().OpenSource(false);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, k.text);
        EXPECT_EQ(view.boxes[0].caption, k.caption);
        EXPECT_EQ(view.boxes[0].icon, k.icon);
        EXPECT_EQ(ctl->ControlState(), 2);
    }
}

TEST_F(MainControllerTest, TwoFilesDroppedOnAPlayingCard)
{
    CardListed();
    Playing();
    // Dropped files take the place of the dialog's answer: no dialog is logged, and two files make
    // a list of kind L.
    ctl->Sources().OnDropFiles({"/v/a.avi", "/v/b.avi"});
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "SourceDialog"), 0);
    EXPECT_EQ(ctl->Source().m_chSourceKind, 'L');
    EXPECT_EQ(engine.loadedPaths, (std::vector<std::string>{"/v/a.avi", "/v/b.avi"}));
    const std::vector<std::string> head(engine.calls.begin(), engine.calls.begin() + 6);
    // The old card is let go completely before anything new is loaded. Rotation and play range are
    // reset first, so the dropped files do not inherit them.
    EXPECT_EQ(head, (std::vector<std::string>{"SetRotate180 0", "SetPlayRange -1 -1", "Stop", "Close", "CloseDisk",
                                              "StopSource"}));
    EXPECT_EQ(ctl->ControlState(), 10);
    EXPECT_TRUE(Called("PlayIndex 0"));
    // The card was playing, but the dropped list still starts paused on its first entry, as any
    // opened list in these tests does.
    EXPECT_EQ(ctl->Transport().Paused(), 1);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(MainControllerTest, TimeZoneHoursFromPosixZones)
{
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer itself is only tested for null.
    const std::string saved = old ? old : "";
    struct Case {
        const char* tz;
        int hours;
    };
    // 15 January 2024, 12:00 UTC: no daylight saving anywhere below.
    const std::time_t january = 1705320000;
    // POSIX zones count hours west of Greenwich, so CST-8 is eight hours ahead of UTC. Parts of an
    // hour are cut towards zero: 5:45 ahead gives 5, and 3:30 behind gives -3, not -4.
    const Case cases[] = {{"CST-8", 8},
                          {"EST5EDT,M3.2.0,M11.1.0", -5},
                          {"<+0545>-5:45", 5},
                          {"NST3:30NDT,M3.2.0,M11.1.0", -3},
                          {"UTC0", 0}};
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library read TZ again; without it the conversion could go on using the zone
        // of the previous case.
        tzset();
        EXPECT_EQ(PcTimeZoneHours(january), c.hours) << c.tz;
    }
    // An unset TZ and an empty one do not mean the same, so a variable that was not there is
    // removed again and not set to "".
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(MainControllerTest, PositionReports)
{
    CardListed();
    // The largest position is one below the frame count, as positions start at 0: 1800 frames give
    // 1799. An empty recording stays at 0 and does not go to -1.
    for (auto [count, max] : {std::pair{0, 0}, {1, 0}, {1800, 1799}}) {
        ctl->OnEngineMessage(WM_POSITION_RANGE, 0, count);
        EXPECT_EQ(view.positionSlider.Maximum(), max) << count;
    }

    // While dragging, a position moves the G-sensor cursor, not the thumb:
    // 50 of 0..1799 puts the thumb centre at trunc(629 x 50 / 1799) + 5 = 22,
    // and the cursor 10 px right of it.
    view.gsensorWindow = true;
    // A marker value: if the report of position 50 moved the thumb during the drag, it would no
    // longer read 7.
    view.positionSlider.SetPos(7);
    PartState::SliderDrag(ctl->Transport()) = 1;
    ctl->OnEngineMessage(WM_PLAY_POSITION, 0, 50);
    EXPECT_EQ(view.positionSlider.Pos(), 7);
    EXPECT_EQ(view.log.back(), "GSensorCursor 32.000000 50");
    // On a small screen: 60 is at 25, and the cursor at 25 x 0.42 + 16.1.
    view.smallScreen = true;
    // With the drag over, the thumb follows the report again. For 60 the centre is trunc(629 x 60
    // / 1799) + 5 = 20 + 5 = 25, and 25 x 0.42 + 16.1 gives 26.6.
    PartState::SliderDrag(ctl->Transport()) = 0;
    ctl->OnEngineMessage(WM_PLAY_POSITION, 0, 60);
    EXPECT_EQ(view.positionSlider.Pos(), 60);
    EXPECT_EQ(view.log.back(), "GSensorCursor 26.600000 60");
}

TEST_F(MainControllerTest, PlayerErrorsRestoreTheControlsOnlyForAFailedJob)
{
    CardListed();
    ctl->SetControlState(7);
    // A running job with all four modes set gives the error handler something to reset, so doing
    // nothing and cleaning up can be told apart.
    PartState::SetJobRunning(ctl->GroupOps(), 1);
    PartState::SetModes(ctl->GroupOps(), 1, 1, 1, 1);
    // This error does not count as a failed job: state, modes and boxes stay as they were. The -9
    // below does end the job.
    ctl->OnEngineMessage(WM_PLAYER_ERROR, 0, -12);
    EXPECT_EQ(ctl->ControlState(), 7);
    EXPECT_EQ(ctl->GroupOps().DeleteMode(), 1);
    EXPECT_TRUE(view.boxes.empty());

    ctl->OnEngineMessage(WM_PLAYER_ERROR, 0, -9);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, LoadUiString(MainText::JobFailed));
    EXPECT_EQ(view.boxes[0].buttons, MainView::Buttons::Ok);
    EXPECT_EQ(ctl->ControlState(), 3);
    EXPECT_FALSE(ctl->GroupOps().JobRunning());
    // One sum checks that all four modes are back at 0.
    EXPECT_EQ(ctl->GroupOps().DeleteMode() + ctl->GroupOps().UnlockMode() + ctl->GroupOps().RepairJob() +
                  ctl->GroupOps().KmlMode(),
              0);
    // State 7 had switched these off except Stop, so finding them on shows that the controls were
    // really given back after the job.
    for (int id : {MainCtl::Open, MainCtl::ToolBox, MainCtl::List, MainCtl::Grid, MainCtl::Stop})
        EXPECT_TRUE(view.IsControlEnabled(id)) << id;
}

TEST_F(MainControllerTest, SourceLostDrainsWaitingReportsOnceAndIgnoresANestedLoss)
{
    CardListed();
    int drains = 0;
    // The drain runs in the middle of handling the loss and delivers a second one, as a waiting
    // message could. Without protection against re-entry the handling would recurse and stop the
    // source again.
    view.onDrain = [&] {
        ++drains;
        // A second loss handled from inside the drain does nothing.
        ctl->OnEngineMessage(WM_SOURCE_LOST, 0, 0);
    };
    ctl->OnEngineMessage(WM_SOURCE_LOST, 0, 0);
    EXPECT_EQ(drains, 1);
    EXPECT_EQ(CountCalls("StopSource"), 1);
    EXPECT_EQ(ctl->ControlState(), 2);
    // The list counts as empty again, and the position slider goes back to 0 and is switched off,
    // since there is nothing left to move through.
    EXPECT_EQ(ctl->Recordings().LastFileIndx(), -1);
    EXPECT_EQ(ctl->Transport().Paused(), 1);
    EXPECT_FALSE(view.IsControlEnabled(MainCtl::PositionSlider));
    EXPECT_EQ(view.positionSlider.Pos(), 0);
}

TEST_F(MainControllerTest, SpeedsAndPause)
{
    CardListed();
    Playing();
    // The speed starts at index 4, so four steps reach 8 and the fifth changes nothing. The ten
    // slow steps below likewise end at 0 and not below it.
    for (int i = 0; i < 5; ++i) ctl->Transport().OnFastPlay();
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 8);
    EXPECT_FALSE(view.IsControlEnabled(MainCtl::Snapshot));
    EXPECT_EQ(engine.calls.back(), "SetSpeed 8");
    for (int i = 0; i < 10; ++i) ctl->Transport().OnSlowPlay();
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 0);
    // One step below the starting speed, so a single fast step returns to index 4, where snapshots
    // are allowed again.
    PartState::SpeedIndex(ctl->Transport()) = 3;
    ctl->Transport().OnFastPlay();
    EXPECT_TRUE(view.IsControlEnabled(MainCtl::Snapshot));

    // Paused: neither changes anything.
    PartState::SpeedIndex(ctl->Transport()) = 7;
    // Pausing drops the faster speed back to index 4 and redraws the frame. The button then shows
    // Play, the action that the next press will take.
    ctl->Transport().OnPause();
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 4);
    EXPECT_EQ(CallsFrom("Pause"), (std::vector<std::string>{"Pause", "SetSpeed 4", "RedrawVideo"}));
    EXPECT_EQ(view.bitmaps[MainCtl::PausePlay], MainBitmap::Play);
    EXPECT_EQ(view.tooltips[MainCtl::PausePlay], LoadUiString(MainText::Play));
    engine.calls.clear();
    ctl->Transport().OnFastPlay();
    ctl->Transport().OnSlowPlay();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 4);

    // Resuming is a plain Play: the speed was already reset by the pause and is not sent again.
    ctl->Transport().OnPause();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(view.bitmaps[MainCtl::PausePlay], MainBitmap::Pause);
    EXPECT_EQ(view.tooltips[MainCtl::PausePlay], LoadUiString(MainText::Pause));
}

TEST_F(MainControllerTest, ControlStateTable)
{
    using namespace MainCtl;
    const std::vector<int> all = {Open,   PausePlay, Stop, Snapshot, Save,   Slow,    Fast, Delete,
                                  Unlock, Repair,    Kml,  Rotate,   Repeat, ToolBox, List, Grid};
    // 'u' unchanged, '1' on, '0' off; in the order of `all`.
    struct Case {
        int state;
        const char* fromOn;
        const char* fromOff;
    };
    // Each position in a string belongs to the control at that position in the list. A 1 from on
    // together with a 0 from off means the state leaves that control alone: state 2 does so for
    // ToolBox, List and Grid, and state 10 also for Save, Delete and Repair. State 7 fixes all of
    // them, with Stop the only one on.
    const Case cases[] = {
        {0, "1000000000000111", "1000000000000000"},  {2, "1000000000000111", "0000000000000000"},
        {3, "1111111111111111", "0111111111111000"},  {7, "0010000000000000", "0010000000000000"},
        {10, "1111111111111111", "1111011010111000"},
    };
    Started();
    for (const Case& c : cases) {
        // Both starting points are needed, since one run alone cannot tell a control that is
        // switched on from one that is left on.
        for (bool startOn : {true, false}) {
            for (int id : all) view.enabled[id] = startOn;
            ctl->SetControlState(c.state);
            EXPECT_EQ(ctl->ControlState(), c.state);
            std::string got;
            for (int id : all) got += view.IsControlEnabled(id) ? '1' : '0';
            EXPECT_EQ(got, startOn ? c.fromOn : c.fromOff)
                << "state " << c.state << (startOn ? " from on" : " from off");
        }
    }
}

TEST_F(MainControllerTest, SnapshotNames)
{
    struct Case {
        const char* typed;
        const char* existing;  // the file that exists, or nullptr
        bool asks;
    };
    // The question is asked about the name the file will really get. "/p/shot" becomes
    // "/p/shot.jpg", while "A.JPG" already has its extension, whatever its case. In "x.jpg.bak"
    // the ".jpg" is not at the end, so another is added, and a bare ".jpg" counts as a name
    // without an extension.
    const Case cases[] = {
        {"/p/shot", "/p/shot.jpg", true},
        {"/p/x.jpg.bak", "/p/x.jpg.bak.jpg", true},
        {"/p/x.jpg.bak", "/p/x.jpg.bak", false},
        {"/p/A.JPG", "/p/A.JPG", true},
        {"/p/A.JPG", "/p/A.JPG.jpg", false},
        {".jpg", ".jpg.jpg", true},
        // A ".jpg" in the folder's name is no extension of the file's.
        {"/p/фото.jpg архив/снимок", "/p/фото.jpg архив/снимок.jpg", true},
    };
    for (const Case& c : cases) {
        CardListed();
        // The one file the services report as existing; the overwrite question depends on it.
        services.files = {c.existing};
        view.savePath = c.typed;
        view.boxes.clear();
        ctl->Transport().OnSnapshot();
        EXPECT_EQ(view.boxes.size(), c.asks ? 1u : 0u) << c.typed;
        // The engine is handed the name exactly as typed, without the added extension, even where
        // the question was about the longer name.
        EXPECT_TRUE(Called(std::string("RequestSnapshot 0 0 255 ") + c.typed)) << c.typed;
    }
    // CardListed empties the view's log in each round, so these entries come from the last case.
    // The window is switched off before the file dialog opens.
    EXPECT_EQ(view.log[0], "window off");
    EXPECT_EQ(view.log[1], "SaveFileDialog Files(*.jpg)");

    // Cancel on the overwrite question: no request; playback resumes.
    CardListed();
    // Starts from playing so that the pause for the dialog and the resume after the cancel both
    // show up.
    Playing();
    services.files = {"/p/shot.jpg"};
    view.savePath = "/p/shot";
    view.boxAnswers = {MainView::kCancel};
    ctl->Transport().OnSnapshot();
    EXPECT_EQ(view.boxes.back().text, LoadUiString(MainText::Overwrite));
    EXPECT_EQ(CountCalls("RequestSnapshot"), 0);
    EXPECT_EQ(CallsFrom("Pause").front(), "Pause");
    EXPECT_TRUE(Called("Play"));
    EXPECT_EQ(ctl->Transport().Paused(), 0);
}

TEST_F(MainControllerTest, EnterIsConsumedAndEscapeLeavesFullScreenFirst)
{
    Started();
    // True means the key was used up here and goes no further. Escape is used up only while full
    // screen is on; otherwise it is passed on.
    EXPECT_TRUE(ctl->PreTranslateKey(MainController::Key::Enter));
    EXPECT_FALSE(ctl->PreTranslateKey(MainController::Key::Escape));
    EXPECT_FALSE(ctl->PreTranslateKey(MainController::Key::Other));
    ctl->SetFullScreenFlag(true);
    EXPECT_TRUE(ctl->PreTranslateKey(MainController::Key::Escape));
    EXPECT_EQ(view.log.back(), "LeaveFullScreen");
}

TEST_F(MainControllerTest, PositionSliderDragsAndTheVolumeSlider)
{
    CardListed();
    Playing();
    ctl->Transport().OnSliderDragStart(MainCtl::PositionSlider, 10);
    ctl->Transport().OnSliderDragStart(MainCtl::PositionSlider, 20);
    // The first move of a drag pauses playback, and later moves only seek. Pausing on each move
    // would lose the memory that playback was running before the drag.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Pause", "Seek 10", "Seek 20"}));
    EXPECT_EQ(ctl->Transport().SliderDrag(), 1);
    ctl->Transport().OnSliderRelease(MainCtl::PositionSlider, 25);
    // The release seeks to the final position before it resumes, so playback goes on from where
    // the thumb was let go.
    EXPECT_EQ(CallsFrom("Seek 25"), (std::vector<std::string>{"Seek 25", "Play"}));
    EXPECT_EQ(ctl->Transport().SliderDrag(), 0);
    EXPECT_EQ(ctl->Transport().Paused(), 0);

    // A drag that starts paused stays paused.
    CardListed();
    ctl->Transport().OnSliderDragStart(MainCtl::PositionSlider, 5);
    ctl->Transport().OnSliderRelease(MainCtl::PositionSlider, 6);
    // No Pause and no Play in the log: the drag remembers that nothing was playing and leaves it
    // so.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Seek 5", "Seek 6"}));
    EXPECT_EQ(ctl->Transport().Paused(), 1);

    // The volume: nothing while nothing is listed on a card; a file takes it.
    CardListed();
    // A card with an empty list ignores both sliders. The same empty list does not hold back the
    // volume once the source is a file.
    PartState::LastFileIndx(ctl->Recordings()) = -1;
    ctl->Transport().OnSliderRelease(MainCtl::VolumeSlider, 3);
    ctl->Transport().OnSliderDragStart(MainCtl::PositionSlider, 3);
    EXPECT_TRUE(engine.calls.empty());
    ctl->Source().m_chSourceKind = 'F';
    ctl->Transport().OnSliderRelease(MainCtl::VolumeSlider, 3);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetVolume 3"}));
}

// Reports already on their way when the user moves the thumb: one handled
// before the first move puts the thumb at the play position; the move puts
// it back where the user holds it, and the later ones leave it there.
TEST_F(MainControllerTest, ReportsAroundTheFirstSliderMoveLeaveTheThumbWithTheUser)
{
    CardListed();
    Playing();
    ctl->Transport().OnPositionRange(1800);
    ctl->Transport().OnPlayPosition(12);
    EXPECT_EQ(view.positionSlider.Pos(), 12);
    view.positionSlider.SetPos(5);  // the user's move, before the window hears of it
    // This report comes before the controller knows of the drag, so it still moves the thumb, from
    // 5 to 13.
    ctl->Transport().OnPlayPosition(13);
    // The handler puts the thumb back to the 5 it is given and marks the drag, which is why report
    // 14 no longer moves it.
    ctl->Transport().OnSliderDragStart(MainCtl::PositionSlider, 5);
    EXPECT_EQ(view.positionSlider.Pos(), 5);
    ctl->Transport().OnPlayPosition(14);
    EXPECT_EQ(view.positionSlider.Pos(), 5);
    ctl->Transport().OnSliderRelease(MainCtl::PositionSlider, view.positionSlider.Pos());
    // One Seek 5 comes from the drag and one from the release. Had report 13 or 14 won, the second
    // would carry the wrong position.
    EXPECT_EQ(CallsFrom("Pause"), (std::vector<std::string>{"Pause", "Seek 5", "Seek 5", "Play"}));
}

TEST_F(MainControllerTest, ViewSizeChanges)
{
    CardListed();
    ctl->OnSkinButton(MainCtl::SmallView);  // the shown view
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "Relayout"), 0);

    Playing();
    // A speed other than the usual 4 shows that the pause around a layout change is not the user's
    // pause, which would reset the speed. No SetSpeed is logged either.
    PartState::SpeedIndex(ctl->Transport()) = 6;
    view.log.clear();
    ctl->OnSkinButton(MainCtl::LargeView);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Pause", "Play"}));
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "Relayout"), 1);
    EXPECT_EQ(ctl->LayoutMode(), 0);
    EXPECT_EQ(ctl->PrevLayoutMode(), 2);
    EXPECT_EQ(ctl->Transport().SpeedIndex(), 6);
    // The marker for a pause made by the layout change must be cleared again once playback has
    // resumed.
    EXPECT_EQ(ctl->Transport().PauseForLayout(), 0);
    EXPECT_EQ(ctl->Transport().Paused(), 0);

    // Full screen is left before the layout: the display would stay a
    // window of its own under the main window.
    ctl->SetFullScreenFlag(true);
    view.log.clear();
    ctl->OnSkinButton(MainCtl::SmallView);
    const auto leave = std::find(view.log.begin(), view.log.end(), "LeaveFullScreen");
    ASSERT_NE(leave, view.log.end());
    // Leaving full screen must be logged ahead of the new layout; both entries are in the view's
    // log, so their positions can be compared.
    EXPECT_LT(leave, std::find(view.log.begin(), view.log.end(), "Relayout"));
    EXPECT_EQ(ctl->LayoutMode(), 2);
}

// On each screen, with the views that fit as the layout answers them: the
// skin's double click from each view, and the large-view button (the
// largest view that fits at or below the large one) from each view.
// Changing to the view shown changes nothing.
TEST_F(MainControllerTest, ViewSwitchesTakeTheLargestViewThatFits)
{
    struct Case {
        LayoutSize screen;
        LayoutSize available;  // 0 x 0: the whole screen
        // Indexed by the view shown before the click. On 1280 x 800 the row {1, 2, 1} switches
        // between views 1 and 2 and brings view 0 to 1; a row {0, 1, 2} means that a double click
        // changes nothing.
        int doubleClickFrom[3];
        // Indexed the same way. The target depends on the screen alone, so the three numbers in a
        // row are equal. With 736 instead of 768 usable pixels in height, the 1366 wide screen
        // falls from view 1 to view 2.
        int largeButtonFrom[3];
    } cases[] = {
        {{1024, 768}, {}, {0, 1, 2}, {2, 2, 2}},          {{1280, 720}, {}, {0, 1, 2}, {2, 2, 2}},
        {{1280, 800}, {}, {1, 2, 1}, {1, 1, 1}},          {{1366, 768}, {}, {1, 2, 1}, {1, 1, 1}},
        {{1366, 768}, {1366, 736}, {0, 1, 2}, {2, 2, 2}}, {{1440, 900}, {}, {2, 0, 0}, {0, 0, 0}},
        {{1280, 1024}, {}, {2, 0, 0}, {0, 0, 0}},         {{1920, 1080}, {}, {2, 0, 0}, {0, 0, 0}},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " available " << c.available);
        layout_test::FakeMainWindow window(c.screen, c.available.width > 0 ? std::optional<LayoutSize>(c.available)
                                                                           : std::nullopt);
        window.SetUp();
        // The answers come from the layout code for this screen and are copied into the view, so
        // the controller decides on the sizes the layout really uses.
        for (int mode = 0; mode < 3; ++mode) view.viewFits[static_cast<size_t>(mode)] = window.layout.ViewFits(mode);
        for (int from = 0; from < 3; ++from) {
            SCOPED_TRACE(testing::Message() << "from mode " << from);
            for (bool button : {false, true}) {
                // Sets the starting view directly, without a layout change, so that a Relayout in
                // the log belongs to the click below.
                PartState::LayoutMode(*ctl) = from;
                view.log.clear();
                if (button)
                    ctl->OnSkinButton(MainCtl::LargeView);
                else
                    ctl->SwitchView();
                const int to = button ? c.largeButtonFrom[from] : c.doubleClickFrom[from];
                EXPECT_EQ(ctl->LayoutMode(), to) << (button ? "large button" : "double click");
                // A click that ends in the view already shown must not lay the window out again.
                EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "Relayout"), to == from ? 0 : 1);
            }
        }
    }
}

TEST_F(MainControllerTest, StopWhileAJobRunsStopsOnlyTheJob)
{
    CardListed();
    Playing();
    PartState::SetJobRunning(ctl->GroupOps(), 1);
    ctl->Transport().OnStop();
    // The first Stop ends the job and leaves playback alone, as the paused flag below confirms.
    // With no job left, the second one resets the speed and stops the player.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"StopSource"}));
    EXPECT_FALSE(ctl->GroupOps().JobRunning());
    EXPECT_EQ(ctl->Transport().Paused(), 0);

    engine.calls.clear();
    PartState::SpeedIndex(ctl->Transport()) = 6;
    ctl->Transport().OnStop();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "Stop"}));
    EXPECT_EQ(ctl->Transport().Paused(), 1);
}

TEST_F(MainControllerTest, RepeatKeepsThePlayState)
{
    for (bool playing : {true, false}) {
        CardListed();
        if (playing) Playing();
        // The current file number counts from 1 and the player's range from 0, so file 3 becomes
        // the range 2 to 2.
        PartState::CurFileIndx(ctl->Recordings()) = 3;
        ctl->OnSkinButton(MainCtl::Repeat);
        EXPECT_TRUE(Called("SetPlayRange 2 2"));
        // The tooltip names what the next press will do, so it offers to turn repeat off while
        // repeat is on.
        EXPECT_EQ(view.tooltips[MainCtl::Repeat], LoadUiString(MainText::OffRepeat));
        // Setting or clearing the range must neither start a paused player nor leave a playing one
        // stopped; both starting states are run for this.
        EXPECT_EQ(engine.playing, playing);
        ctl->OnSkinButton(MainCtl::Repeat);
        EXPECT_TRUE(Called("SetPlayRange -1 -1"));
        EXPECT_EQ(view.tooltips[MainCtl::Repeat], LoadUiString(MainText::OnRepeat));
        EXPECT_EQ(engine.playing, playing);
        EXPECT_EQ(ctl->Transport().Paused(), playing ? 0 : 1);
    }
}

// The colour window opens at the window's bottom-right corner where that
// lies on the screen's work area, else clear of the window's skin buttons
// (here the right group of the bottom row), with the frame a window manager
// puts around it; once it is framed anew it is placed again.
TEST_F(MainControllerTest, ColourWindowOpensBesideTheButtons)
{
    const LayoutRect smallScreen = LayoutRect::FromXYWH(0, 0, 1024, 768);
    const LayoutRect centred = LayoutRect::FromXYWH(44, 72, 936, 625);
    // First row: the window's right edge is 64 + 936 = 1000 and its bottom 75 + 625 = 700, so a
    // window of 190 x 160 opens at 1000, 700 - 160 = 540. On the small screen 980 + 190 passes
    // 1024, so it moves to 1024 - 190 = 834 and above the buttons, 665 - 160 = 505. A frame of one
    // pixel shifts each by 1. With an empty screen area the corner is taken unchecked: 1500, 1125
    // - 160 = 965.
    const struct {
        LayoutRect window, screen;
        LayoutMargins frame;
        const char* opened;
    } cases[] = {
        {LayoutRect::FromXYWH(64, 75, 936, 625), LayoutRect::FromXYWH(0, 0, 1280, 1024), {}, "1000 540"},
        {LayoutRect::FromXYWH(64, 75, 936, 625), LayoutRect::FromXYWH(0, 0, 1280, 1024), {1, 20, 1, 1}, "1001 539"},
        {centred, smallScreen, {}, "834 505"},
        {centred, smallScreen, {1, 20, 1, 1}, "833 504"},
        {LayoutRect::FromXYWH(564, 500, 936, 625), LayoutRect{}, {}, "1500 965"},
    };
    CardListed();
    view.skinButtons = {LayoutRect::FromXYWH(772, 665, 192, 24)};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " on " << c.screen);
        view.windowRect = c.window;
        view.screenArea = c.screen;
        view.colorAdjustFrame = c.frame;
        ctl->OnSkinButton(MainCtl::ColorAdjust);
        EXPECT_EQ(view.log.back(), std::string("OpenColorAdjust ") + c.opened + " 190 160");
        // The same button closes the window, so the next case opens it anew and does not merely
        // close it.
        ctl->OnSkinButton(MainCtl::ColorAdjust);
    }

    // Framed once open: placed again for its frame; closed, left alone.
    view.windowRect = centred;
    view.screenArea = smallScreen;
    view.colorAdjustFrame = {};
    ctl->OnSkinButton(MainCtl::ColorAdjust);
    // The frame becomes known only after opening, as with a window manager that adds it late. The
    // move ends at the place the window would have had if the frame had been known from the start.
    view.colorAdjustFrame = {1, 20, 1, 1};
    ctl->OnColorAdjustFramed();
    EXPECT_EQ(view.log.back(), "MoveColorAdjust 833 504");
    ctl->OnSkinButton(MainCtl::ColorAdjust);
    // The window is closed by now, so the notice must have no effect and the close stays the last
    // entry.
    ctl->OnColorAdjustFramed();
    EXPECT_EQ(view.log.back(), "CloseColorAdjust");

    // An open window is relabelled after a language change; a closed one is not.
    auto relabelled = [&] { return std::count(view.log.begin(), view.log.end(), "ColorAdjustTexts"); };
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(relabelled(), 0);
    ctl->OnSkinButton(MainCtl::ColorAdjust);
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(relabelled(), 1);
}

TEST_F(MainControllerTest, ColourWindowToolBoxAndUnits)
{
    CardListed();
    ctl->OnSkinButton(MainCtl::ColorAdjust);
    EXPECT_EQ(view.log.back(), "OpenColorAdjust 1000 540 190 160");
    ctl->OnSkinButton(MainCtl::ColorAdjust);
    EXPECT_EQ(view.log.back(), "CloseColorAdjust");

    // Stands for a tool box that has rewritten the card. The listed recordings can no longer be
    // relied on, so the source is stopped and only opening anew is offered.
    view.toolBoxRewrote = true;
    ctl->OnCommand(MainCtl::ToolBox);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"StopSource"}));
    EXPECT_TRUE(view.IsControlEnabled(MainCtl::Open));
    for (int id : {MainCtl::PausePlay, MainCtl::Stop, MainCtl::Snapshot, MainCtl::Save, MainCtl::Slow, MainCtl::Fast})
        EXPECT_FALSE(view.IsControlEnabled(id)) << id;

    // Each unit button hides itself and shows the other, so one place in the window works as a
    // switch between the two units.
    ctl->OnSkinButton(MainCtl::SpeedKmh);
    EXPECT_EQ(ctl->Panels().SpeedMph(), 1);
    EXPECT_FALSE(view.shown[MainCtl::SpeedKmh]);
    EXPECT_TRUE(view.shown[MainCtl::SpeedMph]);
    ctl->OnSkinButton(MainCtl::SpeedMph);
    EXPECT_EQ(ctl->Panels().SpeedMph(), 0);
    EXPECT_TRUE(view.shown[MainCtl::SpeedKmh]);
}

TEST_F(MainControllerTest, LanguageChangeRelabelsAndRefillsOnlyAnOpenAcceptedSource)
{
    CardListed();
    SetUiLangId(1031);
    // With the password not accepted, the columns get their new texts, but the list is not filled
    // again and its last index stays 3.
    PartState::PasswordOk(ctl->Sources()) = 0;
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(view.columns[0], LoadUiString(MainText::ColumnId));
    EXPECT_EQ(view.columns[4], LoadUiString(MainText::ColumnEstimateSize));
    EXPECT_EQ(ctl->Recordings().LastFileIndx(), 3);

    PartState::PasswordOk(ctl->Sources()) = 1;
    // Five loaded files and five entries to read make a refill visible: the last index goes from 3
    // to 4.
    PartState::LoadedFiles(ctl->Sources()) = 5;
    engine.fileInfos.resize(5);
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(view.log.back(), "focus 1034");
    EXPECT_EQ(ctl->Recordings().LastFileIndx(), 4);  // the player's five entries listed again

    engine.deviceOpen = false;
    // Put back to 3 so that a refill would show. With the device closed, the index must stay as
    // set here.
    PartState::LastFileIndx(ctl->Recordings()) = 3;
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(ctl->Recordings().LastFileIndx(), 3);
}

// A snapshot that wrote no file is reported in a warning box that names the
// file: the reason in the UI's language where the program has a text for
// it, otherwise the system's own words.
TEST_F(MainControllerTest, FailedSnapshotShowsItsReasonAndFile)
{
    CardListed();
    const std::string name = "/p/фото/shot.jpg";
    // The first four errors have a text of the program's own. A name that is too long falls back
    // to the system's wording inside an English sentence, and 0, where no reason is known, gives
    // that sentence without one.
    const struct {
        int error;
        std::string reason;
    } cases[] = {
        {ENOSPC, LoadUiString(353)},  // "Make sure the disk capacity is adequate !!"
        {EROFS, LoadUiString(328)},   // "Please make sure your SD Card is UNLocked !!"
        {EPERM, LoadUiString(357)},   // "No Privilege, ..."
        {ENOENT, LoadUiString(355)},  // "File not found"
        {ENAMETOOLONG, "The snapshot could not be written: File name too long."},
        {0, "The snapshot could not be written."},
    };
    for (const auto& c : cases) {
        view.boxes.clear();
        const SnapshotFailure failure{name, c.error};  // the report's payload, borrowed by the handler
        // The message carries the address of a local object, which is valid because the box is
        // shown before this call returns.
        ctl->OnEngineMessage(WM_SNAPSHOT_FAILED, 0, reinterpret_cast<intptr_t>(&failure));
        ASSERT_EQ(view.boxes.size(), 1u) << c.error;
        EXPECT_EQ(view.boxes[0].text, c.reason + "\n\n" + name);
        EXPECT_EQ(view.boxes[0].caption, LoadUiString(MainText::Warning));
        EXPECT_EQ(view.boxes[0].icon, MainView::Icon::Exclamation);
        EXPECT_EQ(view.boxes[0].buttons, MainView::Buttons::Ok);
    }
    // In the UI's language where it has the text.
    SetUiLangId(1049);
    view.boxes.clear();
    const SnapshotFailure full{name, ENOSPC};
    ctl->OnEngineMessage(WM_SNAPSHOT_FAILED, 0, reinterpret_cast<intptr_t>(&full));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, LoadUiString(353) + "\n\n" + name);
    // Shows that the text really differs from the English one; otherwise the check above would
    // also pass with a text that was never translated.
    EXPECT_NE(LoadUiString(353), "Make sure the disk capacity is adequate !!");
    SetUiLangId(1033);

    // A long name wraps in the box: a break chance (U+200B) after every 32
    // bytes of a run without '/', never inside a letter; the path is whole
    // without them.
    const std::string zwsp = "\xE2\x80\x8B";
    const std::string longName = "/p/" + std::string(31, 'n') + "я" + std::string(40, 'n') + ".jpg";
    // The 31 letters and the two bytes of "я" make 33, so the first break waits until the letter
    // is complete. Of the following 40 letters, 32 fill the next stretch, and the remaining 8 with
    // ".jpg" are too short to need another break.
    EXPECT_EQ(TransportPart::WithBreakChances(longName),
              "/p/" + std::string(31, 'n') + "я" + zwsp + std::string(32, 'n') + zwsp + std::string(8, 'n') + ".jpg");
    // No part between slashes reaches 32 bytes here, so the name comes back unchanged, which is
    // why the box texts above could be compared with the plain name.
    EXPECT_EQ(TransportPart::WithBreakChances(name), name);
}
