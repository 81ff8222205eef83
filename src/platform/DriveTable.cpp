/*
 * Builds the list of reachable disks and volumes afresh for each query, from sysfs and from the
 * image paths in an environment variable. A rescan first gathers disks with their volumes, then
 * settles the letters; drive numbers and letters are the state carried from one scan to the next.
 * The public queries that rescan do so under the mutex, and the lookups search the result of such
 * a scan.
 */
#include "platform/DriveTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

namespace {

constexpr char kFirstLetter = 'D';
constexpr char kLastLetter = 'Z';

bool ReadLine(const fs::path& path, std::string* text)
{
    // A file that opens but is empty still answers true with empty text, so ReadNumber tests for
    // empty text separately.
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, *text);
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    return true;
}

bool ReadNumber(const fs::path& path, uint64_t* value)
{
    std::string text;
    if (!ReadLine(path, &text) || text.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // No digit was consumed, so the text is not a number and *value stays as the caller set it.
    if (end == text.c_str()) return false;
    *value = v;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Kernel names in the order the kernel gives them: "sdb" before "sdaa".
bool KernelOrder(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Whether a whole disk may be reached by the card code.
bool IsCardDisk(const fs::path& dir, const std::string& name)
{
    if (StartsWith(name, "sr")) return false;  // optical drives
    if (StartsWith(name, "mmcblk")) {
        // SD cards; not the boot and RPMB areas or the soldered storage (eMMC).
        if (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos) return false;
        std::string type;
        // A type file that cannot be read does not exclude the disk; only a type of exactly "MMC"
        // does. The removable flag is not consulted on this branch.
        if (ReadLine(dir / "device" / "type", &type) && type == "MMC") return false;
        return true;
    }
    uint64_t removable = 0;
    return ReadNumber(dir / "removable", &removable) && removable == 1;
}

}  // namespace

DriveTable::DriveTable(std::string sysfsRoot, std::string devRoot, std::string imageVariable)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot)), m_imageVariable(std::move(imageVariable))
{
}

// Entries are never erased, so a disk that returns under the same node gets its old number back,
// while a new key takes the next one. The caller holds m_mutex.
int DriveTable::NumberFor(const std::string& key)
{
    auto it = m_numbers.find(key);
    if (it != m_numbers.end()) return it->second;
    int number = m_nextNumber++;
    m_numbers.emplace(key, number);
    return number;
}

void DriveTable::ScanBlockDevices(std::vector<Disk>& disks, std::vector<RawVolumeInfo>& volumes)
{
    std::error_code ec;
    fs::path blockDir = fs::path(m_sysfsRoot) / "block";
    std::vector<std::string> names;
    // The error_code forms keep a missing or vanishing folder from throwing; the loop just ends
    // with the names found so far.
    for (fs::directory_iterator it(blockDir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is arbitrary, and this order decides which new disk gets the lower number
    // and letter.
    std::sort(names.begin(), names.end(), KernelOrder);

    for (const std::string& name : names) {
        fs::path dir = blockDir / name;
        if (!IsCardDisk(dir, name)) continue;
        uint64_t sectors = 0;
        if (!ReadNumber(dir / "size", &sectors) || sectors == 0) continue;  // no medium

        Disk disk;
        disk.name = name;
        disk.node = (fs::path(m_devRoot) / name).string();
        // The kernel gives the size in units of 512 bytes whatever the sector size of the device,
        // so 2048 becomes 1048576 bytes.
        disk.size = sectors * 512;
        // The prefix keeps device keys apart from image keys in the shared number map.
        disk.driveNumber = NumberFor("dev:" + disk.node);
        disks.push_back(disk);

        // Partitions: sub-folders named after the disk that hold a "partition" file.
        std::vector<std::pair<int, std::string>> parts;
        std::error_code pec;
        for (fs::directory_iterator it(dir, pec), end; !pec && it != end; it.increment(pec)) {
            std::string sub = it->path().filename().string();
            // For "sdb" this passes "sdb1" and drops "queue" or "power"; the partition file then
            // decides.
            if (sub.size() <= name.size() || !StartsWith(sub, name.c_str())) continue;
            uint64_t number = 0;
            if (ReadNumber(it->path() / "partition", &number) && number > 0)
                parts.emplace_back(static_cast<int>(number), sub);
        }
        // Pairs sort by number first, so partition 2 comes before 10, which sorting by name would
        // reverse.
        std::sort(parts.begin(), parts.end());

        // Without partitions the disk itself is the volume, marked by partition number 0. Once a
        // partition shows up, this entry is gone from the next scan and the partition nodes stand
        // in its place.
        if (parts.empty()) {
            RawVolumeInfo v;
            v.volumeNode = disk.node;
            v.diskNode = disk.node;
            v.driveNumber = disk.driveNumber;
            v.partitionNumber = 0;
            v.diskSize = disk.size;
            volumes.push_back(v);
        }
        for (const auto& [number, sub] : parts) {
            RawVolumeInfo v;
            v.volumeNode = (fs::path(m_devRoot) / sub).string();
            v.diskNode = disk.node;
            v.driveNumber = disk.driveNumber;
            v.partitionNumber = number;
            v.diskSize = disk.size;
            volumes.push_back(v);
        }
    }
}

void DriveTable::ScanImages(std::vector<Disk>& disks, std::vector<RawVolumeInfo>& volumes)
{
    // Read at each scan, so a changed list takes effect at the next query.
    const char* list = std::getenv(m_imageVariable.c_str());
    if (!list) return;
    std::string all(list);
    std::set<std::string> seen;
    size_t start = 0;
    // With "a:b" (length 3) start goes 0, 2, 4 and the loop ends after "b". A trailing colon gives
    // one more, empty path, which is skipped like the one between two colons.
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        std::string path = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        start = colon == std::string::npos ? all.size() + 1 : colon + 1;
        // A path named twice would otherwise give two disks with the same drive number.
        if (path.empty() || !seen.insert(path).second) continue;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;

        Disk disk;
        disk.name = path;
        disk.node = path;
        disk.size = static_cast<uint64_t>(st.st_size);
        disk.isImage = true;
        disk.driveNumber = NumberFor("image:" + path);
        disks.push_back(disk);

        RawVolumeInfo v;
        v.volumeNode = path;
        v.diskNode = path;
        v.driveNumber = disk.driveNumber;
        v.partitionNumber = 0;
        v.diskSize = disk.size;
        v.isImage = true;
        volumes.push_back(v);
    }
}

// Disks come before images in the scan, so new block devices get their letters first. Letters hang
// on the volume node: when "sdb" on D is partitioned, its node goes, D is freed, and "sdb1" can
// take D in the same scan.
DriveTable::Scan DriveTable::Rescan()
{
    m_rescans.fetch_add(1);
    Scan scan;
    ScanBlockDevices(scan.disks, scan.volumes);
    ScanImages(scan.disks, scan.volumes);

    // Free the letters of volumes that went away, then give new volumes the
    // lowest free letters in scan order.
    std::set<std::string> present;
    for (const auto& v : scan.volumes) present.insert(v.volumeNode);
    for (auto it = m_letters.begin(); it != m_letters.end();)
        it = present.count(it->first) ? std::next(it) : m_letters.erase(it);
    // Collected after the erasing above, so that letters freed in this scan can be given out again
    // at once.
    std::set<char> used;
    for (const auto& [node, letter] : m_letters) used.insert(letter);

    std::vector<RawVolumeInfo> lettered;
    for (auto& v : scan.volumes) {
        auto it = m_letters.find(v.volumeNode);
        if (it == m_letters.end()) {
            char letter = kFirstLetter;
            while (letter <= kLastLetter && used.count(letter)) ++letter;
            // A volume dropped here leaves its disk in scan.disks, so FindDisk still finds it by
            // number.
            if (letter > kLastLetter) continue;  // no letter left: not reachable
            used.insert(letter);
            it = m_letters.emplace(v.volumeNode, letter).first;
        }
        v.letter = it->second;
        lettered.push_back(v);
    }
    // Kept letters need not follow scan order: a volume that keeps E may be scanned before a new
    // one that gets D.
    std::sort(lettered.begin(), lettered.end(),
              [](const RawVolumeInfo& a, const RawVolumeInfo& b) { return a.letter < b.letter; });
    scan.volumes = std::move(lettered);
    return scan;
}

std::vector<DriveTable::Disk> DriveTable::Disks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Rescan().disks;
}

std::vector<RawVolumeInfo> DriveTable::Volumes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Rescan().volumes;
}

bool DriveTable::FindVolume(char letter, RawVolumeInfo* info)
{
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Volumes() takes the mutex itself, so it must not be held here.
    for (const auto& v : Volumes()) {
        if (v.letter == letter) {
            if (info) *info = v;
            return true;
        }
    }
    return false;
}

bool DriveTable::FindVolumeAndDisk(char letter, RawVolumeInfo* volume, Disk* disk)
{
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::lock_guard<std::mutex> lock(m_mutex);
    // Calls Rescan directly because Disks() and Volumes() would lock the held mutex a second time.
    // One scan for both also means that volume and disk belong to the same state.
    const Scan scan = Rescan();
    for (const auto& v : scan.volumes) {
        if (v.letter != letter) continue;
        for (const auto& d : scan.disks) {
            if (d.driveNumber != v.driveNumber) continue;
            if (volume) *volume = v;
            if (disk) *disk = d;
            return true;
        }
    }
    return false;
}

bool DriveTable::IsCardDiskName(const std::string& name)
{
    // A slash would let the joined path lead away from the entry directly under the block folder.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    // Takes no lock, as it reads only sysfs and a root path that no method changes after
    // construction.
    return IsCardDisk(fs::path(m_sysfsRoot) / "block" / name, name);
}

bool DriveTable::FindDisk(int driveNumber, Disk* disk)
{
    for (const auto& d : Disks()) {
        if (d.driveNumber == driveNumber) {
            if (disk) *disk = d;
            return true;
        }
    }
    return false;
}

}  // namespace velkor
