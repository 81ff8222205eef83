/*
 * Turns the single, possibly partial transfers of a RawDiskBackend into exact ones and adds a
 * current position. Both ways of opening end in Opened, which stores the backend and handle that
 * the later calls use. Read and Write run ReadAt and WriteAt at the position and then move it.
 * Failures go through Fail, which records the error for LastError. There is no locking, so one
 * device must not be used from several threads at once.
 */
#include "platform/RawDevice.h"

#include <cerrno>
#include <limits>

namespace velkor {

RawDevice::~RawDevice() { Close(); }

bool RawDevice::Fail(int error)
{
    // A failure reported without an error code becomes EIO, so LastError is never 0 after a
    // failure.
    m_lastError = error ? error : EIO;
    return false;
}

RawOpenResult RawDevice::Open(int driveNumber, RawAccess access, bool direct)
{
    // A second open is refused with EBUSY and leaves the open handle and its position as they are.
    if (IsOpen()) {
        Fail(EBUSY);
        return RawOpenResult::NotOpened;
    }
    RawDiskBackend& backend = RawDiskBackend::Current();
    bool writable = access == RawAccess::ReadWrite;
    int error = 0;
    int handle = -1;
    if (driveNumber < 0)
        error = ENOENT;
    else
        handle = backend.Open(driveNumber, writable, direct, &error);
    return Opened(backend, handle, error, driveNumber, writable);
}

RawOpenResult RawDevice::OpenResolved(const ResolvedDrive& drive, RawAccess access, bool direct)
{
    if (IsOpen()) {
        Fail(EBUSY);
        return RawOpenResult::NotOpened;
    }
    RawDiskBackend& backend = RawDiskBackend::Current();
    bool writable = access == RawAccess::ReadWrite;
    int error = 0;
    int handle = -1;
    if (drive.driveNumber < 0)
        error = ENOENT;
    else
        handle = backend.OpenResolved(drive, writable, direct, &error);
    return Opened(backend, handle, error, drive.driveNumber, writable);
}

RawOpenResult RawDevice::Opened(RawDiskBackend& backend, int handle, int error, int driveNumber, bool writable)
{
    if (handle < 0) {
        Fail(error);
        // Tests the recorded error, not the argument, so a missing code counts as EIO and gives
        // NotOpened.
        return (m_lastError == EACCES || m_lastError == EPERM) ? RawOpenResult::AccessDenied : RawOpenResult::NotOpened;
    }
    // Later calls go to the backend that made the handle, even if another is installed meanwhile.
    // It must outlive this device, since the destructor closes through it.
    m_backend = &backend;
    m_handle = handle;
    m_driveNumber = driveNumber;
    m_writable = writable;
    m_position = 0;
    // Only a successful open resets the error; later successful calls leave the last failure
    // readable.
    m_lastError = 0;
    return RawOpenResult::Opened;
}

bool RawDevice::GetSize(uint64_t* size)
{
    if (!IsOpen()) return Fail(EBADF);
    int error = 0;
    uint64_t bytes = 0;
    if (!m_backend->GetSize(m_handle, &bytes, &error)) return Fail(error);
    if (size) *size = bytes;
    return true;
}

bool RawDevice::ReadAt(uint64_t position, void* buffer, size_t count, size_t* done)
{
    size_t moved = 0;
    if (done) *done = 0;
    if (!IsOpen()) return Fail(EBADF);
    auto* p = static_cast<unsigned char*>(buffer);
    // Each round asks for what is still missing: if 600 of 1000 bytes arrive, the next call asks
    // for 400 at position + 600. A count of 0 succeeds without calling the backend.
    while (moved < count) {
        int error = 0;
        int64_t n = m_backend->ReadSome(m_handle, p + moved, count - moved, position + moved, &error);
        // An interrupted call moved nothing, so the same range is asked again, with no limit on
        // the number of tries.
        if (n < 0 && error == EINTR) continue;
        if (n <= 0) {
            if (done) *done = moved;
            return Fail(n < 0 ? error : EIO);  // 0: the device ended before the count
        }
        moved += static_cast<size_t>(n);
    }
    if (done) *done = moved;
    return true;
}

bool RawDevice::WriteAt(uint64_t position, const void* data, size_t count, size_t* done)
{
    size_t moved = 0;
    if (done) *done = 0;
    if (!IsOpen()) return Fail(EBADF);
    // Refused here without reaching the backend, with the error that the system gives for writing
    // to a read-only descriptor.
    if (!m_writable) return Fail(EBADF);
    const auto* p = static_cast<const unsigned char*>(data);
    while (moved < count) {
        int error = 0;
        int64_t n = m_backend->WriteSome(m_handle, p + moved, count - moved, position + moved, &error);
        if (n < 0 && error == EINTR) continue;
        if (n <= 0) {
            if (done) *done = moved;
            // A write that moves nothing without an error counts as a full device; it must end the
            // loop, which would otherwise never finish.
            return Fail(n < 0 ? error : ENOSPC);
        }
        moved += static_cast<size_t>(n);
    }
    if (done) *done = moved;
    return true;
}

bool RawDevice::Seek(int64_t distance, int whence, uint64_t* newPosition)
{
    if (!IsOpen()) return Fail(EBADF);
    int64_t base = 0;
    if (whence == 1) {
        base = static_cast<int64_t>(m_position);
    } else if (whence == 2) {
        uint64_t size = 0;
        if (!GetSize(&size)) return false;
        base = static_cast<int64_t>(size);
    } else if (whence != 0) {
        return Fail(EINVAL);
    }
    // The first test keeps the sum from overflowing, and so must come before the sum is formed.
    // From position 100, a distance of -150 gives -50, which fails and leaves the position at 100.
    if ((distance > 0 && base > std::numeric_limits<int64_t>::max() - distance) || base + distance < 0)
        return Fail(EINVAL);
    m_position = static_cast<uint64_t>(base + distance);
    if (newPosition) *newPosition = m_position;
    return true;
}

bool RawDevice::Read(void* buffer, size_t count, size_t* done)
{
    size_t moved = 0;
    bool ok = ReadAt(m_position, buffer, count, &moved);
    // Advances after a failure too: if 300 of 1000 bytes move from position 500, the position
    // becomes 800.
    m_position += moved;
    if (done) *done = moved;
    return ok;
}

bool RawDevice::Write(const void* data, size_t count, size_t* done)
{
    size_t moved = 0;
    bool ok = WriteAt(m_position, data, count, &moved);
    m_position += moved;
    if (done) *done = moved;
    return ok;
}

bool RawDevice::Flush()
{
    if (!IsOpen()) return Fail(EBADF);
    int error = 0;
    if (!m_backend->Flush(m_handle, &error)) return Fail(error);
    return true;
}

void RawDevice::Close()
{
    if (!IsOpen()) return;
    m_backend->Close(m_handle);
    // Clearing the handle makes a repeated Close harmless and lets the object be opened again. The
    // last error is kept.
    m_backend = nullptr;
    m_handle = -1;
    m_driveNumber = -1;
    m_writable = false;
    m_position = 0;
}

bool RawDevice::FindVolume(char letter, RawVolumeInfo* info)
{
    return RawDiskBackend::Current().FindVolume(letter, info);
}

bool RawDevice::ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive)
{
    return RawDiskBackend::Current().ResolveVolume(letter, info, drive);
}

std::vector<RawVolumeInfo> RawDevice::ListVolumes() { return RawDiskBackend::Current().ListVolumes(); }

}  // namespace velkor
