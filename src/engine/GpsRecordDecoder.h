// Turns the 32-byte GPS records of a recording into _GpsValEntry fixes.
// The decoder keeps one working entry that every record updates according
// to its status letter and that is appended after each record, so a record
// with an unknown letter repeats the previous fix and 'V' keeps the last
// position with valid 0. The working entry carries over between calls
// until Reset.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GpsValEntry.h"

// ddmm.mmmm as integer part i, fraction f with c digits, to signed degrees:
// (i mod 100 + f / 10^c) / 60 + i div 100, negative unless the letter is
// 'N' or 'E'.
double NmeaToDegrees(uint32_t integer, uint32_t fraction, uint32_t digits, char letter);
// Knots (i + f / 10^c) to km/h.
double KnotsToKmh(uint32_t integer, uint32_t fraction, uint32_t digits);
// i + f / 10^c (10^c in floating point, so any digit count is safe).
double DecimalValue(uint32_t integer, uint32_t fraction, uint32_t digits);

class GpsRecordDecoder {
public:
    static constexpr uint32_t kRecordSize = 32;

    // Updates the working entry from one record and answers it.
    const _GpsValEntry& Decode(const uint8_t* record);
    // Decodes size / 32 records in order, appending the entry after each.
    void DecodeAll(const uint8_t* data, uint32_t size, std::vector<_GpsValEntry>* out);
    void Reset() { m_work = _GpsValEntry{}; }
    const _GpsValEntry& Working() const { return m_work; }

private:
    _GpsValEntry m_work;
};
