// A handle on a physical drive (a whole card, or a card image file), opened
// by drive number through the installed RawDiskBackend.
//
// Transfers move exactly the count asked (interrupted and partial transfers
// are continued; an end of the device before the count is a failure). The
// handle has a current position like a system file handle: Read and Write
// work there and advance it by what was moved. LastError() gives the errno
// of the last failure for traces (0 when none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RawDiskBackend.h"
#include "platform/RawVolumeInfo.h"

namespace velkor {

enum class RawAccess { Read, ReadWrite };

enum class RawOpenResult {
    Opened,
    AccessDenied,  // EACCES / EPERM (no administrator rights)
    NotOpened,     // any other failure, or already open
};

class RawDevice {
public:
    RawDevice() = default;
    ~RawDevice();  // closes (without flushing)
    RawDevice(const RawDevice&) = delete;
    RawDevice& operator=(const RawDevice&) = delete;

    // direct: uncached transfers on block devices (ignored for image files);
    // buffers then should be 4096-aligned (others are copied).
    RawOpenResult Open(int driveNumber, RawAccess access, bool direct = false);
    // Opens a drive resolved before (ResolveVolume) without a rescan; refused
    // when its node no longer is the same removable device.
    RawOpenResult OpenResolved(const ResolvedDrive& drive, RawAccess access, bool direct = false);
    bool IsOpen() const { return m_handle >= 0; }
    int DriveNumber() const { return m_driveNumber; }
    bool IsWritable() const { return m_writable; }

    // Whole-device size in bytes.
    bool GetSize(uint64_t* size);

    // Exact transfers at a position; the current position is not used.
    // done (optional) receives the bytes moved, also on failure.
    bool ReadAt(uint64_t position, void* buffer, size_t count, size_t* done = nullptr);
    bool WriteAt(uint64_t position, const void* data, size_t count, size_t* done = nullptr);

    // Sets the current position: whence 0 from the start, 1 from the current
    // position, 2 from the end (SEEK_SET/CUR/END). No size check and no
    // rounding; a negative result fails (EINVAL) without moving.
    bool Seek(int64_t distance, int whence = 0, uint64_t* newPosition = nullptr);
    uint64_t Position() const { return m_position; }
    // Exact transfers at the current position, which advances by the bytes moved.
    bool Read(void* buffer, size_t count, size_t* done = nullptr);
    bool Write(const void* data, size_t count, size_t* done = nullptr);

    bool Flush();  // fsync
    void Close();  // closing a closed device does nothing

    int LastError() const { return m_lastError; }

    // The volume table of the installed backend.
    static bool FindVolume(char letter, RawVolumeInfo* info);
    // FindVolume that also resolves the volume's drive for OpenResolved.
    static bool ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive);
    static std::vector<RawVolumeInfo> ListVolumes();

private:
    bool Fail(int error);
    RawOpenResult Opened(RawDiskBackend& backend, int handle, int error, int driveNumber, bool writable);

    RawDiskBackend* m_backend = nullptr;
    int m_handle = -1;
    int m_driveNumber = -1;
    bool m_writable = false;
    uint64_t m_position = 0;
    int m_lastError = 0;
};

}  // namespace velkor
