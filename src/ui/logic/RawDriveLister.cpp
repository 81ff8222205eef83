/*
 * Answers drive queries from RawDevice's volumes: ListDrives turns those with a letter into root
 * paths, and QueryDeviceNumber looks up one letter.
 */
#include "ui/logic/RawDriveLister.h"

#include "platform/RawDevice.h"

std::vector<DriveLister::Drive> RawDriveLister::ListDrives()
{
    std::vector<Drive> drives;
    for (const velkor::RawVolumeInfo& volume : velkor::RawDevice::ListVolumes()) {
        if (volume.letter == 0) continue;
        drives.push_back(Drive{std::string(1, volume.letter) + ":\\", Kind::Removable});
    }
    return drives;
}

bool RawDriveLister::QueryDeviceNumber(char letter, int* device, int* partition)
{
    velkor::RawVolumeInfo info;
    // On false both outputs stay untouched; a negative drive number counts as not found.
    if (!velkor::RawDevice::FindVolume(letter, &info) || info.driveNumber < 0) return false;
    *device = info.driveNumber;
    *partition = info.partitionNumber;
    return true;
}
