/*
 * Turns card-time bytes into seconds by rebasing them for mktime: year 24 becomes 124, month 1
 * becomes 0.
 */
#include "card/CardTime.h"

#include <ctime>

int64_t ZtTimeToTime64(const uint8_t* t)
{
    std::tm tm{};
    tm.tm_year = t[0] + 100;
    tm.tm_mon = t[1] - 1;
    tm.tm_mday = t[2];
    tm.tm_hour = t[3];
    tm.tm_min = t[4];
    tm.tm_sec = t[5];
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}
