// The windows' engine over the real flat interface: the speed test on a
// card image answers the rates it measured (those of its text); calls
// without a control fail.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "ui/logic/ZtEngineForwarder.h"

namespace {

// The test passes its own object through the void* user argument; last starts at -1 so a callback
// that never ran differs from a report of 0 percent.
struct Progress {
    static void Callback(void* user, int percent) { static_cast<Progress*>(user)->last = percent; }
    int last = -1;
};

TEST(ZtEngineForwarder, SpeedTestAnswersTheRatesItMeasured)
{
    // 0x400001 * 512 = 2147484160, which is 2 GiB plus 512 bytes; the ull suffix keeps the product
    // from overflowing int.
    const uint64_t cardBytes = 0x400001ull * 512;
    const std::string path = ScratchPath("toolbox-speed.img");
    // Clears a leftover from an earlier run; a missing file is no error here.
    std::filesystem::remove(path);
    {
        std::ofstream create(path, std::ios::binary);
    }
    // resize_file needs an existing file, so the stream above creates an empty one and closes it
    // at the end of its scope.
    std::filesystem::resize_file(path, cardBytes);
    setenv("VELKOR_CARD_IMAGES", path.c_str(), 1);
    const char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);

    ZtEngineForwarder engine;
    ZTCtrl* ctrl = engine.CreateCtrl();
    Progress progress;
    int readRate = -1, writeRate = -1;
    const std::string root = std::string(1, letter) + ":\\";
    EXPECT_EQ(engine.TestCardSpeed(ctrl, root.c_str(), &Progress::Callback, &progress, &readRate, &writeRate), 0);
    EXPECT_GT(readRate, 0);
    EXPECT_GT(writeRate, 0);
    EXPECT_EQ(progress.last, 100);
    // Speeds vary by machine, so the expected text is built from the rates just returned.
    EXPECT_EQ(ctrl->DiskSystem().SpeedText(), CDiskSystem::FormatSpeedText(readRate, writeRate));

    // The control is still valid here, so the drive root alone has to cause the -1.
    EXPECT_EQ(engine.TestCardSpeed(ctrl, "Q:\\", nullptr, nullptr, &readRate, &writeRate), -1);
    EXPECT_EQ(engine.CheckCardPassword(ctrl, "Q:\\", ""), -1);
    ZT_DestroyCtrl(ctrl);
    unsetenv("VELKOR_CARD_IMAGES");
    std::filesystem::remove(path);

    EXPECT_EQ(engine.TestCardSpeed(nullptr, "D:\\", nullptr, nullptr, &readRate, &writeRate), -1);
    EXPECT_FALSE(engine.RemoveCardFormat(nullptr, "D:\\", nullptr, nullptr));
}

}  // namespace
