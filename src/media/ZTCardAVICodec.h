// The codec of a recording on the card: an AVI reader and an AVI writer,
// each over its own card file window, and the side data of the recording.
//
// A card recording is a file of exactly 128 MiB (0x8000000 bytes) that
// begins with a RIFF AVI recording; the video and sound are read by the AVI
// reader like any AVI file. The header record is built from fixed offsets of
// the file's header, and the side data lies in three 32 KiB areas at the
// end of the file:
//
//   310  6  start time (card time)     317 3  G-sensor calibration x, y, z
//   321  1  group number               500    "LIST" S "movi"; "idx1" at S + 508
//   0x7FE8000  "ZTIQ", u32 B, u32, B bytes of 24-byte extra-data records
//   0x7FF0000  "ZTGS", u32 B, B bytes of 8-byte G-sensor samples
//   0x7FF8000  "ZTGI", u32 B, B bytes of 32-byte GPS records
//
// Every size read from the card is bounded by its area and by the file: an
// area's byte size is clipped to the area, and an index that would run into
// the side areas or past the file gives no size estimate (the header record
// is still answered, so that a damaged recording stays listed).
//
// The writer half is the plain AVI writer over its window; the system writes
// no card recordings through it.
#pragma once

#include <cstdint>
#include <memory>

#include "media/AVIDec.h"
#include "media/AVIEnc.h"
#include "media/ZTAVICodecInstance.h"

class TDiskFileIO;

class ZTCardAVICodec : public AVIDec, public AVIEnc, public ZTAVICodecInstance {
public:
    static constexpr uint64_t kFileSize = 0x8000000;         // 128 MiB
    static constexpr uint64_t kIqAreaAddr = 0x7FE8000;       // "ZTIQ"
    static constexpr uint64_t kGSensorAreaAddr = 0x7FF0000;  // "ZTGS"
    static constexpr uint64_t kGpsAreaAddr = 0x7FF8000;      // "ZTGI"
    static constexpr uint32_t kAreaSize = 0x8000;            // 32 KiB each
    static constexpr uint64_t AVI_GSENSOR_XYZ_ADDR = 317;

    // Reads and writes through two card file windows of its own.
    ZTCardAVICodec();
    // Reads and writes through the given files (not owned; they must outlive
    // the codec).
    ZTCardAVICodec(FileIOInstance* reader, FileIOInstance* writer);
    ~ZTCardAVICodec();
    ZTCardAVICodec(const ZTCardAVICodec&) = delete;
    ZTCardAVICodec& operator=(const ZTCardAVICodec&) = delete;

    // ZTAVICodecInstance.
    uint8_t* ReadGpsData(uint32_t* size) override;
    uint8_t* ReadGSensorData(uint32_t* size, GSensorHeader* header) override;
    uint8_t* ReadIqData(uint32_t* size, IqDataHeader* header) override;
    uint8_t* ReadHeader(uint32_t* size) override;
    void FreeData(void* block) override;

    // The interfaces of the parts, for callers that hold the codec.
    MediaDecoderInstance* Decoder() { return static_cast<AVIDec*>(this); }
    MediaEncoderInstance* Encoder() { return static_cast<AVIEnc*>(this); }
    ZTAVICodecInstance* SideData() { return this; }

    // The user blocks that follow the audio chunks (as the disk codec's).
    using AVIDec::ReadUserBlocks;

    // Resolution code of a picture size: 1 1280x720, 2 640x480, 3 720x480,
    // 4 720x576, 5 1280x480 or 1440x240, 6 640x360 or 640x390, else 0.
    static uint8_t ResolutionCode(uint32_t width, uint32_t height);

private:
    ZTCardAVICodec(std::unique_ptr<TDiskFileIO> reader, std::unique_ptr<TDiskFileIO> writer);

    // Reads count bytes at a file position through the reader's file; false
    // when the reader is closed, the range leaves the file or the read fails.
    bool ReadAt(uint64_t pos, void* buffer, uint32_t count);
    uint64_t FileLength();
    // The size estimate in MiB from the last index entry; false on a read
    // failure (a bogus index gives true and 0).
    bool EstimateSize(uint32_t totalFrames, uint16_t* sizeMiB);
    // Appends the data of a side area to *block (made when null), *size
    // counting its bytes; answers whether data was found.
    bool ReadArea(uint64_t area, uint32_t magic, uint32_t headerBytes, uint8_t** block, uint32_t* size,
                  uint8_t* header = nullptr);

    std::unique_ptr<TDiskFileIO> m_ownReader;
    std::unique_ptr<TDiskFileIO> m_ownWriter;
};
