/*
 * Writes a JPEG file made of a newly built header with GPS data and the encoded picture's
 * remaining bytes. WriteExifJpeg finds where the picture data to copy begins, has BuildHeader fill
 * a fixed-size buffer, and writes both to a temporary file that is then renamed. The entry and
 * rational helpers return the position after their output, so BuildHeader chains them, while the
 * offsets of the values are fixed numbers that must agree with that chain.
 */
#include "media/ExifJpegWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/JpegSegments.h"
#include "platform/ReplacingFile.h"

namespace {

// Storing byte by byte gives little-endian order on any machine and needs no alignment: 0x8825
// becomes 0x25, 0x88.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// One 12-byte directory entry; value holds the 4 value/offset bytes.
uint8_t* PutEntry(uint8_t* p, uint16_t tag, uint16_t type, uint32_t count, const uint8_t value[4])
{
    Put16(p, tag);
    Put16(p + 2, type);
    Put32(p + 4, count);
    std::memcpy(p + 8, value, 4);
    return p + 12;
}

// The four value bytes hold a position counted from the TIFF start, for data too long to fit in
// the entry.
uint8_t* PutOffsetEntry(uint8_t* p, uint16_t tag, uint16_t type, uint32_t count, uint32_t offset)
{
    uint8_t v[4];
    Put32(v, offset);
    return PutEntry(p, tag, type, count, v);
}

uint8_t* PutRational(uint8_t* p, uint32_t num, uint32_t den)
{
    Put32(p, num);
    Put32(p + 4, den);
    return p + 8;
}

// Truncation to an unsigned rational part; negative, NaN and huge values end
// at the range bounds.
uint32_t TruncU32(double v)
{
    // Written as a negation so that NaN, which fails every ordered comparison, ends here too.
    if (!(v > 0)) {
        return 0;
    }
    if (v >= 4294967295.0) {
        return 0xFFFFFFFFu;
    }
    return uint32_t(v);
}

constexpr uint16_t kByte = 1, kAscii = 2, kLong = 4, kRational = 5;

}  // namespace

void ExifJpegWriter::ToDegreesMinutesSeconds(double v, uint32_t dms[3])
{
    // The sign is dropped because the reference letters carry it: -10.2578125 gives 10, 15 and 28.
    const double a = std::fabs(v);
    const double d = std::trunc(a);
    const double m = std::trunc((a - d) * 60);
    const double s = std::trunc(((a - d) - m / 60) * 3600);
    dms[0] = TruncU32(d);
    dms[1] = TruncU32(m);
    dms[2] = TruncU32(s);
}

void ExifJpegWriter::BuildHeader(double lat, double lng, double speed, uint8_t* out)
{
    std::memset(out, 0, kHeaderSize);
    uint8_t* p = out;
    // SOI and JFIF APP0.
    static const uint8_t kHead[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                      0x00, 0x01, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(p, kHead, sizeof kHead);
    p += sizeof kHead;
    // APP1 marker, length and identifier.
    const uint32_t app1Length = 2 + 6 + kTiffSize;  // 180
    *p++ = 0xFF;
    *p++ = 0xE1;
    *p++ = uint8_t(app1Length >> 8);
    *p++ = uint8_t(app1Length);
    std::memcpy(p, "Exif\0\0", 6);
    p += 6;

    uint8_t* tiff = p;  // offsets below count from here
    // TIFF header.
    tiff[0] = 'I';
    tiff[1] = 'I';
    Put16(tiff + 2, 42);
    Put32(tiff + 4, 8);
    // IFD0: the GPS directory pointer only.
    p = tiff + 8;
    // The header's 8 bytes, this count, one 12-byte entry and the 4-byte end mark add up to 26,
    // where the GPS directory starts.
    Put16(p, 1);
    p = PutOffsetEntry(p + 2, 0x8825, kLong, 1, 26);
    Put32(p, 0);
    // GPS directory at 26.
    p = tiff + 26;
    // The directory takes 2 + 7 * 12 + 4 = 90 bytes, so its values start at 116; three rationals
    // of 8 bytes lead to 140 and then 164. Another entry would shift all three offsets. Entries
    // stand in rising tag order, as TIFF requires.
    Put16(p, 7);
    p += 2;
    const uint8_t version[4] = {2, 2, 0, 0};
    // Exactly 0 gives S, and W for the longitude. The entry's count of 2 includes the ending zero.
    const uint8_t latRef[4] = {uint8_t(lat > 0 ? 'N' : 'S'), 0, 0, 0};
    const uint8_t lngRef[4] = {uint8_t(lng > 0 ? 'E' : 'W'), 0, 0, 0};
    const uint8_t speedRef[4] = {'K', 0, 0, 0};
    p = PutEntry(p, 0, kByte, 4, version);
    p = PutEntry(p, 1, kAscii, 2, latRef);
    p = PutOffsetEntry(p, 2, kRational, 3, 116);
    p = PutEntry(p, 3, kAscii, 2, lngRef);
    p = PutOffsetEntry(p, 4, kRational, 3, 140);
    p = PutEntry(p, 12, kAscii, 2, speedRef);
    p = PutOffsetEntry(p, 13, kRational, 1, 164);
    Put32(p, 0);
    // Values.
    uint32_t dms[3];
    p = tiff + 116;
    ToDegreesMinutesSeconds(lat, dms);
    for (uint32_t v : dms) {
        p = PutRational(p, v, 1);
    }
    ToDegreesMinutesSeconds(lng, dms);
    for (uint32_t v : dms) {
        p = PutRational(p, v, 1);
    }
    // Keeps one decimal: 52.37 is stored as 523 over 10, and a negative speed as 0.
    PutRational(p, TruncU32(std::trunc(speed * 10)), 10);
    // Standard Huffman tables.
    std::memcpy(tiff + kTiffSize, JpegSegments::StandardDht(), JpegSegments::kStandardDhtSize);
}

int WriteExifJpeg(const _frame_t& frame, const char* path)
{
    const int64_t start = JpegSegments::ImageStart(frame.fdata, frame.fsize);
    // Tested before any file is made, so refused input leaves nothing on disk.
    if (path == nullptr || start < 0) {
        std::fprintf(stderr, "Not a JPEG picture for file %s\n", path ? path : "");
        return -1;
    }
    uint8_t header[ExifJpegWriter::kHeaderSize];
    ExifJpegWriter::BuildHeader(frame.lat, frame.lng, frame.speed, header);

    const std::string temp = ReplacingFile::TempNameFor(path);
    // The x makes fopen fail when the temporary name already exists, instead of overwriting that
    // file.
    FILE* f = std::fopen(temp.c_str(), "wbx");
    if (f == nullptr) {
        std::fprintf(stderr, "Error creating file %s\n", path);
        return -1;
    }
    const size_t tailSize = frame.fsize - size_t(start);
    const bool written = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                         std::fwrite(frame.fdata + start, 1, tailSize, f) == tailSize;
    if (!written) {
        std::fprintf(stderr, "Error writing to file %s\n", path);
        std::fclose(f);
        std::remove(temp.c_str());
        return -1;
    }
    // Buffered bytes may be written only now, so the close must succeed before the rename replaces
    // the earlier file.
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "Error writing to file %s\n", path);
        std::remove(temp.c_str());
        return 1;
    }
    if (std::rename(temp.c_str(), path) != 0) {
        std::fprintf(stderr, "Error writing to file %s\n", path);
        std::remove(temp.c_str());
        return -1;
    }
    std::fprintf(stdout, "Wrote file %s\n", path);
    return 0;
}
