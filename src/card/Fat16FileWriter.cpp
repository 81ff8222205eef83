/*
 * Stores one file in a FAT16 volume through raw device transfers. Describe has to succeed first:
 * it turns the boot sector into the sector layout and the highest usable cluster, from which
 * Capacity and WriteFile work. WriteFile prepares the names in memory, reads the first FAT and the
 * root directory, and looks for room in both before it writes anything. The directory entries go
 * out last, so a failed data or FAT transfer leaves no entry pointing at incomplete contents.
 */
#include "card/Fat16FileWriter.h"

#include <algorithm>
#include <cstring>

#include "card/BootSector.h"
#include "card/CStoReader.h"
#include "card/PasswordText.h"
#include "common/LittleEndian.h"
#include "platform/Trace.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kEntry = 32;
constexpr uint32_t kMaxFat16Cluster = 0xFFF6;
// A multiple of the sector size, so each piece of a large file starts and ends on a sector
// boundary while the buffer stays small.
constexpr size_t kChunk = 1024 * 1024;

// position counts bytes from the start of the device. The transfer is skipped when the seek fails,
// as it would otherwise land at the old position.
bool WriteAt(CStoReader& device, uint64_t position, const void* data, size_t size)
{
    return device.SetDevicePointer64(position, velkor::FILE_BEGIN) && device.WriteDevice(data, static_cast<int>(size));
}

bool ReadAt(CStoReader& device, uint64_t position, void* data, size_t size)
{
    return device.SetDevicePointer64(position, velkor::FILE_BEGIN) && device.ReadDevice(data, static_cast<int>(size));
}

bool ValidShortChar(char c)
{
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // strchr also finds the terminating zero of its list, hence the separate test for a zero
    // character.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

}  // namespace

bool Fat16FileWriter::Describe(const uint8_t* bootSector, uint64_t volumeStart, uint64_t limitSector)
{
    BootSector bs(bootSector);
    if (!bs.HasSignature() || bs.BytsPerSec() != kSector || bs.SecPerClus() == 0 || bs.NumFATs() == 0 ||
        bs.FATSz16() == 0 || bs.RsvdSecCnt() == 0)
        return false;
    m_volumeStart = volumeStart;
    m_secPerClus = bs.SecPerClus();
    m_reserved = bs.RsvdSecCnt();
    m_numFats = bs.NumFATs();
    m_fatSectors = bs.FATSz16();
    // Sectors here are relative to the volume. With 1 reserved sector, two FATs of 250 sectors and
    // 512 root entries, the root directory starts at 501, takes 32 sectors, and data starts at
    // 533.
    m_rootSector = m_reserved + m_numFats * m_fatSectors;
    m_rootSectors = (bs.RootEntCnt() * kEntry + kSector - 1) / kSector;
    m_dataStart = m_rootSector + m_rootSectors;
    if (m_rootSectors == 0 || bs.TotSec() <= m_dataStart) return false;

    // Cluster numbers start at 2, so n data clusters end at number n + 1: 64000 data sectors at 4
    // per cluster give 16000 clusters, the last being 16001.
    uint64_t lastCluster = 1 + (bs.TotSec() - m_dataStart) / m_secPerClus;
    // A FAT sector holds 256 two-byte entries, so 250 sectors describe clusters up to 63999. This
    // bound also keeps WriteFile's FAT lookups inside its buffer.
    lastCluster = std::min<uint64_t>(lastCluster, static_cast<uint64_t>(m_fatSectors) * (kSector / 2) - 1);
    lastCluster = std::min<uint64_t>(lastCluster, kMaxFat16Cluster);
    // limitSector is a card sector, so the volume start is added to the data start before the two
    // are compared. Only clusters lying wholly below the limit are counted.
    if (limitSector != 0) {
        const uint64_t dataSector = volumeStart + m_dataStart;
        if (limitSector <= dataSector) return false;
        lastCluster = std::min<uint64_t>(lastCluster, 1 + (limitSector - dataSector) / m_secPerClus);
    }
    if (lastCluster < 2) return false;
    m_maxCluster = static_cast<uint32_t>(lastCluster);
    return true;
}

uint64_t Fat16FileWriter::Capacity() const
{
    if (m_maxCluster < 2) return 0;
    // Clusters 2 to m_maxCluster are usable, one fewer than the highest number: 16001 with 4
    // sectors each gives 16000 * 2048 = 32768000 bytes.
    return static_cast<uint64_t>(m_maxCluster - 1) * m_secPerClus * kSector;
}

void Fat16FileWriter::DosDateTime(time_t t, uint16_t* date, uint16_t* time)
{
    struct tm tmv {};
    // tm_year counts from 1900 but the date field from 1980; a time that is earlier or cannot be
    // converted gets the first date and midnight.
    if (localtime_r(&t, &tmv) == nullptr || tmv.tm_year < 80) {
        *date = (0 << 9) | (1 << 5) | 1;
        *time = 0;
        return;
    }
    // The year field has 7 bits, so later years become 2107. Seconds are stored halved: 2024-03-05
    // gives date 0x5865, and second 21 is stored as 10.
    if (tmv.tm_year > 80 + 127) tmv.tm_year = 80 + 127;
    *date = static_cast<uint16_t>(((tmv.tm_year - 80) << 9) | ((tmv.tm_mon + 1) << 5) | tmv.tm_mday);
    *time = static_cast<uint16_t>((tmv.tm_hour << 11) | (tmv.tm_min << 5) | (tmv.tm_sec / 2));
}

// The result has no dot, just 8 and 3 characters padded with blanks: "MAIN.BIN" stays as it is,
// while "my player.bin" becomes "MYPLAY~1BIN" and needs long-name entries.
std::string Fat16FileWriter::ShortNameFor(const std::string& longName, bool* longNeeded)
{
    // Is it a valid upper-case 8.3 name already?
    const size_t dot = longName.rfind('.');
    std::string base = dot == std::string::npos ? longName : longName.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : longName.substr(dot + 1);
    // A name ending in a dot is refused here, since its dot could not be restored from the short
    // form. With several dots, those left in base fail the character check.
    bool valid = !base.empty() && base.size() <= 8 && ext.size() <= 3 && (dot == std::string::npos || !ext.empty());
    for (char c : base) valid = valid && ValidShortChar(c);
    for (char c : ext) valid = valid && ValidShortChar(c);
    if (valid) {
        *longNeeded = false;
        std::string name(11, ' ');
        std::copy(base.begin(), base.end(), name.begin());
        std::copy(ext.begin(), ext.end(), name.begin() + 8);
        return name;
    }
    *longNeeded = true;
    // Letters become upper case, and blanks and dots vanish without using up width. The base gets
    // a width of 6 so that "~1" still fits into its 8 characters.
    auto clean = [](const std::string& text, size_t width) {
        std::string out;
        for (unsigned char c : text) {
            if (out.size() == width) break;
            if (c == ' ' || c == '.' || (c & 0xC0) == 0x80) continue;  // one '_' per non-ASCII character
            char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            out.push_back(c < 0x80 && ValidShortChar(u) ? u : '_');
        }
        return out;
    };
    // Leading dots go first, so that ".profile" yields the base "PROFIL~1" instead of an empty
    // base with an extension.
    size_t first = longName.find_first_not_of(". ");
    std::string trimmed = first == std::string::npos ? std::string() : longName.substr(first);
    const size_t dot2 = trimmed.rfind('.');
    std::string b = clean(dot2 == std::string::npos ? trimmed : trimmed.substr(0, dot2), 6);
    std::string e = clean(dot2 == std::string::npos ? std::string() : trimmed.substr(dot2 + 1), 3);
    if (b.empty()) b.push_back('_');
    b += "~1";
    std::string name(11, ' ');
    std::copy(b.begin(), b.end(), name.begin());
    std::copy(e.begin(), e.end(), name.begin() + 8);
    return name;
}

uint8_t Fat16FileWriter::ShortNameChecksum(const uint8_t* shortName11)
{
    uint8_t sum = 0;
    // Rotates the sum right by one bit, then adds the next byte modulo 256: after 'A' it is 0x41,
    // which rotates to 0xA0, and adding 'B' gives 0xE2.
    for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) ? 0x80 : 0) + (sum >> 1) + shortName11[i]);
    return sum;
}

bool Fat16FileWriter::LongNameEntries(const std::string& longName, const uint8_t* shortName11,
                                      std::vector<uint8_t>* entries)
{
    const std::string utf16 = PasswordText::Utf16Le(longName);
    const size_t units = utf16.size() / 2;
    if (units == 0 || units > 255) return false;
    // Rounds up to whole entries of 13 units: 13 units need one entry, 14 need two.
    const size_t count = (units + 12) / 13;
    const uint8_t checksum = ShortNameChecksum(shortName11);
    static const int kSlots[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    entries->assign(count * kEntry, 0);
    for (size_t k = 0; k < count; ++k) {
        // The entry holding characters 13k .. 13k + 12 has ordinal k + 1 and
        // lies count - 1 - k entries from the first.
        uint8_t* e = entries->data() + (count - 1 - k) * kEntry;
        // The highest ordinal carries 0x40 and comes first in the directory. For 14 units the
        // first entry starts with 0x42 and the second with 0x01.
        e[0] = static_cast<uint8_t>((k + 1) | (k + 1 == count ? 0x40 : 0));
        e[11] = 0x0F;
        e[13] = checksum;
        // A zero unit ends the name and 0xFFFF fills the rest. A name of exactly 13 units fills
        // its entry and gets neither.
        for (int s = 0; s < 13; ++s) {
            const size_t index = k * 13 + static_cast<size_t>(s);
            uint16_t unit;
            if (index < units)
                unit = static_cast<uint16_t>(static_cast<uint8_t>(utf16[2 * index]) |
                                             (static_cast<uint8_t>(utf16[2 * index + 1]) << 8));
            else if (index == units)
                unit = 0x0000;
            else
                unit = 0xFFFF;
            LittleEndian::PutU16(e + kSlots[s], unit);
        }
    }
    return true;
}

bool Fat16FileWriter::WriteFile(CStoReader& device, const std::string& longName, const uint8_t* data, size_t size,
                                time_t modified)
{
    if (m_maxCluster < 2) return false;
    // The directory entry stores the size in 32 bits. A null pointer is accepted only for an empty
    // file.
    if (size > 0xFFFFFFFFull || (size != 0 && data == nullptr)) return false;
    bool longNeeded = false;
    const std::string shortName = ShortNameFor(longName, &longNeeded);
    std::vector<uint8_t> entries;
    if (longNeeded && !LongNameEntries(longName, reinterpret_cast<const uint8_t*>(shortName.data()), &entries))
        return false;
    const size_t firstShort = entries.size();
    entries.resize(entries.size() + kEntry, 0);

    const uint32_t clusterBytes = m_secPerClus * kSector;
    // With 2048-byte clusters, 5000 bytes take 3. An empty file takes none, so the cluster search
    // and the chain are skipped and its first cluster stays 0.
    const uint64_t clusters = (size + clusterBytes - 1) / clusterBytes;

    // The first FAT and the root directory as they are now.
    std::vector<uint8_t> fat(static_cast<size_t>(m_fatSectors) * kSector);
    std::vector<uint8_t> root(static_cast<size_t>(m_rootSectors) * kSector);
    const uint64_t volumeByte = m_volumeStart * kSector;
    if (!ReadAt(device, volumeByte + static_cast<uint64_t>(m_reserved) * kSector, fat.data(), fat.size()) ||
        !ReadAt(device, volumeByte + static_cast<uint64_t>(m_rootSector) * kSector, root.data(), root.size()))
        return false;

    // A run of free directory entries.
    const size_t need = entries.size() / kEntry;
    const size_t total = root.size() / kEntry;
    size_t slot = total;
    // The long-name entries must directly precede their short entry, so the free slots have to be
    // adjacent. If 3 are needed and 5, 6 and 7 are free, the run completes at i = 7 and slot
    // becomes 5.
    for (size_t i = 0, run = 0; i < total; ++i) {
        const uint8_t b = root[i * kEntry];
        if (b == 0x00 || b == 0xE5) {
            if (++run == need) {
                slot = i + 1 - need;
                break;
            }
        } else {
            run = 0;
        }
    }
    if (slot == total) {
        VTRACE("Fat16FileWriter::WriteFile() - no room in the root directory\n");
        return false;
    }

    // A run of free clusters.
    uint32_t firstCluster = 0;
    if (clusters > 0) {
        uint32_t run = 0;
        // The file gets one unbroken run, so a fragmented volume can be refused even when enough
        // clusters are free in total.
        for (uint32_t c = 2; c <= m_maxCluster; ++c) {
            if (LittleEndian::U16(fat.data() + 2 * c) == 0) {
                if (++run == clusters) {
                    firstCluster = c + 1 - run;
                    break;
                }
            } else {
                run = 0;
            }
        }
        if (firstCluster == 0) {
            VTRACE("Fat16FileWriter::WriteFile() - no room for %zu bytes\n", size);
            return false;
        }
    }

    // Data, padded with zeros to the end of its last cluster.
    const uint64_t dataByte =
        (m_volumeStart + m_dataStart + static_cast<uint64_t>(firstCluster - 2) * m_secPerClus) * kSector;
    // This is 0 for an empty file, so the loop does not run and dataByte, which has no meaning
    // without a first cluster, goes unused.
    const uint64_t padded = clusters * clusterBytes;
    std::vector<uint8_t> chunk;
    for (uint64_t done = 0; done < padded;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, padded - done));
        chunk.assign(n, 0);
        if (done < size)
            std::memcpy(chunk.data(), data + done, static_cast<size_t>(std::min<uint64_t>(n, size - done)));
        if (!WriteAt(device, dataByte + done, chunk.data(), n)) return false;
        done += n;
    }

    // The chain, in every FAT (only the sectors that change).
    if (clusters > 0) {
        // Each entry names the following cluster and the last holds the end mark: 3 clusters from
        // 10 give 10 -> 11, 11 -> 12, 12 -> 0xFFFF.
        for (uint64_t k = 0; k < clusters; ++k) {
            const uint32_t c = firstCluster + static_cast<uint32_t>(k);
            LittleEndian::PutU16(fat.data() + 2 * c, k + 1 == clusters ? 0xFFFF : static_cast<uint16_t>(c + 1));
        }
        const uint32_t lastCluster = firstCluster + static_cast<uint32_t>(clusters) - 1;
        // Clusters 250 to 260 have their entries at bytes 500 to 521, so FAT sectors 0 and 1 are
        // written.
        const uint32_t firstSector = 2 * firstCluster / kSector;
        const uint32_t lastSector = 2 * lastCluster / kSector;
        const size_t bytes = static_cast<size_t>(lastSector - firstSector + 1) * kSector;
        // The other copies receive the first FAT's sectors, whatever they held there before.
        for (uint32_t f = 0; f < m_numFats; ++f) {
            const uint64_t at =
                volumeByte + (static_cast<uint64_t>(m_reserved) + f * m_fatSectors + firstSector) * kSector;
            if (!WriteAt(device, at, fat.data() + firstSector * kSector, bytes)) return false;
        }
    }

    // The directory entries last.
    uint8_t* e = entries.data() + firstShort;
    std::memcpy(e, shortName.data(), 11);
    e[11] = 0x20;
    uint16_t date = 0, time = 0;
    DosDateTime(modified, &date, &time);
    LittleEndian::PutU16(e + 14, time);
    LittleEndian::PutU16(e + 16, date);
    LittleEndian::PutU16(e + 18, date);
    // FAT16 cluster numbers fit into 16 bits, so the high half is zero.
    LittleEndian::PutU16(e + 20, 0);
    LittleEndian::PutU16(e + 22, time);
    LittleEndian::PutU16(e + 24, date);
    LittleEndian::PutU16(e + 26, static_cast<uint16_t>(firstCluster));
    LittleEndian::PutU32(e + 28, static_cast<uint32_t>(size));
    std::memcpy(root.data() + slot * kEntry, entries.data(), entries.size());
    // A run may cross a sector boundary: slot 14 with 3 entries covers bytes 448 to 543, so
    // sectors 0 and 1 are written back.
    const size_t firstSector = slot * kEntry / kSector;
    const size_t lastSector = ((slot + need) * kEntry - 1) / kSector;
    return WriteAt(device, volumeByte + (static_cast<uint64_t>(m_rootSector) + firstSector) * kSector,
                   root.data() + firstSector * kSector, (lastSector - firstSector + 1) * kSector);
}
