// Time-zone offset of the PC in whole hours.
#include "app/TimeZoneOffset.h"

#include <cstdint>

int PcTimeZoneHours(std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    utc.tm_isdst = -1;
    const std::time_t asLocal = mktime(&utc);
    if (asLocal == static_cast<std::time_t>(-1)) return 0;
    const long long offset = static_cast<long long>(now) - static_cast<long long>(asLocal);
    return static_cast<int8_t>(offset / 3600);
}
