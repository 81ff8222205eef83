// Drive listing of the source choice over scripted and real drive tables,
// the device query and the registration of a card source.
#include "ui/logic/RawDriveLister.h"
#include "ui/logic/SourceDriveList.h"
#include "ui/logic/ZtEngineForwarder.h"

#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/CardImageDriveTable.h"
#include "platform/RawDevice.h"

#include <gtest/gtest.h>

#include "ui/SourceFakes.h"

using Kind = DriveLister::Kind;

TEST(SourceDriveListTest, KeepsRemovableAndRamDisksButA)
{
    FakeDriveLister lister;
    lister.drives = {
        {"A:\\", Kind::Removable}, {"B:\\", Kind::RamDisk}, {"C:\\", Kind::Fixed},   {"D:\\", Kind::CdRom},
        {"E:\\", Kind::Removable}, {"F:\\", Kind::Remote},  {"G:\\", Kind::RamDisk}, {"H:\\", Kind::Unknown},
    };
    SourceDriveList list(lister);
    // The expected return is 1 although three drives are kept, so it must not be read as a count.
    EXPECT_EQ(list.EnumerateDrives(), 1);
    const std::vector<SourceDrive> expected = {{1, "B:\\"}, {1, "E:\\"}, {1, "G:\\"}};
    EXPECT_EQ(list.AllDrives(), expected);
    EXPECT_EQ(list.UsableDrives(), expected);

    // A later listing replaces the earlier one; none listed leaves both empty.
    lister.drives = {{"A:\\", Kind::RamDisk}};
    list.EnumerateDrives();
    EXPECT_TRUE(list.AllDrives().empty());
    lister.drives = {{"E:\\", Kind::Removable}};
    list.EnumerateDrives();
    lister.drives.clear();
    list.EnumerateDrives();
    EXPECT_TRUE(list.UsableDrives().empty());
}

TEST(SourceDriveListTest, DeviceQueryAndPaths)
{
    FakeDriveLister lister;
    lister.devices = {{'E', 3, 1}};
    SourceDriveList list(lister);
    // The outputs start at -7, which neither query reports, so the checks after the failed query
    // for D show that it wrote nothing.
    int device = -7, partition = -7;
    EXPECT_EQ(list.QueryStorageDeviceNumber('D', &device, &partition), 0);
    EXPECT_EQ(device, -7);
    EXPECT_EQ(partition, -7);
    EXPECT_EQ(list.QueryStorageDeviceNumber('E', &device, &partition), 1);
    EXPECT_EQ(device, 3);
    EXPECT_EQ(partition, 1);
    // Without the C++ escapes the path reads \\.\E: and has no trailing backslash; with one,
    // Windows would take it for the root directory instead of the volume.
    EXPECT_EQ(SourceDriveList::VolumePath('E'), "\\\\.\\E:");
    EXPECT_EQ(SourceDriveList::CardAddress(12), "vix5://12");
}

TEST(SourceDriveListTest, AddCardSourceCreatesTheControlOnce)
{
    FakeZtEngine engine;
    SourceState owner;
    // The slot is both input and output: it picks the control on entry and comes back one higher
    // after a registration.
    int slot = 0;
    SourceDriveList::AddCardSource(engine, owner, &slot, "vix5://2");
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(owner.m_nSourceCount, 1);
    EXPECT_EQ(owner.m_pCtrl[0], engine.Token(0));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"CreateCtrl", "OpenSource 0 vix5://2"}));

    // The slot holds a control: no second one.
    engine.calls.clear();
    // Going back to slot 0 meets the control made above. The count still rises to 2, because it
    // follows the registrations and not the controls.
    slot = 0;
    SourceDriveList::AddCardSource(engine, owner, &slot, "vix5://3");
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"OpenSource 0 vix5://3"}));
    EXPECT_EQ(owner.m_nSourceCount, 2);

    // No control can be made: nothing happens.
    FakeZtEngine failing;
    failing.createFails = true;
    SourceState empty;
    slot = 0;
    SourceDriveList::AddCardSource(failing, empty, &slot, "vix5://2");
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(empty.m_nSourceCount, 0);
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"CreateCtrl"}));
    // A slot equal to kControlCount is refused, so the count stays at the 2 reached above.
    slot = static_cast<int>(SourceState::kControlCount);
    SourceDriveList::AddCardSource(engine, owner, &slot, "vix5://2");
    EXPECT_EQ(owner.m_nSourceCount, 2);
}

TEST(SourceDriveListTest, SourcePathsAreCutAtTheirLength)
{
    SourceState state;
    state.AddSourcePath(std::string(300, 'x'));
    std::string accented;
    // Each round adds one character of two bytes in UTF-8, 600 bytes in all. The limit counts
    // characters: a cut at 255 bytes would split the 128th one.
    for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";
    state.AddSourcePath(accented);
    EXPECT_EQ(state.m_sourcePaths[0].size(), 255u);
    EXPECT_EQ(state.m_sourcePaths[1].size(), 510u);  // 255 two-byte characters
}

// The real lister over the drive table: a card image named in
// VELKOR_CARD_IMAGES, in a system without removable disks.
TEST(SourceDriveListTest, CardImageOfTheDriveTableWithTheRealEngine)
{
    CardImageDriveTable table("sourcedrives-image");

    RawDriveLister lister;
    SourceDriveList list(lister);
    list.EnumerateDrives();
    ASSERT_EQ(list.UsableDrives(), (std::vector<SourceDrive>{{1, "D:\\"}}));
    // The expected drive number is looked up here, so the test does not depend on how the table
    // numbers its drives.
    velkor::RawVolumeInfo info;
    ASSERT_TRUE(velkor::RawDevice::FindVolume('D', &info));
    int device = -1, partition = -1;
    ASSERT_EQ(list.QueryStorageDeviceNumber('D', &device, &partition), 1);
    EXPECT_EQ(device, info.driveNumber);
    EXPECT_EQ(partition, 0);
    EXPECT_EQ(list.QueryStorageDeviceNumber('E', &device, &partition), 0);

    ZtEngineForwarder engine;
    SourceState owner;
    int slot = 0;
    SourceDriveList::AddCardSource(engine, owner, &slot, SourceDriveList::CardAddress(device));
    // An assertion that stops the test, since the next line goes through this pointer.
    ASSERT_NE(owner.m_pCtrl[0], nullptr);
    EXPECT_EQ(owner.m_pCtrl[0]->GetCardFlag(), 1);
    EXPECT_EQ(owner.m_nSourceCount, 1);
    // The control came from the real engine and is still held by the owner, so the test destroys
    // it itself.
    ZT_DestroyCtrl(owner.m_pCtrl[0]);
}
