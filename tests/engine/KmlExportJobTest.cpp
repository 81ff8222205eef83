// The KML export job over side-data codecs that hand out given GPS records:
// the file's exact text, its points, its well-formedness (xmllint), numbers
// under a decimal-comma locale, and the job's messages and failures.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/CardJobSession.h"
#include "engine/EngineMessages.h"
#include "engine/GroupSaveJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/KmlExportJob.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "media/GpsRecord.h"
#include "media/ZTAVICodecInstance.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;

namespace {

// The side data of one recording: its GPS block only.
class GpsCodec : public ZTAVICodecInstance {
public:
    explicit GpsCodec(std::vector<uint8_t> gps) : m_gps(std::move(gps)) {}
    uint8_t* ReadGpsData(uint32_t* size) override
    {
        *size = 0;
        if (m_gps.empty()) return nullptr;
        ++reads;
        auto* b = new uint8_t[m_gps.size()];
        std::memcpy(b, m_gps.data(), m_gps.size());
        *size = uint32_t(m_gps.size());
        ++live;
        return b;
    }
    uint8_t* ReadGSensorData(uint32_t* size, GSensorHeader*) override { return *size = 0, nullptr; }
    uint8_t* ReadIqData(uint32_t* size, IqDataHeader*) override { return *size = 0, nullptr; }
    uint8_t* ReadHeader(uint32_t* size) override { return *size = 0, nullptr; }
    void FreeData(void* block) override
    {
        delete[] static_cast<uint8_t*>(block);
        --live;
    }
    int reads = 0;
    int live = 0;

private:
    std::vector<uint8_t> m_gps;
};

std::vector<uint8_t> Records(const std::vector<GpsRecord>& recs)
{
    std::vector<uint8_t> b;
    for (const GpsRecord& r : recs) {
        uint8_t x[32];
        r.ToBytes(x);
        b.insert(b.end(), x, x + 32);
    }
    return b;
}

GpsRecord Fix(char status, uint16_t latI, uint16_t latF, uint8_t latC, char ns, uint16_t lngI, uint16_t lngF,
              uint8_t lngC, char ew)
{
    return RecordingFileBuilder::Fix(0, status, latI, latF, latC, ns, lngI, lngF, lngC, ew, 0, 0, 0, 0);
}

std::string ReadText(const std::string& path)
{
    const auto b = ExternalChecker::ReadFile(path);
    return std::string(b.begin(), b.end());
}

// The fixed rows of a file, with the points between them.
std::string Expected(const std::string& points)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns='http://www.opengis.net/kml/2.2'>\n"
           "<Document>\n<Folder>\n<Placemark>\n<visibility>1</visibility>\n"
           "<name></name>\n<description></description>\n"
           "<Style>\n<IconStyle>\n<Icon>\n"
           "<href>" +
           KmlExportJob::IconUrl() +
           "</href>\n"
           "<w>48</w>\n<h>48</h>\n"
           "</Icon>\n</IconStyle>\n<geomScale>10</geomScale>\n<geomColor>ff0045ff</geomColor>\n"
           "</Style>\n<LineString>\n<coordinates>\n" +
           points + "</coordinates>\n</LineString>\n</Placemark>\n</Folder>\n</Document>\n</kml>\n";
}

// xmllint's verdict and the number of placemarks and point lines.
void ExpectWellFormed(const std::string& path, int points)
{
    if (!ExternalChecker::Have("xmllint")) return;
    SCOPED_TRACE(path);
    const auto r = ExternalChecker::Run({"xmllint", "--noout", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const auto pm = ExternalChecker::Run({"xmllint", "--xpath", "count(//*[local-name()='Placemark'])", path});
    EXPECT_EQ(std::atoi(pm.out.c_str()), 1) << pm.out;
    const auto co = ExternalChecker::Run({"xmllint", "--xpath", "string(//*[local-name()='coordinates'])", path});
    std::stringstream ss(co.out);
    std::string line;
    int n = 0;
    while (std::getline(ss, line))
        if (!line.empty()) ++n;
    EXPECT_EQ(n, points);
}

// The rig's owner with the codecs set up per list index.
struct KmlRig {
    JobCardBuilder card;
    CardJobRig rig{card};
    std::vector<std::unique_ptr<GpsCodec>> codecs;
    std::shared_ptr<CardJobSession> Session(const std::vector<GroupJob>& jobs)
    {
        rig.owner.kmlCodecs.clear();
        for (size_t i = 0; i < codecs.size(); ++i)
            if (codecs[i]) rig.owner.kmlCodecs[int(i)] = codecs[i].get();
        return rig.Session(jobs);
    }
};

}  // namespace

TEST(KmlExportJobTest, PointLinesOfTheRecordKinds)
{
    struct Case {
        const char* name;
        GpsRecord rec;
        const char* line;  // nullptr: no point
    };
    const Case cases[] = {
        {"A north east", Fix('A', 4807, 38, 3, 'N', 1131, 0, 3, 'E'), "11.516667,48.117300,30\n"},
        {"A south west", Fix('A', 4807, 38, 3, 'S', 1131, 0, 3, 'W'), "-11.516667,-48.117300,30\n"},
        {"B as it stands", Fix('B', 22, 6543, 4, 'S', 113, 5, 1, 'W'), "113.500000,22.654300,30\n"},
        {"V", Fix('V', 4807, 38, 3, 'N', 1131, 0, 3, 'E'), nullptr},
        {"C stays out", Fix('C', 4807, 38, 3, 'N', 1131, 0, 3, 'E'), nullptr},
        {"huge digit count", Fix('A', 4807, 38, 250, 'N', 1131, 0, 3, 'E'), "11.516667,48.116667,30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t b[32];
        c.rec.ToBytes(b);
        double lng = 0, lat = 0;
        const bool point = KmlExportJob::PointOf(b, &lng, &lat);
        ASSERT_EQ(point, c.line != nullptr);
        if (point) {
            EXPECT_EQ(KmlExportJob::PointLine(lng, lat), c.line);
        }
    }
}

// One entry of three files: the file's exact text, with the files' points in
// order; a file without a codec or without GPS data gives none; a partial
// record at the end is left out.
TEST(KmlExportJobTest, OneFileOfOnePlacemarkPerEntry)
{
    KmlRig k;
    auto gps0 = Records({Fix('A', 4807, 38, 3, 'N', 1131, 0, 3, 'E'), Fix('V', 1, 1, 1, 'N', 1, 1, 1, 'E')});
    gps0.resize(gps0.size() + 20, 0x41);  // a partial record
    k.codecs.push_back(nullptr);          // list index 0: not in the entry
    k.codecs.push_back(std::make_unique<GpsCodec>(gps0));
    k.codecs.push_back(nullptr);                                             // index 2: cannot be opened
    k.codecs.push_back(std::make_unique<GpsCodec>(std::vector<uint8_t>{}));  // no GPS data
    k.codecs.push_back(std::make_unique<GpsCodec>(Records({Fix('B', 22, 6543, 4, 'N', 113, 5, 1, 'E')})));
    const std::string dir = ExternalChecker::ScratchDir("kml-one");
    auto s = k.Session({MakeJob(1, 1, 4, dir + "/track")});
    ASSERT_TRUE(KmlExportJob::Run(*s));
    const std::string path = dir + "/track.kml";
    EXPECT_EQ(ReadText(path), Expected("11.516667,48.117300,30\n113.500000,22.654300,30\n"));
    ExpectWellFormed(path, 2);
    for (const auto& c : k.codecs) {
        if (c) {
            EXPECT_EQ(c->live, 0);  // every GPS block given back
        }
    }
    EXPECT_EQ(k.rig.owner.kmlOpens, 4);
}

// Entries without points still give complete files; two entries of one
// prefix (two groups that start in the same second) keep a file each, the
// earlier entry's under the plain name.
TEST(KmlExportJobTest, EmptyEntriesAndRepeatedPrefixes)
{
    KmlRig k;
    k.codecs.push_back(std::make_unique<GpsCodec>(
        Records({Fix('V', 1, 1, 1, 'N', 1, 1, 1, 'E'), Fix('C', 4807, 38, 3, 'N', 1131, 0, 3, 'E')})));
    k.codecs.push_back(std::make_unique<GpsCodec>(Records({Fix('A', 4807, 38, 3, 'N', 1131, 0, 3, 'E')})));
    k.codecs.push_back(std::make_unique<GpsCodec>(Records({Fix('B', 22, 6543, 4, 'N', 113, 5, 1, 'E')})));
    const std::string dir = ExternalChecker::ScratchDir("kml-empty");
    auto s = k.Session({MakeJob(0, 0, 1, dir + "/empty"), MakeJob(1, 1, 1, dir + "/same"),
                        MakeJob(2, 2, 1, dir + "/same"), MakeJob(0, 0, 1, dir + "/same")});
    ASSERT_TRUE(KmlExportJob::Run(*s));
    EXPECT_EQ(ReadText(dir + "/empty.kml"), Expected(""));
    ExpectWellFormed(dir + "/empty.kml", 0);
    EXPECT_EQ(ReadText(dir + "/same.kml"), Expected("11.516667,48.117300,30\n"));
    ExpectWellFormed(dir + "/same.kml", 1);
    EXPECT_EQ(ReadText(dir + "/same_2.kml"), Expected("113.500000,22.654300,30\n"));
    ExpectWellFormed(dir + "/same_2.kml", 1);
    EXPECT_EQ(ReadText(dir + "/same_3.kml"), Expected(""));

    // A later run replaces what an earlier one wrote, as before.
    auto again = k.Session({MakeJob(0, 0, 1, dir + "/same")});
    ASSERT_TRUE(KmlExportJob::Run(*again));
    EXPECT_EQ(ReadText(dir + "/same.kml"), Expected(""));
    EXPECT_FALSE(fs::exists(dir + "/same_4.kml"));
}

// Numbers keep their '.' under a locale whose decimal mark is a comma.
TEST(KmlExportJobTest, NumbersKeepTheirPointUnderACommaLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    std::string made;
    if (!comma && ExternalChecker::Have("localedef")) {
        // Not installed: compile one into the scratch folder.
        made = ExternalChecker::ScratchDir("kml-locale");
        const auto r = ExternalChecker::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", made + "/de_DE.UTF-8"});
        if (r.status <= 1 && fs::exists(made + "/de_DE.UTF-8")) {
            setenv("LOCPATH", made.c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8")) comma = "de_DE.UTF-8";
        }
    }
    if (!comma) {
        if (!made.empty()) unsetenv("LOCPATH");
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 1.5);
    const bool isComma = std::string(probe) == "1,500000";

    KmlRig k;
    k.codecs.push_back(std::make_unique<GpsCodec>(Records({Fix('A', 4807, 38, 3, 'S', 1131, 0, 3, 'E')})));
    const std::string dir = ExternalChecker::ScratchDir("kml-comma");
    auto s = k.Session({MakeJob(0, 0, 1, dir + "/c")});
    const bool ok = KmlExportJob::Run(*s);
    std::setlocale(LC_ALL, saved.c_str());
    if (!made.empty()) unsetenv("LOCPATH");
    ASSERT_TRUE(isComma) << comma << " writes " << probe;
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadText(dir + "/c.kml"), Expected("11.516667,-48.117300,30\n"));
}

// Messages: a progress at the start and per entry, then finished; without
// a player nothing; a file that cannot be created ends the job with a
// failure after the other entries; a stop ends the entry after the file
// being read and skips the rest.
TEST(KmlExportJobTest, MessagesOfTheJobAndItsFailures)
{
    using Msgs = std::vector<std::pair<uint32_t, intptr_t>>;
    const auto progress = std::pair<uint32_t, intptr_t>(WM_JOB_PROGRESS, 0);
    const auto finished = std::pair<uint32_t, intptr_t>(WM_JOB_FINISHED, 0);
    const std::string dir = ExternalChecker::ScratchDir("kml-msg");
    const auto gps = Records({Fix('A', 4807, 38, 3, 'N', 1131, 0, 3, 'E')});
    {
        SCOPED_TRACE("two entries");
        KmlRig k;
        k.codecs.push_back(std::make_unique<GpsCodec>(gps));
        auto s = k.Session({MakeJob(0, 0, 1, dir + "/a"), MakeJob(0, 0, 1, dir + "/b")});
        EXPECT_TRUE(KmlExportJob::Run(*s));
        EXPECT_EQ(k.rig.owner.Messages(), (Msgs{progress, progress, progress, finished}));
    }
    {
        SCOPED_TRACE("no player");
        KmlRig k;
        k.rig.owner.playerSourceType = 0;
        auto s = k.Session({MakeJob(0, 0, 1, dir + "/none")});
        velkor::TraceCapture trace;
        EXPECT_FALSE(KmlExportJob::Run(*s));
        EXPECT_TRUE(k.rig.owner.Messages().empty());
        EXPECT_TRUE(trace.Contains("CSourceBoxCtx::KMLByGroup - player_inst==NULL"));
        EXPECT_FALSE(fs::exists(dir + "/none.kml"));
    }
    {
        SCOPED_TRACE("a file that cannot be created");
        KmlRig k;
        k.codecs.push_back(std::make_unique<GpsCodec>(gps));
        auto s = k.Session({MakeJob(0, 0, 1, dir + "/missing/folder/x"), MakeJob(0, 0, 1, dir + "/after")});
        EXPECT_FALSE(KmlExportJob::Run(*s));
        EXPECT_EQ(k.rig.owner.Messages(), (Msgs{progress, progress, progress, finished}));
        EXPECT_EQ(ReadText(dir + "/after.kml"), Expected("11.516667,48.117300,30\n"));
    }
    {
        SCOPED_TRACE("a stop during the first entry's first file");
        KmlRig k;
        for (int i = 0; i < 3; ++i) k.codecs.push_back(std::make_unique<GpsCodec>(gps));
        auto s = k.Session({MakeJob(0, 0, 3, dir + "/stopped"), MakeJob(0, 0, 1, dir + "/skipped")});
        // The first read stops the job.
        class StopOnRead : public GpsCodec {
        public:
            StopOnRead(std::vector<uint8_t> g, CardJobSession* s) : GpsCodec(std::move(g)), m_s(s) {}
            uint8_t* ReadGpsData(uint32_t* size) override
            {
                m_s->running.store(false);
                return GpsCodec::ReadGpsData(size);
            }
            CardJobSession* m_s;
        };
        StopOnRead stopper(gps, s.get());
        k.rig.owner.kmlCodecs[0] = &stopper;
        EXPECT_TRUE(KmlExportJob::Run(*s));
        EXPECT_EQ(k.rig.owner.Messages(), (Msgs{progress, progress, finished}));
        EXPECT_EQ(ReadText(dir + "/stopped.kml"), Expected("11.516667,48.117300,30\n"));
        EXPECT_FALSE(fs::exists(dir + "/skipped.kml"));
        EXPECT_EQ(k.codecs[1]->reads, 0);
        EXPECT_EQ(stopper.live, 0);
    }
}

// From the card to the KML file: a group saved from a card, opened again
// by the file player, whose third codec the job reads; the points are the
// card's 'A' records ('C' stays out).
TEST(KmlExportJobTest, TrackOfASavedGroupThroughTheFilePlayer)
{
    JobCardBuilder card;
    for (int i = 0; i < 2; ++i) {
        RecordingSpec s;
        s.width = 640;
        s.height = 480;
        s.fps = 2;
        s.seconds = 1;
        s.startTime[4] = uint8_t(i);
        s.gps = RecordingFileBuilder::Track(2, 1);
        if (i == 1) s.gps.push_back(Fix('C', 4807, 38, 3, 'N', 1131, 0, 3, 'E'));
        card.Place(i, s);
    }
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("kml-player");
    auto save = rig.Session({MakeJob(0, 0, 2, dir + "/g")});
    ASSERT_TRUE(GroupSaveJob::Run(*save, 3));

    class PlayerOwner : public TestJobOwner {
    public:
        explicit PlayerOwner(MediaPlayCtrl& p) : m_player(p) {}
        ZTAVICodecInstance* OpenKmlCodec(int index) override { return m_player.OpenKmlCodec(index); }
        void CloseKmlCodec(ZTAVICodecInstance* codec) override { m_player.CloseKmlCodec(codec); }

    private:
        MediaPlayCtrl& m_player;
    };
    MediaPlayCtrl player(nullptr);
    ASSERT_EQ(player.LoadFileList(dir.c_str()), 1);
    PlayerOwner owner(player);
    auto s = rig.Session({MakeJob(0, 0, 1, dir + "/g")});
    s->SetOwner(&owner);
    ASSERT_TRUE(KmlExportJob::Run(*s));
    // 2233.5000 N, 11402.1234 E and the next fix 1/10000 minute further.
    const std::string points = "114.035390,22.558333,30\n114.035402,22.558335,30\n";
    EXPECT_EQ(ReadText(dir + "/g.kml"), Expected(points + points));
    ExpectWellFormed(dir + "/g.kml", 4);
}
