// JPEG snapshot file with an EXIF GPS block.
//
// Layout: SOI, a JFIF APP0 (1.02, units 2, density 0), an APP1 "Exif" block
// holding a little-endian TIFF structure with one GPS directory (version,
// latitude, longitude, speed in km/h), the standard Huffman tables, then the
// encoded picture less its SOI and its leading APP0/COM segments.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/FrameRecord.h"

class ExifJpegWriter {
public:
    // Bytes written in front of the picture data.
    static constexpr size_t kHeaderSize = 622;
    // Size of the TIFF structure inside the APP1 block.
    static constexpr size_t kTiffSize = 172;

    // Fills the 622 header bytes for the given position (signed degrees)
    // and speed (km/h).
    static void BuildHeader(double lat, double lng, double speed, uint8_t* out);

    // Degrees, minutes and seconds (each truncated) of the absolute value.
    static void ToDegreesMinutesSeconds(double v, uint32_t dms[3]);
};

// Writes the snapshot of an encoded JPEG frame (fdata, fsize) with the frame
// record's lat, lng and speed to path (UTF-8). The file is written under a
// temporary name in the same folder and renamed into place, so a failure
// leaves any earlier file at path untouched.
// Answers 0 when written, -1 when the data is not a JPEG picture, the file
// cannot be created or a write fails, 1 when only closing the file fails.
int WriteExifJpeg(const _frame_t& frame, const char* path);
