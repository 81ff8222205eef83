// What the card tools need of the system around a raw card, besides the raw
// transfers: taking a card's mounted volumes away before the card is
// rewritten, making the kernel re-read its partition table afterwards,
// ejecting it, and the path of the running program.
//
// Card image files need none of this: the volume operations succeed at once
// without touching anything. A test may install an observer that receives
// every operation instead of the system (see SetObserver).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/RawVolumeInfo.h"

namespace velkor {

class VolumeControl {
public:
    enum class Operation { Unmount, RereadPartitions, Eject };

    // Unmounts every mounted file system on the card's disk or one of its
    // partitions (matched by major:minor in /proc/self/mountinfo). False
    // when one of them cannot be unmounted (then the card must not be
    // written).
    static bool UnmountCard(const RawVolumeInfo& card);
    // BLKRRPART on the whole disk; a device that has no partition table to
    // re-read or that is still busy is not a failure.
    static bool RereadPartitions(const RawVolumeInfo& card);
    // Asks the drive to eject its medium (best effort).
    static bool Eject(const RawVolumeInfo& card);

    // readlink("/proc/self/exe"); empty when it cannot be read.
    static std::string ExecutablePath();

    // Test hook: when set, every volume operation goes to the observer (its
    // answer is the operation's result) and the system is left alone.
    using Observer = std::function<bool(Operation, const RawVolumeInfo&)>;
    static Observer SetObserver(Observer observer);

    // Mount points of a mountinfo text that lie on the disk dev (major:minor)
    // or on one of its partitions, innermost mounts first. partitionOf
    // answers the parent disk's "major:minor" of a partition's
    // "major:minor" (empty when it is no partition).
    static std::vector<std::string> MountPointsOnDisk(
        const std::string& mountinfo, const std::string& diskDev,
        const std::function<std::string(const std::string&)>& partitionOf);
};

}  // namespace velkor
