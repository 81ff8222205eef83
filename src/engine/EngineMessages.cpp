// Frees the heap payloads of the engine's messages (see EngineMessages.h).
#include "engine/EngineMessages.h"

#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "engine/SnapshotFailure.h"
#include "media/GSensorHeader.h"

// Casts lParam back to the type that belongs to the message id, so that delete runs the right
// destructor. The cases must match the four in NotifyOwnsPayload: a payload message added there
// alone would leak here.
void FreeNotifyPayload(uint32_t message, intptr_t lParam)
{
    if (lParam == 0) return;
    switch (message) {
    case WM_GPS_SAMPLE:
        delete reinterpret_cast<_GpsValEntry*>(lParam);
        break;
    case WM_GSENSOR_DATA:
        delete reinterpret_cast<GSensorSampleArray*>(lParam);
        break;
    case WM_GSENSOR_HEADER:
        delete reinterpret_cast<GSensorHeader*>(lParam);
        break;
    case WM_SNAPSHOT_FAILED:
        delete reinterpret_cast<SnapshotFailure*>(lParam);
        break;
    default:
        break;
    }
}
