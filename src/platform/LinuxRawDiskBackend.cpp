/*
 * Gives raw access to block device nodes and regular image files, using the file descriptor itself
 * as the handle. Open finds a node by drive number and OpenResolved takes one that ResolveVolume
 * filled in earlier; both go through OpenNode, which records the descriptor in m_handles. The
 * later calls copy that record out with Lookup and make their system call after m_mutex is
 * released, so a slow transfer does not hold up other handles. A caller must therefore not close a
 * handle while another thread still uses it. An error code is written only on failure.
 */
#include "platform/LinuxRawDiskBackend.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velkor {

namespace {
// O_DIRECT wants aligned memory. Only the buffer address is corrected here; count and position go
// to the kernel as given, so the caller must keep them to whole device blocks.
constexpr size_t kDirectAlign = 4096;

bool Misaligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % kDirectAlign != 0; }

// An aligned bounce buffer for uncached transfers from unaligned memory.
struct AlignedBuffer {
    void* data = nullptr;
    explicit AlignedBuffer(size_t count)
    {
        // Rounds up to whole alignment units: 1 gives 4096 and 4097 gives 8192. A count of 0 stays
        // 0, and the next line then allocates one unit.
        size_t rounded = (count + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
        // posix_memalign reports failure by its return value, and the pointer cannot be relied on
        // then. Null is what callers test for.
        if (posix_memalign(&data, kDirectAlign, rounded ? rounded : kDirectAlign) != 0) data = nullptr;
    }
    ~AlignedBuffer() { std::free(data); }
};
}  // namespace

LinuxRawDiskBackend::LinuxRawDiskBackend(std::string sysfsRoot, std::string devRoot, std::string imageVariable)
    : m_table(std::move(sysfsRoot), std::move(devRoot), std::move(imageVariable))
{
}

LinuxRawDiskBackend::~LinuxRawDiskBackend()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closes the descriptors that callers left open; the map holds just those not yet passed to
    // Close.
    for (const auto& [fd, info] : m_handles) ::close(fd);
}

int LinuxRawDiskBackend::Open(int driveNumber, bool writable, bool direct, int* error)
{
    DriveTable::Disk disk;
    // Only a disk that is in the table now: a number never reaches a fixed disk.
    if (!m_table.FindDisk(driveNumber, &disk)) {
        *error = ENOENT;
        return -1;
    }
    struct stat st {};
    return OpenNode(disk.node, writable, direct, error, &st);
}

int LinuxRawDiskBackend::OpenNode(const std::string& node, bool writable, bool direct, int* error, struct stat* st)
{
    // The kind of node must be known before the open, because it decides whether O_DIRECT is used.
    if (::stat(node.c_str(), st) != 0) {
        *error = errno;
        return -1;
    }
    Handle info;
    info.isBlock = S_ISBLK(st->st_mode);
    // An image file drops the direct request, so its transfers go through the page cache and never
    // need a bounce buffer.
    info.direct = direct && info.isBlock;
    int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (info.direct) flags |= O_DIRECT;
    int fd;
    // A signal can interrupt open before it yields a descriptor; that is no failure of the drive,
    // so it is tried again.
    do {
        fd = ::open(node.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // What was opened, not what the name showed a moment before.
    if (::fstat(fd, st) != 0) {
        *error = errno;
        ::close(fd);
        return -1;
    }
    // Fixes the limit that WriteSome keeps to for an image; for a block device fileSize stays 0
    // and is not used.
    if (!info.isBlock) info.fileSize = static_cast<uint64_t>(st->st_size);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles[fd] = info;
    return fd;
}

bool LinuxRawDiskBackend::ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive)
{
    RawVolumeInfo volume;
    DriveTable::Disk disk;
    if (!m_table.FindVolumeAndDisk(letter, &volume, &disk)) return false;
    struct stat st {};
    // The node must exist now, since its numbers become the identity that OpenResolved compares.
    // The outputs are filled after this check, so a failure leaves both untouched.
    if (::stat(disk.node.c_str(), &st) != 0) return false;
    if (info) *info = volume;
    if (drive) {
        *drive = ResolvedDrive{};
        drive->driveNumber = disk.driveNumber;
        drive->name = disk.name;
        drive->node = disk.node;
        drive->isImage = disk.isImage;
        // A block device is known by its own number, st_rdev. An image is known by the file system
        // that holds it, st_dev, together with its inode, as neither is unique alone.
        drive->device = disk.isImage ? static_cast<uint64_t>(st.st_dev) : static_cast<uint64_t>(st.st_rdev);
        drive->inode = disk.isImage ? static_cast<uint64_t>(st.st_ino) : 0;
    }
    return true;
}

int LinuxRawDiskBackend::OpenResolved(const ResolvedDrive& drive, bool writable, bool direct, int* error)
{
    if (drive.node.empty()) {
        *error = ENOENT;
        return -1;
    }
    struct stat st {};
    // OpenNode fills st from the opened descriptor, so the check below judges what was really
    // opened even if the node was replaced after ResolveVolume.
    int fd = OpenNode(drive.node, writable, direct, error, &st);
    if (fd < 0) return -1;
    // Still the card that was resolved: the same device (block devices) or
    // the same file (images), and for a disk still a removable one, so that
    // the node never leads to a fixed disk.
    bool same = drive.isImage ? S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == drive.device &&
                                    static_cast<uint64_t>(st.st_ino) == drive.inode
                              : S_ISBLK(st.st_mode) && static_cast<uint64_t>(st.st_rdev) == drive.device &&
                                    m_table.IsCardDiskName(drive.name);
    if (!same) {
        // OpenNode has already registered the descriptor, so it goes through Close, which also
        // removes the map entry.
        Close(fd);
        *error = ENODEV;
        return -1;
    }
    return fd;
}

void LinuxRawDiskBackend::Close(int handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entry goes before the descriptor is closed. In the other order, another thread could
        // open a node, get the same number and have its new entry erased here. An unknown or
        // already closed handle returns at once, so a number now used elsewhere is not closed.
        if (m_handles.erase(handle) == 0) return;
    }
    ::close(handle);
}

bool LinuxRawDiskBackend::Lookup(int handle, Handle* info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) return false;
    *info = it->second;
    return true;
}

bool LinuxRawDiskBackend::GetSize(int handle, uint64_t* size, int* error)
{
    Handle info;
    if (!Lookup(handle, &info)) {
        *error = EBADF;
        return false;
    }
    if (info.isBlock) {
        uint64_t bytes = 0;
        // fstat gives no usable size for a block device, so the kernel is asked for its length in
        // bytes.
        if (::ioctl(handle, BLKGETSIZE64, &bytes) != 0) {
            *error = errno;
            return false;
        }
        *size = bytes;
        return true;
    }
    struct stat st {};
    // Reads the image's present size, while WriteSome keeps to the size recorded at open.
    if (::fstat(handle, &st) != 0) {
        *error = errno;
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

int64_t LinuxRawDiskBackend::ReadSome(int handle, void* buffer, size_t count, uint64_t position, int* error)
{
    Handle info;
    if (!Lookup(handle, &info)) {
        *error = EBADF;
        return -1;
    }
    // Direct transfers into unaligned memory go through an aligned copy; the other reads go
    // straight to the caller's buffer. Both may return fewer bytes than asked, and 0 at the end.
    if (info.direct && Misaligned(buffer)) {
        AlignedBuffer bounce(count);
        if (!bounce.data) {
            *error = ENOMEM;
            return -1;
        }
        ssize_t n = ::pread(handle, bounce.data, count, static_cast<off_t>(position));
        if (n < 0) {
            *error = errno;
            return -1;
        }
        // Copies just the bytes that were read, so the rest of the caller's buffer stays as it was
        // after a short read.
        std::memcpy(buffer, bounce.data, static_cast<size_t>(n));
        return n;
    }
    ssize_t n = ::pread(handle, buffer, count, static_cast<off_t>(position));
    if (n < 0) *error = errno;
    return n;
}

int64_t LinuxRawDiskBackend::WriteSome(int handle, const void* data, size_t count, uint64_t position, int* error)
{
    Handle info;
    if (!Lookup(handle, &info)) {
        *error = EBADF;
        return -1;
    }
    if (!info.isBlock) {
        // An image stands for a card of fixed size: no write beyond its end.
        if (position >= info.fileSize) {
            *error = ENOSPC;
            return -1;
        }
        // The test above ensures position is below fileSize, so the subtraction cannot wrap. With
        // a size of 1000, a write of 200 at 900 is cut to 100 and returns as a short write; a
        // caller that goes on at 1000 then gets ENOSPC.
        if (count > info.fileSize - position) count = static_cast<size_t>(info.fileSize - position);
    }
    if (info.direct && Misaligned(data)) {
        AlignedBuffer bounce(count);
        if (!bounce.data) {
            *error = ENOMEM;
            return -1;
        }
        // Runs after the count was cut, so buffer, copy and write agree on the length.
        std::memcpy(bounce.data, data, count);
        ssize_t n = ::pwrite(handle, bounce.data, count, static_cast<off_t>(position));
        if (n < 0) *error = errno;
        return n;
    }
    ssize_t n = ::pwrite(handle, data, count, static_cast<off_t>(position));
    if (n < 0) *error = errno;
    return n;
}

bool LinuxRawDiskBackend::Flush(int handle, int* error)
{
    Handle info;
    if (!Lookup(handle, &info)) {
        *error = EBADF;
        return false;
    }
    if (::fsync(handle) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

bool LinuxRawDiskBackend::FindVolume(char letter, RawVolumeInfo* info) { return m_table.FindVolume(letter, info); }

std::vector<RawVolumeInfo> LinuxRawDiskBackend::ListVolumes() { return m_table.Volumes(); }

}  // namespace velkor
