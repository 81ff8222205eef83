// Seeded damage on whole cards and saved files, driven through the engine as
// the main window drives it: cards of the fixture builders (a formatted
// card, recording cards, a job card with an unfinished recording, the
// player's sample card) and saved AVI files get runs of zero and 0xFF
// bytes, garbage sectors, extreme size fields, unreadable sectors and cut
// ends in their boot sectors, FATs, directories, lock maps, recording heads,
// indexes, movie data and side areas. Each case opens the card (or the
// file), lists it, plays the damaged recording (and an intact one) a few
// frames, seeks, changes speed, stops and closes through the flat
// interface, and on every other card saves the damaged recording and
// exports the track; reads every recording to its end through the codecs;
// and runs the card tools that only read (the worker's scan and the repair
// plan). No case may crash, hang, write to the card or grow the resident
// set past a bound, and recordings the damage did not touch still list and
// play.
//
// The cases run one after another on the test's thread; a bench owns the
// fake card, its backend and the one engine rig of a test, and a watchdog
// thread per case only ends the program, naming the case, when it hangs.
// VELKOR_DAMAGE_SEEDS sets the seeds per kind of card (default the committed
// amount), VELKOR_DAMAGE_FIRST_SEED the first seed (default 1),
// VELKOR_DAMAGE_VERBOSE prints each case's damages and time, and
// VELKOR_DAMAGE_READERS_ONLY leaves the engine's plays out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/samplecard/SampleCard.h"
#include "card/CStoReader.h"
#include "card/CardLayout.h"
#include "card/TDiskSystem.h"
#include "common/LittleEndian.h"
#include "engine/CardDirectoryScan.h"
#include "engine/CardJobSession.h"
#include "engine/CardRepairJob.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/AviRiffWalk.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/DamageMutator.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "app/samplecard/JobCardBuilder.h"
#include "fixtures/MemoryFileIO.h"
#include "fixtures/PeakResidentWatch.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/SavedRecordingBuilder.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "fixtures/SparseFile.h"
#include "fixtures/ZTEngineRig.h"
#include "media/IqDataHeader.h"
#include "media/ZTAVICodec.h"
#include "media/ZTCardAVICodec.h"

namespace {

using Damage = DamageMutator::Damage;
using Kind = DamageMutator::Kind;

constexpr int kDrive = 1;
constexpr char kLetter = 'D';
constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kResidentLimit = 200 * kMiB;
constexpr double kCaseCpuSeconds = 6.0;   // a slow case: the work it took
constexpr double kCaseSeconds = 15.0;     // a case that waits, on a busy machine too
constexpr unsigned kHangSeconds = 20;     // a hung case: the program stops
constexpr unsigned kMaxWalk = 100000;     // frames or chunks a reader walk may give
constexpr unsigned kCommittedSeeds = 40;  // per kind of card or file

unsigned EnvNumber(const char* name, unsigned fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : fallback;
}

unsigned SeedCount() { return EnvNumber("VELKOR_DAMAGE_SEEDS", kCommittedSeeds); }
unsigned FirstSeed() { return EnvNumber("VELKOR_DAMAGE_FIRST_SEED", 1); }
// VELKOR_DAMAGE_READERS_ONLY: the codecs and card tools only, without the
// engine's plays and their waits (for long local runs).
bool EngineRuns() { return !std::getenv("VELKOR_DAMAGE_READERS_ONLY"); }

// The time and the peak resident set of one case, and a watchdog that ends
// the program with the case's name when it hangs.
class CaseWatch {
public:
    explicit CaseWatch(std::string name) : m_name(std::move(name))
    {
        if (std::getenv("VELKOR_DAMAGE_VERBOSE")) std::fprintf(stderr, "case %s\n", m_name.c_str());
        m_dog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cond.wait_for(lock, std::chrono::seconds(kHangSeconds), [this] { return m_done; })) {
                std::fprintf(stderr, "hung case: %s\n", m_name.c_str());
                std::abort();
            }
        });
    }
    ~CaseWatch()
    {
        if (std::getenv("VELKOR_DAMAGE_VERBOSE"))
            std::fprintf(stderr, "case %s: %.2f s, %.2f s CPU\n", m_name.c_str(), Seconds(), CpuSeconds());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cond.notify_all();
        m_dog.join();
    }
    uint64_t Growth() const { return m_memory.Growth(); }
    double Seconds() const { return m_memory.Seconds(); }
    double CpuSeconds() const { return m_memory.CpuSeconds(); }

private:
    std::string m_name;
    PeakResidentWatch m_memory;  // reset before the watchdog starts
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_done = false;
    std::thread m_dog;
};

// What reading a recording to its end through a codec gave.
struct Walked {
    unsigned frames = 0;
    unsigned sounds = 0;
};

Walked Walk(MediaDecoderInstance* dec, uint32_t seekTarget)
{
    Walked w;
    MediaVideoFrame* frame = nullptr;
    while (w.frames < kMaxWalk && dec->ReadNextVideoFrame(&frame)) ++w.frames;
    MediaAudioChunk* chunk = nullptr;
    while (w.sounds < kMaxWalk && dec->ReadAudioChunkAlloc(&chunk)) ++w.sounds;
    for (int target : {int(seekTarget), 0, int(seekTarget) * 3, 1 << 20}) {
        dec->SeekVideo(target);
        dec->ReadNextVideoFrame(&frame);
    }
    dec->ReleaseVideoFrame(frame);
    dec->FreeAudioChunk(chunk);
    EXPECT_LT(w.frames, kMaxWalk);
    EXPECT_LT(w.sounds, kMaxWalk);
    return w;
}

void ReadSideData(ZTAVICodecInstance* side)
{
    uint32_t size = 0;
    side->FreeData(side->ReadHeader(&size));
    side->FreeData(side->ReadGpsData(&size));
    GSensorHeader gs;
    side->FreeData(side->ReadGSensorData(&size, &gs));
    IqDataHeader iq;
    side->FreeData(side->ReadIqData(&size, &iq));
}

// Plays the list entry (or, index -1, the open file) a few frames at two
// speeds, seeks, pauses and stops, as a window's buttons do. Answers the
// frames shown.
size_t PlayBriefly(ZTEngineRig& rig, int index, uint32_t frames)
{
    MediaPlayCtrl* p = rig.player;
    rig.log.Clear();
    if (index >= 0 && ZT_PlayIndex(p, index) != 0) return 0;
    ZT_SetSpeed(p, 8);
    ZT_SetChannelMode(rig.ctrl, int(frames % 3));
    if (ZT_Play(p)) rig.log.WaitFor(WM_PLAY_POSITION, 2, 400);
    ZT_Seek(p, int(frames / 2));
    ZT_SetSpeed(p, 3);
    ZT_Pause(p);
    ZT_SetRotate180(rig.ctrl, 1);
    ZT_RedrawVideo();
    ZT_SetRotate180(rig.ctrl, 0);
    ZT_SetSpeed(p, 4);
    ZT_Stop(p);
    return rig.log.Count(WM_PLAY_POSITION);
}

// Waits until a card job has ended: finished, or failed (WM_PLAYER_ERROR).
bool WaitJobEnd(const EngineMessageLog& log)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log.Count(WM_JOB_FINISHED) == 0 && log.Count(WM_PLAYER_ERROR) == 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// --- cards ---------------------------------------------------------------

// A card and what it holds: its recordings by directory name and frame count.
struct CardSubject {
    std::string name;
    CardImageBuilder card;
    struct Recording {
        std::string name;  // "PICT0002"
        uint64_t address;  // R
        uint32_t frames;
    };
    std::vector<Recording> recordings;
};

uint32_t ImageU32(const CardImageBuilder& card, uint64_t at)
{
    const std::vector<uint8_t> b = card.ReadAt(at, 4);
    return LittleEndian::U32(b.data());
}

// The layout's regions and fields: both volumes' boot sectors, the FATs,
// the directory with each entry's size and cluster, the lock map, the
// information record and the settings sector.
void AddCardRegions(const CardImageBuilder& card, DamageMutator& m)
{
    const uint64_t vbr = CardLayout::VBR_START_ADDR;
    const uint64_t d = uint64_t(card.DataStart());
    m.AddRegion("sector 0", 0, 512, 2);
    m.AddRegion("first volume", 512, 64 * 1024);
    m.AddRegion("recorder boot sector", vbr, 512, 2);
    m.AddRegion("FSInfo and backup", vbr + 512, 3584);
    m.AddRegion("FAT", vbr + uint64_t(card.RsvdSecCnt()) * 512, 48 * 1024);
    m.AddRegion("directory", d, CardLayout::kDirectoryBytes, 3);
    m.AddRegion("lock map", d + CardLayout::kLockMapOffset, CardLayout::kLockMapBytes, 2);
    m.AddRegion("information record", d + CardLayout::kInformationOffset, 512);
    m.AddRegion("settings sector", d + CardLayout::kSettingsOffset, 512);
    m.AddField("recorder FATSz32", vbr + 36);
    m.AddField("recorder TotSec32", vbr + 32);
    for (int i = 0; i < card.EntryCount(); ++i) {
        m.AddField("entry size", d + 32 * uint64_t(i) + DirectoryEntry::kOffFileSize, 1,
                   ImageU32(card, d + 32 * uint64_t(i) + DirectoryEntry::kOffFileSize));
        m.AddField("entry cluster", d + 32 * uint64_t(i) + DirectoryEntry::kOffClusterLow);
    }
}

// The fields of an AVI head that readers divide by, size buffers with or
// count with: every list and chunk size of the header list, the main
// header's frame time, frame count, stream count and picture size, each
// stream header's scale, rate, length and sample size and each stream
// format's picture size, bit count, compression, sample rate, byte rate and
// block align, found by their four-character codes in the first bytes.
void AddHeadFields(const std::vector<uint8_t>& head, uint64_t base, DamageMutator& m)
{
    auto u32 = [&](size_t at) { return at + 4 <= head.size() ? LittleEndian::U32(head.data() + at) : 0u; };
    auto field = [&](const char* name, size_t at) {
        if (at + 4 <= head.size()) m.AddField(name, base + at, 1, u32(at));
    };
    bool video = true;
    for (size_t p = 0; p + 8 <= head.size(); p += 2) {
        const uint32_t id = u32(p);
        const size_t d = p + 8;
        if (id == LittleEndian::FourCC("LIST") || id == LittleEndian::FourCC("JUNK")) {
            field("list size", p + 4);
        } else if (id == LittleEndian::FourCC("avih")) {
            field("avih size", p + 4);
            for (size_t f : {0, 16, 24, 32, 36}) field("avih field", d + f);
        } else if (id == LittleEndian::FourCC("strh")) {
            field("strh size", p + 4);
            video = u32(d) != LittleEndian::FourCC("auds");
            for (size_t f : {20, 24, 32, 44}) field("strh field", d + f);
        } else if (id == LittleEndian::FourCC("strf")) {
            field("strf size", p + 4);
            if (video)
                for (size_t f : {4, 8, 12, 16, 20}) field("video format field", d + f);
            else
                for (size_t f : {0, 4, 8, 12}) field("audio format field", d + f);
        }
    }
}

// A recording's head, its size fields, its chunk heads (found through its
// index, or by walking the movie list), its index and its side areas.
void AddRecordingRegions(const CardImageBuilder& card, uint64_t r, DamageMutator& m)
{
    m.AddRegion("head", r, 512, 3);
    m.AddField("RIFF size", r + 4, 1, ImageU32(card, r + 4));
    m.AddField("movi list size", r + 504, 2, ImageU32(card, r + 504));
    AddHeadFields(card.ReadAt(r, 500), r, m);
    const uint32_t s = ImageU32(card, r + 504);
    const uint64_t moviEnd = r + 508 + std::min<uint64_t>(s, kIqAreaOffset - 508);
    m.AddRegion("movie data", r + 512, moviEnd - (r + 512), 3);
    std::vector<uint64_t> heads;
    if (LittleEndian::U32(card.ReadAt(moviEnd, 4).data()) == LittleEndian::FourCC("idx1")) {
        const uint32_t bytes = std::min<uint32_t>(ImageU32(card, moviEnd + 4), 64 * 1024);
        m.AddField("idx1 size", moviEnd + 4, 3, ImageU32(card, moviEnd + 4));
        m.AddRegion("idx1", moviEnd + 8, bytes, 3);
        const std::vector<uint8_t> index = card.ReadAt(moviEnd + 8, bytes);
        for (size_t e = 0; e + 16 <= index.size(); e += 16) {
            heads.push_back(r + 508 + LittleEndian::U32(index.data() + e + 8));
            if (e % 64 == 0) {
                m.AddField("idx1 entry offset", moviEnd + 8 + e + 8, 1, LittleEndian::U32(index.data() + e + 8));
                m.AddField("idx1 entry size", moviEnd + 8 + e + 12, 1, LittleEndian::U32(index.data() + e + 12));
            }
        }
    } else {
        // The recorder's layout: chunks one after another, or each at the
        // next sector start.
        uint64_t at = r + 512;
        while (at + 8 <= moviEnd && heads.size() < 64) {
            const uint32_t id = ImageU32(card, at);
            if (id == 0) {
                at = (at | 511) + 1;
                continue;
            }
            heads.push_back(at);
            at += 8 + ((uint64_t(ImageU32(card, at + 4)) + 1) & ~uint64_t(1));
        }
    }
    for (uint64_t h : heads) m.AddField("chunk size", h + 4, 1, ImageU32(card, h + 4));
    for (uint64_t area : {kIqAreaOffset, kGSensorAreaOffset, kGpsAreaOffset}) {
        m.AddRegion("side area", r + area, 512);
        m.AddField("side area size", r + area + 4, 2, ImageU32(card, r + area + 4));
    }
}

std::vector<CardSubject::Recording> RecordingsOf(const CardImageBuilder& card, const std::vector<int>& indexes,
                                                 const std::vector<uint32_t>& frames)
{
    std::vector<CardSubject::Recording> out;
    for (size_t k = 0; k < indexes.size(); ++k)
        out.push_back({RecordingCardBuilder::FileName(indexes[k]), uint64_t(card.EntryAddress(indexes[k])), frames[k]});
    return out;
}

RecordingSpec SmallSpec(uint32_t seconds = 2)
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 5;
    s.seconds = seconds;
    s.gps = RecordingFileBuilder::Track(3, 3);
    s.gsensor = RecordingFileBuilder::Samples(4, 2);
    return s;
}

// The same recording as the recorder leaves it when it is never closed (no
// index, frame count 0), started `later` seconds after it.
RecordingSpec NeverClosed(RecordingSpec s, uint32_t later)
{
    s.writeIndex = false;
    s.avihTotalFrames = 0;
    RecordingCardBuilder::AddSeconds(s.startTime, later);
    return s;
}

const CardSubject& FormattedCard()
{
    static const CardSubject subject = [] {
        CardImageBuilder::Options options;
        options.cardBytes = RecordingCardBuilder::kDefaultCardBytes;
        CardSubject s{"formatted card", CardImageBuilder(options), {}};
        s.card.AddRecordingFiles(3);
        return s;
    }();
    return subject;
}

const CardSubject& RecordingCard()
{
    static const CardSubject subject = [] {
        RecordingCardBuilder card;
        // The recorder's own pictures, user blocks behind the sound and
        // image-quality records.
        RecordingSpec first = SmallSpec();
        first.recorderFrames = true;
        first.userBlocks[0] = {1, 2, 3, 4};
        first.userBlocks[1] = std::vector<uint8_t>(300, 7);
        first.iq.resize(3);
        std::vector<int> idx = card.AddGroup(1, 2, first);
        // Two channels side by side.
        RecordingSpec locked = SmallSpec(3);
        locked.width = 1280;
        locked.group = 2;
        RecordingCardBuilder::AddSeconds(locked.startTime, 60);
        idx.push_back(card.AddRecording(locked, 0x02));
        idx.push_back(card.AddRecording(NeverClosed(SmallSpec(), 120)));
        CardSubject s{"recording card", card.Card(), {}};
        // A recording never closed (frame count 0) reads as its first frame.
        s.recordings = RecordingsOf(s.card, idx, {10, 10, 15, 1});
        return s;
    }();
    return subject;
}

const CardSubject& JobCard()
{
    static const CardSubject subject = [] {
        JobCardBuilder card;
        RecordingSpec good = SmallSpec();
        good.sectorChunks = true;
        card.Place(0, good);
        card.Place(1, NeverClosed(good, 10));
        CardSubject s{"job card", card.Card(), {}};
        s.recordings = RecordingsOf(s.card, {0, 1}, {10, 1});
        return s;
    }();
    return subject;
}

// The player's sample card, written once and read back into a builder.
const CardSubject& SampleCardSubject()
{
    static const CardSubject subject = [] {
        const std::string path = ScratchPath("damage_sample_" + std::to_string(::getpid()) + ".img");
        EXPECT_TRUE(MakeSampleCard(path));
        CardImageBuilder::Options options;
        options.cardBytes = std::filesystem::file_size(path);
        CardSubject s{"sample card", CardImageBuilder(options), {}};
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::vector<uint8_t> buffer(1 << 20);
        for (auto [at, end] : SparseFile::DataExtents(fd)) {
            while (at < end) {
                const ssize_t n =
                    ::pread(fd, buffer.data(), size_t(std::min<off_t>(end - at, off_t(buffer.size()))), at);
                if (n <= 0) break;
                s.card.WriteAt(uint64_t(at), buffer.data(), size_t(n));
                at += n;
            }
        }
        ::close(fd);
        std::filesystem::remove(path);
        // Three, two and two recordings of 40 frames, then the one never
        // closed.
        const CardImageBuilder& c = s.card;
        for (int i = 0; i < 8; ++i)
            s.recordings.push_back({RecordingCardBuilder::FileName(i), uint64_t(c.EntryAddress(i)), i < 7 ? 40u : 1u});
        return s;
    }();
    return subject;
}

// The damages of one seed on a card: the layout, and one of its recordings
// (whose directory name is given back).
std::vector<Damage> CardDamages(const CardSubject& s, uint32_t seed, std::string* target)
{
    DamageMutator m(seed);
    AddCardRegions(s.card, m);
    target->clear();
    if (!s.recordings.empty()) {
        const auto& r = s.recordings[m.Random()() % s.recordings.size()];
        *target = r.name;
        AddRecordingRegions(s.card, r.address, m);
        m.AllowTruncation(r.address, r.address + kRecordingFileSize);
    } else {
        m.AllowTruncation(CardLayout::VBR_START_ADDR, s.card.CardBytes());
    }
    m.AllowUnreadable(true);
    return m.Pick(1 + seed % 6);
}

bool InsideRecording(const CardSubject& s, const Damage& d, const std::string& name)
{
    for (const auto& r : s.recordings)
        if (r.name == name)
            return d.kind != Kind::Truncate && d.offset >= r.address && d.offset < r.address + kRecordingFileSize;
    return false;
}

// One engine for the cards one after another, as the main window has, and
// the card it reads (the intact card loaded once; each case's damage is
// undone after it).
struct CardBench {
    explicit CardBench(const CardSubject& subject) : s(subject)
    {
        fake.AddCard(kDrive, s.card);
        fake.AddVolume(kLetter, kDrive);
        TDiskSystem::Global().SetMonitorTiming(10, 10);
    }
    ~CardBench() { TDiskSystem::Global().SetMonitorTiming(100, 16); }

    const CardSubject& s;
    velkor::FakeRawDiskBackend fake;
    velkor::ScopedRawDiskBackend scoped{fake};
    ZTEngineRig rig;
    unsigned cases = 0;
};

void ApplyDamage(CardBench& b, const std::vector<Damage>& damages)
{
    for (const Damage& d : damages) {
        if (d.kind == Kind::Truncate) {
            b.fake.SetSize(kDrive, d.offset & ~uint64_t(511));
        } else if (d.kind == Kind::Unreadable) {
            b.fake.FailReadAt(d.offset);
        } else {
            const std::vector<uint8_t> bytes = d.Bytes();
            b.fake.PutData(kDrive, d.offset, bytes.data(), bytes.size());
        }
    }
}

void UndoDamage(CardBench& b, const std::vector<Damage>& damages)
{
    b.fake.ClearFailures();
    b.fake.SetSize(kDrive, b.s.card.CardBytes());
    for (const Damage& d : damages) {
        if (d.kind == Kind::Truncate || d.kind == Kind::Unreadable) continue;
        const std::vector<uint8_t> bytes = b.s.card.ReadAt(d.offset, d.count);
        b.fake.PutData(kDrive, d.offset, bytes.data(), bytes.size());
    }
}

// The whole of one card case.
void RunCardCase(CardBench& b, const std::string& caseName, const std::vector<Damage>& damages,
                 const std::string& target)
{
    const std::string label = caseName + " (" + target + "): " + DamageMutator::Describe(damages);
    SCOPED_TRACE(label);
    const CardSubject& s = b.s;
    ZTEngineRig& rig = b.rig;
    velkor::FakeRawDiskBackend& fake = b.fake;
    ++b.cases;
    fake.ClearCalls();
    ApplyDamage(b, damages);
    struct Undoer {
        CardBench& b;
        const std::vector<DamageMutator::Damage>& damages;
        ~Undoer() { UndoDamage(b, damages); }
    } undo{b, damages};
    // Recordings the damage never touched must still list and play.
    const bool onlyTarget = !target.empty() && std::all_of(damages.begin(), damages.end(), [&](const Damage& d) {
        return InsideRecording(s, d, target);
    });
    CaseWatch watch(label);
    if (EngineRuns()) {
        MediaPlayCtrl* p = rig.player;
        const ZTEngineRig::CardOpen open = rig.OpenCard(DrivePath(kLetter));
        if (onlyTarget) {
            EXPECT_EQ(open.drive, 0);
        }
        if (open.drive == 0) {
            ZT_SetVolumePath(rig.ctrl, "\\\\.\\D:");
            const int n = open.files;
            std::vector<std::pair<std::string, uint32_t>> list;
            for (const ZTFileInfo* e = ZT_GetFirstFileInfo(p, nullptr); e && list.size() < 300;
                 e = ZT_GetNextFileInfo(p, e))
                list.emplace_back(e->path, e->totalFrames);
            EXPECT_EQ(size_t(std::max(n, 0)), list.size());
            std::vector<_GpsValEntry> points;
            if (n > 0) ZT_GetGpsTrackByGroup(p, &points, 0, n);
            // The damaged recording, and an intact one.
            std::set<int> plays;
            int intact = -1;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].first == target)
                    plays.insert(int(i));
                else if (intact < 0 && list[i].second > 0)
                    intact = int(i);
            }
            if (plays.empty() && !list.empty()) plays.insert(int(list.size()) - 1);
            for (int i : plays) PlayBriefly(rig, i, list[size_t(i)].second);
            if (intact >= 0 && onlyTarget) {
                EXPECT_GT(PlayBriefly(rig, intact, list[size_t(intact)].second), 0u) << list[size_t(intact)].first;
            }
            if (onlyTarget) {
                for (const auto& r : s.recordings) {
                    if (r.name == target) continue;
                    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == r.name; }))
                        << r.name << " is not listed";
                }
            }
            ZT_Close(p);
            // The card jobs that read it: the damaged recording saved, the
            // track of every recording exported.
            // (Every other case: they cost a job thread each.)
            if (n > 0 && !plays.empty() && b.cases % 2 == 1) {
                const std::string out = rig.ScratchFolder("damage_jobs");
                GroupJob job;
                job.m_nSkip = *plays.begin();
                job.m_nTake = 1;
                job.SetPath(out + "/saved");
                for (int kml = 0; kml < 2; ++kml) {
                    rig.log.Clear();
                    ZT_StopSource(rig.ctrl);
                    const bool started =
                        kml ? ZT_KMLByGroup(rig.ctrl, &job, 1, 3) : ZT_RecordByGroup(rig.ctrl, &job, 1, 3);
                    if (started) {
                        EXPECT_TRUE(WaitJobEnd(rig.log)) << (kml ? "KML" : "save");
                    }
                    job.m_nSkip = 0;
                    job.m_nTake = n;
                    job.SetPath(out + "/track");
                }
            }
        }
        // The card goes, as when it is pulled out.
        ZT_StopSource(rig.ctrl);
        ZT_CloseDisk();
    }

    // Every recording of the card read to its end through the card codec.
    TDiskSystem& volume = TDiskSystem::Global();
    if (volume.Init(kLetter) == 0) {
        std::vector<std::string> names;
        for (const auto& e : volume.GetEntryList()) names.push_back(e.Name());
        if (names.size() > 8) names.resize(8);
        for (const auto& name : names) {
            ZTCardAVICodec codec;
            MediaDecoderInstance* dec = codec.Decoder();
            if (dec->Open(name.c_str(), true) != 0) continue;
            ReadSideData(codec.SideData());
            const Walked w = Walk(dec, 5);
            dec->Close();
            for (const auto& r : s.recordings)
                if (onlyTarget && r.name == name && r.name != target) {
                    EXPECT_EQ(w.frames, r.frames) << name;
                }
        }
        volume.CloseAll();
        volume.CloseDevice();
    } else {
        volume.CloseDevice();
    }

    // The card tools that only read: the worker's scan and the repair plan.
    {
        auto device = std::make_shared<CStoReader>();
        const CardDirectoryScan::Result scan = CardDirectoryScan::Scan(*device, true, kDrive);
        if (scan.code == 0) {
            auto session = std::make_shared<CardJobSession>(device);
            session->dataStart = scan.dataStart;
            session->playList = scan.files;
            session->threadStored.store(true);
            TestJobOwner owner;
            session->SetOwner(&owner);
            size_t planned = 0;
            for (const FileEntry& f : scan.files) {
                if (++planned > 3) break;
                CardRepairJob::PlanFile(*session, f.Address(scan.dataStart), f.FrameRate());
            }
            session->SetOwner(nullptr);
        }
        device->CloseDevice();
    }
    EXPECT_EQ(fake.WriteCount(), 0u);
    EXPECT_EQ(fake.OpenHandles(), 0u);
    EXPECT_LT(watch.Growth(), kResidentLimit);
    EXPECT_LT(watch.CpuSeconds(), kCaseCpuSeconds);
    EXPECT_LT(watch.Seconds(), kCaseSeconds);
}

void RunCardSeeds(const CardSubject& s)
{
    CardBench bench(s);
    ASSERT_NE(bench.rig.player, nullptr);
    // The card as built: every recording lists, plays and reads whole.
    RunCardCase(bench, s.name + " intact", {}, "none");
    const unsigned first = FirstSeed(), count = SeedCount();
    for (unsigned seed = first; seed < first + count; ++seed) {
        std::string target;
        const std::vector<Damage> damages = CardDamages(s, seed, &target);
        RunCardCase(bench, s.name + " seed " + std::to_string(seed), damages, target);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// --- saved files ---------------------------------------------------------

struct FileSubject {
    std::string name;
    std::vector<uint8_t> bytes;
    uint32_t frames;
};

// A saved recording as the save job writes it, with every trailer chunk.
const FileSubject& SavedFile()
{
    static const FileSubject subject = [] {
        SavedRecordingSpec spec;
        spec.seconds = 2;
        spec.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 30, 0}, 2);
        spec.gps = RecordingFileBuilder::Track(3);
        spec.gsensor = RecordingFileBuilder::Samples(4, 2);
        spec.calibration = {10, 20, 30};
        spec.userBlocks[1] = {1, 2, 3, 4, 5, 6};
        const std::string path = ExternalChecker::ScratchDir("damage-saved") + "/saved.avi";
        EXPECT_TRUE(SavedRecordingBuilder::Write(path, spec));
        return FileSubject{"saved file", ExternalChecker::ReadFile(path), SavedRecordingBuilder::Frames(spec)};
    }();
    return subject;
}

// A recorder-style file written byte by byte: IMA ADPCM sound, a
// recorder index, and the trailer a save adds.
const FileSubject& BuiltFile()
{
    static const FileSubject subject = [] {
        AviFileBuilder b;
        b.width = 320;
        b.height = 240;
        b.rate = 10;
        for (uint32_t second = 0; second < 2; ++second) {
            for (uint32_t i = 0; i < 10; ++i) b.Video(MjpegTestFrames::Frame(320, 240, i % 3));
            b.Audio(AviFileBuilder::Payload(4096, 7 + second));
        }
        std::vector<uint8_t> gps;
        for (const auto& f : RecordingFileBuilder::Track(3)) {
            uint8_t rec[GpsRecord::kFileSize];
            f.ToBytes(rec);
            gps.insert(gps.end(), rec, rec + sizeof rec);
        }
        b.Trailer("gps1", gps);
        ZTAviHeader z = SavedRecordingBuilder::Header({20, 6, 1, 8, 0, 0}, 3);
        z.totalFrames = 20;
        std::vector<uint8_t> zth(ZTAviHeader::kSize);
        z.ToBytes(zth.data());
        b.Trailer("zth1", zth);
        return FileSubject{"built file", b.Build(), 20};
    }();
    return subject;
}

std::vector<Damage> FileDamages(const FileSubject& s, uint32_t seed)
{
    DamageMutator m(seed);
    const auto& f = s.bytes;
    const auto moviAt = std::search(f.begin(), f.end(), std::begin("movi"), std::end("movi") - 1);
    const size_t headBytes = std::min<size_t>(size_t(moviAt - f.begin()), 4096);
    AddHeadFields(std::vector<uint8_t>(f.begin(), f.begin() + long(headBytes)), 0, m);
    m.AddRegion("header list", 12, headBytes > 12 ? headBytes - 12 : 0, 2);
    for (const auto& riff : AviRiffWalk::Walk(f)) {
        m.AddField("RIFF size", riff.start + 4, 1, riff.riffSize);
        m.AddField("movi list size", riff.moviList + 4, 2, riff.moviListSize);
        m.AddRegion("movie data", riff.moviList + 12, riff.moviListSize > 4 ? riff.moviListSize - 4 : 0, 3);
        for (const auto& c : riff.chunks) m.AddField("chunk size", c.header + 4, 1, c.size);
        if (riff.hasIdx1) {
            const uint32_t bytes = AviFileBuilder::GetLE32(f, riff.idx1 + 4);
            m.AddField("idx1 size", riff.idx1 + 4, 3, bytes);
            m.AddRegion("idx1", riff.idx1 + 8, std::min<uint64_t>(bytes, f.size() - riff.idx1 - 8), 3);
            for (uint64_t e = riff.idx1 + 8; e + 16 <= riff.idx1 + 8 + bytes && e + 16 <= f.size(); e += 64) {
                m.AddField("idx1 entry offset", e + 8, 1, AviFileBuilder::GetLE32(f, e + 8));
                m.AddField("idx1 entry size", e + 12, 1, AviFileBuilder::GetLE32(f, e + 12));
            }
        }
    }
    for (const auto& c : AviRiffWalk::Trailer(f)) {
        m.AddField("trailer size", c.header + 4, 2, c.size);
        m.AddRegion("trailer", c.header, 8 + c.size);
    }
    m.AllowTruncation(12, f.size());
    return m.Pick(1 + seed % 6);
}

// One engine for the file cases one after another, and their folder with
// the intact file beside each case's damaged one.
struct FileBench {
    FileBench(const FileSubject& subject, const std::string& folderName)
        : s(subject), folder(rig.ScratchFolder(folderName))
    {
        EXPECT_TRUE(ExternalChecker::WriteFile(folder + "/intact.avi", s.bytes));
    }

    const FileSubject& s;
    ZTEngineRig rig;
    std::string folder;
};

void RunFileCase(FileBench& b, const std::string& caseName, const std::vector<Damage>& damages)
{
    const FileSubject& s = b.s;
    ZTEngineRig& rig = b.rig;
    const std::string& folder = b.folder;
    const std::string label = caseName + ": " + DamageMutator::Describe(damages);
    SCOPED_TRACE(label);
    std::vector<uint8_t> bytes = s.bytes;
    for (const Damage& d : damages) DamageMutator::Apply(d, bytes);
    CaseWatch watch(label);
    if (EngineRuns()) {
        MediaPlayCtrl* p = rig.player;
        ASSERT_TRUE(ExternalChecker::WriteFile(folder + "/damaged.avi", bytes));
        // A dropped file, then the folder.
        ZT_SetSourceType(p, 1);
        if (ZT_LoadFile(p, (folder + "/damaged.avi").c_str()) == 1) {
            rig.log.WaitFor(WM_POSITION_RANGE, 1, 300);
            PlayBriefly(rig, -1, s.frames);
        }
        ZT_Close(p);
        const int n = ZT_LoadFileList(p, folder.c_str());
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2);
        int intact = -1;
        int index = 0;
        for (const ZTFileInfo* e = ZT_GetFirstFileInfo(p, nullptr); e; e = ZT_GetNextFileInfo(p, e), ++index)
            if (e->path == folder + "/intact.avi") intact = index;
        ASSERT_GE(intact, 0);
        EXPECT_GT(PlayBriefly(rig, intact, s.frames), 0u);
        ZT_Close(p);
    }
    // The file read to its end through the disk codec.
    {
        SparseBytes image(bytes.size());
        image.Write(0, bytes);
        MemoryFileIO reader(&image), writer(&image);
        ZTAVICodec codec(&reader, &writer);
        MediaDecoderInstance* dec = codec.Decoder();
        if (dec->Open("damaged.avi", true) == 0) {
            ReadSideData(&codec);
            Walk(dec, 5);
            dec->Close();
        }
    }
    EXPECT_LT(watch.Growth(), kResidentLimit);
    EXPECT_LT(watch.CpuSeconds(), kCaseCpuSeconds);
    EXPECT_LT(watch.Seconds(), kCaseSeconds);
}

void RunFileSeeds(const FileSubject& s)
{
    FileBench bench(s, "damage_files");
    ASSERT_NE(bench.rig.player, nullptr);
    RunFileCase(bench, s.name + " intact", {});
    const unsigned first = FirstSeed(), count = SeedCount();
    for (unsigned seed = first; seed < first + count; ++seed) {
        RunFileCase(bench, s.name + " seed " + std::to_string(seed), FileDamages(s, seed));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Where the sound stream's sample rate lies in an AVI head.
uint64_t SoundRateAt(const std::vector<uint8_t>& head)
{
    const uint32_t auds = LittleEndian::FourCC("auds"), strf = LittleEndian::FourCC("strf");
    bool sound = false;
    for (size_t p = 0; p + 16 <= head.size(); p += 2) {
        const uint32_t id = LittleEndian::U32(head.data() + p);
        if (id == auds) sound = true;
        if (sound && id == strf) return p + 12;
    }
    ADD_FAILURE() << "no sound format";
    return 0;
}

Damage FieldDamage(const char* where, uint64_t offset, uint32_t value)
{
    Damage d;
    d.kind = Kind::Field;
    d.offset = offset;
    d.count = 4;
    d.value = value;
    d.where = where;
    return d;
}

const CardSubject::Recording& RecordingNamed(const CardSubject& s, const std::string& name)
{
    for (const auto& r : s.recordings)
        if (r.name == name) return r;
    throw std::runtime_error("no recording " + name);
}

}  // namespace

// Damages the seeded runs once found to crash, hang or blow up, each on the
// card or file it was found on.
TEST(DamagedCardMutation, FoundCases)
{
    const CardSubject& card = RecordingCard();
    const CardSubject::Recording& third = RecordingNamed(card, "PICT0003");
    const uint64_t cardRate = third.address + SoundRateAt(card.card.ReadAt(third.address, 500));
    const FileSubject& saved = SavedFile();
    const uint64_t fileRate = SoundRateAt(std::vector<uint8_t>(saved.bytes.begin(), saved.bytes.begin() + 1024));
    struct CardRow {
        const char* name;
        std::vector<Damage> damages;
        std::string target;
    };
    // A sound rate of a few hertz: the sound device of the next recording
    // waited minutes for the last period of the old one.
    const CardRow cardRows[] = {
        {"sound rate of 3 Hz", {FieldDamage("audio format field", cardRate, 3)}, "PICT0003"},
    };
    {
        CardBench bench(card);
        ASSERT_NE(bench.rig.player, nullptr);
        for (const CardRow& row : cardRows) RunCardCase(bench, row.name, row.damages, row.target);
    }
    struct FileRow {
        const char* name;
        std::vector<Damage> damages;
    };
    const FileRow fileRows[] = {
        {"sound rate of 1 Hz", {FieldDamage("audio format field", fileRate, 1)}},
    };
    FileBench files(saved, "damage_found");
    ASSERT_NE(files.rig.player, nullptr);
    for (const FileRow& row : fileRows) RunFileCase(files, row.name, row.damages);
}

TEST(DamagedCardMutation, FormattedCard) { RunCardSeeds(FormattedCard()); }
TEST(DamagedCardMutation, RecordingCard) { RunCardSeeds(RecordingCard()); }
TEST(DamagedCardMutation, JobCard) { RunCardSeeds(JobCard()); }
TEST(DamagedCardMutation, SampleCard) { RunCardSeeds(SampleCardSubject()); }
TEST(DamagedCardMutation, SavedFile) { RunFileSeeds(SavedFile()); }
TEST(DamagedCardMutation, BuiltFile) { RunFileSeeds(BuiltFile()); }
