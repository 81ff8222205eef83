// The map window's GPS reader over the engine: ZT_GetGpsTrackByGroup for the
// file player it is given. The player belongs to the main window and lives
// longer than this reader. UI thread.
#pragma once

#include "ui/GpsTrackReader.h"

class MediaPlayCtrl;

class ZTGpsTrackReader : public GpsTrackReader {
public:
    explicit ZTGpsTrackReader(MediaPlayCtrl* player = nullptr) : m_player(player) {}
    void SetPlayer(MediaPlayCtrl* player) { m_player = player; }
    bool ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count) override;

private:
    MediaPlayCtrl* m_player;
};
