// The KML export job (the card-job worker's KMLByGroup, not the player's
// map-point function of the same name): one KML 2.2 file "<prefix>.kml" per
// job entry, drawing the GPS track of the entry's recordings as one line;
// an entry whose prefix an earlier entry of the run used gets
// "<prefix>_2.kml" (and so on), as the save job names its files.
// The recordings are read through the file player's third codec, so card
// and disk sources are served alike. Numbers are written with a '.'
// whatever the locale.
#pragma once

#include <cstdint>
#include <string>

class CardJobSession;
struct GpsRecord;

class KmlExportJob {
public:
    // The track icon's URL (row 10); a setting.
    static void SetIconUrl(const std::string& url);
    static std::string IconUrl();

    // Longitude and latitude of a record in signed degrees; false for a
    // record that gives no point (status other than 'A' and 'B').
    static bool PointOf(const uint8_t* record32, double* lng, double* lat);
    // "%f,%f,30\n" of a point, locale-independent.
    static std::string PointLine(double lng, double lat);
    // Rows 1 to 16 and 18 to 22.
    static std::string Head();
    static std::string Tail();

    static bool Run(CardJobSession& session);
};
