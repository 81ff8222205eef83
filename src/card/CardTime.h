// The recorder's 6-byte card time: years since 2000, month (1-12), day, hour,
// minute, second, one unsigned byte each, in local time.
#pragma once

#include <cstdint>

// Seconds since 1970 of a card time read as local time (daylight saving
// left to the time library); -1 when the time library cannot represent it.
int64_t ZtTimeToTime64(const uint8_t* cardTime);

class CardTime {
public:
    uint8_t bytes[6]{};

    int Year() const { return 2000 + bytes[0]; }
    int Month() const { return bytes[1]; }
    int Day() const { return bytes[2]; }
    int Hour() const { return bytes[3]; }
    int Minute() const { return bytes[4]; }
    int Second() const { return bytes[5]; }
    int64_t ToTime64() const { return ZtTimeToTime64(bytes); }
};
