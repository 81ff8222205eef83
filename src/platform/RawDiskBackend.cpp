#include "platform/RawDiskBackend.h"

#include <atomic>
#include <cstdlib>

#include "platform/LinuxRawDiskBackend.h"

namespace velkor {

namespace {
std::atomic<RawDiskBackend*> g_installed{nullptr};

// The sysfs folder the drive table scans: VELKOR_SYSFS_ROOT when set (an
// empty folder keeps every real disk out of the table), else "/sys".
std::string SysfsRoot()
{
    const char* root = std::getenv("VELKOR_SYSFS_ROOT");
    return root != nullptr && *root != '\0' ? root : "/sys";
}

RawDiskBackend& LinuxBackend()
{
    // Never destroyed: static objects may still close devices at exit.
    static LinuxRawDiskBackend* backend = new LinuxRawDiskBackend(SysfsRoot());
    return *backend;
}
}  // namespace

RawDiskBackend& RawDiskBackend::Current()
{
    if (RawDiskBackend* b = g_installed.load()) return *b;
    return LinuxBackend();
}

RawDiskBackend* RawDiskBackend::Install(RawDiskBackend* backend) { return g_installed.exchange(backend); }

bool RawDiskBackend::ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive)
{
    RawVolumeInfo found;
    if (!FindVolume(letter, &found)) return false;
    if (info) *info = found;
    if (drive) {
        *drive = ResolvedDrive{};
        drive->driveNumber = found.driveNumber;
    }
    return true;
}

int RawDiskBackend::OpenResolved(const ResolvedDrive& drive, bool writable, bool direct, int* error)
{
    return Open(drive.driveNumber, writable, direct, error);
}

}  // namespace velkor
