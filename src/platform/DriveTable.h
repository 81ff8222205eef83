// The table of physical drives and volumes the card code may reach.
//
// Physical drives are whole removable disks (sysfs "removable" = 1, or an SD
// card on an mmc host; never fixed disks) and the card image files named in
// the environment variable VELKOR_CARD_IMAGES (colon-separated paths; an
// image is one volume covering the whole disk). Each volume gets a drive
// letter from 'D' on: a partition node, or the whole disk when it has no
// partitions (a card formatted by this system has none).
//
// Drive numbers and letters stay with their disk and volume while the table
// lives: a number is never handed to another disk, a letter is freed when
// its volume goes away. Every query rescans (RescanCount counts them).
// Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RawVolumeInfo.h"

namespace velkor {

class DriveTable {
public:
    struct Disk {
        int driveNumber = -1;
        std::string name;   // kernel name ("sdb", "mmcblk0") or the image path
        std::string node;   // what to open
        uint64_t size = 0;  // bytes
        bool isImage = false;
    };

    explicit DriveTable(std::string sysfsRoot = "/sys", std::string devRoot = "/dev",
                        std::string imageVariable = "VELKOR_CARD_IMAGES");

    std::vector<Disk> Disks();
    std::vector<RawVolumeInfo> Volumes();  // in letter order
    bool FindVolume(char letter, RawVolumeInfo* info);
    bool FindDisk(int driveNumber, Disk* disk);
    // The volume of a letter and its disk, from one rescan.
    bool FindVolumeAndDisk(char letter, RawVolumeInfo* volume, Disk* disk);
    // Whether the block device of this kernel name is still a removable
    // disk (no rescan).
    bool IsCardDiskName(const std::string& name);
    uint64_t RescanCount() const { return m_rescans.load(); }

private:
    struct Scan {
        std::vector<Disk> disks;
        std::vector<RawVolumeInfo> volumes;
    };

    Scan Rescan();  // m_mutex held
    void ScanBlockDevices(std::vector<Disk>& disks, std::vector<RawVolumeInfo>& volumes);
    void ScanImages(std::vector<Disk>& disks, std::vector<RawVolumeInfo>& volumes);
    int NumberFor(const std::string& key);

    std::string m_sysfsRoot;
    std::string m_devRoot;
    std::string m_imageVariable;
    std::mutex m_mutex;
    std::map<std::string, int> m_numbers;  // disk key -> drive number
    int m_nextNumber = 0;
    std::map<std::string, char> m_letters;  // volume node -> letter
    std::atomic<uint64_t> m_rescans{0};
};

}  // namespace velkor
