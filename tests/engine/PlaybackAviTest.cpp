// The play engine over the real AVI reader, on files written to disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "card/DiskFileIO.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/NullAudioSink.h"
#include "fixtures/RecordingPlayer.h"
#include "fixtures/RecordingVideoOutput.h"
#include "media/AVIDec.h"

namespace {

using E = PlayCtrl;

// VELKOR_TEST_TMP, when set, replaces the system's temporary folder. An existing folder is reused,
// and nothing here deletes it.
std::string TempDir()
{
    const char* env = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path();
    dir /= "playback_avi";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A failed write is recorded but does not end the test; the path is returned all the same.
std::string WriteFile(const std::string& name, AviFileBuilder& builder)
{
    const std::string path = TempDir() + "/" + name;
    EXPECT_TRUE(ExternalChecker::WriteFile(path, builder.Build()));
    return path;
}

// Each decoder has its own file object, since the next recording is opened while the current one
// plays. Files are declared before the decoders, and the player last, so nothing outlives what it
// points to.
struct AviRig {
    DiskFileIO fileA, fileB;
    AVIDec a{&fileA}, b{&fileB};
    RecordingVideoOutput video;
    NullAudioSink audio;
    RecordingPlayer player{&video, &audio};
    AviRig() { player.SetCodecs(&a, &b); }
};

TEST(PlaybackAviTest, GroupOfRecordingsPlaysThroughAndSeeks)
{
    std::vector<ListFileInfo> list;
    for (int i = 0; i < 3; ++i) {
        AviFileBuilder builder;
        builder.Seconds(AviFileBuilder::Layout::VideoFirst, 2, 30, 600 + 10 * i, 4096);
        list.push_back({WriteFile("group" + std::to_string(i) + ".avi", builder), 1});
    }
    AviRig rig;
    RecordingPlayer& p = rig.player;
    p.SetPlayList(list);
    ASSERT_EQ(p.PlayIndex(0), 0);

    // Seek(45) while stopped on the recorder's layout: frame 30.
    p.ClearRecords();
    EXPECT_EQ(p.Seek(45), 30);
    ASSERT_FALSE(p.Events().empty());
    EXPECT_EQ(p.Events()[0].value, 30);
    EXPECT_EQ(p.Frames().back().frameIndex, 30u);
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);

    // Going back to frame 0 lets the first file play in full, and clearing afterwards keeps the
    // seek's events out of the sequence below.
    ASSERT_EQ(p.Seek(0), 0);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 30000));
    ASSERT_TRUE(p.WaitStopped(10000));
    std::vector<int> codes;
    for (int c : p.EventCodes())
        if (c != E::kEventPosition) codes.push_back(c);
    // Position events are left out because their number depends on timing. The run 9, 2, 1, 8, 10
    // appears twice, once for each change between the three files.
    const std::vector<int> expected = {3, 9, 2, 1, 8, 10, 9, 2, 1, 8, 10, 6};
    EXPECT_EQ(codes, expected);
    std::set<uint32_t> files;
    for (const auto& f : p.Frames()) files.insert(f.listIndex);
    EXPECT_EQ(files.size(), 3u);
    // The end of the list leaves the player as Stop does, paused on a frame 0.
    EXPECT_EQ(p.Frames().back().frameIndex, 0u);
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);
    EXPECT_EQ(p.StoreRefusals(), 0);
}

TEST(PlaybackAviTest, FrameLargerThanTheRoomIsSkipped)
{
    AviFileBuilder builder;
    for (uint32_t i = 0; i < 60; ++i) {
        // One byte over the room is the smallest size that must be skipped.
        const uint32_t size = i == 7 ? PlayCtrl::kVideoRoom + 1 : 800;
        builder.Video(AviFileBuilder::Payload(size, i));
        if (i % 30 == 29) builder.Audio(AviFileBuilder::Payload(4096, 0x10000 + i));
    }
    const std::string path = WriteFile("big.avi", builder);
    AviRig rig;
    RecordingPlayer& p = rig.player;
    p.SetPlayList({{path, 1}});
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000));
    ASSERT_TRUE(p.WaitStopped(10000));
    std::set<uint32_t> shown;
    for (const auto& f : p.Frames()) shown.insert(f.frameIndex);
    // The oversized frame costs only itself: 8 is still shown. The bound of 40 out of 60 leaves
    // room for frames dropped because they were late.
    EXPECT_EQ(shown.count(7), 0u);
    EXPECT_EQ(shown.count(8), 1u);
    EXPECT_GT(shown.size(), 40u);
}

}  // namespace
