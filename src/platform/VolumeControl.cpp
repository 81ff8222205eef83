/*
 * Carries out unmounting, partition re-reading and ejecting for a raw card through Linux system
 * calls. Each of the three offers the operation to the installed observer first and takes its
 * answer as final, then succeeds at once for card images, and only after that touches the device.
 * Unmounting compares the device numbers in the mount list with those of the disk, asking sysfs
 * for the parent disk of a partition. The observer is the only state shared between calls and is
 * guarded by a mutex.
 */
#include "platform/VolumeControl.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Trace.h"

namespace velkor {

namespace {

std::mutex g_observerMutex;
VolumeControl::Observer g_observer;

// Returns whether an observer took the operation. Its answer goes to *result, which is left alone
// when there is none.
bool Observe(VolumeControl::Operation op, const RawVolumeInfo& card, bool* result)
{
    VolumeControl::Observer observer;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        // Copied under the lock but called after it is released, so an observer may itself call
        // SetObserver without a deadlock. A copy taken here can therefore still be running after
        // SetObserver has replaced it.
        observer = g_observer;
    }
    if (!observer) return false;
    *result = observer(op, card);
    return true;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits behind it; otherwise it is
        // copied as it stands. In "SD\040CARD" the digits give 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 3; ++k) {
                const char c = field[i + k];
                if (c < '0' || c > '7') {
                    ok = false;
                    break;
                }
                v = v * 8 + (c - '0');
            }
            if (ok) {
                out.push_back(static_cast<char>(v));
                // Skips the three digits; the loop's own step skips the backslash.
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Empty when the file cannot be read or has no line, which SysfsParentOf passes on as "no parent".
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The sysfs entry is a link to the device's directory, and a partition's directory lies inside
// that of its disk. So "8:1/../dev" is resolved through the link and reads the disk's own number,
// such as "8:0". The file named partition exists for partitions only, which keeps whole disks out.
std::string SysfsParentOf(const std::string& majmin)
{
    const std::string base = "/sys/dev/block/" + majmin;
    if (::access((base + "/partition").c_str(), F_OK) != 0) return {};
    return ReadFirstLine(base + "/../dev");
}

bool DiskDev(const RawVolumeInfo& card, std::string* majmin)
{
    struct stat st {};
    // stat follows links, so a link to a device node works too. The number wanted is st_rdev, the
    // device the node stands for, and not st_dev, the file system the node lies on.
    if (::stat(card.diskNode.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
    *majmin = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    return true;
}

// Image files (and anything else that is no block device) have no volumes
// of the system's to take away, no partition table and nothing to eject.
bool NeedsNothing(const RawVolumeInfo& card)
{
    if (card.isImage) return true;
    struct stat st {};
    return ::stat(card.diskNode.c_str(), &st) != 0 || !S_ISBLK(st.st_mode);
}

// SCSI START STOP UNIT with the eject bit, after allowing medium removal.
bool ScsiEject(int fd)
{
    auto command = [fd](const unsigned char* cdb, unsigned char length) {
        unsigned char sense[32] = {};
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmd_len = length;
        io.cmdp = const_cast<unsigned char*>(cdb);
        // Neither command transfers data, so the header needs no data buffer, only the command and
        // a place for sense bytes.
        io.dxfer_direction = SG_DXFER_NONE;
        io.sbp = sense;
        io.mx_sb_len = sizeof sense;
        io.timeout = 10000;
        // A zero from ioctl only says that the request went through. Whether the command succeeded
        // is in the device, host and driver status, so all three must be zero as well.
        return ::ioctl(fd, SG_IO, &io) == 0 && io.status == 0 && io.host_status == 0 && io.driver_status == 0;
    };
    static const unsigned char kAllowRemoval[6] = {0x1E, 0, 0, 0, 0, 0};
    static const unsigned char kStartStop[6] = {0x1B, 0, 0, 0, 0x02, 0};
    // The outcome of this command is not looked at; the eject alone decides the result.
    command(kAllowRemoval, 6);
    return command(kStartStop, 6);
}

}  // namespace

VolumeControl::Observer VolumeControl::SetObserver(Observer observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    // The moved-from function has no defined content, so it is assigned again before the lock is
    // released.
    Observer previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}

std::vector<std::string> VolumeControl::MountPointsOnDisk(
    const std::string& mountinfo, const std::string& diskDev,
    const std::function<std::string(const std::string&)>& partitionOf)
{
    std::vector<std::string> points;
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint;
        // Blanks inside paths are escaped in this format, so splitting at white space is correct
        // only before Unescape. A line with fewer than five fields is skipped.
        if (!(fields >> id >> parent >> dev >> root >> mountPoint)) continue;
        // With disk 8:0, a line for 8:1 matches when partitionOf answers "8:0". Without a
        // partitionOf only mounts of the whole disk are found.
        if (dev != diskDev && (!partitionOf || partitionOf(dev) != diskDev)) continue;
        points.push_back(Unescape(mountPoint));
    }
    // Later mounts may sit on earlier ones: take them away first.
    return std::vector<std::string>(points.rbegin(), points.rend());
}

bool VolumeControl::UnmountCard(const RawVolumeInfo& card)
{
    bool result = false;
    if (Observe(Operation::Unmount, card, &result)) return result;
    if (NeedsNothing(card)) return true;
    std::string dev;
    if (!DiskDev(card, &dev)) {
        VTRACE("VolumeControl::UnmountCard() - %s is no block device\n", card.diskNode.c_str());
        return false;
    }
    // The whole list is read before the first unmount, because each unmount changes what this file
    // contains.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    bool ok = true;
    for (const std::string& point : MountPointsOnDisk(text.str(), dev, SysfsParentOf)) {
        // Without flags a file system in use is refused instead of being detached while files are
        // still open. The loop goes on after a failure, so the other volumes are still taken away
        // although the result is false.
        if (::umount2(point.c_str(), 0) != 0) {
            VTRACE("VolumeControl::UnmountCard() - umount %s failed, errno %d\n", point.c_str(), errno);
            ok = false;
        }
    }
    return ok;
}

bool VolumeControl::RereadPartitions(const RawVolumeInfo& card)
{
    bool result = false;
    if (Observe(Operation::RereadPartitions, card, &result)) return result;
    if (NeedsNothing(card)) return true;
    int fd = ::open(card.diskNode.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        VTRACE("VolumeControl::RereadPartitions() - open %s failed, errno %d\n", card.diskNode.c_str(), errno);
        return false;
    }
    bool ok = true;
    if (::ioctl(fd, BLKRRPART) != 0) {
        // Saved at once, since later library calls may change errno.
        const int error = errno;
        if (error != ENOTTY && error != EBUSY && error != EINVAL) {
            VTRACE("VolumeControl::RereadPartitions() - BLKRRPART failed, errno %d\n", error);
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

bool VolumeControl::Eject(const RawVolumeInfo& card)
{
    bool result = false;
    if (Observe(Operation::Eject, card, &result)) return result;
    if (NeedsNothing(card)) return true;
    // O_NONBLOCK lets an optical drive be opened even when it has no readable medium.
    int fd = ::open(card.diskNode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The SCSI command is tried only when the CD-ROM request fails.
    bool ok = ::ioctl(fd, CDROMEJECT) == 0 || ScsiEject(fd);
    if (!ok) VTRACE("VolumeControl::Eject() - %s cannot be ejected\n", card.diskNode.c_str());
    ::close(fd);
    return ok;
}

std::string VolumeControl::ExecutablePath()
{
    std::string path(4096, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        // readlink cuts a long path without saying so and adds no terminator. A completely filled
        // buffer may thus hold a cut path, so only a shorter result is accepted; otherwise the
        // buffer is doubled and read again.
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace velkor
