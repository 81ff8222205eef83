/*
 * Converts stored GPS records to degrees and km/h, with the status letter choosing the conversion.
 * 'A' and 'C' hold positions as degrees and minutes, 'B' as decimal degrees, and only the speed of
 * 'A' is in knots. Records must be decoded in recording order, because m_work carries values from
 * one to the next.
 */
#include "engine/GpsRecordDecoder.h"

#include <cmath>

#include "media/GpsRecord.h"

double DecimalValue(uint32_t integer, uint32_t fraction, uint32_t digits)
{
    // The digit count keeps leading zeros of the fraction: 50 with 3 digits is 0.050.
    return integer + fraction / std::pow(10.0, static_cast<double>(digits));
}

double NmeaToDegrees(uint32_t integer, uint32_t fraction, uint32_t digits, char letter)
{
    // 2503.3000 'N' is 25 degrees and 3.3 minutes, so 3.3 / 60 + 25 = 25.055.
    const double x = DecimalValue(integer % 100, fraction, digits) / 60.0 + static_cast<double>(integer / 100);
    return (letter == 'N' || letter == 'E') ? x : -x;
}

double KnotsToKmh(uint32_t integer, uint32_t fraction, uint32_t digits)
{
    return DecimalValue(integer, fraction, digits) * 1.852;
}

const _GpsValEntry& GpsRecordDecoder::Decode(const uint8_t* record)
{
    const GpsRecord r = GpsRecord::FromBytes(record);
    switch (r.status) {
    case 'A':
    case 'C':
        m_work.index = r.frameIndex;
        m_work.valid = 1;
        m_work.lat = NmeaToDegrees(r.latInteger, r.latFraction, r.latDigits, static_cast<char>(r.latHemisphere));
        m_work.lng = NmeaToDegrees(r.lngInteger, r.lngFraction, r.lngDigits, static_cast<char>(r.lngHemisphere));
        m_work.speed = r.status == 'A' ? KnotsToKmh(r.speedInteger, r.speedFraction, r.speedDigits)
                                       : DecimalValue(r.speedInteger, r.speedFraction, r.speedDigits);
        m_work.heading = r.heading;
        break;
    case 'B':
        m_work.index = r.frameIndex;
        m_work.valid = 1;
        m_work.lat = DecimalValue(r.latInteger, r.latFraction, r.latDigits);
        m_work.lng = DecimalValue(r.lngInteger, r.lngFraction, r.lngDigits);
        m_work.speed = DecimalValue(r.speedInteger, r.speedFraction, r.speedDigits);
        m_work.heading = r.heading;
        break;
    case 'V':
        m_work.index = r.frameIndex;
        m_work.valid = 0;
        break;
    default:
        break;
    }
    // The reference is to the working entry itself, which the next Decode changes; DecodeAll
    // stores copies.
    return m_work;
}

void GpsRecordDecoder::DecodeAll(const uint8_t* data, uint32_t size, std::vector<_GpsValEntry>* out)
{
    if (!data || !out) return;
    const uint32_t n = size / kRecordSize;
    out->reserve(out->size() + n);
    for (uint32_t i = 0; i < n; ++i) out->push_back(Decode(data + i * kRecordSize));
}
