// The codec of recordings saved to disk: an AVI reader and an AVI writer,
// each over its own disk file, and the recorder's trailer chunks.
//
// A saved recording is an AVI file followed, after its last RIFF or AVIX
// part, by trailer chunks {four-character code, u32 size, data} without
// padding, appended in this order when there is data for them:
//   "gps1"  GPS records, 32 bytes each
//   "gsrh"  GSensorHeader, 7 bytes
//   "gsr1"  G-sensor samples, 8 bytes each
//   "iqdh"  extra-data header, 12 bytes
//   "iqd1"  extra-data records, 24 bytes each
//   "zth1"  ZTAviHeader, 36 bytes
// A reader finds them by code in any order; a size-0 chunk ends the search.
#pragma once

#include <cstdint>

#include "card/DiskFileIO.h"
#include "media/AVIDec.h"
#include "media/AVIEnc.h"
#include "media/ZTAVICodecInstance.h"
#include "media/ZTAviHeader.h"

class ZTAVICodec : public AVIDec, public AVIEnc, public ZTAVICodecInstance {
public:
    // Reads and writes through two disk files of its own.
    ZTAVICodec();
    // Reads and writes through the given files (not owned; they must outlive
    // the codec).
    ZTAVICodec(FileIOInstance* reader, FileIOInstance* writer);
    ~ZTAVICodec();
    ZTAVICodec(const ZTAVICodec&) = delete;
    ZTAVICodec& operator=(const ZTAVICodec&) = delete;

    // The interfaces of the parts, for callers that hold the codec.
    MediaDecoderInstance* Decoder() { return static_cast<AVIDec*>(this); }
    MediaEncoderInstance* Encoder() { return static_cast<AVIEnc*>(this); }
    ZTAVICodecInstance* SideData() { return this; }

    // ZTAVICodecInstance.
    uint8_t* ReadGpsData(uint32_t* size) override;
    uint8_t* ReadGSensorData(uint32_t* size, GSensorHeader* header) override;
    uint8_t* ReadIqData(uint32_t* size, IqDataHeader* header) override;
    uint8_t* ReadHeader(uint32_t* size) override;
    void FreeData(void* block) override;

    // A heap copy (FreeData) of the data of the first trailer chunk with this
    // code in the reader's file, and its size; nullptr and 0 when there is
    // none or the chunk runs past the end of the file.
    uint8_t* FindChunk(uint32_t code, uint32_t* size);
    // Appends one chunk at the writer's current position (after WriteIndex,
    // before Close). 0, or -1 when header or data were not written whole.
    int AppendChunk(uint32_t code, uint32_t size, const void* data);

    // Trailer writes; 0, or -1 when a write failed. Nothing is written for
    // empty data (a header alone is still written).
    int WriteGpsData(const void* data, uint32_t size);
    int WriteGSensorData(const void* data, uint32_t size, const GSensorHeader* header);
    int WriteIqData(const void* data, uint32_t size, const IqDataHeader* header);
    // "zth1" with the 36 bytes that the nine little-endian values form.
    int WriteHeader(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5, uint32_t v6,
                    uint32_t v7, uint32_t v8);
    int WriteHeader(const ZTAviHeader& header);

    // The user blocks that follow the audio chunks (see AVIDec).
    using AVIDec::ReadUserBlocks;

private:
    DiskFileIO m_readFile;
    DiskFileIO m_writeFile;
};
