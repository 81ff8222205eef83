// Time-zone offset of the PC in whole hours.
#include "app/logic/TimeZoneOffset.h"

#include <cstdint>

#include "card/CDiskSystem.h"

int PcTimeZoneHours(std::time_t now) { return static_cast<int8_t>(TimeZoneHoursAt(now)); }
