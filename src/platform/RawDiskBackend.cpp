#include "platform/RawDiskBackend.h"

#include <atomic>

#include "platform/LinuxRawDiskBackend.h"

namespace velkor {

namespace {
std::atomic<RawDiskBackend*> g_installed{nullptr};

RawDiskBackend& LinuxBackend()
{
    // Never destroyed: static objects may still close devices at exit.
    static LinuxRawDiskBackend* backend = new LinuxRawDiskBackend();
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
