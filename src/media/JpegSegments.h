// Pieces of JPEG files shared by the snapshot writers and the save job: the
// standard Huffman tables and the parse of an encoder's leading segments.
#pragma once

#include <cstddef>
#include <cstdint>

class JpegSegments {
public:
    // Size of the DHT segment with the four standard Huffman tables
    // (marker, length 418, luminance DC, chrominance DC, luminance AC,
    // chrominance AC).
    static constexpr size_t kStandardDhtSize = 420;

    // The DHT segment itself, kStandardDhtSize bytes.
    static const uint8_t* StandardDht();

    // Offset of the first byte that follows the SOI and the leading APP0 and
    // COM segments of an encoded picture (walked by their length fields), or
    // -1 when the data does not start with SOI, a leading segment runs past
    // the end, or no further marker follows.
    static int64_t ImageStart(const uint8_t* data, size_t size);
};
