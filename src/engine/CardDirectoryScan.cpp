/*
 * Scan builds the list of recordings on a card. It checks the label, works out where the data area
 * starts, walks the directory and reads the first sector of each recording it finds there. Only
 * then does it read the lock map, sort the list by time and group it. The order matters: every
 * later address is relative to the data start, and grouping relies on the list being sorted
 * already. The caller reads the outcome from the code, the close flag and the list together, since
 * code 0 can also come with no files.
 */
#include "engine/CardDirectoryScan.h"

#include <algorithm>
#include <cstring>

#include "card/CardTime.h"
#include "common/LittleEndian.h"
#include "platform/DeviceAccess.h"
#include "platform/Trace.h"

bool CardDirectoryScan::ReadSector(CStoReader& device, uint64_t address, uint8_t* out, uint32_t count)
{
    if (!device.IsOpen()) return false;
    if (!device.SetDevicePointer64(address, velkor::FILE_BEGIN)) return false;
    return device.ReadDevice(out, static_cast<int>(count));
}

int CardDirectoryScan::CheckZTFS(CStoReader& device)
{
    uint8_t s[512];
    if (!ReadSector(device, 0, s, 512)) return -1;
    // The value is read low byte first, so the sector must end in the bytes 55 AA.
    if (LittleEndian::U16(s + 510) != 0xAA55) return -7;
    if (LittleEndian::U32(s + 32) == 0) {
        if (!ReadSector(device, 512, s, 512)) return -1;
    }
    return std::memcmp(s + 43, "ZTFS", 4) == 0 ? 0 : -7;
}

bool CardDirectoryScan::IsFatBootSector(const uint8_t* s)
{
    if (LittleEndian::U16(s + 510) != 0xAA55) return false;
    return GetFatType(s) != 0;
}

// FAT12 and FAT16 boot sectors carry their type string at 0x36, FAT32 ones at 0x52, so each name
// is looked for only at its own place.
int CardDirectoryScan::GetFatType(const uint8_t* s)
{
    if (std::memcmp(s + 0x36, "FAT12", 5) == 0) return 1;
    if (std::memcmp(s + 0x36, "FAT16", 5) == 0) return 2;
    if (std::memcmp(s + 0x52, "FAT32", 5) == 0 || std::memcmp(s + 0x52, "ZTFS ", 5) == 0 ||
        std::memcmp(s + 0x52, "ZTFAT", 5) == 0)
        return 3;
    return 0;
}

uint64_t CardDirectoryScan::GetDataAreaOffset(CStoReader& device)
{
    uint8_t s[512];
    if (!ReadSector(device, kVolumeStart, s, 512)) return 0;
    if (!IsFatBootSector(s)) return 0;
    const int type = GetFatType(s);
    if (LittleEndian::U16(s + 11) != 512) return 0;
    uint64_t fatSize;
    if (type == 1 || type == 2) {
        fatSize = LittleEndian::U16(s + 22);
    } else {
        fatSize = LittleEndian::U32(s + 36);
        // This bounds one FAT at 1,048,575 sectors, just under 512 MiB, before the size goes into
        // the sums below.
        if (fatSize > 0xFFFFF) return 0;
    }
    const uint64_t reserved = LittleEndian::U16(s + 14);
    const uint64_t fats = s[16];
    const uint64_t perCluster = s[13];
    // The root directory is rounded up to whole sectors: 512 entries of 32 bytes give 32 sectors,
    // and 0 entries, as on FAT32, give 0.
    const uint64_t rootSectors = (uint64_t(LittleEndian::U16(s + 17)) * 32 + 511) / 512;
    if (reserved + fats * fatSize + rootSectors < 2 * perCluster) return 0;
    // The root directory's sectors count in the test above but not here, so the result is where
    // the FATs end. With 32 reserved sectors and 2 FATs of 1000 sectors it is 2032 x 512 =
    // 1,040,384.
    return (reserved + fats * fatSize) * 512;
}

// Reuses the 32-byte directory entry for the recording's details. Bytes 20, 21 and 25 to 27 must
// stay untouched: a FAT entry keeps its first cluster in 20, 21, 26 and 27, and the delete job
// still asks the filled entry for its address. Offsets 48, 64 and 68 are the frame count, width
// and height of an AVI file whose main header comes first.
void CardDirectoryScan::FillEntry(FileEntry& e, uint8_t directoryIndex, const uint8_t* h)
{
    std::memset(e.bytes + 1, 0, 10);
    e.bytes[11] = FileEntry::ResolutionOf(LittleEndian::U32(h + 64), LittleEndian::U32(h + 68));
    e.bytes[12] = directoryIndex;
    e.bytes[13] = h[132];
    std::memcpy(e.bytes + 14, h + 310, 6);
    const uint32_t frames = LittleEndian::U32(h + 48);
    e.bytes[23] = frames == 0 ? 1 : 0;
    e.bytes[24] = h[321];
    LittleEndian::PutU32(e.bytes + 28, frames);
}

CardDirectoryScan::Result CardDirectoryScan::Scan(CStoReader& device, bool cardSource, int driveNumber)
{
    Result r;
    if (cardSource && !device.IsOpen()) {
        if (!device.OpenPhysicalDrive(driveNumber, velkor::GENERIC_READ | velkor::GENERIC_WRITE)) {
            r.code = -1;
            return r;
        }
    }
    if (cardSource) {
        r.code = CheckZTFS(device);
        if (r.code != 0) {
            r.closeDevice = true;
            return r;
        }
        const uint64_t offset = GetDataAreaOffset(device);
        if (offset == 0) {
            r.code = -1;
            r.closeDevice = true;
            return r;
        }
        r.dataStart = kVolumeStart + offset;
    }

    std::vector<uint8_t> dir(kDirectoryBytes);
    if (!ReadSector(device, r.dataStart, dir.data(), kDirectoryBytes)) {
        r.code = -1;
        r.closeDevice = true;
        return r;
    }
    std::vector<FileEntry> list;
    uint8_t first[512];
    for (uint32_t i = 0; i < kEntries; ++i) {
        const uint8_t* raw = dir.data() + i * 32;
        const uint8_t mark = raw[0];
        // 0xE5 is FAT's mark for a deleted entry, so the walk goes on past it, while a 0 mark
        // means that no entries follow.
        if (mark == 'D' || mark == 0xE5) continue;
        if (mark == 0) break;
        if (mark != 'P') {
            VTRACE("CSourceBoxCtx::ScanCard - unknown entry %u\n", i);
            // An unknown mark gives up the whole scan: the entries gathered so far are dropped and
            // the caller gets code 0 with an empty list.
            r.code = 0;
            r.closeDevice = true;
            return r;
        }
        FileEntry e(raw);
        const uint32_t cluster = e.FirstCluster();
        if (cluster < 2) continue;  // no file of the recorder's volume
        const uint64_t address = e.Address(r.dataStart);
        if (!ReadSector(device, address, first, 512)) {
            r.code = -1;
            r.closeDevice = true;
            return r;
        }
        // The delete job zeroes a recording's first sector and leaves its directory entry alone,
        // so a deleted recording still has its 'P' mark and drops out here.
        if (std::memcmp(first, "RIFF", 4) != 0) continue;
        FillEntry(e, static_cast<uint8_t>(i), first);
        list.push_back(e);
    }
    if (list.empty()) {
        r.code = 0;
        return r;
    }
    uint8_t lockMap[512];
    // The lock map follows the 8192-byte directory directly: 256 pairs of 2 bytes fill exactly one
    // sector.
    if (!ReadSector(device, r.dataStart + 8192, lockMap, 512)) {
        r.code = -1;
        r.closeDevice = true;
        return r;
    }
    // The pair of a file is the one of its directory index, as the delete
    // and unlock jobs and the recorder key it (not its place in this list,
    // which shifts once a deleted file has dropped out).
    for (FileEntry& e : list) e.bytes[22] = lockMap[2 * size_t(e.DirectoryIndex()) + 1];
    SortByTime(list);
    GroupFileEntries(list);
    r.files = std::move(list);
    return r;
}

bool CardDirectoryScan::CompareFileEntryByTime(const FileEntry& a, const FileEntry& b)
{
    return ZtTimeToTime64(a.StartTime()) < ZtTimeToTime64(b.StartTime());
}

void CardDirectoryScan::SortByTime(std::vector<FileEntry>& list)
{
    // Directory order is the order of the walk, so a stable sort breaks ties
    // by directory index, as the player's list does for the same card.
    std::stable_sort(list.begin(), list.end(), CompareFileEntryByTime);
}

// Each untaken entry pulls all later ones with its key up behind it, so keys 5, 7, 5, 9, 7 become
// 5, 5, 7, 7, 9 and time order holds inside each group. Jobs name files by their place in this
// list, and the delete and unlock jobs refuse an entry whose files have different keys.
void CardDirectoryScan::GroupFileEntries(std::vector<FileEntry>& list)
{
    std::vector<FileEntry> out;
    out.reserve(list.size());
    std::vector<bool> taken(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (taken[i]) continue;
        const uint16_t key = list[i].GroupKey();
        for (size_t j = i; j < list.size(); ++j) {
            if (!taken[j] && list[j].GroupKey() == key) {
                out.push_back(list[j]);
                taken[j] = true;
            }
        }
    }
    list = std::move(out);
}
