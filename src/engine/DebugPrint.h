// The engine's debug log: printf-style lines to standard error and, once the
// first engine control has opened it, to "debug.txt" in the program's state
// folder ($XDG_STATE_HOME/VelkorPlayer, else ~/.local/state/VelkorPlayer).
// No level, no time stamp, no flush; lines are written whole.
#pragma once

#include <string>

void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens the log file with mode "w" when it is not open yet; false when it
// could not be created (the lines then go to standard error only). Later
// calls leave an open log alone, so a second engine control never truncates it.
bool DebugLogOpen();
bool DebugLogIsOpen();
// Where the log file lies (the folder is made by DebugLogOpen).
std::string DebugLogPath();
// Puts the log file elsewhere (tests, headless runs); takes effect at the
// next DebugLogOpen that finds no open log. An empty path restores the state
// folder.
void DebugLogSetPath(const std::string& path);
