// The layer under every raw device handle: opening a physical drive by its
// number, its size, transfers at a position, and the volume table.
//
// The Linux implementation (LinuxRawDiskBackend) is used unless a test
// installs another one (FakeRawDiskBackend, usually through
// ScopedRawDiskBackend). Errors are errno values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RawVolumeInfo.h"

namespace velkor {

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
    virtual int64_t WriteSome(int handle, const void* data, size_t count, uint64_t position,
                              int* error) = 0;
    virtual bool Flush(int handle, int* error) = 0;

    // The volume with this letter (rescans first); false when there is none.
    virtual bool FindVolume(char letter, RawVolumeInfo* info) = 0;
    // Every volume, in letter order (rescans first).
    virtual std::vector<RawVolumeInfo> ListVolumes() = 0;

    // The backend in use: the installed one, else the process's Linux one.
    static RawDiskBackend& Current();
    // Installs a backend for the whole process (nullptr restores the Linux
    // one) and answers the one installed before (nullptr for the Linux one).
    // Handles keep the backend they were opened on: close them before the
    // backend goes away.
    static RawDiskBackend* Install(RawDiskBackend* backend);
};

}  // namespace velkor
