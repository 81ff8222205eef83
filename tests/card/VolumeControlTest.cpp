// The volume operations around a card rewrite: which mounts belong to a
// card, and that image files need nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures/ScratchPath.h"
#include "platform/VolumeControl.h"

using velkor::VolumeControl;

namespace {

// The tests match mounts to a card, run the volume operations on an image file and under an
// observer, and check the program's own path. MountPointsOnDisk gets sample mountinfo text and a
// parentOf function, so no real mount table is needed. A mount belongs to the card when its device
// number is the disk's own, like 179:0, or has that disk as parent, like 179:1 and 179:2; 179:8
// has neither.
TEST(VolumeControl, MountPointsOfTheCardAndItsPartitions)
{
    const std::string mountinfo = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                  "40 22 179:1 / /media/user/CARD rw,nosuid shared:20 - vfat /dev/mmcblk0p1 rw\n"
                                  "41 22 179:0 / /mnt/whole\\040card rw - vfat /dev/mmcblk0 rw\n"
                                  "42 40 179:2 / /media/user/CARD/inner rw - vfat /dev/mmcblk0p2 rw\n"
                                  "43 22 179:8 / /media/other rw - vfat /dev/mmcblk1 rw\n"
                                  "44 22 0:21 / /proc rw - proc proc rw\n"
                                  "bad line\n";
    auto parentOf = [](const std::string& dev) -> std::string {
        if (dev == "179:1" || dev == "179:2") return "179:0";
        if (dev == "8:2") return "8:0";
        return {};
    };
    // The inner mount has to come before /media/user/CARD, since a mount point can't normally be
    // unmounted while another is mounted inside it. The \040 in the text is mountinfo's escape for
    // a space.
    const std::vector<std::string> points = VolumeControl::MountPointsOnDisk(mountinfo, "179:0", parentOf);
    // Innermost (latest) first.
    const std::vector<std::string> want{"/media/user/CARD/inner", "/mnt/whole card", "/media/user/CARD"};
    EXPECT_EQ(points, want);
    EXPECT_TRUE(VolumeControl::MountPointsOnDisk(mountinfo, "179:16", parentOf).empty());
}

TEST(VolumeControl, ImageFilesNeedNothing)
{
    velkor::RawVolumeInfo image;
    image.isImage = true;
    image.diskNode = ScratchPath("volume-control.img");
    EXPECT_TRUE(VolumeControl::UnmountCard(image));
    EXPECT_TRUE(VolumeControl::RereadPartitions(image));
    EXPECT_TRUE(VolumeControl::Eject(image));
}

TEST(VolumeControl, ObserverReceivesTheOperations)
{
    std::vector<VolumeControl::Operation> seen;
    // While this observer is set, its result is what the three operations return, here false.
    auto previous = VolumeControl::SetObserver([&seen](VolumeControl::Operation op, const velkor::RawVolumeInfo&) {
        seen.push_back(op);
        return false;
    });
    velkor::RawVolumeInfo card;
    card.diskNode = "/dev/null-card";
    EXPECT_FALSE(VolumeControl::UnmountCard(card));
    EXPECT_FALSE(VolumeControl::RereadPartitions(card));
    EXPECT_FALSE(VolumeControl::Eject(card));
    // The observer is shared by the whole process, so later tests need the former one back.
    VolumeControl::SetObserver(previous);
    const std::vector<VolumeControl::Operation> want{
        VolumeControl::Operation::Unmount, VolumeControl::Operation::RereadPartitions, VolumeControl::Operation::Eject};
    EXPECT_EQ(seen, want);
}

TEST(VolumeControl, ExecutablePathIsThisProgram)
{
    const std::string path = VolumeControl::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Fails if the test program is built under another name.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "card_VolumeControlTest");
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
}

}  // namespace
