// One GPS record of a recording: 32 bytes, packed (u16 fields at odd
// offsets), in the card's GPS area and in the "gps1" chunk of saved files.
//
//  0 u16 frame index of the recording at which the fix was taken
//  2 byte status: 'A' valid (ddmm.mmmm, knots), 'V' void, 'B' valid in
//         decimal degrees (km/h), 'C' valid in ddmm.mmmm with km/h
//  3 u16 latitude integer part     5 u16 latitude fraction digits
//  7 byte latitude digit count     8 byte 'N' / 'S'
//  9 u16 longitude integer part   11 u16 longitude fraction digits
// 13 byte longitude digit count   14 byte 'E' / 'W'
// 15 u16 speed integer part       17 byte speed fraction digits
// 18 byte speed digit count       19 u16 heading in whole degrees
// 21..31 not read
//
// A value is integer + fraction / 10^digits; the player turns the fields
// into degrees and km/h.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/LittleEndian.h"

struct GpsRecord {
    static constexpr uint32_t kFileSize = 32;

    uint16_t frameIndex = 0;
    uint8_t status = 'V';
    uint16_t latInteger = 0;
    uint16_t latFraction = 0;
    uint8_t latDigits = 0;
    uint8_t latHemisphere = 'N';
    uint16_t lngInteger = 0;
    uint16_t lngFraction = 0;
    uint8_t lngDigits = 0;
    uint8_t lngHemisphere = 'E';
    uint16_t speedInteger = 0;
    uint8_t speedFraction = 0;
    uint8_t speedDigits = 0;
    uint16_t heading = 0;
    uint8_t unread[11] = {};  // bytes 21..31, kept as stored

    static GpsRecord FromBytes(const uint8_t* in)
    {
        GpsRecord r;
        r.frameIndex = LittleEndian::U16(in);
        r.status = in[2];
        r.latInteger = LittleEndian::U16(in + 3);
        r.latFraction = LittleEndian::U16(in + 5);
        r.latDigits = in[7];
        r.latHemisphere = in[8];
        r.lngInteger = LittleEndian::U16(in + 9);
        r.lngFraction = LittleEndian::U16(in + 11);
        r.lngDigits = in[13];
        r.lngHemisphere = in[14];
        r.speedInteger = LittleEndian::U16(in + 15);
        r.speedFraction = in[17];
        r.speedDigits = in[18];
        r.heading = LittleEndian::U16(in + 19);
        std::memcpy(r.unread, in + 21, sizeof r.unread);
        return r;
    }

    void ToBytes(uint8_t out[kFileSize]) const
    {
        LittleEndian::PutU16(out, frameIndex);
        out[2] = status;
        LittleEndian::PutU16(out + 3, latInteger);
        LittleEndian::PutU16(out + 5, latFraction);
        out[7] = latDigits;
        out[8] = latHemisphere;
        LittleEndian::PutU16(out + 9, lngInteger);
        LittleEndian::PutU16(out + 11, lngFraction);
        out[13] = lngDigits;
        out[14] = lngHemisphere;
        LittleEndian::PutU16(out + 15, speedInteger);
        out[17] = speedFraction;
        out[18] = speedDigits;
        LittleEndian::PutU16(out + 19, heading);
        std::memcpy(out + 21, unread, sizeof unread);
    }

    // Status 'A', 'B' or 'C'.
    bool IsValid() const { return status == 'A' || status == 'B' || status == 'C'; }
};
