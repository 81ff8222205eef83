// Listing a full card image through the Linux disk layer: the drive table is
// scanned once when the card opens, not once per card file, and a card file
// window refuses a node that no longer is the card the volume opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "card/TDiskFileIO.h"
#include "card/TDiskSystem.h"
#include "engine/MediaPlayCtrl.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/PlayerRig.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "platform/LinuxRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImageVariable = "VELKOR_LISTING_TEST_IMAGES";

RecordingSpec Tiny()
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 2;
    s.seconds = 1;
    return s;
}

}  // namespace

TEST(CardListingTest, OneDriveTableScanPerCardOpenAndWindowsCheckTheirNode)
{
    // Room for the 128 MiB head and 256 recording files of 128 MiB.
    CardImageBuilder::Options options;
    options.cardBytes = (2ull + 256) * 0x8000000ull;
    RecordingCardBuilder card(options);
    ASSERT_EQ(card.AddGroup(1, 256, Tiny()).size(), 256u);

    const std::string dir = ExternalChecker::ScratchDir("card-listing");
    fs::create_directories(dir + "/sys/block");
    fs::create_directories(dir + "/dev");
    const std::string image = dir + "/card.img";
    ASSERT_TRUE(card.Save(image));
    setenv(kImageVariable, image.c_str(), 1);

    velkor::LinuxRawDiskBackend backend(dir + "/sys", dir + "/dev", kImageVariable);
    velkor::ScopedRawDiskBackend scoped(backend);
    struct Release {
        ~Release()
        {
            TDiskSystem::Global().CloseAll();
            TDiskSystem::Global().CloseDevice();
            unsetenv(kImageVariable);
        }
    } release;

    const uint64_t before = backend.Table().RescanCount();
    ASSERT_EQ(TDiskSystem::Global().Init('D'), 0);
    PlayerRig rig;
    MediaPlayCtrl& player = *rig.player;
    player.SetSourceType(MediaPlayCtrl::kSourceCard);
    ASSERT_EQ(player.LoadFileList(nullptr), 256);
    EXPECT_EQ(backend.Table().RescanCount() - before, 1u);

    // The same file: a window opens. Another file put in its place (a new
    // inode under the same name): refused.
    {
        TDiskFileIO window;
        EXPECT_NE(window.Open("PICT0001", "rb"), nullptr);
    }
    const std::string other = image + ".other";
    ASSERT_TRUE(card.Save(other));
    ASSERT_EQ(std::rename(other.c_str(), image.c_str()), 0);
    TDiskFileIO window;
    EXPECT_EQ(window.Open("PICT0001", "rb"), nullptr);
    EXPECT_EQ(window.IsOpen(), 0);
    fs::remove(image);
}
