// What the map window needs of its owner, the main window: the recording
// records and current file (MapRecords), the GPS fixes of a file
// (GpsTrackReader), and the owner's commands. The window calls the commands
// only through queued calls, never from inside its own methods, because the
// owner's handlers may delete the window. UI thread.
#pragma once

#include <cstdint>

#include "ui/logic/GpsTrackReader.h"
#include "ui/logic/MapRecords.h"

class MapOwner : public MapRecords, public GpsTrackReader {
public:
    // A message of the map window: WM_DOCK_CHILD (wParam 165) or
    // WM_MAP_CLOSED (EngineMessages.h).
    virtual void SendMapMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // The owner's map-window operation (mode 5 switches the map, any other
    // mode closes and deletes the window).
    virtual void ToggleMapWindow(int mode, int option) = 0;
    // The page was navigated away or lost: close this window and open a new one.
    virtual void RebuildMap() = 0;
};
