// The side-data interface of a recording: GPS records, G-sensor samples, the
// extra-data stream and the 36-byte header record (ZTAVICodec on disk,
// ZTCardAVICodec on the card).
#pragma once

#include <cstdint>

#include "media/GSensorHeader.h"
#include "media/IqDataHeader.h"

class ZTAVICodecInstance {
public:
    // Each read answers a heap block (give it back through FreeData) and its
    // byte size, or nullptr and size 0.
    // GPS records, 32 bytes each.
    virtual uint8_t* ReadGpsData(uint32_t* size) = 0;
    // G-sensor samples, 8 bytes each; a given header is filled (zero when the
    // recording has none).
    virtual uint8_t* ReadGSensorData(uint32_t* size, GSensorHeader* header) = 0;
    // Extra-data records, 24 bytes each, and their 12-byte header.
    virtual uint8_t* ReadIqData(uint32_t* size, IqDataHeader* header) = 0;
    // The ZTAviHeader bytes; size = bytes answered (36 for a valid record).
    virtual uint8_t* ReadHeader(uint32_t* size) = 0;
    virtual void FreeData(void* block) = 0;

protected:
    ~ZTAVICodecInstance() = default;
};
