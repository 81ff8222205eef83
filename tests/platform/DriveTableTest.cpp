/*
 * Builds an imitation sysfs tree out of plain files and checks which disks and volumes a
 * DriveTable reports from it, with which drive numbers, letters and sizes. Each test starts from
 * the same set of disks made in SetUp, then may change the tree or the environment variable
 * between queries on one table, which shows what the table reads afresh and what it remembers. The
 * variable belongs to the whole process, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DriveTable.h"

namespace fs = std::filesystem;
using velkor::DriveTable;
using velkor::RawVolumeInfo;

namespace {

// Creates missing parent directories first, so a deep path such as block/sdb/sdb1/size can be
// written in one call. An existing file is overwritten, and the newline matches how sysfs
// attributes end.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// A sysfs tree of block devices as the kernel shows them.
class DriveTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        // The test name in the path keeps tests apart when they run in parallel processes.
        m_root = fs::path(tmp ? tmp : "/tmp") /
                 ("drivetable-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // TearDown leaves the tree on disk, so disks from an earlier run have to go before new
        // ones are made.
        fs::remove_all(m_root);
        m_sys = m_root / "sys";
        m_dev = m_root / "dev";
        fs::create_directories(m_sys / "block");
        fs::create_directories(m_dev);

        Disk("sda", 0, 1000000, {"sda1", "sda2"});  // fixed disk with partitions
        // The partitions are created in reverse order, yet the tests expect sdb1 before sdb2.
        Disk("sdb", 1, 2048, {"sdb2", "sdb1"});     // card reader, card with two partitions
        Disk("sdc", 1, 4096, {});                   // card without partition table
        Disk("sdd", 1, 0, {});                      // empty card reader slot
        Disk("sr0", 1, 100, {});                    // optical drive
        Disk("loop0", 0, 100, {});
        Disk("mmcblk0", 0, 8192, {"mmcblk0p1"});  // SD card on an mmc host
        WriteText(m_sys / "block/mmcblk0/device/type", "SD");
        Disk("mmcblk1", 0, 8192, {"mmcblk1p1"});  // soldered eMMC storage
        WriteText(m_sys / "block/mmcblk1/device/type", "MMC");
        Disk("mmcblk1boot0", 0, 64, {});
        unsetenv(kVar);
    }

    void TearDown() override { unsetenv(kVar); }

    // sectors counts units of 512 bytes, so 2048 stands for 1048576 bytes. Only the sysfs side is
    // written: no node appears under m_dev. The partition number is the last character of its
    // name, which limits names to one-digit partitions.
    void Disk(const std::string& name, int removable, uint64_t sectors, std::vector<std::string> parts)
    {
        fs::path dir = m_sys / "block" / name;
        WriteText(dir / "removable", std::to_string(removable));
        WriteText(dir / "size", std::to_string(sectors));
        fs::create_directories(dir / "queue");
        for (const auto& p : parts) {
            WriteText(dir / p / "partition", p.substr(p.size() - 1));
            // Differs from the size of every disk here, so a diskSize taken from the partition
            // would fail the checks.
            WriteText(dir / p / "size", "10");
        }
    }

    std::string Dev(const std::string& name) const { return (m_dev / name).string(); }

    static constexpr const char* kVar = "VELKOR_CARD_IMAGES";  // the name the program reads
    fs::path m_root, m_sys, m_dev;
};

TEST_F(DriveTableTest, ListsRemovableDisksAndSdCardsWithLettersInOrder)
{
    DriveTable table(m_sys.string(), m_dev.string(), kVar);

    auto disks = table.Disks();
    // Nine disks exist and three qualify. mmcblk0 and mmcblk1 both say removable 0 and have the
    // same size, so only device/type separates the SD card from the soldered storage.
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[0].name, "sdb");
    EXPECT_EQ(disks[0].driveNumber, 0);
    EXPECT_EQ(disks[0].size, 2048u * 512);
    EXPECT_EQ(disks[1].name, "sdc");
    EXPECT_EQ(disks[1].driveNumber, 1);
    EXPECT_EQ(disks[2].name, "mmcblk0");
    EXPECT_EQ(disks[2].driveNumber, 2);

    // A card without partitions is expected as one volume with partition number 0 whose volume
    // node is the disk node itself, as for sdc.
    struct Expected {
        char letter;
        const char* volume;
        const char* disk;
        int drive, partition;
        uint64_t size;
    } expected[] = {
        {'D', "sdb1", "sdb", 0, 1, 2048u * 512},
        {'E', "sdb2", "sdb", 0, 2, 2048u * 512},
        {'F', "sdc", "sdc", 1, 0, 4096u * 512},
        {'G', "mmcblk0p1", "mmcblk0", 2, 1, 8192u * 512},
    };
    auto volumes = table.Volumes();
    ASSERT_EQ(volumes.size(), std::size(expected));
    for (size_t i = 0; i < volumes.size(); ++i) {
        SCOPED_TRACE(expected[i].letter);
        EXPECT_EQ(volumes[i].letter, expected[i].letter);
        EXPECT_EQ(volumes[i].volumeNode, Dev(expected[i].volume));
        EXPECT_EQ(volumes[i].diskNode, Dev(expected[i].disk));
        EXPECT_EQ(volumes[i].driveNumber, expected[i].drive);
        EXPECT_EQ(volumes[i].partitionNumber, expected[i].partition);
        EXPECT_EQ(volumes[i].diskSize, expected[i].size);
        EXPECT_FALSE(volumes[i].isImage);

        RawVolumeInfo byLetter;
        ASSERT_TRUE(table.FindVolume(expected[i].letter, &byLetter));
        EXPECT_EQ(byLetter.driveNumber, expected[i].drive);
        EXPECT_EQ(byLetter.partitionNumber, expected[i].partition);
        EXPECT_EQ(byLetter.diskSize, expected[i].size);
    }

    RawVolumeInfo none;
    // Four volumes fill D to G, so C and H are the letters just outside the range.
    EXPECT_FALSE(table.FindVolume('C', &none));
    EXPECT_FALSE(table.FindVolume('H', &none));
    for (const auto& v : volumes) EXPECT_EQ(v.diskNode.find("sda"), std::string::npos) << v.diskNode;
}

TEST_F(DriveTableTest, CardImageFromEnvironmentIsOneWholeDiskVolume)
{
    fs::path image = m_root / "card.img";
    {
        std::ofstream out(image, std::ios::binary);
        // Writing one byte at the last offset gives a file of exactly 3145728 bytes without
        // writing the rest.
        out.seekp(3 * 1024 * 1024 - 1);
        out.put('\0');
    }
    // No variable name is passed, so this also checks that the default name equals kVar.
    DriveTable table(m_sys.string(), m_dev.string());
    EXPECT_EQ(table.Volumes().size(), 4u);

    // Set at run time: the next query sees it. Missing files are skipped.
    std::string list = (m_root / "missing.img").string() + ":" + image.string() + ":";
    // The list holds a missing file, the image and an empty entry after the last colon. Only the
    // image counts, so it gets H and number 3, right behind G and 2.
    setenv(kVar, list.c_str(), 1);
    RawVolumeInfo v;
    ASSERT_TRUE(table.FindVolume('H', &v));
    EXPECT_TRUE(v.isImage);
    EXPECT_EQ(v.driveNumber, 3);
    EXPECT_EQ(v.partitionNumber, 0);
    EXPECT_EQ(v.diskSize, 3u * 1024 * 1024);
    EXPECT_EQ(v.volumeNode, image.string());
    EXPECT_EQ(v.diskNode, image.string());

    DriveTable::Disk disk;
    ASSERT_TRUE(table.FindDisk(3, &disk));
    EXPECT_TRUE(disk.isImage);
    EXPECT_EQ(disk.node, image.string());

    unsetenv(kVar);
    EXPECT_FALSE(table.FindVolume('H', &v));
    EXPECT_FALSE(table.FindDisk(3, &disk));
}

TEST_F(DriveTableTest, NumbersAndLettersStayWithTheirDisks)
{
    DriveTable table(m_sys.string(), m_dev.string(), kVar);
    ASSERT_EQ(table.Volumes().size(), 4u);

    // The card in sdc is pulled: its letter is freed, the others keep theirs.
    fs::remove_all(m_sys / "block/sdc");
    auto volumes = table.Volumes();
    ASSERT_EQ(volumes.size(), 3u);
    // The SD card is now third in the list but keeps G; a letter worked out from its position
    // would be F.
    EXPECT_EQ(volumes[2].letter, 'G');
    EXPECT_EQ(volumes[2].driveNumber, 2);
    DriveTable::Disk disk;
    EXPECT_FALSE(table.FindDisk(1, &disk));

    // A new card takes the free letter and a number never used before.
    Disk("sde", 1, 4096, {});
    RawVolumeInfo v;
    ASSERT_TRUE(table.FindVolume('F', &v));
    EXPECT_EQ(v.volumeNode, Dev("sde"));
    // Numbers 0 to 2 were given to sdb, sdc and mmcblk0. Number 1 stays reserved for sdc while it
    // is absent, so sde gets 3.
    EXPECT_EQ(v.driveNumber, 3);

    // The first card comes back in its old slot: same number again.
    Disk("sdc", 1, 4096, {});
    // sde holds F by now, so the returning sdc gets the next free letter, H. Its number is bound
    // to the disk name and its letter is not.
    ASSERT_TRUE(table.FindVolume('H', &v));
    EXPECT_EQ(v.volumeNode, Dev("sdc"));
    EXPECT_EQ(v.driveNumber, 1);
}

}  // namespace
