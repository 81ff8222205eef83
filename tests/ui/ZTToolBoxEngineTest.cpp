// The ToolBox's card tools over the real flat interface: the speed test on a
// card image answers the rates its result report carried, and leaves the
// card tools without a report target; calls without a control fail.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fixtures/CardImageBuilder.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "ui/SourceState.h"
#include "ui/ZTToolBoxEngine.h"

namespace {

struct Progress {
    static void Callback(void* user, int percent) { static_cast<Progress*>(user)->last = percent; }
    int last = -1;
};

TEST(ZTToolBoxEngine, SpeedTestAnswersTheRatesOfItsReport)
{
    const uint64_t cardBytes = 0x400001ull * 512;
    const std::string path = CardImageBuilder::ScratchPath("toolbox-speed.img");
    std::filesystem::remove(path);
    {
        std::ofstream create(path, std::ios::binary);
    }
    std::filesystem::resize_file(path, cardBytes);
    setenv("VELKOR_CARD_IMAGES", path.c_str(), 1);
    const char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);

    SourceState source;
    source.m_pCtrl[0] = ZT_CreateCtrl();
    ZTToolBoxEngine engine(source);
    Progress progress;
    int readRate = -1, writeRate = -1;
    EXPECT_EQ(
        engine.TestCardSpeed(std::string(1, letter) + ":\\", &Progress::Callback, &progress, &readRate, &writeRate), 0);
    EXPECT_GT(readRate, 0);
    EXPECT_GT(writeRate, 0);
    EXPECT_EQ(progress.last, 100);
    EXPECT_EQ(source.m_pCtrl[0]->DiskSystem().SpeedText(), CDiskSystem::FormatSpeedText(readRate, writeRate));

    EXPECT_EQ(engine.TestCardSpeed("Q:\\", nullptr, nullptr, &readRate, &writeRate), -1);
    EXPECT_EQ(engine.CheckCardPassword("Q:\\", ""), -1);
    ZT_DestroyCtrl(source.m_pCtrl[0]);
    unsetenv("VELKOR_CARD_IMAGES");
    std::filesystem::remove(path);

    SourceState none;
    ZTToolBoxEngine noControl(none);
    EXPECT_EQ(noControl.TestCardSpeed("D:\\", nullptr, nullptr, &readRate, &writeRate), -1);
    EXPECT_FALSE(noControl.RemoveCardFormat("D:\\", nullptr, nullptr));
}

}  // namespace
