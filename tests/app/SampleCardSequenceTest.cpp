// The sample card as the player lists it: every recording's directory
// sequence number is its directory index, which the delete and unlock jobs
// check before they touch a file. The card is made by the sample card
// program of the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/TestFolder.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/ZTEngineRig.h"

namespace fs = std::filesystem;

TEST(SampleCardSequenceTest, EachRecordingsSequenceIsItsDirectoryIndex)
{
    const fs::path program = fs::absolute("../src/app/SampleCard");
    ASSERT_TRUE(fs::exists(program)) << program << " is built with the tree";
    const TestFolder dir("sample-card");
    const std::string image = (dir / "sample.img").string();
    ASSERT_EQ(std::system((program.string() + " '" + image + "'").c_str()), 0);
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);
    {
        ZTEngineRig::UseScratchDebugLog();
        ZTEngineRig rig;
        ZT_SetSourceType(rig.player, 2);
        ASSERT_EQ(ZT_OpenDrive(DrivePath('D').c_str(), ""), 0);
        const int count = ZT_LoadFileList(rig.player, nullptr);
        EXPECT_GE(count, 8);
        int seen = 0;
        for (const ZTFileInfo* info = ZT_GetFirstFileInfo(rig.player, nullptr); info != nullptr;
             info = ZT_GetNextFileInfo(rig.player, info)) {
            // "PICT0001" is directory index 0.
            const std::string name = fs::path(info->path).filename().string();
            ASSERT_EQ(name.substr(0, 4), "PICT") << name;
            EXPECT_EQ(info->sequence, std::stoi(name.substr(4)) - 1) << name;
            ++seen;
        }
        EXPECT_EQ(seen, count);
        ZT_Close(rig.player);
    }
    unsetenv("VELKOR_CARD_IMAGES");
}
