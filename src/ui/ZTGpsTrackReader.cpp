// The map window's GPS reader over the engine's flat interface.
#include "ui/ZTGpsTrackReader.h"

#include "engine/ZTEngineApi.h"

bool ZTGpsTrackReader::ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count)
{
    return ZT_GetGpsTrackByGroup(m_player, out, first, count);
}
