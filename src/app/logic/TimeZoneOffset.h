// The PC's time-zone offset as the card's settings sector keeps it: local
// time minus the UTC calendar fields read as local time (daylight saving
// decided by the system), in whole hours truncated toward zero, as one
// signed byte. Reads the process's time zone (TZ); any thread.
#pragma once

#include <ctime>

int PcTimeZoneHours(std::time_t now);
