/*
 * Formats recorder cards, changes their settings, uploads firmware and measures speed, all through
 * the raw device. An operation asks GetDriveInfo for the drive, which also fills m_volume for the
 * later unmount, then opens the device, moves data by absolute byte address through ReadAt and
 * WriteAt, and closes it. FormatCard writes the first volume's image, then has FormatFat32 lay out
 * the volume at 128 MiB and BuildFileTable fill it with preallocated files. The settings methods
 * find their sector through OpenSettingsSector, which uses BuildFileTable without writing.
 * FormatFat32, BuildFileTable and HasRecorderMark need the device already open.
 */
#include "card/CDiskSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "card/BootSector.h"
#include "card/CardImage.h"
#include "card/CardLayout.h"
#include "card/DirectoryEntry.h"
#include "card/Fat16FileWriter.h"
#include "card/FirmwareSlotHeader.h"
#include "card/InformationRecord.h"
#include "card/Md5.h"
#include "card/SettingsSector.h"
#include "common/LittleEndian.h"
#include "common/NotifyTarget.h"
#include "common/UiText.h"
#include "platform/Clock.h"
#include "platform/RawDevice.h"
#include "platform/Trace.h"
#include "platform/VolumeControl.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint64_t kVbrSector = CardLayout::kVbrStartSector;  // 0x40000
constexpr uint64_t kVbrAddr = CardLayout::VBR_START_ADDR;     // 0x8000000
constexpr uint32_t kFatRunSectors = 64;                       // 32 KiB
// The first volume has to end before firmware slot 1; Fat16FileWriter gets this as its limit.
constexpr uint64_t kFirstVolumeLimitSector = CardLayout::kFirmwareSlot1Addr / kSector;
constexpr uint32_t kSlotChoiceOffset = 688632;
constexpr uint32_t kCheckWordOffset = 0xFFC;
constexpr uint32_t kSpeedBlock = 65536;

// One size class of the geometry table; bound is in sectors and inclusive.
struct GeometryRow {
    uint64_t bound;
    uint8_t sectorsPerTrack;
    uint8_t heads;
};

// Rows must stay in ascending order of bound, because ChooseFormatGeometry takes the first one
// that fits. The cylinder count must also fit 16 bits: at the last bound, 134217728 / 128 / 32
// gives 32768.
constexpr GeometryRow kGeometry[] = {
    {4096, 16, 2},     {32768, 16, 4},    {65536, 16, 8},    {131072, 32, 8},    {524288, 32, 16},
    {1048576, 63, 16}, {2097152, 63, 33}, {4194304, 63, 66}, {8388608, 63, 132}, {134217728, 32, 128},
};

// A null path gives '\0', which is then looked up like a letter in GetDriveInfo.
char DriveLetter(const char* drivePath) { return drivePath != nullptr ? drivePath[0] : '\0'; }

// Frees with std::free: the uncached transfers want 4096-aligned memory.
struct AlignedDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBytes = std::unique_ptr<uint8_t, AlignedDeleter>;

// Gives zeroed memory aligned to 4096 bytes, or an empty pointer when the allocation fails, so the
// caller must test the result.
AlignedBytes AllocAligned(size_t size)
{
    void* p = nullptr;
    if (posix_memalign(&p, 4096, size) != 0) return AlignedBytes();
    std::memset(p, 0, size);
    return AlignedBytes(static_cast<uint8_t*>(p));
}

}  // namespace

// ---------------------------------------------------------------------------
// Time zone

int TimeZoneHoursAt(time_t now)
{
    // The UTC clock reading is deliberately read back as if it were local time; the distance to
    // now is then the zone offset. At UTC+2, 12:00 UTC read as local is 10:00 UTC, 7200 seconds
    // before now, which gives 2.
    struct tm utc {};
    if (gmtime_r(&now, &utc) == nullptr) return 0;
    // Lets mktime decide whether summer time applies, so the result includes it.
    utc.tm_isdst = -1;
    const time_t asLocal = mktime(&utc);
    if (asLocal == static_cast<time_t>(-1)) return 0;
    const long long span = static_cast<long long>(now) - static_cast<long long>(asLocal);
    // Division truncates toward zero, so a zone of +5:30 gives 5 and one of -3:30 gives -3.
    return static_cast<int>(span / 3600);
}

int GetTimeZoneHours() { return TimeZoneHoursAt(time(nullptr)); }

// ---------------------------------------------------------------------------
// Drive query, geometry and layout arithmetic

CDiskSystem::~CDiskSystem() = default;

int CDiskSystem::GetDriveInfo(char letter, int* deviceNumber, int* partitionNumber, uint64_t* cardSectors,
                              bool refuseSmall, int* error)
{
    *error = -1;
    // Until the volume is found the error stays -1, and the outputs and m_volume keep their old
    // values.
    velkor::RawVolumeInfo info;
    if (!velkor::RawDevice::FindVolume(letter, &info) || info.driveNumber < 0) return 0;
    *deviceNumber = info.driveNumber;
    *partitionNumber = info.partitionNumber;
    std::printf("%d %d\n", info.driveNumber, info.partitionNumber);
    *cardSectors = info.diskSize / kSector;
    // Kept for UnmountCard, RereadPartitions and Eject, which take the volume found here. It is
    // set even when the card is then refused as too small.
    m_volume = info;
    // Callers that need the recorder layout pass refuseSmall and get -8 for a small card;
    // RemoveCardFormat passes false, as a plain FAT32 volume needs no such room.
    if (refuseSmall && *cardSectors <= kSmallCardSectors) {
        *error = -8;
        return 0;
    }
    *error = 0;
    return 1;
}

bool CDiskSystem::ChooseFormatGeometry(uint64_t sectors, uint16_t* cylinders, uint8_t* heads, uint8_t* sectorsPerTrack)
{
    if (sectors > kMaxGeometrySectors) return false;
    // The rounded-down cylinder count loses a few sectors at the end. For 1000000 sectors the row
    // with 16 heads and 63 sectors applies: 1000000 / 16 / 63 gives 992 cylinders, which cover
    // 999936 sectors.
    for (const GeometryRow& row : kGeometry) {
        if (sectors <= row.bound) {
            *heads = row.heads;
            *sectorsPerTrack = row.sectorsPerTrack;
            *cylinders = static_cast<uint16_t>((sectors / row.heads) / row.sectorsPerTrack);
            return true;
        }
    }
    return false;
}

// Works out a FAT32 layout without touching the card, so callers can refuse a size before the
// first write. Type 1 is one volume from sector 0; type 2 is the recorder's volume from kVbrSector
// to the end of the card. plan is filled only on success.
bool CDiskSystem::PlanFat32(uint64_t cardSectors, int type, Fat32Plan* plan)
{
    Fat32Plan p;
    uint64_t sectors = cardSectors;
    if (type == 2) {
        // Keeps the unsigned subtraction below from wrapping on a card that ends before the
        // recorder's volume.
        if (cardSectors <= kVbrSector) return false;
        p.baseSector = kVbrSector;
        sectors -= kVbrSector;
    } else if (type != 1) {
        return false;
    }
    if (!ChooseFormatGeometry(sectors, &p.cylinders, &p.heads, &p.sectorsPerTrack)) return false;
    // Taken from the geometry, not the card size, so the volume covers whole cylinders. A type 2
    // card of 62333952 sectors leaves 62071808, which is 15154 cylinders of 128 x 32, or 62070784
    // sectors.
    p.volumeSectors = static_cast<uint32_t>(p.cylinders) * p.heads * p.sectorsPerTrack;
    p.secPerClus = type == 2 ? 64 : 8;
    p.numFats = type == 2 ? 1 : 2;
    // A FAT32 entry takes 4 bytes, so this is clusters * 4 / 512, plus one sector for the
    // remainder. 62070784 / 64 is 969856 clusters, giving 7577 + 1 = 7578 sectors.
    p.fatSectors = ((p.volumeSectors / p.secPerClus) * 32) / 4096 + 1;
    // The reserved region is padded so that the data start falls on a cluster multiple. With one
    // FAT of 7578 sectors l is 7585, l % 64 is 33, and 7 + 64 - 33 reserves 38 sectors; 38 + 7578
    // = 7616 is 119 * 64. The result is at least 8, which leaves room for the copies at sectors 6
    // and 7.
    const uint32_t l = p.numFats * p.fatSectors + 7;
    p.reservedSectors = 7 + p.secPerClus - (l % p.secPerClus);
    // With a short FAT the data could start only one cluster in. The extra cluster keeps the start
    // at two clusters or more, which BuildFileTable demands.
    if (l < 2 * p.secPerClus) p.reservedSectors += p.secPerClus;
    p.dataStartSector = p.reservedSectors + p.numFats * p.fatSectors;
    // The volume must hold its own reserved region, FATs and root cluster.
    if (static_cast<uint64_t>(p.dataStartSector) + p.secPerClus > p.volumeSectors) return false;
    *plan = p;
    return true;
}

uint32_t CDiskSystem::RecordingFileCount(uint32_t clusters, uint32_t secPerClus)
{
    // In 32 KiB clusters; the first one (cluster 2) is the directory.
    const uint64_t units = static_cast<uint64_t>(clusters) * secPerClus / (CardLayout::kClusterBytes / kSector);
    // Guards the units - 1 below, which would wrap on an empty volume.
    if (units == 0) return 0;
    // Partial files are dropped. With 4096 clusters per file, 969737 units give 969736 / 4096 =
    // 236 files, unless kMaxRecordingFiles is lower.
    const uint64_t n = (units - 1) / CardLayout::kClustersPerFile;
    return static_cast<uint32_t>(n < kMaxRecordingFiles ? n : kMaxRecordingFiles);
}

// sector must hold a full 512 bytes, since BootSector copies that many. The same goes for
// GetFatType.
int CDiskSystem::IsFatBootSector(const uint8_t* sector) { return CardLayout::IsBootSector(BootSector(sector)) ? 1 : 0; }

int CDiskSystem::GetFatType(const uint8_t* sector) { return CardLayout::FatTypeNumber(BootSector(sector)); }

// position is an absolute byte address on the device, not relative to a volume. The move and the
// transfer must both succeed; WriteAt works the same way.
bool CDiskSystem::ReadAt(uint64_t position, void* buffer, uint32_t count)
{
    return SetDevicePointer64(position, velkor::FILE_BEGIN) && ReadDevice(buffer, static_cast<int>(count));
}

bool CDiskSystem::WriteAt(uint64_t position, const void* data, uint32_t count)
{
    return SetDevicePointer64(position, velkor::FILE_BEGIN) && WriteDevice(data, static_cast<int>(count));
}

// ---------------------------------------------------------------------------
// FAT32 volume writer

bool CDiskSystem::FormatFat32(uint64_t cardSectors, int type, CardProgressCallback callback, void* user)
{
    // Planned again from the same input as the caller's check, so both arrive at the same layout.
    Fat32Plan p;
    if (!PlanFat32(cardSectors, type, &p)) return false;
    m_cylinders = p.cylinders;
    m_heads = p.heads;
    m_sectorsPerTrack = p.sectorsPerTrack;

    // Reserved region: boot sector, FSInfo, their copies at 6 and 7.
    std::vector<uint8_t> reserved(static_cast<size_t>(p.reservedSectors) * kSector, 0);
    BootSector bs;
    bs.bytes[0] = 0xE9;
    bs.SetBytsPerSec(kSector);
    bs.SetSecPerClus(static_cast<uint8_t>(p.secPerClus));
    bs.SetRsvdSecCnt(static_cast<uint16_t>(p.reservedSectors));
    bs.SetNumFATs(static_cast<uint8_t>(p.numFats));
    bs.SetMedia(0xF8);
    // Offsets 24 and 26 hold the sectors per track and heads of the plan, for which BootSector has
    // no setters.
    LittleEndian::PutU16(bs.bytes + 24, p.sectorsPerTrack);
    LittleEndian::PutU16(bs.bytes + 26, p.heads);
    bs.SetTotSec32(p.volumeSectors);
    bs.SetFATSz32(p.fatSectors);
    LittleEndian::PutU32(bs.bytes + 44, 2);  // RootClus
    LittleEndian::PutU16(bs.bytes + 48, 1);  // FSInfo
    LittleEndian::PutU16(bs.bytes + 50, 6);  // BkBootSec
    bs.bytes[66] = 0x29;                     // BootSig
    LittleEndian::PutU32(bs.bytes + 67, 0x12345678);
    bs.SetTextAt(71, "NO NAME", 7);
    bs.SetTextAt(82, type == 2 ? "ZTFS    " : "FAT32   ", 8);
    bs.SetSignature();
    std::memcpy(reserved.data(), bs.bytes, kSector);
    uint8_t* fsinfo = reserved.data() + kSector;
    LittleEndian::PutU32(fsinfo + 0, 0x41615252);
    LittleEndian::PutU32(fsinfo + 484, 0x61417272);
    // In FSInfo this free-cluster count means unknown, so nothing here has to keep it in step when
    // BuildFileTable later takes clusters.
    LittleEndian::PutU32(fsinfo + 488, 0xFFFFFFFF);
    LittleEndian::PutU32(fsinfo + 492, 2);
    LittleEndian::PutU32(fsinfo + 508, 0xAA550000);
    // Copies both sectors while the boot sector is still complete. Were this done after the fields
    // are cleared below, the backup at sector 6 would be unusable as well.
    std::memcpy(reserved.data() + 6 * kSector, reserved.data(), 2 * kSector);
    // Sector 0 stays incomplete until the volume is written (step below).
    reserved[BootSector::kOffSecPerClus] = 0;
    // With no signature and zero sectors per cluster, a volume left half written by a failure is
    // refused by BuildFileTable.
    reserved[BootSector::kOffSignature] = 0;
    reserved[BootSector::kOffSignature + 1] = 0;

    // Sector 0 of the volume in bytes: 0 for type 1, 0x8000000 for type 2.
    const uint64_t base = p.baseSector * kSector;
    if (!WriteAt(base, reserved.data(), static_cast<uint32_t>(reserved.size()))) return false;

    // FATs in runs of at most 32 KiB.
    std::vector<uint8_t> run(static_cast<size_t>(kFatRunSectors) * kSector, 0);
    // The first three FAT entries: the media byte 0xF8 matching the boot sector, the second
    // reserved entry, and an end-of-chain mark for cluster 2, the root directory's single cluster.
    static const uint8_t kFatStart[12] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    // Counts more than the FAT sectors, so the percentage stays below 100 until the final call
    // after the boot sector is completed.
    const uint64_t progressBase = static_cast<uint64_t>(p.reservedSectors) + p.numFats * p.fatSectors + p.secPerClus;
    uint64_t done = 0;
    for (uint32_t k = 0; k < p.numFats; ++k) {
        const uint64_t fatStart = p.baseSector + p.reservedSectors + static_cast<uint64_t>(k) * p.fatSectors;
        for (uint32_t s = 0; s < p.fatSectors; s += kFatRunSectors) {
            // The last run is cut to the FAT's end, or it would overwrite what follows. 7578
            // sectors are written as 118 runs of 64 and one of 26.
            const uint32_t count = std::min(kFatRunSectors, p.fatSectors - s);
            if (s == 0) std::memcpy(run.data(), kFatStart, sizeof kFatStart);
            const bool ok = WriteAt((fatStart + s) * kSector, run.data(), count * kSector);
            // run is reused, so the start entries are wiped at once; otherwise they would turn up
            // again at the head of the later runs.
            if (s == 0) std::memset(run.data(), 0, sizeof kFatStart);
            if (!ok) return false;
            done += count;
            if (type == 1 && callback) callback(user, static_cast<int>(done * 100 / progressBase));
        }
    }

    // The root directory's cluster.
    std::vector<uint8_t> root(static_cast<size_t>(p.secPerClus) * kSector, 0);
    if (!WriteAt((p.baseSector + p.dataStartSector) * kSector, root.data(), static_cast<uint32_t>(root.size())))
        return false;

    // Now the boot sector may say what it is.
    uint8_t sector[kSector];
    // Read back from the card so that just the two cleared fields change. This has to be the last
    // write, since it makes the volume recognisable.
    if (!ReadAt(base, sector, kSector)) return false;
    sector[BootSector::kOffSecPerClus] = static_cast<uint8_t>(p.secPerClus);
    LittleEndian::PutU16(sector + BootSector::kOffSignature, BootSector::kSignature);
    if (!WriteAt(base, sector, kSector)) return false;

    if (type == 1 && callback) callback(user, 100);
    return true;
}

// ---------------------------------------------------------------------------
// File table of the recorder's volume

int64_t CDiskSystem::BuildFileTable(uint64_t cardSectors, uint8_t* buffer, void* /*unused*/, bool write)
{
    // buffer must hold at least one sector and receives the volume's boot sector. This failure is
    // the one that also closes the device; on the others it stays open for the caller to close. A
    // return of 0 means failure.
    if (!ReadAt(kVbrAddr, buffer, kSector)) {
        CloseDevice();
        return 0;
    }
    const BootSector vbr(buffer);
    if (!vbr.HasSignature() || !IsFatBootSector(buffer)) return 0;
    const int type = GetFatType(buffer);
    if (vbr.BytsPerSec() != kSector || vbr.SecPerClus() == 0) return 0;
    // Rounded up to whole sectors: 512 root entries take 32 sectors, and the zero count
    // FormatFat32 leaves gives 0.
    const uint32_t rootDirSectors = (static_cast<uint32_t>(vbr.RootEntCnt()) * 32 + kSector - 1) / kSector;
    const uint32_t totSec = vbr.TotSec();
    uint32_t fatSz;
    // Types 1 and 2 take the 16-bit FAT size, others the 32-bit one. The larger field comes from
    // the card and is bounded before it enters the multiplication below.
    if (type == 1 || type == 2) {
        fatSz = vbr.FATSz16();
    } else {
        if (vbr.FATSz32() > CardLayout::kMaxFATSz32) return 0;
        fatSz = vbr.FATSz32();
    }
    const uint32_t ds = vbr.RsvdSecCnt() + vbr.NumFATs() * fatSz;
    m_dataStartSector = ds;
    // FormatFat32 puts the data start at two clusters or more, so a smaller value is not a volume
    // it laid out.
    if (ds + rootDirSectors < 2u * vbr.SecPerClus()) return 0;
    // Callers that only look for the settings sector stop here. The result is the data start in
    // bytes, relative to kVbrAddr and not to the card.
    if (!write) return static_cast<int64_t>(ds) * kSector;

    const uint64_t overhead = static_cast<uint64_t>(rootDirSectors) + ds;
    // Keeps the subtraction below from wrapping when the boot sector claims less than its own
    // overhead.
    if (totSec <= overhead) return 0;
    const uint32_t clusters = static_cast<uint32_t>((totSec - overhead) / vbr.SecPerClus());
    const uint32_t n = RecordingFileCount(clusters, vbr.SecPerClus());
    // The chains begin at entry 3, so they end 12 bytes past n whole files of entries; the extra
    // sector takes that tail and keeps the length a sector multiple. For 236 files of 4096
    // clusters it is 3866624 + 512 = 3867136 bytes, within a FAT of 7578 * 512 = 3879936.
    const uint32_t chainBytes = n * CardLayout::kClustersPerFile * 4 + kSector;
    if (n == 0 || static_cast<uint64_t>(chainBytes) > static_cast<uint64_t>(fatSz) * kSector) {
        VTRACE("CDiskSystem::BuildFileTable() - no room for the recording files\n");
        return 0;
    }
    // FormatCard divides its progress by this count, which is known here to be above zero.
    m_fileCount = n;

    // Directory.
    std::vector<uint8_t> table(static_cast<size_t>(((n - 1) * 32 / kSector + 1) * kSector), 0);
    for (uint32_t i = 1; i <= n; ++i) {
        DirectoryEntry e;
        char name[16];
        std::snprintf(name, sizeof name, "PICT%04u", static_cast<unsigned>(i));
        e.SetName(name);
        e.SetExtension("AVI");
        e.SetAttribute(DirectoryEntry::kAttrArchive);
        // Must name the same start clusters as the chains built further down, where file i begins
        // at cluster 3 + (i - 1) * kClustersPerFile.
        e.SetFirstCluster(CardLayout::FormattedFirstCluster(i));
        e.SetFileSize(CardLayout::kRecordingFileBytes);
        std::memcpy(table.data() + (i - 1) * 32, e.bytes, DirectoryEntry::kSize);
    }
    const uint64_t d = (kVbrSector + ds) * kSector;
    if (!WriteAt(d, table.data(), static_cast<uint32_t>(table.size()))) return 0;

    // Information record.
    const InformationRecord info = InformationRecord::ForCard(cardSectors);
    if (!WriteAt(d + CardLayout::kInformationOffset, info.bytes, InformationRecord::kSize)) return 0;

    // FAT chains: 4096 clusters per file from cluster 3 on.
    std::vector<uint8_t> fat(chainBytes);
    const uint64_t fatAddr = (kVbrSector + vbr.RsvdSecCnt()) * kSector;
    // Reading the FAT first keeps entries 0 to 2, which FormatFat32 wrote, and the bytes after the
    // last chain.
    if (!ReadAt(fatAddr, fat.data(), chainBytes)) return 0;
    uint32_t cluster = 3;
    // Links each cluster of a file to the next and ends the file with 0x0FFFFFFF, so files lie in
    // one piece. With 4096 clusters per file, the first runs from 3 to 4098 and the second starts
    // at 4099.
    for (uint32_t f = 0; f < n; ++f) {
        for (uint32_t k = 0; k + 1 < CardLayout::kClustersPerFile; ++k, ++cluster)
            LittleEndian::PutU32(fat.data() + 4 * cluster, cluster + 1);
        LittleEndian::PutU32(fat.data() + 4 * cluster, 0x0FFFFFFF);
        ++cluster;
    }
    if (!WriteAt(fatAddr, fat.data(), chainBytes)) return 0;
    return static_cast<int64_t>(ds) * kSector;
}

// ---------------------------------------------------------------------------
// Format Card and Remove Card Format

bool CDiskSystem::ReadProgram(std::string* name, std::vector<uint8_t>* bytes, time_t* modified)
{
    // A path set in m_programPath replaces the running executable. The name is the part after the
    // last slash; without a slash, or with nothing after it, the default name is used.
    const std::string path = m_programPath.empty() ? velkor::VolumeControl::ExecutablePath() : m_programPath;
    const size_t slash = path.rfind('/');
    *name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (name->empty()) *name = kDefaultProgramName;
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        VTRACE("CDiskSystem::FormatCard() - cannot read the program %s\n", path.c_str());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    struct stat st {};
    *modified = ::stat(path.c_str(), &st) == 0 ? st.st_mtime : time(nullptr);
    return true;
}

bool CDiskSystem::CopyProgram(const std::vector<uint8_t>& image, const std::string& name,
                              const std::vector<uint8_t>& bytes, time_t modified)
{
    // Takes the first volume's layout from the image in memory, but writes to the card through
    // this object. The image must therefore be on the card already, and the device open.
    Fat16FileWriter writer;
    if (!writer.Describe(image.data(), 0, kFirstVolumeLimitSector)) return false;
    return writer.WriteFile(*this, name, bytes.data(), bytes.size(), modified);
}

bool CDiskSystem::FormatCard(const char* drivePath, const uint8_t* image, uint32_t imageLength,
                             CardProgressCallback callback, void* user, int* error)
{
    int localError = -1;
    // Lets the code below set the error without testing for a null pointer from the caller.
    int& err = error != nullptr ? *error : localError;
    err = -1;
    int deviceNumber = -1, partitionNumber = -1;
    uint64_t sectors = 0;
    if (!GetDriveInfo(DriveLetter(drivePath), &deviceNumber, &partitionNumber, &sectors, true, &err)) return false;

    // Everything that can be checked is checked before the first write.
    if (image == nullptr || imageLength < kSector || imageLength % kSector != 0 ||
        imageLength > CardLayout::kFirmwareSlot1Addr) {
        VTRACE("CDiskSystem::FormatCard() - bad card image\n");
        return false;
    }
    Fat32Plan plan;
    if (!PlanFat32(sectors, 2, &plan)) {
        VTRACE("CDiskSystem::FormatCard() - no geometry for %" PRIu64 " sectors\n", sectors);
        return false;
    }
    std::vector<uint8_t> card(image, image + imageLength);  // patched copy
    // Gives the first boot sector the size of this card. PlanFat32 has already bounded sectors, so
    // the cast loses nothing. UploadFirmware later reads a non-zero value here as a sign that
    // sector 0 itself is the boot sector.
    LittleEndian::PutU32(card.data() + BootSector::kOffTotSec32, static_cast<uint32_t>(sectors));
    std::string programName;
    std::vector<uint8_t> program;
    time_t programTime = 0;
    if (!ReadProgram(&programName, &program, &programTime)) return false;
    {
        // A trial run on the patched image: a program larger than the volume's capacity is refused
        // while the card is still untouched.
        Fat16FileWriter writer;
        if (!writer.Describe(card.data(), 0, kFirstVolumeLimitSector) || program.size() > writer.Capacity()) {
            VTRACE("CDiskSystem::FormatCard() - the program does not fit the card's first volume\n");
            return false;
        }
    }

    if (!OpenPhysicalDrive(deviceNumber, velkor::GENERIC_READ | velkor::GENERIC_WRITE)) return false;
    if (callback) callback(user, 5);
    // Must come before the first write, or a mounted file system could still work on the sectors
    // being replaced.
    if (!velkor::VolumeControl::UnmountCard(m_volume)) {
        CloseDevice();
        return false;
    }

    // The order matters: BuildFileTable reads back the boot sector that FormatFat32 writes, and
    // FormatFat32 starts beyond the image, which ends at firmware slot 1 at the latest.
    bool ok = WriteAt(0, card.data(), imageLength) && FormatFat32(sectors, 2, nullptr, nullptr);
    int64_t offset = 0;
    if (ok) {
        uint8_t vbr[kSector];
        offset = BuildFileTable(sectors, vbr, nullptr, true);
        ok = offset != 0 && IsOpen();
    }
    const uint64_t d = kVbrAddr + static_cast<uint64_t>(offset);
    if (ok) {
        // The first sector of every recording file.
        std::vector<uint8_t> dir(CardLayout::kDirectoryBytes);
        ok = ReadAt(d, dir.data(), CardLayout::kDirectoryBytes);
        const uint8_t zero[kSector] = {};
        double x = 5.0;
        // Progress runs from 5 in steps of 93 / n. With 236 files the step is about 0.39 and the
        // last file reports 97, leaving 100 for the end.
        const uint32_t n = m_fileCount;
        for (uint32_t i = 0; ok && i < CardLayout::kDirectoryEntries; ++i) {
            const DirectoryEntry e(dir.data() + i * DirectoryEntry::kSize);
            const uint8_t first = e.bytes[0];
            // The names written by BuildFileTable start with P, so these are the recording files.
            // Formatting leaves their data area alone, and clearing the first sector removes the
            // start of whatever was there.
            if (first == 'P') {
                const uint64_t at =
                    static_cast<uint64_t>(CardLayout::ClusterAddress(static_cast<int64_t>(d), e.FirstCluster()));
                ok = WriteAt(at, zero, kSector);
                if (!ok) break;
                if (callback) callback(user, static_cast<int>(x));
                x += 93.0 / n;
            } else if (first == DirectoryEntry::kDeletedMark || first == DirectoryEntry::kFreeMark) {
                continue;
            } else if (first == DirectoryEntry::kEndMark) {
                break;
            } else {
                // An entry that fits none of the known forms means the directory is not the one
                // just written, so formatting stops.
                ok = false;
            }
        }
    }
    if (ok) {
        uint8_t sector[kSector];
        // Read, changed and written back, so that the other settings in the sector stay as they
        // are.
        ok = ReadAt(d + CardLayout::kSettingsOffset, sector, kSector);
        if (ok) {
            SettingsSector settings(sector);
            settings.SetTimeZone(GetTimeZoneHours());
            ok = WriteAt(d + CardLayout::kSettingsOffset, settings.bytes, kSector);
        }
    }
    if (ok) {
        // Overwrites the header sector of both firmware slots, the place where UploadFirmware puts
        // its header.
        uint8_t ff[kSector];
        std::memset(ff, 0xFF, sizeof ff);
        ok = WriteAt(CardLayout::kFirmwareSlot1Addr, ff, kSector) &&
             WriteAt(CardLayout::kFirmwareSlot2Addr, ff, kSector);
    }
    if (ok) ok = CopyProgram(card, programName, program, programTime);
    // The flush counts toward success, since accepted writes may not have reached the card yet.
    if (ok) ok = m_hDevice.Flush();
    if (ok && callback) callback(user, 100);
    // Done after a failure too: the device must not stay open, and the system has to look again at
    // a card that may be partly rewritten. Ejecting is left to the successful case.
    CloseDevice();
    velkor::VolumeControl::RereadPartitions(m_volume);
    if (!ok) {
        VTRACE("CDiskSystem::FormatCard() - failed\n");
        return false;
    }
    velkor::VolumeControl::Eject(m_volume);
    return true;
}

bool CDiskSystem::RemoveCardFormat(const char* drivePath, CardProgressCallback callback, void* user)
{
    int error = -1, deviceNumber = -1, partitionNumber = -1;
    uint64_t sectors = 0;
    // Small cards are allowed here. The one FAT32 volume starts at sector 0 and so replaces the
    // recorder's first boot sector.
    if (!GetDriveInfo(DriveLetter(drivePath), &deviceNumber, &partitionNumber, &sectors, false, &error)) return false;
    Fat32Plan plan;
    if (!PlanFat32(sectors, 1, &plan)) {
        VTRACE("CDiskSystem::RemoveCardFormat() - no geometry for %" PRIu64 " sectors\n", sectors);
        return false;
    }
    if (!OpenPhysicalDrive(deviceNumber, velkor::GENERIC_READ | velkor::GENERIC_WRITE)) return false;
    if (!velkor::VolumeControl::UnmountCard(m_volume)) {
        CloseDevice();
        return false;
    }
    // FormatFat32 reports its own progress for type 1; success is counted only after the flush.
    bool ok = FormatFat32(sectors, 1, callback, user) && m_hDevice.Flush();
    if (ok && callback) callback(user, 100);
    CloseDevice();
    velkor::VolumeControl::RereadPartitions(m_volume);
    return ok;
}

// ---------------------------------------------------------------------------
// Password digests

bool CDiskSystem::StoredDigest(const std::string& password, uint8_t out[32])
{
    // Stores the first 32 characters of the digest text as plain bytes, without a terminator.
    // SetPassword writes this form.
    Cmd5Capi md5;
    md5.HashString(password);
    if (!md5.Ok()) return false;
    std::memcpy(out, md5.Result().data(), 32);
    return true;
}

bool CDiskSystem::Utf16StoredDigest(const std::string& password, uint8_t out[32])
{
    Cmd5Capi md5;
    md5.HashStringW(password);
    if (!md5.Ok()) return false;
    // The 32-byte field holds just 16 characters in two-byte units, so half of the digest text is
    // kept. A text starting "ab" becomes 'a', 0, 'b', 0.
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = static_cast<uint8_t>(md5.Result()[i]);
        out[2 * i + 1] = 0;
    }
    return true;
}

// Accepts either stored form, so a digest in the two-byte form still matches although SetPassword
// writes the other. A digest that cannot be computed counts as no match.
bool CDiskSystem::DigestMatches(const uint8_t* stored32, const std::string& password)
{
    uint8_t form[32];
    if (StoredDigest(password, form) && std::memcmp(stored32, form, 32) == 0) return true;
    return Utf16StoredDigest(password, form) && std::memcmp(stored32, form, 32) == 0;
}

// ---------------------------------------------------------------------------
// Settings tools

bool CDiskSystem::HasRecorderMark()
{
    uint8_t sector[kSector];
    if (!ReadAt(0, sector, kSector)) return false;
    BootSector first(sector);
    if (!first.HasSignature()) return false;
    // Sector 0 may lead to the boot sector in sector 1 rather than be it. The label is then looked
    // for there, and that sector must carry a signature too.
    if (CardLayout::FirstBootSectorIndex(first) == 1) {
        if (!ReadAt(kSector, sector, kSector)) return false;
        first = BootSector(sector);
        if (!first.HasSignature()) return false;
    }
    return CardLayout::HasRecorderLabel(first, CardLayout::FirstVolumeType(first));
}

// Returns the settings sector's byte address with the device left open, so the caller must close
// it. On failure it returns 0 with the device closed and sets error: with passwordCodes, -8 for a
// small card and -13 for a denied open, otherwise -1.
uint64_t CDiskSystem::OpenSettingsSector(const char* drivePath, bool passwordCodes, int* error, bool forWriting)
{
    int deviceNumber = -1, partitionNumber = -1;
    uint64_t sectors = 0;
    int infoError = -1;
    if (!GetDriveInfo(DriveLetter(drivePath), &deviceNumber, &partitionNumber, &sectors, true, &infoError)) {
        *error = passwordCodes ? infoError : -1;
        return 0;
    }
    if (!OpenPhysicalDrive(deviceNumber, velkor::GENERIC_READ | velkor::GENERIC_WRITE)) {
        *error = passwordCodes && LastOpenDenied() ? -13 : -1;
        return 0;
    }
    uint8_t buffer[kSector];
    // Locates the data start without writing; the address returned below is kVbrAddr plus this
    // offset plus the settings offset.
    const int64_t offset = BuildFileTable(sectors, buffer, nullptr, false);
    if (offset == 0) {
        VTRACE("CDiskSystem - no data start on drive %c\n", DriveLetter(drivePath));
        CloseDevice();
        *error = -1;
        return 0;
    }
    // Without the mark the card is no recorder card, and the place found is
    // no settings sector.
    if (forWriting && !HasRecorderMark()) {
        VTRACE("CDiskSystem - drive %c is no recorder card\n", DriveLetter(drivePath));
        CloseDevice();
        *error = -1;
        return 0;
    }
    *error = 0;
    return kVbrAddr + static_cast<uint64_t>(offset) + CardLayout::kSettingsOffset;
}

// Returns 0 when the password matches or the card has none, -4 when it is wrong, and otherwise the
// codes of OpenSettingsSector or -1 for a failed read.
int CDiskSystem::CheckPassword(const char* drivePath, const std::string& password)
{
    int error = -1;
    const uint64_t at = OpenSettingsSector(drivePath, true, &error, false);
    if (at == 0) return error;
    uint8_t sector[kSector];
    const bool readOk = ReadAt(at, sector, kSector);
    CloseDevice();
    if (!readOk) return -1;
    const SettingsSector settings(sector);
    if (!settings.HasPassword()) return 0;
    return DigestMatches(settings.Digest(), password) ? 0 : -4;
}

// Shared path for settings changes. When change returns false nothing is written, yet the result
// is still true: true means the read, and the write if one was wanted, succeeded.
bool CDiskSystem::RewriteSettingsSector(const char* drivePath, const std::function<bool(SettingsSector&)>& change)
{
    int error = -1;
    const uint64_t at = OpenSettingsSector(drivePath, false, &error, true);
    if (at == 0) return false;
    uint8_t sector[kSector];
    bool ok = ReadAt(at, sector, kSector);
    if (ok) {
        SettingsSector settings(sector);
        // The whole sector goes back, so fields that change left alone keep their values.
        if (change(settings)) ok = WriteAt(at, settings.bytes, kSector) && m_hDevice.Flush();
    }
    CloseDevice();
    return ok;
}

int CDiskSystem::SetPassword(const char* drivePath, const std::string& oldPassword, const std::string& newPassword)
{
    int result = 0;
    const bool ok = RewriteSettingsSector(drivePath, [&](SettingsSector& settings) {
        // Without an old password a card that has one is refused with -2; a wrong old password
        // gives -3. Both stop before the sector is written.
        if (oldPassword.empty()) {
            if (settings.HasPassword() && !DigestMatches(settings.Digest(), std::string())) result = -2;
        } else if (!DigestMatches(settings.Digest(), oldPassword)) {
            result = -3;
        }
        // Returning false makes RewriteSettingsSector skip the write but report success, so the
        // code in result reaches the caller below.
        if (result != 0) return false;
        if (newPassword.empty()) {
            settings.SetDigest(nullptr);
            return true;
        }
        uint8_t digest[32];
        if (!StoredDigest(newPassword, digest)) {
            result = -1;
            return false;
        }
        settings.SetDigest(digest);
        return true;
    });
    // A failed open, read or write overrides result with -1.
    return ok ? result : -1;
}

int CDiskSystem::WriteTimeZone(const char* drivePath, int hours)
{
    const uint8_t low = static_cast<uint8_t>(hours & 0xFF);
    const bool ok = RewriteSettingsSector(drivePath, [&](SettingsSector& settings) {
        // Compares the low bytes, which is what the return value is built from, and spares the
        // card a write when nothing changes. For -5 the low byte is 0xFB, and the cast at the end
        // turns it back into -5.
        if (settings.HasTimeZone() && static_cast<uint8_t>(settings.TimeZone()) == low) return false;  // as it is
        settings.SetTimeZone(hours);
        return true;
    });
    return ok ? static_cast<int8_t>(low) : -1;
}

int CDiskSystem::WriteDeviceSettings(const char* drivePath, int s1, int s2, int s3, int s4, int s5, int s6, int s7)
{
    const bool ok = RewriteSettingsSector(drivePath, [&](SettingsSector& settings) {
        settings.SetDeviceSettings(s1, s2, s3, s4, s5, s6, s7);
        return true;
    });
    return ok ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Firmware upload

int CDiskSystem::UploadFirmware(const char* drivePath, const uint8_t* image, uint32_t imageLength, uint32_t headerValue,
                                uint32_t checkValue, int slot)
{
    int deviceNumber = -1, partitionNumber = -1, error = -1;
    uint64_t sectors = 0;
    if (!GetDriveInfo(DriveLetter(drivePath), &deviceNumber, &partitionNumber, &sectors, true, &error)) return -1;

    // The image's checks, read only where the image reaches.
    if (image == nullptr || imageLength == 0) return -5;
    // The length test comes first, so a short image is not read past its end. One of the two marks
    // is enough to accept the image.
    const bool checkWordOk =
        imageLength >= kCheckWordOffset + 4 && LittleEndian::U32(image + kCheckWordOffset) == checkValue;
    const bool bootImage = imageLength >= 6 && std::memcmp(image, "ZTBOOT", 6) == 0;
    if (!checkWordOk && !bootImage) return -5;
    uint64_t position;
    if (slot < 0) {
        return -5;
    } else if (slot != 0) {
        // A positive slot is a position in MiB: slot 3 starts at byte 3145728. Slot 128 would be
        // the start of the recorder's volume and fails the range test below.
        position = static_cast<uint64_t>(slot) * 1048576;
    } else {
        // With slot 0 the image decides: a non-zero word at kSlotChoiceOffset picks slot 1. An
        // image too short to hold that word goes to slot 2.
        const bool first = imageLength >= kSlotChoiceOffset + 4 && LittleEndian::U32(image + kSlotChoiceOffset) != 0;
        position = first ? CardLayout::kFirmwareSlot1Addr : CardLayout::kFirmwareSlot2Addr;
    }
    // One block more than the whole ones, so an image of exactly two blocks is written as three,
    // the last all zeros. The range test has to use this padded size plus the header sector, not
    // the image length.
    const uint64_t blocks = imageLength / kFirmwareBlockBytes + 1;
    if (position + kSector + blocks * kFirmwareBlockBytes > kVbrAddr) {
        VTRACE("CDiskSystem::UploadFirmware() - the image would reach the recorder's volume\n");
        return -5;
    }

    if (!OpenPhysicalDrive(deviceNumber, velkor::GENERIC_READ | velkor::GENERIC_WRITE)) return -1;
    uint8_t sector[kSector];
    if (!ReadAt(0, sector, kSector)) {
        CloseDevice();
        return -1;
    }
    if (LittleEndian::U16(sector + BootSector::kOffSignature) != BootSector::kSignature) {
        CloseDevice();
        return -7;
    }
    // A zero total means sector 0 is not the volume's boot sector, so sector 1 is tried. Cards
    // from FormatCard have the size filled in and stay with sector 0.
    if (LittleEndian::U32(sector + BootSector::kOffTotSec32) == 0 && !ReadAt(kSector, sector, kSector)) {
        CloseDevice();
        return -1;
    }
    // A card without the recorder's label gets -7 before anything is written.
    if (std::memcmp(sector + BootSector::kOffLabel16, "ZTFS", 4) != 0) {
        CloseDevice();
        return -7;
    }

    FirmwareSlotHeader header;
    header.SetHeaderValue(headerValue);
    header.SetImageLength(imageLength);
    // Allocated before the first write, so running out of memory gives -6 and leaves the slot as
    // it was.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kFirmwareBlockBytes]);
    if (!block) {
        CloseDevice();
        return -6;
    }
    bool ok = WriteAt(position, header.bytes, FirmwareSlotHeader::kSize);
    for (uint64_t i = 0; ok && i < blocks; ++i) {
        const uint64_t from = i * kFirmwareBlockBytes;
        // Past the image's end the count is 0 and the zeroed block is written as padding.
        const uint64_t count = from < imageLength ? std::min<uint64_t>(kFirmwareBlockBytes, imageLength - from) : 0;
        std::memset(block.get(), 0, kFirmwareBlockBytes);
        if (count) std::memcpy(block.get(), image + from, static_cast<size_t>(count));
        ok = WriteAt(position + kSector + from, block.get(), kFirmwareBlockBytes);
    }
    if (ok) ok = m_hDevice.Flush();
    CloseDevice();
    if (!ok) return -1;
    // Must follow CloseDevice, because WriteTimeZone opens the drive itself. Its result is not
    // looked at, so a failure there does not undo the upload's success.
    WriteTimeZone(drivePath, GetTimeZoneHours());
    return 0;
}

// ---------------------------------------------------------------------------
// Speed test

int CDiskSystem::ReadRate(uint64_t elapsedMs)
{
    // A run too quick for the clock counts as 1 ms, which avoids dividing by zero.
    if (elapsedMs == 0) elapsedMs = 1;
    // TestSpeed reads 10 blocks of 64 KiB, so 640 KiB in 40 ms gives 25 * 640 = 16000. A change to
    // the loop there needs the same change here.
    return static_cast<int>(1000.0 / static_cast<double>(elapsedMs) * 64 * 10);
}

int CDiskSystem::WriteRate(uint64_t elapsedMs)
{
    if (elapsedMs == 0) elapsedMs = 1;
    // 2000 blocks of 65536 bytes are 131072000 bytes, and bytes per millisecond equal thousands of
    // bytes per second: 10000 ms gives 13107.
    return static_cast<int>(131072000ull / elapsedMs);
}

std::string CDiskSystem::FormatSpeedText(int readRate, int writeRate)
{
    const std::string readLabel = LoadUiString(132);
    const std::string writeLabel = LoadUiString(133);
    char text[512];
    std::snprintf(text, sizeof text, "%s%d kB/sec  %s%d kB/sec", readLabel.c_str(), readRate, writeLabel.c_str(),
                  writeRate);
    return text;
}

int CDiskSystem::TestSpeed(const char* drivePath, CardProgressCallback callback, void* user)
{
    int deviceNumber = -1, partitionNumber = -1, error = -1;
    uint64_t sectors = 0;
    if (!GetDriveInfo(DriveLetter(drivePath), &deviceNumber, &partitionNumber, &sectors, true, &error)) return -1;
    // Uncached, so that the rates are the card's and not the page cache's.
    if (m_hDevice.IsOpen() ||
        m_hDevice.Open(deviceNumber, velkor::RawAccess::ReadWrite, true) != velkor::RawOpenResult::Opened)
        return -1;
    AlignedBytes data = AllocAligned(kSpeedBlock);
    AlignedBytes first = AllocAligned(4096);
    if (!data || !first) {
        CloseDevice();
        return -1;
    }
    // Starts 128 MiB before the card's end, so sectors must exceed kVbrSector. The two loops cover
    // 2010 * 65536 = 131727360 bytes, which stays inside those 134217728.
    uint64_t position = (sectors - kVbrSector) * kSector;

    const uint64_t readStart = velkor::TickCountMs();
    for (int i = 0; i < 10; ++i, position += kSpeedBlock) {
        if (!ReadAt(position, data.get(), kSpeedBlock)) {
            CloseDevice();
            return -1;
        }
    }
    const uint64_t readMs = velkor::TickCountMs() - readStart;

    const uint64_t writeStart = velkor::TickCountMs();
    for (int j = 0; j < 2000; ++j, position += kSpeedBlock) {
        // Writes back the bytes just read, so the card's content stays the same. The time
        // therefore covers a read and a write for each block.
        if (!ReadAt(position, data.get(), kSpeedBlock) || !WriteAt(position, data.get(), kSpeedBlock)) {
            CloseDevice();
            return -1;
        }
        // Runs from 1 at j = 0 to 100 at j = 1999.
        if (callback) callback(user, j / 20 + 1);
    }
    if (!ReadAt(0, first.get(), kSector) || !WriteAt(0, first.get(), kSector)) {
        CloseDevice();
        return -1;
    }
    const uint64_t writeMs = velkor::TickCountMs() - writeStart;

    const int readRate = ReadRate(readMs);
    const int writeRate = WriteRate(writeMs);
    // Stored before the notification is posted, so the receiver finds the finished results. A
    // failed test returns earlier, keeps the previous results and posts nothing.
    m_speedReadRate = readRate;
    m_speedWriteRate = writeRate;
    m_speedText = FormatSpeedText(readRate, writeRate);
    CloseDevice();
    if (m_notify)
        m_notify->PostNotify(WM_SPEEDTEST_RESULT, static_cast<uintptr_t>(readRate), static_cast<intptr_t>(writeRate));
    return 0;
}
