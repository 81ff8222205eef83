// The layer under every raw device handle: opening a physical drive by its
// number, its size, transfers at a position, and the volume table.
//
// The Linux implementation (LinuxRawDiskBackend) is used unless another one
// is installed (the test builders' in-memory disks, through their scoped
// installer). Errors are errno values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RawVolumeInfo.h"

namespace velkor {

// A drive as one scan of the volume table found it, so that it can be
// opened again without a rescan (OpenResolved). What the fields hold is the
// backend's business; driveNumber is always the table's number.
struct ResolvedDrive {
    int driveNumber = -1;
    std::string name;  // kernel name or image path
    std::string node;  // what to open
    bool isImage = false;
    uint64_t device = 0;  // st_rdev of a block device, st_dev of an image file
    uint64_t inode = 0;   // image files
};

class RawDiskBackend {
public:
    virtual ~RawDiskBackend() = default;

    // A handle >= 0, or -1 with *error set (EACCES/EPERM: access denied).
    // direct asks for uncached transfers (honoured for block devices only).
    virtual int Open(int driveNumber, bool writable, bool direct, int* error) = 0;
    virtual void Close(int handle) = 0;
    // Whole-device size in bytes.
    virtual bool GetSize(int handle, uint64_t* size, int* error) = 0;
    // One transfer at position; may move fewer bytes than asked. Answers the
    // bytes moved (0 at the end of the device), or -1 with *error (EINTR
    // means: try again).
    virtual int64_t ReadSome(int handle, void* buffer, size_t count, uint64_t position, int* error) = 0;
    virtual int64_t WriteSome(int handle, const void* data, size_t count, uint64_t position, int* error) = 0;
    virtual bool Flush(int handle, int* error) = 0;

    // The volume with this letter (rescans first); false when there is none.
    virtual bool FindVolume(char letter, RawVolumeInfo* info) = 0;
    // Every volume, in letter order (rescans first).
    virtual std::vector<RawVolumeInfo> ListVolumes() = 0;

    // FindVolume that also answers its drive for OpenResolved, from the same
    // single rescan. The base answers the drive number only.
    virtual bool ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive);
    // Opens a drive resolved before, without a rescan, refusing it when the
    // node is no longer the same device or no longer a removable disk. The
    // base opens the drive number as Open does.
    virtual int OpenResolved(const ResolvedDrive& drive, bool writable, bool direct, int* error);

    // The backend in use: the installed one, else the process's Linux one.
    static RawDiskBackend& Current();
    // Installs a backend for the whole process (nullptr restores the Linux
    // one) and answers the one installed before (nullptr for the Linux one).
    // Handles keep the backend they were opened on: close them before the
    // backend goes away.
    static RawDiskBackend* Install(RawDiskBackend* backend);
};

}  // namespace velkor
