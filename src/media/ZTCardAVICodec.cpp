/*
 * Answers the side data of a card recording from fixed byte addresses instead of searching for
 * chunks. The header record is not stored there as such: it is assembled from single fields of the
 * AVI header and a size estimated from the index. The GPS, G-sensor and extra-data areas share one
 * layout, a four-character code, a byte count and then the data, which ReadArea checks, clips and
 * copies to the heap. File reads here pass through ReadAt, which refuses ranges beyond the file's
 * length.
 */
#include "media/ZTCardAVICodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "card/TDiskFileIO.h"
#include "common/LittleEndian.h"
#include "media/ZTAviHeader.h"
#include "platform/Trace.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint64_t kMoviSizeAddr = 504;  // u32 S of "LIST" S "movi" at 500
constexpr uint64_t kIndexBase = 500;     // the index header lies at S + 508
constexpr uint64_t kStartTimeAddr = 310;
constexpr uint64_t kFrameRateAddr = 132;
constexpr uint64_t kTotalFramesAddr = 48;
constexpr uint64_t kWidthAddr = 64;
constexpr uint64_t kHeightAddr = 68;
constexpr uint64_t kGroupAddr = 321;
constexpr uint32_t kSizeSlack = 66048;  // added to the end of the last chunk

// 512 stays 512 and 513 becomes 1024.
uint64_t RoundUpSector(uint64_t n) { return (n + kSector - 1) / kSector * kSector; }

}  // namespace

ZTCardAVICodec::ZTCardAVICodec() : ZTCardAVICodec(std::make_unique<TDiskFileIO>(), std::make_unique<TDiskFileIO>()) {}

// Bases are initialised before members, so get() runs while the parameters still own the files;
// the moves into the members follow and do not change the addresses the bases hold.
ZTCardAVICodec::ZTCardAVICodec(std::unique_ptr<TDiskFileIO> reader, std::unique_ptr<TDiskFileIO> writer)
    : AVIDec(reader.get()), AVIEnc(writer.get()), m_ownReader(std::move(reader)), m_ownWriter(std::move(writer))
{
}

// The files are borrowed here and the owning members stay null. They must outlive the codec,
// because the destructor may still close through them.
ZTCardAVICodec::ZTCardAVICodec(FileIOInstance* reader, FileIOInstance* writer) : AVIDec(reader), AVIEnc(writer) {}

ZTCardAVICodec::~ZTCardAVICodec()
{
    // The windows go before the bases: close both parts while they exist.
    if (AVIDec::IsOpen()) AVIDec::Close();
    if (AVIEnc::IsOpen()) AVIEnc::Close();
}

uint8_t ZTCardAVICodec::ResolutionCode(uint32_t width, uint32_t height)
{
    if (width == 1280 && height == 720) return 1;
    if (width == 640 && height == 480) return 2;
    if (width == 720 && height == 480) return 3;
    if (width == 720 && height == 576) return 4;
    if ((width == 1280 && height == 480) || (width == 1440 && height == 240)) return 5;
    if (width == 640 && (height == 360 || height == 390)) return 6;
    return 0;
}

uint64_t ZTCardAVICodec::FileLength()
{
    int64_t n = AVIDec::GetFileLength();
    // A negative length counts as an empty file, so ReadAt then refuses every read of one byte or
    // more.
    return n > 0 ? uint64_t(n) : 0;
}

bool ZTCardAVICodec::ReadAt(uint64_t pos, void* buffer, uint32_t count)
{
    FileIOInstance* file = AVIDec::GetFile();
    if (!file || !AVIDec::IsOpen()) return false;
    const uint64_t length = FileLength();
    // Comparing count with the bytes left avoids a sum that could wrap; the test of pos must come
    // first or the subtraction would.
    if (pos > length || count > length - pos) return false;
    if (file->Seek(int64_t(pos), SEEK_SET) != int64_t(pos)) return false;
    return file->Read(buffer, count) == count;
}

// Estimates the recording's size from the last index entry. False means that a read failed and
// makes ReadHeader give up; true with a size of 0 means that the file offers no plausible
// estimate.
bool ZTCardAVICodec::EstimateSize(uint32_t totalFrames, uint16_t* sizeMiB)
{
    *sizeMiB = 0;
    const uint64_t length = FileLength();
    // The index must lie in the movie part of the file, before the side areas.
    const uint64_t limit = std::min(length, kIqAreaAddr);

    uint8_t b[4];
    if (!ReadAt(kMoviSizeAddr, b, 4)) return false;
    const uint64_t s = LittleEndian::U32(b);
    // With S = 10000 the base is 10500: the list data starts at 508, so the list ends and the
    // index header begins at 10508.
    const uint64_t base = s + kIndexBase;  // "idx1" at base + 8, entries from base + 16
    if (base + 16 > limit) return true;    // no room for an index header

    uint8_t head[kSector];
    // Near the end of the file less than a sector is read, but at least 16 bytes, since base + 16
    // was checked against the length above.
    const uint32_t headBytes = uint32_t(std::min<uint64_t>(kSector, length - base));
    if (!ReadAt(base, head, headBytes)) return false;
    // A file never closed by the recorder has no index there, only zeros or
    // the stale data of an earlier recording: no estimate from it.
    if (LittleEndian::U32(head + 8) != LittleEndian::FourCC("idx1")) return true;
    const uint64_t bytes = LittleEndian::U32(head + 12);
    const uint64_t entries = bytes / 16;
    if (entries == 0) return true;                          // no entry
    // For 100 frames, 299 entries pass and 300 do not.
    if (entries >= 3 * uint64_t(totalFrames)) return true;  // implausible index
    if (base + 16 + bytes > limit) return true;             // runs past the movie part

    // The last entry: the entries-th after the index header.
    const uint64_t last = entries * 16;  // its offset from base
    uint8_t e[16];
    if (last + 16 <= headBytes)
        std::memcpy(e, head + last, 16);
    else if (!ReadAt(base + last, e, 16))
        return false;
    // Offset plus size of the last chunk gives the end of the data. The sum is 64 bits wide
    // because two 32-bit values can exceed 4 GiB. An offset of 100000000 and a size of 50000 give
    // 100116048 with the slack, which is 95 whole MiB.
    const uint64_t end = uint64_t(LittleEndian::U32(e + 8)) + LittleEndian::U32(e + 12) + kSizeSlack;
    const uint64_t mib = end >> 20;
    // An end beyond the file's length, rounded up to whole MiB, is dropped and the size stays 0.
    // The cast loses nothing, as two 32-bit values and the slack come to about 8192 MiB at most.
    if (mib <= ((length + (1u << 20) - 1) >> 20)) *sizeMiB = uint16_t(mib);
    return true;
}

uint8_t* ZTCardAVICodec::ReadHeader(uint32_t* size)
{
    if (size) *size = 0;
    uint8_t startTime[6], rate, group, b[4];
    uint32_t totalFrames, width, height;
    if (!ReadAt(kStartTimeAddr, startTime, 6)) return nullptr;
    if (!ReadAt(kFrameRateAddr, &rate, 1)) return nullptr;
    if (!ReadAt(kTotalFramesAddr, b, 4)) return nullptr;
    totalFrames = LittleEndian::U32(b);
    if (!ReadAt(kWidthAddr, b, 4)) return nullptr;
    width = LittleEndian::U32(b);
    if (!ReadAt(kHeightAddr, b, 4)) return nullptr;
    height = LittleEndian::U32(b);
    if (!ReadAt(kGroupAddr, &group, 1)) return nullptr;

    // Name, extension, sequence number, lock flags and reserved bytes are not read from the file
    // and stay zero in the record.
    ZTAviHeader h;
    // Without frames no estimate is tried, and the size stays 0.
    if (totalFrames != 0 && !EstimateSize(totalFrames, &h.sizeMiB)) return nullptr;

    std::memcpy(h.version, "0040", 4);
    h.resolution = ResolutionCode(width, height);
    h.frameRate = rate;
    std::memcpy(h.startTime, startTime, 6);
    h.emptyFlag = totalFrames == 0 ? 1 : 0;
    h.group = group;
    h.totalFrames = totalFrames;

    // Allocated only after the last read, so the earlier returns have nothing to free.
    uint8_t* record = static_cast<uint8_t*>(std::malloc(ZTAviHeader::kSize));
    if (!record) return nullptr;
    h.ToBytes(record);
    if (size) *size = ZTAviHeader::kSize;
    return record;
}

// Appends the data of one area to *block, which may be null to start a new one. headerBytes counts
// the code and the byte count as well. On false, *block and *size are unchanged and the caller
// still owns the block.
bool ZTCardAVICodec::ReadArea(uint64_t area, uint32_t magic, uint32_t headerBytes, uint8_t** block, uint32_t* size,
                              uint8_t* header)
{
    uint8_t first[kSector];
    if (!ReadAt(area, first, kSector)) return false;
    if (LittleEndian::U32(first) != magic) return false;
    uint64_t bytes = LittleEndian::U32(first + 4);
    // Clip to the area (and to the file, for a window shorter than a
    // recording file).
    bytes = std::min<uint64_t>(bytes, kAreaSize - headerBytes);
    // The subtraction cannot wrap: a whole sector was just read at area, and the headers used here
    // are 8 or 12 bytes long.
    bytes = std::min<uint64_t>(bytes, FileLength() - area - headerBytes);
    if (bytes == 0) return false;

    // Reads whole sectors where the file allows: 8 header bytes and 1000 data bytes become 1024,
    // cut at the end of the file.
    const uint64_t span = std::min<uint64_t>(RoundUpSector(headerBytes + bytes), FileLength() - area);
    uint8_t* whole = static_cast<uint8_t*>(std::malloc(size_t(span)));
    if (!whole) return false;
    if (!ReadAt(area, whole, uint32_t(span))) {
        std::free(whole);
        return false;
    }
    const uint32_t have = *block ? *size : 0;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(*block, size_t(have) + size_t(bytes)));
    // A failed realloc leaves the old block valid, so only the temporary copy is freed.
    if (!grown) {
        std::free(whole);
        return false;
    }
    std::memcpy(grown + have, whole + headerBytes, size_t(bytes));
    if (header) std::memcpy(header, whole, headerBytes);
    std::free(whole);
    *block = grown;
    *size = have + uint32_t(bytes);
    return true;
}

uint8_t* ZTCardAVICodec::ReadGpsData(uint32_t* size)
{
    uint8_t* block = nullptr;
    uint32_t n = 0;
    // The result can be ignored because a failure leaves block null and n at 0, which is the
    // answer for no data.
    ReadArea(kGpsAreaAddr, LittleEndian::FourCC("ZTGI"), 8, &block, &n);
    if (size) *size = n;
    return block;
}

uint8_t* ZTCardAVICodec::ReadGSensorData(uint32_t* size, GSensorHeader* header)
{
    if (header) *header = GSensorHeader();
    uint8_t* block = nullptr;
    uint32_t n = 0;
    if (ReadArea(kGSensorAreaAddr, LittleEndian::FourCC("ZTGS"), 8, &block, &n) && header) {
        // This is the number of bytes answered after clipping, which can be less than the count
        // stored in the area.
        header->size = n;
        uint8_t xyz[3];
        // A failure here is only traced; the samples already read are still answered.
        if (ReadAt(AVI_GSENSOR_XYZ_ADDR, xyz, 3)) {
            header->x = xyz[0];
            header->y = xyz[1];
            header->z = xyz[2];
        } else {
            VTRACE("ZTCardAVICodec::ReadGSensorData - Read AVI_GSENSOR_XYZ_ADDR failed \n");
        }
    }
    if (size) *size = n;
    return block;
}

uint8_t* ZTCardAVICodec::ReadIqData(uint32_t* size, IqDataHeader* header)
{
    if (header) *header = IqDataHeader();
    uint8_t* block = nullptr;
    uint32_t n = 0;
    uint8_t head[IqDataHeader::kFileSize];
    // head is filled only when ReadArea succeeds, so the copy depends on its result. The 12 bytes
    // are taken as stored, with the code and the unclipped byte count.
    if (ReadArea(kIqAreaAddr, LittleEndian::FourCC("ZTIQ"), IqDataHeader::kFileSize, &block, &n, head) && header)
        std::memcpy(header->bytes, head, IqDataHeader::kFileSize);
    if (size) *size = n;
    return block;
}

// Fits all blocks answered above, which come from malloc or realloc.
void ZTCardAVICodec::FreeData(void* block) { std::free(block); }
