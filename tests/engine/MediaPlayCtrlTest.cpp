// The file player: loads of folders, paths, single files and the card with
// their rules, sorting and grouping, the list cursor, the event-to-message
// mapping and a group playing from file to file, on saved recordings written
// by the player's own disk codec and on a card image.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "card/TDiskSystem.h"
#include "engine/CAudioRender.h"
#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/PlayerRig.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/SavedRecordingBuilder.h"

namespace {

namespace fs = std::filesystem;

// 2017-03-05 14:30:00 (card time) and seconds after it.
std::array<uint8_t, 6> At(uint32_t seconds)
{
    uint8_t t[6] = {17, 3, 5, 14, 30, 0};
    RecordingCardBuilder::AddSeconds(t, seconds);
    return {t[0], t[1], t[2], t[3], t[4], t[5]};
}

SavedRecordingSpec Saved(uint32_t startOffset, uint16_t group = 0, uint8_t resolution = 1)
{
    SavedRecordingSpec spec;
    spec.header = SavedRecordingBuilder::Header(At(startOffset), group, resolution);
    return spec;
}

std::string WriteSaved(const std::string& path, const SavedRecordingSpec& spec)
{
    EXPECT_TRUE(SavedRecordingBuilder::Write(path, spec)) << path;
    return path;
}

uint64_t FileBytes(const std::string& path) { return fs::file_size(path); }

std::string Base(const std::string& path) { return fs::path(path).filename().string(); }

std::vector<std::string> Bases(MediaPlayCtrl& p)
{
    std::vector<std::string> out;
    for (const auto& f : p.GetFileList()) out.push_back(Base(f));
    return out;
}

std::vector<const ZTFileInfo*> Entries(MediaPlayCtrl& p)
{
    std::vector<const ZTFileInfo*> out;
    int index = -1;
    for (const ZTFileInfo* e = p.GetFirstFileInfo(&index); e; e = p.GetNextFileInfo(e)) out.push_back(e);
    return out;
}

// A player whose play-control hooks a test may call.
class ProbePlayer : public MediaPlayCtrl {
public:
    using MediaPlayCtrl::MediaPlayCtrl;
    using MediaPlayCtrl::OnEvent;
};

PlayerRig::Factory Probe()
{
    return [](ZTCtrl* ctrl) { return std::make_unique<ProbePlayer>(ctrl); };
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override { PlayerRig::SetUpProcess(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// A folder of saved files that exercises every disk load rule:
//   b.AVI     good, earliest (upper-case extension)
//   a.avi     good, 20 s later, group key 7 in its record
//   old.avi   a 35-byte record: left out with the "Old" line
//   wide.avi  resolution code 5: left out silently
//   bare.avi  no record: left out with the "doesn't have" line
//   notes.txt and the folder dir.avi are not candidates
struct RuleFolder {
    std::string dir = PlayerRig::Folder("rules");
    std::string a, b, old, wide, bare;
    RuleFolder()
    {
        b = WriteSaved(dir + "/b.AVI", Saved(0));
        a = WriteSaved(dir + "/a.avi", Saved(20, 7));
        SavedRecordingSpec o = Saved(5);
        o.headerBytes = 35;
        old = WriteSaved(dir + "/old.avi", o);
        wide = WriteSaved(dir + "/wide.avi", Saved(6, 0, 5));
        SavedRecordingSpec n = Saved(7);
        n.headerBytes = 0;
        bare = WriteSaved(dir + "/bare.avi", n);
        fs::copy_file(b, dir + "/notes.txt");
        fs::create_directories(dir + "/dir.avi");
    }
};

TEST(MediaPlayCtrlTest, FolderLoadKeepsOnlyFilesWithAUsableRecord)
{
    RuleFolder f;
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    testing::internal::CaptureStderr();
    ASSERT_EQ(p.LoadFileList(f.dir.c_str()), 2);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Bases(p), (std::vector<std::string>{"b.AVI", "a.avi"}));
    EXPECT_NE(err.find("MediaPlayCtrl::LoadFileList - " + f.old + " is Old ZT AVI Header Format \n"),
              std::string::npos);
    EXPECT_NE(err.find("MediaPlayCtrl::LoadFileList - " + f.bare + " doesn't have ZT AVI header \n"),
              std::string::npos);
    EXPECT_EQ(err.find(f.wide), std::string::npos);
    EXPECT_EQ(err.find("notes.txt"), std::string::npos);

    const auto e = Entries(p);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1]->path, f.a);
    EXPECT_EQ(e[1]->group, 0);  // disk list loads do not take the record's group key
    EXPECT_EQ(e[1]->resolution, 1);
    EXPECT_EQ(e[1]->totalFrames, 10u);
    const auto t20 = At(20);
    EXPECT_EQ(std::vector<uint8_t>(e[1]->startTime, e[1]->startTime + 6), std::vector<uint8_t>(t20.begin(), t20.end()));
    EXPECT_EQ(e[1]->Size(), FileBytes(f.a));
    EXPECT_EQ(e[1]->lockFlags, 0);
    EXPECT_EQ(std::string(e[1]->name, 8), "PICT0001");
    // The play list follows the file list; nothing is open.
    EXPECT_EQ(p.GetListCount(), 2);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_TRUE(rig.log.Records().empty());

    // A folder without recordings empties the file list but keeps the play list.
    EXPECT_EQ(p.LoadFileList(PlayerRig::Folder("empty").c_str()), 0);
    EXPECT_EQ(p.GetFirstFileInfo(nullptr), nullptr);
    EXPECT_EQ(p.GetListCount(), 2);
}

TEST(MediaPlayCtrlTest, PathListRules)
{
    RuleFolder f;
    const std::string other = PlayerRig::Folder("paths");
    const std::string readOnly = other + "/ro.avi";
    fs::copy_file(f.a, readOnly);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // A file of more than 4 GiB: its size in bytes and in MiB take 64 bits.
    const std::string big = other + "/big.avi";
    fs::copy_file(f.b, big);
    const uint64_t bigBytes = (4ull << 30) + (3ull << 20) + 123;
    const bool haveBig = ::truncate(big.c_str(), off_t(bigBytes)) == 0;
    fs::create_directories(other + "/my.folder");
    WriteSaved(other + "/bare", Saved(1));  // no '/', '\' or '.': a file

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        std::vector<std::string> expected;  // base names in list order
    } cases[] = {
        {"a folder with a trailing slash", {f.dir + "/"}, {"b.AVI", "a.avi"}},
        {"a folder named without a dot", {f.dir}, {"b.AVI", "a.avi"}},
        {"a folder whose name has dots, without a trailing slash", {other + "/St. 2017.03"}, {"in.avi"}},
        {"a folder without recordings", {other + "/my.folder/"}, {}},
        {"a bare name is a file", {"bare"}, {"bare"}},
        {"a file named without a dot is a file", {other + "/bare"}, {"bare"}},
        {"files; missing, old and code-5 ones left out",
         {f.a, other + "/missing.avi", f.old, f.wide, readOnly, f.b},
         {"b.AVI", "a.avi", "ro.avi"}},
        {"nothing that exists", {other + "/missing.avi", other + "/my.folder"}, {}},
    };
    fs::copy_file(f.b, other + "/my.folder/inside.txt");
    fs::create_directories(other + "/St. 2017.03");
    fs::copy_file(f.b, other + "/St. 2017.03/in.avi");
    const fs::path cwd = fs::current_path();
    fs::current_path(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        MediaPlayCtrl& p = *rig.player;
        ASSERT_EQ(p.LoadFileList(std::vector<std::string>{f.b}), 1);  // a play list to keep or replace
        ASSERT_EQ(p.LoadFileList(c.paths), int(c.expected.size()));
        EXPECT_EQ(Bases(p), c.expected);
        // A load that keeps nothing leaves the play list alone.
        EXPECT_EQ(p.GetListCount(), c.expected.empty() ? 1 : int(c.expected.size()));
        for (const ZTFileInfo* e : Entries(p)) {
            EXPECT_EQ(e->lockFlags, e->path == readOnly ? 0x02 : 0x00) << e->path;
            EXPECT_EQ(e->Size(), FileBytes(e->path)) << e->path;
        }
    }
    fs::current_path(cwd);

    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    if (haveBig) {
        ASSERT_EQ(p.LoadFileList(std::vector<std::string>{big, f.a}), 2);
        const ZTFileInfo* e = Entries(p)[0];
        EXPECT_EQ(e->path, big);
        EXPECT_EQ(e->Size(), bigBytes);
        EXPECT_EQ(e->sizeHigh, 1u);
        EXPECT_EQ(e->sizeMiB, 4099);
        EXPECT_EQ(p.LoadFileList(other.c_str()), 2);  // big.avi and ro.avi; not bare nor my.folder
        EXPECT_EQ(Entries(p)[0]->Size(), bigBytes);
    }
    // Paths are a disk-source load.
    p.SetSourceType(MediaPlayCtrl::kSourceCard);
    EXPECT_EQ(p.LoadFileList(std::vector<std::string>{f.a}), 0);
    EXPECT_EQ(p.GetFirstFileInfo(nullptr), nullptr);
    ::unlink(big.c_str());
}

// One path is a folder when the file system has a directory there (through
// a link too); only a path that cannot be looked up is judged by its text.
TEST(MediaPlayCtrlTest, AFolderIsWhatTheFileSystemSays)
{
    const std::string dir = PlayerRig::Folder("is-folder");
    fs::create_directories(dir + "/Ст. Петербург 2017.03");
    WriteSaved(dir + "/recording", Saved(0));
    fs::create_directory_symlink(dir + "/Ст. Петербург 2017.03", dir + "/link.to.folder");
    struct Case {
        std::string path;
        bool folder;
    } cases[] = {
        {dir + "/Ст. Петербург 2017.03", true},
        {dir + "/Ст. Петербург 2017.03/", true},
        {dir + "/link.to.folder", true},
        {dir + "/recording", false},
        {dir + "/missing.d/", true},  // not there: a '/' before any '.'
        {dir + "/missing", true},
        {dir + "/missing.avi", false},
        {"bare", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaPlayCtrl::IsFolderPath(c.path), c.folder) << c.path;
}

// A folder is scanned whole, however long and whatever its characters,
// never as the shorter folder its first bytes name.
TEST(MediaPlayCtrlTest, AFolderIsScannedWhole)
{
    const std::string parent = PlayerRig::Folder("scan-whole") + "/Записи с камеры/行车记录 视频/";
    // A neighbour of 259 bytes, and a folder whose name begins with its name.
    std::string neighbour = parent + "Архив ";
    neighbour += std::string(259 - neighbour.size(), 'n');
    // 259 bytes that end inside the first "Ж".
    const std::string halfLetter = parent + std::string(258 - parent.size(), 'x');
    std::string deep = parent;
    while (deep.size() < 3000) deep += std::string(250, 'd') + "/";
    struct Case {
        std::string folder;
        std::string neighbour;  // a folder beside it named by its first bytes
    } cases[] = {
        {neighbour + " 档案 2017.03", neighbour},
        {halfLetter + "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", ""},
        {deep + "档案", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.folder.size()) + " bytes");
        ASSERT_GT(c.folder.size(), 260u);
        fs::create_directories(c.folder);
        WriteSaved(c.folder + "/own.avi", Saved(0));
        if (!c.neighbour.empty()) {
            fs::create_directories(c.neighbour);
            WriteSaved(c.neighbour + "/neighbour.avi", Saved(60));
        }
        for (const std::string& given : {c.folder, c.folder + "/"}) {
            std::vector<ListFileInfo> found;
            ASSERT_EQ(MediaPlayCtrl::ScanAviFolder(given, &found), 1);
            EXPECT_EQ(found[0].path, c.folder + "/own.avi");
        }
    }
}

TEST(MediaPlayCtrlTest, SingleFileLoad)
{
    RuleFolder f;
    struct Case {
        const char* what;
        std::string path;
        int expected;
        std::string line;  // expected debug line ("" none)
    } cases[] = {
        {"good", f.a, 1, ""},
        {"35-byte record", f.old, 0, "MediaPlayCtrl::LoadFile - " + f.old + " is Old ZT AVI Header Format \n"},
        {"resolution code 5", f.wide, 0, ""},
        {"no record", f.bare, 0, ""},
        {"missing", f.dir + "/missing.avi", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        MediaPlayCtrl& p = *rig.player;
        ASSERT_EQ(p.LoadFileList(f.dir.c_str()), 2);
        testing::internal::CaptureStderr();
        EXPECT_EQ(p.LoadFile(c.path), c.expected);
        const std::string err = testing::internal::GetCapturedStderr();
        if (!c.line.empty()) {
            EXPECT_NE(err.find(c.line), std::string::npos) << err;
        }
        EXPECT_EQ(err.find("MediaPlayCtrl::"), c.line.empty() ? std::string::npos : err.find(c.line));
        const auto e = Entries(p);
        ASSERT_EQ(e.size(), size_t(c.expected));
        if (c.expected == 0) {
            EXPECT_FALSE(p.IsOpen());
            continue;
        }
        EXPECT_EQ(e[0]->group, 7);  // the single-file load keeps the record's group key
        EXPECT_EQ(e[0]->Size(), FileBytes(f.a));
        // Opened at once, and the play list is this file alone.
        EXPECT_TRUE(p.IsOpen());
        EXPECT_EQ(p.GetListCount(), 1);
        EXPECT_EQ(rig.log.Count(WM_POSITION_RANGE), 1u);
        rig.log.Clear();
        ASSERT_EQ(p.PlayIndex(0), 0);
        ASSERT_EQ(rig.log.Of(WM_POSITION_RANGE).size(), 1u);
        EXPECT_EQ(rig.log.Of(WM_POSITION_RANGE)[0].lParam, 10);
    }
}

TEST(MediaPlayCtrlTest, BuildGroupsKeepsKeysTogetherInOrderOfTheirFirstFile)
{
    struct Case {
        std::vector<uint16_t> keys;
        std::vector<int> expected;  // original positions
    } cases[] = {
        {{2, 1, 2}, {0, 2, 1}},
        {{5, 5, 5}, {0, 1, 2}},
        {{3, 1, 3, 2, 1, 3}, {0, 2, 5, 1, 4, 3}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ZTFileInfo> list;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            ZTFileInfo e;
            e.group = c.keys[i];
            e.path = std::to_string(i);
            list.push_back(e);
        }
        MediaPlayCtrl::BuildGroups(list);
        std::vector<int> got;
        for (const auto& e : list) got.push_back(std::stoi(e.path));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(MediaPlayCtrlTest, ListThatKeepsNothingIsEmptyAndPlayIndexFails)
{
    const std::string dir = PlayerRig::Folder("nothing");
    SavedRecordingSpec o = Saved(0);
    o.headerBytes = 35;
    WriteSaved(dir + "/old.avi", o);
    WriteSaved(dir + "/wide.avi", Saved(1, 0, 5));
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    EXPECT_EQ(p.LoadFileList(dir.c_str()), 0);
    int index = 42;
    EXPECT_EQ(p.GetFirstFileInfo(&index), nullptr);
    EXPECT_EQ(index, 42);
    EXPECT_EQ(p.GetListCount(), 0);
    EXPECT_EQ(p.PlayIndex(0), -1);
    EXPECT_TRUE(rig.log.Records().empty());
}

TEST(MediaPlayCtrlTest, NextFileInfoWithAndWithoutTheCursor)
{
    const std::string dir = PlayerRig::Folder("cursor");
    for (int i = 0; i < 4; ++i) WriteSaved(dir + "/f" + std::to_string(i) + ".avi", Saved(10 * i));
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(dir.c_str()), 4);
    int index = -1;
    const ZTFileInfo* e0 = p.GetFirstFileInfo(&index);
    ASSERT_NE(e0, nullptr);
    EXPECT_EQ(index, 0);
    const ZTFileInfo* e1 = p.GetNextFileInfo(e0);  // the cursor stands on e0
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(Base(e1->path), "f1.avi");
    const ZTFileInfo* e2 = p.GetNextFileInfo(e1);
    ASSERT_NE(e2, nullptr);
    // Not at the cursor (now on e2): found by a search from the start.
    EXPECT_EQ(p.GetNextFileInfo(e0), e1);
    const ZTFileInfo* e3 = p.GetNextFileInfo(e2);
    ASSERT_NE(e3, nullptr);
    EXPECT_EQ(Base(e3->path), "f3.avi");
    EXPECT_EQ(p.GetNextFileInfo(e3), nullptr);
    ZTFileInfo stranger;
    EXPECT_EQ(p.GetNextFileInfo(&stranger), nullptr);
    EXPECT_EQ(p.GetNextFileInfo(nullptr), nullptr);
}

// The messages of each event, posted through the engine control.
TEST(MediaPlayCtrlTest, EventsToMessages)
{
    PlayerRig rig(Probe());
    auto& p = static_cast<ProbePlayer&>(*rig.player);
    struct Case {
        int code;
        int arg;
        std::vector<std::pair<uint32_t, intptr_t>> expected;
    } cases[] = {
        {PlayCtrl::kEventStreamInfo, 90, {{WM_POSITION_RANGE, 90}, {WM_POSITION_REDRAW, 0}, {WM_PLAY_POSITION, 0}}},
        {PlayCtrl::kEventListIndex, 2, {{WM_PLAY_NEXT, 2}}},
        {PlayCtrl::kEventListEnd, 0, {{WM_PLAY_ENDED, 0}}},
        {PlayCtrl::kEventPosition, 5, {{WM_PLAY_POSITION, 5}}},
        {PlayCtrl::kEventPosition, 0, {}},  // the frame already presented (none yet: 0)
        {PlayCtrl::kEventClosed, 0, {}},    // no G-sensor samples
        {PlayCtrl::kEventLoopStart, 0, {}},
        {PlayCtrl::kEventPaused, 0, {}},
        {PlayCtrl::kEventStopped, 0, {}},
        {PlayCtrl::kEventHandOver, 0, {}},
        {PlayCtrl::kEventSpeed, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        rig.log.Clear();
        int arg = c.arg;
        EXPECT_EQ(p.OnEvent(c.code, &arg), 0);
        std::vector<std::pair<uint32_t, intptr_t>> got;
        for (const auto& r : rig.log.Records()) {
            EXPECT_EQ(r.wParam, reinterpret_cast<uintptr_t>(&rig.ctrl));
            got.push_back({r.message, r.lParam});
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Event 7 at the frame already presented leaves the sound alone; at a new
// frame it stops the sound; so do pause, stop, the end and a speed other
// than normal.
TEST(MediaPlayCtrlTest, EventsThatStopTheSound)
{
    PlayerRig rig(Probe());
    auto& p = static_cast<ProbePlayer&>(*rig.player);
    CAudioRender& audio = ZTCtrl::AudioOutput();
    ASSERT_TRUE(audio.HasBuffer());
    std::vector<uint8_t> pcm(DSB8_NOTIFY_SIZE, 0);
    auto startSound = [&] {
        ASSERT_TRUE(audio.SetFormat(1 | (1u << 16), 8080, 16));
        _frame_t f;
        f.fdata = pcm.data();
        f.fsize = uint32_t(pcm.size());
        f.ftype = ft_imaadpcm;
        ASSERT_EQ(audio.Process(&f, nullptr), 0);
        ASSERT_TRUE(audio.IsPlaying());
    };
    struct Case {
        int code;
        int arg;
        bool stops;
    } cases[] = {
        {PlayCtrl::kEventPosition, 0, false}, {PlayCtrl::kEventPosition, 3, true},   {PlayCtrl::kEventSpeed, 4, false},
        {PlayCtrl::kEventSpeed, 5, true},     {PlayCtrl::kEventPaused, 0, true},     {PlayCtrl::kEventStopped, 0, true},
        {PlayCtrl::kEventListEnd, 0, true},   {PlayCtrl::kEventListIndex, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.arg);
        startSound();
        int arg = c.arg;
        p.OnEvent(c.code, &arg);
        EXPECT_EQ(audio.IsPlaying(), !c.stops);
    }
    audio.Stop();
}

// Three saved files with one group key, played from the first: one
// PLAY_NEXT per file change, then one PLAY_ENDED.
TEST(MediaPlayCtrlTest, GroupPlaysFromFileToFile)
{
    const std::string dir = PlayerRig::Folder("group");
    for (int i = 0; i < 3; ++i) {
        SavedRecordingSpec s = Saved(60 * i);
        s.gsensor = {{0, 100, 200, 300}};
        WriteSaved(dir + "/rec" + std::to_string(i) + ".avi", s);
    }
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(dir.c_str()), 3);
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 30000));
    rig.log.WaitQuiet(300, 3000);

    const auto next = rig.log.Of(WM_PLAY_NEXT);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].lParam, 1);
    EXPECT_EQ(next[1].lParam, 2);
    EXPECT_EQ(rig.log.Count(WM_PLAY_ENDED), 1u);
    const std::vector<uint32_t> order =
        rig.log.Ids({WM_PLAY_POSITION, WM_GPS_SAMPLE, WM_GPS_CLEAR, WM_POSITION_REDRAW, WM_EVENT_MARK});
    const std::vector<uint32_t> expected = {
        WM_GSENSOR_HEADER, WM_GSENSOR_DATA,   WM_POSITION_RANGE,                                   // PlayIndex(0)
        WM_GSENSOR_HEADER, WM_GSENSOR_HEADER, WM_GSENSOR_DATA,   WM_POSITION_RANGE, WM_PLAY_NEXT,  // file 1
        WM_GSENSOR_HEADER, WM_GSENSOR_HEADER, WM_GSENSOR_DATA,   WM_POSITION_RANGE, WM_PLAY_NEXT,  // file 2
        WM_PLAY_ENDED};
    EXPECT_EQ(order, expected);
    // The frames presented were reported.
    EXPECT_GE(rig.log.Count(WM_PLAY_POSITION), 15u);
    EXPECT_EQ(p.GetListIndex(), 2);
    EXPECT_FALSE(p.IsPlaying());
    // A file change ends the samples of the file before: its header count 0.
    const auto headers = rig.log.Of(WM_GSENSOR_HEADER);
    ASSERT_EQ(headers.size(), 5u);
    EXPECT_EQ(headers[1].gsHeader->size, 0u);
    EXPECT_EQ(headers[2].gsHeader->size, 8u);
}

// A user block behind an audio chunk marks its second: the first frame
// presented at or after it reports the mark, once.
TEST(MediaPlayCtrlTest, UserBlocksMarkTheirSecond)
{
    const std::string dir = PlayerRig::Folder("marks");
    SavedRecordingSpec s = Saved(0);
    s.seconds = 3;
    s.userBlocks = {{1, {1, 2, 3, 4}}, {2, {5, 6}}};
    const std::string path = WriteSaved(dir + "/marks.avi", s);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(std::vector<std::string>{path}), 1);
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 30000));
    const auto records = rig.log.Records();
    std::vector<intptr_t> marks, framesBefore;
    intptr_t lastFrame = -1;
    for (const auto& r : records) {
        if (r.message == WM_PLAY_POSITION) lastFrame = r.lParam;
        if (r.message == WM_EVENT_MARK) {
            marks.push_back(r.lParam);
            framesBefore.push_back(lastFrame);
        }
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NE(marks[0], 0);
    EXPECT_NE(marks[1], 0);
    // Each mark comes with the frame of its second (frame 10 or 20; the
    // video output reports a frame after the player has checked its marks),
    // or a little later when the sound was read after the frames.
    EXPECT_GE(framesBefore[0], 9);
    EXPECT_LT(framesBefore[0], 20);
    EXPECT_GE(framesBefore[1], 19);
}

// Map points of a range of files through the map codec; a file that does
// not open gives none, and the working entry carries over between files.
TEST(MediaPlayCtrlTest, MapPointsOfARangeSkipAFileThatDoesNotOpen)
{
    const std::string dir = PlayerRig::Folder("kml");
    using B = RecordingFileBuilder;
    SavedRecordingSpec s0 = Saved(0), s1 = Saved(10), s2 = Saved(20);
    s0.gps = {B::Fix(0, 'A', 2233, 5000, 4, 'N', 11402, 1234, 4, 'E', 10, 5, 1, 90),
              B::Fix(5, 'B', 22, 5, 1, 'N', 114, 25, 2, 'E', 30, 0, 0, 180)};
    s1.gps = {B::Fix(0, 'A', 4000, 0, 0, 'S', 100, 0, 0, 'W', 0, 0, 0, 0)};
    s2.gps = {B::Fix(3, 'X', 1, 1, 1, 'N', 1, 1, 1, 'E', 1, 1, 1, 1),  // unknown: repeats the last fix
              B::Fix(4, 'V', 0, 0, 0, 'N', 0, 0, 0, 'E', 0, 0, 0, 0)};
    WriteSaved(dir + "/k0.avi", s0);
    const std::string second = WriteSaved(dir + "/k1.avi", s1);
    WriteSaved(dir + "/k2.avi", s2);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(dir.c_str()), 3);
    ASSERT_EQ(::unlink(second.c_str()), 0);

    const std::vector<_GpsValEntry> points = p.KMLByGroup(0, 3);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[0].lat, 22.5583333, 1e-6);
    EXPECT_NEAR(points[0].speed, 19.446, 1e-9);
    EXPECT_NEAR(points[1].lat, 22.5, 1e-12);
    EXPECT_NEAR(points[1].lng, 114.25, 1e-12);
    EXPECT_EQ(points[2].index, 5u);  // the 'X' record repeats file 0's last entry
    EXPECT_NEAR(points[2].lng, 114.25, 1e-12);
    EXPECT_EQ(points[3].index, 4u);
    EXPECT_EQ(points[3].valid, 0);
    EXPECT_NEAR(points[3].lat, 22.5, 1e-12);

    EXPECT_TRUE(p.KMLByGroup(0, 0).empty());
    EXPECT_TRUE(p.KMLByGroup(1, 1).empty());   // the missing file alone
    EXPECT_EQ(p.KMLByGroup(2, 5).size(), 2u);  // entries past the list give nothing
    EXPECT_TRUE(p.KMLByGroup(0x7FFFFFFF, 2).empty());

    // The map codec serves one thread at a time: a range waits while a
    // job holds it.
    ZTAVICodecInstance* held = p.OpenKmlCodec(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(p.OpenKmlCodec(0), held);  // the holder may reopen it
    std::atomic<bool> done{false};
    size_t count = 0;
    std::thread other([&] {
        count = p.KMLByGroup(0, 1).size();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    p.CloseKmlCodec(held);
    other.join();
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(p.OpenKmlCodec(5), nullptr);
    std::thread([&] {
        ZTAVICodecInstance* c = p.OpenKmlCodec(2);
        EXPECT_NE(c, nullptr);
        p.CloseKmlCodec(c);
    }).join();
}

// ---------------------------------------------------------------- the card

class CardPlayerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TDiskSystem::Global().CloseAll();
        TDiskSystem::Global().CloseDevice();
        unsetenv("VELKOR_CARD_IMAGES");
        if (!m_image.empty()) ::unlink(m_image.c_str());
    }

    // Saves the card and opens it as the card volume.
    void Open(const RecordingCardBuilder& card)
    {
        m_image = ScratchPath("player_card_" + std::to_string(::getpid()) + ".img");
        ASSERT_TRUE(card.Save(m_image));
        setenv("VELKOR_CARD_IMAGES", m_image.c_str(), 1);
        const char letter = CardImageBuilder::LetterOfImage(m_image);
        ASSERT_NE(letter, 0);
        ASSERT_EQ(TDiskSystem::Global().Init(letter), 0);
    }

    std::string m_image;
};

RecordingSpec CardSpec(uint32_t startOffset, uint8_t group, uint32_t width = 640, uint32_t height = 480)
{
    RecordingSpec s;
    s.width = width;
    s.height = height;
    s.fps = 5;
    s.seconds = 1;
    const auto t = At(startOffset);
    std::copy(t.begin(), t.end(), s.startTime);
    s.group = group;
    return s;
}

// Groups 2, 1, 2 in time order list as 2, 2, 1; equal start times keep
// the directory order; a blank file is left out with its line; a 1280 x 480
// recording (code 5) stays.
TEST_F(CardPlayerTest, CardListIsSortedGroupedAndPlays)
{
    using B = RecordingFileBuilder;
    RecordingCardBuilder card;
    RecordingSpec first = CardSpec(0, 2);
    first.gps = {B::Fix(0, 'A', 2233, 5000, 4, 'N', 11402, 1234, 4, 'E', 10, 5, 1, 45)};
    first.gsensor = {{0, 100, 100, 100}, {5, 600, -20000, -1}};
    first.calibration[0] = 20;
    first.calibration[1] = 0;
    first.calibration[2] = 3;
    ASSERT_EQ(card.AddRecording(CardSpec(20, 2), 0x08), 0);       // PICT0001
    ASSERT_EQ(card.AddRecording(first), 1);                       // PICT0002
    ASSERT_EQ(card.AddRecording(CardSpec(10, 1), 0x02), 2);       // PICT0003
    ASSERT_EQ(card.AddBlankFile(), 3);                            // PICT0004
    ASSERT_EQ(card.AddRecording(CardSpec(30, 3, 1280, 480)), 4);  // PICT0005
    ASSERT_EQ(card.AddRecording(CardSpec(30, 3)), 5);             // PICT0006, same time
    Open(card);

    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    p.SetSourceType(MediaPlayCtrl::kSourceCard);
    testing::internal::CaptureStderr();
    ASSERT_EQ(p.LoadFileList(nullptr), 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MediaPlayCtrl::LoadFileList - PICT0004 is not ZT AVI format \n"), std::string::npos);

    EXPECT_EQ(p.GetFileList(), (std::vector<std::string>{"PICT0002", "PICT0001", "PICT0003", "PICT0005", "PICT0006"}));
    const auto e = Entries(p);
    ASSERT_EQ(e.size(), 5u);
    const uint16_t groups[] = {2, 2, 1, 3, 3};
    const uint8_t sequence[] = {1, 0, 2, 4, 5};  // the card volume's list positions
    const uint8_t locks[] = {0, 0x08, 0x02, 0, 0};
    const uint8_t resolution[] = {2, 2, 2, 5, 2};
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i]->group, groups[i]);
        EXPECT_EQ(e[i]->sequence, sequence[i]);
        EXPECT_EQ(e[i]->lockFlags, locks[i]);
        EXPECT_EQ(e[i]->resolution, resolution[i]);
        EXPECT_EQ(e[i]->totalFrames, 5u);
        EXPECT_EQ(e[i]->Size(), 0x8000000u);
        EXPECT_EQ(e[i]->name[0], 0);
    }
    EXPECT_EQ(p.GetListCount(), 5);

    // Opening the first file: the G-sensor header and samples, then range,
    // redraw and position 0; the first frame carries the card's GPS fix.
    ASSERT_EQ(p.PlayIndex(0), 0);
    const std::vector<uint32_t> ids = rig.log.Ids({WM_GPS_SAMPLE, WM_GPS_CLEAR});
    const std::vector<uint32_t> expected = {WM_GSENSOR_HEADER,  WM_GSENSOR_DATA,  WM_POSITION_RANGE,
                                            WM_POSITION_REDRAW, WM_PLAY_POSITION, WM_PLAY_POSITION};
    EXPECT_EQ(ids, expected);
    const auto records = rig.log.Records();
    ASSERT_EQ(records.size(), 7u);
    ASSERT_TRUE(records[0].gsHeader.has_value());
    EXPECT_EQ(records[0].gsHeader->size, 16u);
    EXPECT_EQ(records[0].gsHeader->x, 20);
    EXPECT_EQ(records[0].gsHeader->z, 3);
    ASSERT_EQ(records[1].gsSamples.size(), 2u);
    EXPECT_EQ(records[1].gsSamples[0].x, 200);  // factor 2.0
    EXPECT_EQ(records[1].gsSamples[0].y, 100);  // factor 1.0
    EXPECT_EQ(records[1].gsSamples[0].z, 114);  // 1.15 x 100, truncated
    EXPECT_EQ(records[1].gsSamples[1].frameIndex, 5);
    EXPECT_EQ(records[1].gsSamples[1].x, 1024);  // 1200, clamped
    EXPECT_EQ(records[1].gsSamples[1].y, -1024);
    EXPECT_EQ(records[2].lParam, 5);  // total frames
    EXPECT_EQ(records[4].lParam, 0);
    const auto gps = rig.log.Of(WM_GPS_SAMPLE);
    ASSERT_EQ(gps.size(), 1u);
    EXPECT_NEAR(gps[0].gps->lat, 22.5583333, 1e-6);
    EXPECT_NEAR(gps[0].gps->lng, 114.03539, 1e-6);
    EXPECT_NEAR(gps[0].gps->speed, 19.446, 1e-9);
    EXPECT_EQ(gps[0].gps->heading, 45);
    EXPECT_EQ(p.GetStartTime(), 1488724200);  // 2017-03-05 14:30:00 UTC

    // The last group (the code-5 recording, then its twin) plays through.
    rig.log.Clear();
    ASSERT_EQ(p.PlayIndex(3), 0);
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 30000));
    const auto next = rig.log.Of(WM_PLAY_NEXT);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].lParam, 4);
    EXPECT_EQ(rig.log.Count(WM_PLAY_ENDED), 1u);
    EXPECT_GT(rig.window1.PresentCount(), 5);

    // One card recording: listed without being opened, sizes 0.
    ASSERT_TRUE(p.Stop() == 0 && p.Close() == 0);
    rig.log.Clear();
    ASSERT_EQ(p.LoadFile("PICT0005"), 1);
    EXPECT_EQ(p.GetFileList(), std::vector<std::string>{"PICT0005"});
    const ZTFileInfo* one = p.GetFirstFileInfo(nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->resolution, 5);
    EXPECT_EQ(one->group, 3);
    EXPECT_EQ(one->Size(), 0u);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(rig.log.Count(WM_POSITION_RANGE), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.LoadFile("PICT0004"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PICT0004 is not ZT AVI format \n"), std::string::npos);
    EXPECT_EQ(p.GetFirstFileInfo(nullptr), nullptr);
}

// Equal start times keep the directory order, however many there are.
TEST_F(CardPlayerTest, EqualStartTimesKeepTheDirectoryOrder)
{
    RecordingCardBuilder card;
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        RecordingSpec s = CardSpec(i % 3 == 0 ? 0 : 60, 1);
        ASSERT_EQ(card.AddRecording(s), i);
        if (i % 3 == 0) names.push_back(RecordingCardBuilder::FileName(i));
    }
    for (int i = 0; i < 24; ++i)
        if (i % 3 != 0) names.push_back(RecordingCardBuilder::FileName(i));
    Open(card);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    p.SetSourceType(MediaPlayCtrl::kSourceCard);
    ASSERT_EQ(p.LoadFileList(nullptr), 24);
    EXPECT_EQ(p.GetFileList(), names);
}

}  // namespace
