/*
 * Turns a drive letter into a checked recorder card and hands out windows on its recordings. Init
 * runs the steps in a fixed order, since the boot sectors and types that one step stores are what
 * the next one reads: resolve, open, MBR, boot sectors, label, directory, then the monitor thread.
 * The volume's own handle serves these loads, while a window opened by name gets a handle of its
 * own and is listed in m_openFiles without being owned. A drive number of -1 means that no card is
 * in use, which makes opens fail and the monitor skip its probes.
 */
#include "card/TDiskSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "card/CardLayout.h"
#include "card/DirectoryEntry.h"
#include "card/LockMap.h"
#include "platform/Clock.h"
#include "platform/RawDevice.h"
#include "platform/Trace.h"

TDiskSystem::TDiskSystem() = default;

TDiskSystem::~TDiskSystem()
{
    // The monitor must have left before the members it reads go away.
    WrenThread<TDiskSystem>::Stop();
    // CloseDevice is used rather than the window's Close, because Close would call CloseFileEntry
    // and erase from the list during this loop. Clearing m_pVolume keeps a window that outlives
    // the volume from calling back into it.
    for (auto& f : m_openFiles) {
        f.window->CloseDevice();
        f.window->m_pVolume = nullptr;
    }
    m_openFiles.clear();
    m_entries.clear();
}

TDiskSystem& TDiskSystem::Global()
{
    static TDiskSystem volume;
    return volume;
}

void TDiskSystem::SetRemovalCallback(RemovalCallback callback)
{
    // The monitor thread copies the callback under the same mutex, so it can be replaced while the
    // monitor runs.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_removalCallback = std::move(callback);
}

void TDiskSystem::SetMonitorTiming(unsigned stepMs, unsigned stepsPerProbe)
{
    // The time between probes is about stepMs times stepsPerProbe: 100 and 20 give one probe every
    // 2 seconds. A zero becomes 1, as a zero step would let the monitor loop spin without
    // sleeping.
    m_monitorStepMs.store(stepMs ? stepMs : 1);
    m_monitorSteps.store(stepsPerProbe ? stepsPerProbe : 1);
}

bool TDiskSystem::GetDeviceInfo(char letter, int* driveNumber, int* partitionNumber, uint64_t* diskSize,
                                velkor::ResolvedDrive* drive)
{
    velkor::RawVolumeInfo info;
    // A volume that resolves but has no physical drive number counts as a failure too; the number
    // and size outputs are then left unwritten.
    if (!velkor::RawDevice::ResolveVolume(letter, &info, drive) || info.driveNumber < 0) return false;
    *driveNumber = info.driveNumber;
    *partitionNumber = info.partitionNumber;
    *diskSize = info.diskSize;
    return true;
}

// Common exit for a failed Init. An earlier card's m_entries may still be filled at this point,
// and the drive number of -1 is what makes OpenFileEntry refuse them.
int TDiskSystem::Fail(int result)
{
    CloseDevice();
    m_nDriveNumber.store(-1);
    return result;
}

int TDiskSystem::Init(char letter)
{
    // The old monitor has to stop before m_drive is overwritten below, because its probes read
    // m_drive.
    if (m_nDriveNumber.load() != -1) CloseAll();

    int drive = -1;
    int partition = -1;
    uint64_t diskSize = 0;
    m_drive = velkor::ResolvedDrive{};
    if (!GetDeviceInfo(letter, &drive, &partition, &diskSize, &m_drive)) {
        VTRACE("TDiskSystem::Init() - Open drive %c failed \n", letter);
        return Fail(kNoDrive);
    }
    m_nDriveNumber.store(drive);
    m_nPartitionNumber = partition;
    m_nDiskSize = diskSize;

    VTRACE("TDiskSystem::Init() - Open drive %c , Physical ID %d , Partition ID %d \n", letter, drive, partition);
    // CloseAll leaves the volume's own handle open, and OpenDevice refuses to open over an open
    // one.
    CloseDevice();
    // The volume only reads its card.
    if (!OpenDevice(m_drive, velkor::GENERIC_READ)) {
        int result = LastOpenDenied() ? kAccessDenied : kNotOpened;
        VTRACE("TDiskSystem::Init() - Open Physical ID %d failed \n", drive);
        return Fail(result);
    }
    uint64_t size = 0;
    // The size asked from the open handle replaces the resolved one when available. It is the
    // card's end for the directory check and for window sizes.
    if (m_hDevice.GetSize(&size)) m_nDiskSize = size;

    if (LoadMBR() != 0) {
        VTRACE("TDiskSystem::Init() - Load MBR failed \n");
        return Fail(kBadMbr);
    }
    if (LoadVBR() != 0) {
        VTRACE("TDiskSystem::Init() - Load VBR failed \n");
        return Fail(kBadVbr);
    }
    if (!HasZTFS()) {
        VTRACE("TDiskSystem::Init() - Not ZT Disk Format \n");
        return Fail(kNotRecorderCard);
    }
    if (LoadFileEntry() != 0) {
        VTRACE("TDiskSystem::Init() - Load file entry failed \n");
        return Fail(kNoFileEntry);
    }
    // Started last, so that only an accepted card is probed. A failed start is just traced: the
    // card stays usable, but its removal is not reported.
    if (!WrenThread<TDiskSystem>::Start()) VTRACE("TDiskSystem::Init() - Start card monitor failed \n");
    return kOk;
}

int TDiskSystem::LoadMBR()
{
    if (!IsOpen()) return -1;
    if (!SetDevicePointer64(0) || !ReadDevice(m_mbr.bytes, BootSector::kSize)) {
        VTRACE("TDiskSystem::LoadMBR() - Read MBR data failed \n");
        CloseDevice();
        return -1;
    }
    if (!m_mbr.HasSignature()) {
        VTRACE("TDiskSystem::LoadMBR() - Signature !=0xAA55 \n");
        return -1;
    }
    return 0;
}

int TDiskSystem::LoadVBR()
{
    // Both types are reset first and each is set only after its boot sector has passed the type
    // and signature checks, so a failed load cannot leave the previous card's types behind.
    m_cFirstType = CardLayout::kTypeUnknown;
    m_cRecorderType = CardLayout::kTypeUnknown;
    if (!IsOpen() || !m_mbr.HasSignature()) return -1;

    BootSector sector0;
    if (!SetDevicePointer64(0) || !ReadDevice(sector0.bytes, BootSector::kSize)) {
        VTRACE("TDiskSystem::LoadVBR() - Read first partition failed 1\n");
        CloseDevice();
        return -1;
    }
    if (!sector0.HasSignature()) {
        VTRACE("TDiskSystem::LoadVBR() - Signature != 0xAA55 \n");
        return -1;
    }
    // Index 0 means that sector 0 is itself the first volume's boot sector; otherwise that boot
    // sector is read from the next sector.
    if (CardLayout::FirstBootSectorIndex(sector0) == 0) {
        m_firstBoot = sector0;
    } else if (!SetDevicePointer64(CardLayout::kSectorSize) || !ReadDevice(m_firstBoot.bytes, BootSector::kSize)) {
        VTRACE("TDiskSystem::LoadVBR() - Read First Partition Failed 2\n");
        CloseDevice();
        return -1;
    }
    char first = CardLayout::FirstVolumeType(m_firstBoot);
    if (first == CardLayout::kTypeUnknown) {
        VTRACE("TDiskSystem::LoadVBR() - Unknown File System Type 1\n");
        return -1;
    }
    if (!m_firstBoot.HasSignature()) {
        int kind = first == CardLayout::kTypeFat32 ? 3 : CardLayout::FatTypeNumber(m_firstBoot);
        VTRACE("TDiskSystem::LoadVBR() - bs_fat_1.bs_fat1.Signature !=0xAA55 1-%d\n", kind);
        return -1;
    }
    m_cFirstType = first;

    if (!SetDevicePointer64(static_cast<int64_t>(CardLayout::VBR_START_ADDR)) ||
        !ReadDevice(m_vbr.bytes, BootSector::kSize)) {
        VTRACE("TDiskSystem::LoadVBR() - Read Second Partition Failed \n");
        CloseDevice();
        return -1;
    }
    char second = CardLayout::RecorderVolumeType(m_vbr);
    if (second == CardLayout::kTypeUnknown) {
        VTRACE("TDiskSystem::LoadVBR() - Unknown File System Type 2\n");
        return -1;
    }
    if (!m_vbr.HasSignature()) {
        VTRACE("TDiskSystem::LoadVBR() - bs_fat_1.bs_fat1.Signature !=0xAA55 2-%d\n", CardLayout::FatTypeNumber(m_vbr));
        return -1;
    }
    m_cRecorderType = second;
    return 0;
}

// Tests the label in the first boot sector, read according to the type LoadVBR found, so LoadVBR
// must have succeeded before.
bool TDiskSystem::HasZTFS()
{
    if (!IsOpen()) return false;
    return CardLayout::HasRecorderLabel(m_firstBoot, m_cFirstType);
}

int64_t TDiskSystem::GetDataAreaOffset() { return CardLayout::DataAreaOffset(m_vbr, m_cRecorderType); }

int TDiskSystem::LoadFileEntry()
{
    m_entries.clear();
    int64_t offset = GetDataAreaOffset();
    if (offset == 0) {
        VTRACE("TDiskSystem::LoadFileEntry() - Get VBR Size 0 \n");
        return -1;
    }
    int64_t d = static_cast<int64_t>(CardLayout::VBR_START_ADDR) + offset;
    // Crafted fields may put the directory beyond the card.
    if (CardLayout::DataStart(m_vbr, m_cRecorderType, m_nDiskSize) != d) {
        VTRACE("TDiskSystem::LoadFileEntry() - Data area beyond the card \n");
        return -1;
    }
    // Stored only once the address has passed the check; OpenFileEntry computes cluster addresses
    // from it.
    m_nDataStart = d;

    std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[CardLayout::kDirectoryBytes]);
    if (!directory) {
        CloseDevice();
        return -1;
    }
    if (!SetDevicePointer64(d) || !ReadDevice(directory.get(), CardLayout::kDirectoryBytes)) {
        VTRACE("TDiskSystem::LoadFileEntry() - Read File Entry Failed \n");
        CloseDevice();
        return -1;
    }
    for (uint32_t i = 0; i < CardLayout::kDirectoryEntries; ++i) {
        DirectoryEntry e(directory.get() + i * CardLayout::kDirEntrySize);
        if (e.IsKeptByVolume()) m_entries.emplace_back(e);
    }

    // An unreadable lock map leaves every entry unlocked with group 0.
    LockMap map;
    if (!SetDevicePointer64(d + CardLayout::kLockMapOffset) || !ReadDevice(map.bytes, LockMap::kSize)) {
        VTRACE("TDiskSystem::LoadFileEntry() - Read Lock Map Failed \n");
        // A failed read may have filled part of the map, so all of it is cleared.
        std::memset(map.bytes, 0, sizeof map.bytes);
    }
    // Lock map pairs go by position among the kept entries, not by directory slot. If slots 0 and
    // 2 are kept and slot 1 is not, slot 2 becomes m_entries[1] and takes pair 1. Changing the
    // filter or the order of m_entries would shift the locks and groups to other recordings.
    for (size_t k = 0; k < m_entries.size(); ++k) {
        uint32_t pair = static_cast<uint32_t>(k);
        m_entries[k].SetLockMapPair(static_cast<uint8_t>(k), map.GroupByte(pair), map.LockFlags(pair));
    }

    SetDevicePointer64(0);
    return 0;
}

namespace {

// strncmp over 8 characters: the entry's name bytes against the name, whose
// end counts as a 0 character.
bool NameMatches(const DirFileEntry& entry, const char* name)
{
    // Only the first 8 characters count, so "REC00001.AVI" finds the entry REC00001. A shorter
    // name needs a 0 byte right after it in the entry; one padded with spaces does not match.
    size_t len = std::strlen(name);
    for (size_t i = 0; i < 8; ++i) {
        char c = i < len ? name[i] : '\0';
        if (static_cast<char>(entry.bytes[i]) != c) return false;
        if (c == '\0') break;
    }
    return true;
}

}  // namespace

// Returns 0, or -1 with the window not listed. When names repeat, the first entry in directory
// order wins. The window must be closed on entry, which TDiskFileIO::Open sees to.
int TDiskSystem::OpenFileEntry(const char* name, TDiskFileIO* window, char mode)
{
    if (!name || !window || m_entries.empty()) return -1;
    int drive = m_nDriveNumber.load();
    if (drive < 0) return -1;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [name](const DirFileEntry& e) { return NameMatches(e, name); });
    if (it == m_entries.end()) return -1;

    uint32_t access = velkor::GENERIC_READ;
    if (mode == 'w') access |= velkor::GENERIC_WRITE;
    if (!window->OpenDevice(m_drive, access)) return -1;
    // The entry's size field is taken as far as a recording file can reach:
    // the layout's file size, and never past the card's end.
    const int64_t base = CardLayout::ClusterAddress(m_nDataStart, it->FirstCluster());
    uint64_t size = std::min<uint64_t>(it->FileSize(), CardLayout::kRecordingFileBytes);
    const uint64_t cardEnd = m_nDiskSize;
    // A start outside the card still opens, but with size 0. Otherwise the window ends at the
    // card's end at the latest: a start 10 MiB before it allows at most 10 MiB, whatever the entry
    // claims. With an unknown card size of 0 only the layout's file size limits it.
    if (base < 0 || (cardEnd != 0 && static_cast<uint64_t>(base) >= cardEnd))
        size = 0;
    else if (cardEnd != 0)
        size = std::min<uint64_t>(size, cardEnd - static_cast<uint64_t>(base));
    // The size is narrowed to 32 bits here, so kRecordingFileBytes has to stay below 4 GiB.
    window->SetWindow(base, static_cast<uint32_t>(size));
    m_openFiles.push_back({window, mode == 'w' ? 'w' : 'r'});
    window->m_pVolume = this;
    return 0;
}

// Takes one list entry out and leaves the window's device alone. The back pointer is cleared only
// when no entry for the window remains, and only if it points to this volume. An unlisted window
// is no error.
int TDiskSystem::CloseFileEntry(TDiskFileIO* window)
{
    auto it =
        std::find_if(m_openFiles.begin(), m_openFiles.end(), [window](const IO_LIST& f) { return f.window == window; });
    if (it != m_openFiles.end()) m_openFiles.erase(it);
    if (window && window->m_pVolume == this &&
        std::none_of(m_openFiles.begin(), m_openFiles.end(), [window](const IO_LIST& f) { return f.window == window; }))
        window->m_pVolume = nullptr;
    return 0;
}

void TDiskSystem::CloseAll()
{
    if (m_nDriveNumber.load() == -1) return;
    while (!m_openFiles.empty()) {
        TDiskFileIO* window = m_openFiles.front().window;
        m_openFiles.erase(m_openFiles.begin());
        window->CloseDevice();
        window->m_pVolume = nullptr;
    }
    // Set before Stop, so that a monitor still in its loop skips further probes while it is being
    // stopped.
    m_nDriveNumber.store(-1);
    WrenThread<TDiskSystem>::Stop();
}

void TDiskSystem::Run(TDiskSystem*) { MonitorCard(); }

void TDiskSystem::ReportRemoval()
{
    // The callback is copied under the lock and called outside it, on the monitor thread. It may
    // therefore call SetRemovalCallback, which would deadlock if the mutex were still held.
    RemovalCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_removalCallback;
    }
    if (callback) callback(1);
}

void TDiskSystem::MonitorCard()
{
    if (m_bStop.load()) return;
    unsigned sleeps = 0;
    for (;;) {
        // Sleeping in short steps lets a stop request be noticed after one step instead of a whole
        // probe interval.
        velkor::SleepMs(m_monitorStepMs.load());
        if (m_bStop.load()) return;
        if (++sleeps < m_monitorSteps.load()) continue;
        sleeps = 0;
        int drive = m_nDriveNumber.load();
        if (drive == -1) continue;

        // A fresh handle each time, uncached on block devices, so that no
        // cache answers for a card that is gone.
        velkor::RawDevice probe;
        // Uncached transfers can require an aligned buffer, hence the 4096-byte alignment for a
        // single sector.
        alignas(4096) uint8_t sector[CardLayout::kSectorSize];
        bool ok = probe.OpenResolved(m_drive, velkor::RawAccess::Read, true) == velkor::RawOpenResult::Opened &&
                  probe.Seek(0) && probe.Read(sector, sizeof sector);
        // Closed before the report, so that the callback does not run with a handle on the card
        // still held here.
        probe.Close();
        if (!ok) {
            // The first failed probe ends the thread, so a removal is reported once; the next
            // successful Init starts a new monitor.
            ReportRemoval();
            return;
        }
    }
}
