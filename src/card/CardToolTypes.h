// What the callers of the card tools (the ToolBox, through the flat engine
// interface) need of them without the tools themselves: the progress
// callback and the speed test's report.
#pragma once

#include <cstdint>

// Progress of Format Card, Remove Card Format and the speed test (0 to 100),
// called on the tool's thread with the caller's user value.
using CardProgressCallback = void (*)(void* user, int percent);

// Posted to the notify target when the speed test has measured the card:
// wParam = the read rate, lParam = the write rate (kB/sec); the text is
// CDiskSystem::SpeedText(). No payload.
constexpr uint32_t WM_SPEEDTEST_RESULT = 9027;
