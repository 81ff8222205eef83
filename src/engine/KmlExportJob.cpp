/*
 * Writes one KML file per job entry, joining the GPS points of its recordings into a single line.
 * Run builds the text in memory between Head and Tail: it copies each recording's GPS data while
 * it has the owner, then converts the records afterwards. Recordings that cannot be opened add no
 * points, and a file that cannot be created or written makes the result false without ending the
 * run.
 */
#include "engine/KmlExportJob.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "common/LittleEndian.h"
#include "engine/CardJobOwner.h"
#include "engine/CardJobSession.h"
#include "engine/EngineMessages.h"
#include "engine/JobOutputNames.h"
#include "media/ZTAVICodecInstance.h"
#include "platform/Trace.h"

namespace {

// Guards the icon URL; both accessors copy the string under it, so no reference to it leaves the
// lock.
std::mutex g_urlMutex;
std::string g_iconUrl = "http://maps.google.com/mapfiles/kml/paddle/red-circle.png";

// Scale of a fraction with this many decimal digits: 4 gives 10000. The cap keeps a large count
// byte from making the divisor huge.
double Pow10(uint8_t digits) { return std::pow(10.0, double(digits > 18 ? 18 : digits)); }

void AppendFixed6(std::string& out, double v)
{
    char buf[64];
    // to_chars ignores the locale and writes no terminator, so r.ptr marks the end of the text.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, r.ptr);
}

}  // namespace

void KmlExportJob::SetIconUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_urlMutex);
    g_iconUrl = url;
}

std::string KmlExportJob::IconUrl()
{
    std::lock_guard<std::mutex> lock(g_urlMutex);
    return g_iconUrl;
}

bool KmlExportJob::PointOf(const uint8_t* r, double* lng, double* lat)
{
    const uint8_t status = r[2];
    const double latI = LittleEndian::U16(r + 3), latF = LittleEndian::U16(r + 5);
    const double lngI = LittleEndian::U16(r + 9), lngF = LittleEndian::U16(r + 11);
    const uint8_t latC = r[7], lngC = r[13];
    // Degrees and minutes in one number, as in NMEA: 4807 with fraction 38 of 3 digits is 48
    // degrees and 7.038 minutes, so 48 + 7.038 / 60 = 48.1173.
    if (status == 'A') {
        auto nav = [](double i, double f, uint8_t c) {
            return std::floor(i / 100.0) + (std::fmod(i, 100.0) + f / Pow10(c)) / 60.0;
        };
        *lat = nav(latI, latF, latC);
        *lng = nav(lngI, lngF, lngC);
        if (r[8] != 'N') *lat = -*lat;
        if (r[14] != 'E') *lng = -*lng;
        return true;
    }
    // Here the whole part is already degrees: 48 with fraction 1173 of 4 digits is 48.1173.
    if (status == 'B') {
        *lat = latI + latF / Pow10(latC);
        *lng = lngI + lngF / Pow10(lngC);
        return true;
    }
    // The outputs are left untouched, so callers must check the answer before using them.
    return false;
}

std::string KmlExportJob::PointLine(double lng, double lat)
{
    std::string s;
    // KML wants longitude before latitude; the third value is a fixed altitude.
    AppendFixed6(s, lng);
    s += ',';
    AppendFixed6(s, lat);
    s += ",30\n";
    return s;
}

std::string KmlExportJob::Head()
{
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<kml xmlns='http://www.opengis.net/kml/2.2'>\n";
    s += "<Document>\n";
    s += "<Folder>\n";
    s += "<Placemark>\n";
    s += "<visibility>1</visibility>\n";
    s += "<name></name>\n";
    s += "<description></description>\n";
    s += "<Style>\n<IconStyle>\n<Icon>\n";
    std::string url;
    for (char c : IconUrl()) {
        // These characters would break the XML around the URL. Each is replaced once, as the
        // result goes to a separate string.
        switch (c) {
        case '&':
            url += "&amp;";
            break;
        case '<':
            url += "&lt;";
            break;
        case '>':
            url += "&gt;";
            break;
        default:
            url += c;
        }
    }
    s += "<href>" + url + "</href>\n";
    s += "<w>48</w>\n";
    s += "<h>48</h>\n";
    s += "</Icon>\n</IconStyle>\n<geomScale>10</geomScale>\n<geomColor>ff0045ff</geomColor>\n";
    s += "</Style>\n";
    s += "<LineString>\n";
    s += "<coordinates>\n";
    return s;
}

std::string KmlExportJob::Tail()
{
    // Closes, innermost first, the elements Head leaves open, so the two must be changed together.
    return "</coordinates>\n</LineString>\n</Placemark>\n</Folder>\n</Document>\n</kml>\n";
}

bool KmlExportJob::Run(CardJobSession& s)
{
    s.WaitThreadStored("CSourceBoxCtx::KMLByGroup - Thread is not IsActive\n");
    bool player = false;
    s.WithOwner([&](CardJobOwner& o) { player = o.GetPlayerSourceType() != 0; });
    if (!player) {
        VTRACE("CSourceBoxCtx::KMLByGroup - player_inst==NULL");
        return false;
    }
    s.Post(WM_JOB_PROGRESS, 0);
    bool allWritten = true;
    JobOutputNames names;
    for (const GroupJob& job : s.jobs) {
        const std::string name = names.Take(job.Path(), ".kml");
        // Created before the recordings are read, so an unusable path costs no reading.
        std::FILE* f = std::fopen(name.c_str(), "w");
        if (!f) {
            VTRACE("CSourceBoxCtx::KMLByGroup - cannot create %s\n", name.c_str());
            allWritten = false;
            // Posted for a failed entry as well, so each entry handled counts one step.
            s.Post(WM_JOB_PROGRESS, 0);
            if (!s.running.load()) break;
            continue;
        }
        std::string text = Head();
        for (int32_t j = 0; j < job.m_nTake; ++j) {
            std::vector<uint8_t> gps;
            bool opened = false;
            // The data is copied, freed and the codec closed within one call, so nothing of the
            // owner's is used after it.
            s.WithOwner([&](CardJobOwner& o) {
                ZTAVICodecInstance* codec = o.OpenKmlCodec(job.m_nSkip + j);
                if (!codec) return;
                opened = true;
                uint32_t size = 0;
                uint8_t* data = codec->ReadGpsData(&size);
                if (data) {
                    gps.assign(data, data + size);
                    codec->FreeData(data);
                }
                o.CloseKmlCodec(codec);
            });
            if (!opened) VTRACE("CSourceBoxCtx::KMLByGroup - codec==NULL , index = %d \n", j);
            // Only whole 32-byte records are read: 100 bytes give three, and the rest is ignored.
            for (size_t r = 0; r + 32 <= gps.size(); r += 32) {
                double lng = 0, lat = 0;
                if (PointOf(gps.data() + r, &lng, &lat)) text += PointLine(lng, lat);
            }
            // A stop ends only the reading; the tail is still written, so the shortened track is a
            // well-formed file.
            if (!s.running.load()) {
                VTRACE("CSourceBoxCtx::KMLByGroup - !m_running 4\n");
                break;
            }
        }
        text += Tail();
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose stands first so that it runs even after a short write; it also flushes, so its
        // failure counts as a write failure.
        if (std::fclose(f) != 0 || !ok) {
            VTRACE("CSourceBoxCtx::KMLByGroup - writing %s failed\n", name.c_str());
            allWritten = false;
        }
        s.Post(WM_JOB_PROGRESS, 0);
        if (!s.running.load()) {
            VTRACE("FATSaveByGroup - !m_running 5\n");
            break;
        }
    }
    s.Post(WM_JOB_FINISHED, 0);
    return allWritten;
}
