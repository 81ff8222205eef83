/*
 * Adds the recorder's trailer chunks to plain AVI reading and writing. Reads search the reader's
 * file from the end of the first RIFF part and hand out malloc blocks; writes append at the
 * writer's current position, so they belong between WriteIndex and Close. The two directions use
 * separate files and share no state. Headers and their data are separate chunks, each found or
 * written independently of the other.
 */
#include "media/ZTAVICodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/LittleEndian.h"

namespace {

constexpr uint32_t kRIFF = LittleEndian::FourCC("RIFF");
// The most a trailer chunk of one kind holds: the side data of the 14
// recordings of one saved file, 32 KiB each. A larger size is damage.
constexpr uint32_t kMaxTrailerChunk = 14u * 32u * 1024u;

}  // namespace

// The bases keep only the pointers; the files are constructed before use.
ZTAVICodec::ZTAVICodec() : AVIDec(&m_readFile), AVIEnc(&m_writeFile) {}

ZTAVICodec::ZTAVICodec(FileIOInstance* reader, FileIOInstance* writer) : AVIDec(reader), AVIEnc(writer) {}

ZTAVICodec::~ZTAVICodec()
{
    // The files are members and go before the bases: close through them now.
    AVIDec::Close();
    AVIEnc::Close();
}

// Walks the chunks from the start on every call and answers the first match, so a later chunk with
// the same code is never reached. The file position is left wherever the last read ended.
uint8_t* ZTAVICodec::FindChunk(uint32_t code, uint32_t* size)
{
    if (size) *size = 0;
    FileIOInstance* file = AVIDec::GetFile();
    if (!AVIDec::IsOpen() || !file) return nullptr;
    int64_t length = file->Tell(2);
    if (length < 8) return nullptr;

    auto readAt = [&](uint64_t pos, void* buffer, uint32_t count) {
        if (pos + count > uint64_t(length)) return false;
        if (file->Seek(int64_t(pos), SEEK_SET) != int64_t(pos)) return false;
        return file->Read(buffer, count) == count;
    };

    uint8_t h[8];
    if (!readAt(0, h, 8) || LittleEndian::U32(h) != kRIFF) return nullptr;
    // A RIFF size of 1000 puts the first step at 1008. A following AVIX part also starts with a
    // code and a size, so the loop steps over it like any other chunk.
    uint64_t pos = 8 + uint64_t(LittleEndian::U32(h + 4));
    while (pos + 8 <= uint64_t(length)) {
        if (!readAt(pos, h, 8)) return nullptr;
        uint32_t chunkSize = LittleEndian::U32(h + 4);
        if (chunkSize == 0) return nullptr;
        if (LittleEndian::U32(h) == code) {
            // A chunk cut short by the end of the file, or larger than a
            // saved file's side data can be, is not answered.
            if (chunkSize > kMaxTrailerChunk || pos + 8 + chunkSize > uint64_t(length)) return nullptr;
            auto* data = static_cast<uint8_t*>(std::malloc(chunkSize));
            if (!data) return nullptr;
            if (!readAt(pos + 8, data, chunkSize)) {
                std::free(data);
                return nullptr;
            }
            if (size) *size = chunkSize;
            return data;
        }
        // No padding is added for odd sizes: a 7-byte chunk at 1008 is followed by the next one at
        // 1023. Rounding up to even, as inside an AVI, would lose every chunk behind it.
        pos += 8 + uint64_t(chunkSize);
    }
    return nullptr;
}

int ZTAVICodec::AppendChunk(uint32_t code, uint32_t size, const void* data)
{
    FileIOInstance* file = AVIEnc::GetFile();
    // Null data is accepted only with size 0. Such an empty chunk would end the search in
    // FindChunk and hide what follows, which is why the data writers below skip empty data.
    if (!AVIEnc::IsOpen() || !file || (!data && size)) return -1;
    uint8_t h[8];
    LittleEndian::PutU32(h, code);
    LittleEndian::PutU32(h + 4, size);
    // Header and data are two writes, so a failure in the second leaves a header in the file
    // without its full data.
    if (file->Write(h, 8) != 8) return -1;
    if (size && file->Write(data, size) != int(size)) return -1;
    return 0;
}

uint8_t* ZTAVICodec::ReadGpsData(uint32_t* size) { return FindChunk(LittleEndian::FourCC("gps1"), size); }

uint8_t* ZTAVICodec::ReadGSensorData(uint32_t* size, GSensorHeader* header)
{
    if (header) {
        *header = GSensorHeader{};
        uint32_t n = 0;
        uint8_t* h = FindChunk(LittleEndian::FourCC("gsrh"), &n);
        if (h) *header = GSensorHeader::FromBytes(h, n);
        // FindChunk answers nullptr when the chunk is missing, which free accepts.
        std::free(h);
    }
    return FindChunk(LittleEndian::FourCC("gsr1"), size);
}

uint8_t* ZTAVICodec::ReadIqData(uint32_t* size, IqDataHeader* header)
{
    if (header) {
        *header = IqDataHeader{};
        uint32_t n = 0;
        uint8_t* h = FindChunk(LittleEndian::FourCC("iqdh"), &n);
        // The shorter of the two sizes is copied: a longer chunk cannot overrun the header, and a
        // shorter one leaves the remaining bytes as reset above.
        if (h) std::memcpy(header->bytes, h, n < IqDataHeader::kFileSize ? n : IqDataHeader::kFileSize);
        std::free(h);
    }
    return FindChunk(LittleEndian::FourCC("iqd1"), size);
}

uint8_t* ZTAVICodec::ReadHeader(uint32_t* size) { return FindChunk(LittleEndian::FourCC("zth1"), size); }

// Matches the malloc in FindChunk; blocks from new must not come here.
void ZTAVICodec::FreeData(void* block) { std::free(block); }

int ZTAVICodec::WriteGpsData(const void* data, uint32_t size)
{
    // Having nothing to write counts as success.
    if (!data || size == 0) return 0;
    return AppendChunk(LittleEndian::FourCC("gps1"), size, data);
}

int ZTAVICodec::WriteGSensorData(const void* data, uint32_t size, const GSensorHeader* header)
{
    int rc = 0;
    if (header) {
        uint8_t h[GSensorHeader::kFileSize];
        header->ToBytes(h);
        // A failed header does not stop the samples from being tried; the result reports a failure
        // of either.
        if (AppendChunk(LittleEndian::FourCC("gsrh"), GSensorHeader::kFileSize, h) != 0) rc = -1;
    }
    if (data && size && AppendChunk(LittleEndian::FourCC("gsr1"), size, data) != 0) rc = -1;
    return rc;
}

int ZTAVICodec::WriteIqData(const void* data, uint32_t size, const IqDataHeader* header)
{
    int rc = 0;
    if (header && AppendChunk(LittleEndian::FourCC("iqdh"), IqDataHeader::kFileSize, header->bytes) != 0) rc = -1;
    if (data && size && AppendChunk(LittleEndian::FourCC("iqd1"), size, data) != 0) rc = -1;
    return rc;
}

int ZTAVICodec::WriteHeader(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5, uint32_t v6,
                            uint32_t v7, uint32_t v8)
{
    const uint32_t values[9] = {v0, v1, v2, v3, v4, v5, v6, v7, v8};
    uint8_t bytes[ZTAviHeader::kSize];
    // Value i fills bytes 4 * i to 4 * i + 3, so v8 lands in bytes 32 to 35, the total frame count
    // of ZTAviHeader.
    for (int i = 0; i < 9; ++i) LittleEndian::PutU32(bytes + 4 * i, values[i]);
    return AppendChunk(LittleEndian::FourCC("zth1"), ZTAviHeader::kSize, bytes);
}

int ZTAVICodec::WriteHeader(const ZTAviHeader& header)
{
    uint8_t bytes[ZTAviHeader::kSize];
    header.ToBytes(bytes);
    return AppendChunk(LittleEndian::FourCC("zth1"), ZTAviHeader::kSize, bytes);
}
