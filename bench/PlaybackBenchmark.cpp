// Playback benchmark: plays a generated two-channel 1280 x 480 MJPEG
// recording with sound from a card image through the engine control and
// the file player (real decoder and scaler, one decoding thread) into a
// memory window and the null sound ring in real time, at speed index 8 (in
// turn with ffmpeg on the same frames, pair by pair) and at normal speed,
// speeds set through ZT_SetSpeed as the windows set them. Then it opens and
// lists a generated 256-recording card, and saves a 14-recording group of
// another card in turn with dd copying the same bytes.
//
//     PlaybackBenchmark [--seconds N] [--files N] [--view WxH] [--pictures N]
//                       [--pairs N] [--dir DIR] [--keep] [--no-ffmpeg]
//                       [--no-card-jobs]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchBareDecode.h"
#include "BenchFrames.h"
#include "BenchNotifyTarget.h"
#include "BenchPresenter.h"
#include "BenchRecording.h"
#include "BenchSoundDevice.h"
#include "card/TDiskSystem.h"
#include "engine/DebugPrint.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "platform/LinuxRawDiskBackend.h"
#include "platform/RawDiskBackend.h"
#include "app/samplecard/CardImageBuilder.h"
#include "app/samplecard/JobCardBuilder.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 480;
constexpr int kFps = 30;
// The range of encoded sizes the pictures aim at. Its middle, 105000 bytes, at 30 frames a second
// makes about 3.2 MB of video a second.
constexpr uint32_t kMinFrameBytes = 60000;
constexpr uint32_t kMaxFrameBytes = 150000;

// The defaults give two recordings of 30 seconds each, which stay within the room of a card file.
// ParseOptions checks the ranges that the rest of the program relies on.
struct Options {
    int seconds = 60;     // whole play list
    int files = 2;        // recordings of one group (a 128 MiB card file holds about 40 s)
    int viewWidth = 640;  // the main window's view at start
    int viewHeight = 360;
    int pictures = 90;
    int pairs = 2;  // ffmpeg and index-8 runs, in turn
    std::string dir;
    bool keep = false;
    bool ffmpeg = true;
    bool cardJobs = true;  // the listing and save measures
};

// Fills in the given options over the defaults. A false return means that the run must not start;
// main then ends with code 2.
bool ParseOptions(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i onto the value, so the loop does not take it for an option next. At the end of
        // the arguments it gives null and leaves i alone.
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--seconds") {
            const char* v = next("a number");
            if (!v) return false;
            // atoi turns text that is no number into 0, which the range check after the loop
            // refuses; the same goes for the other counts.
            o->seconds = std::atoi(v);
        } else if (a == "--files") {
            const char* v = next("a number");
            if (!v) return false;
            o->files = std::atoi(v);
        } else if (a == "--pictures") {
            const char* v = next("a number");
            if (!v) return false;
            o->pictures = std::atoi(v);
        } else if (a == "--view") {
            const char* v = next("WxH");
            if (!v || std::sscanf(v, "%dx%d", &o->viewWidth, &o->viewHeight) != 2) return false;
        } else if (a == "--dir") {
            const char* v = next("a folder");
            if (!v) return false;
            o->dir = v;
        } else if (a == "--keep") {
            o->keep = true;
        } else if (a == "--no-ffmpeg") {
            o->ffmpeg = false;
        } else if (a == "--no-card-jobs") {
            o->cardJobs = false;
        } else if (a == "--pairs") {
            const char* v = next("a number");
            if (!v) return false;
            o->pairs = std::atoi(v);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seconds N] [--files N] [--view WxH] [--pictures N] [--pairs N] [--dir DIR] "
                         "[--keep] [--no-ffmpeg] [--no-card-jobs]\n",
                         argv[0]);
            return false;
        }
    }
    // Whole and equal seconds per recording are needed further on: GlobalFrames and the sound
    // markers both compute a recording's start as its number times a fixed length.
    if (o->files < 1 || o->seconds < o->files || o->seconds % o->files != 0 || o->viewWidth < 16 ||
        o->viewHeight < 16 || o->pictures < 1 || o->pairs < 1) {
        std::fprintf(stderr, "bad options: seconds must be a multiple of files\n");
        return false;
    }
    return true;
}

// User and system time of all threads of this process. Child processes are not in it, so the
// ffmpeg and dd runs do not show up here.
double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double Ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// Counts the traces that tell of trouble in the play loop; all other traces
// are dropped (they would only cost time on the terminal).
struct TraceCounts {
    // Atomic because the hook may be called from several threads at once while a run reads the
    // counts.
    std::atomic<int> driftSeeks{0};
    std::atomic<int> lateSeeks{0};
    std::atomic<int> noVideo{0};
    std::atomic<int> audioRestarts{0};
    std::atomic<int> other{0};
};
TraceCounts g_traces;

// The tests run in order and the first match wins, so one line adds to one counter only.
void CountTrace(const velkor::TraceLine& line)
{
    const std::string& t = line.text;
    if (t.find("Audio drift") != std::string::npos)
        ++g_traces.driftSeeks;
    else if (t.find("after No Video Sync") != std::string::npos)
        ++g_traces.lateSeeks;
    else if (t.find("No Video DATA") != std::string::npos)
        ++g_traces.noVideo;
    else if (t.find("Stop playing") != std::string::npos)
        ++g_traces.audioRestarts;
    else
        ++g_traces.other;
}

// The counters are never reset. A run takes one snapshot before and one after and keeps the
// differences.
struct TraceSnapshot {
    int driftSeeks, lateSeeks, noVideo, audioRestarts;
    static TraceSnapshot Take()
    {
        return {g_traces.driftSeeks.load(), g_traces.lateSeeks.load(), g_traces.noVideo.load(),
                g_traces.audioRestarts.load()};
    }
};

// ok turns true only at the end of PlayThrough; after an early return the other values are
// defaults or incomplete and must not be reported as a measurement.
struct RunResult {
    bool ok = false;
    int speedIndex = 4;
    double wallMs = 0;
    double cpuMs = 0;
    double playThreadCpuMs = 0;  // the play thread's part of cpuMs
    int presented = 0;
    uint64_t dropped = 0;
    uint64_t readerWaits = 0;  // the reader's sleeps and waits during the run
    int listFrames = 0;
    double startLatencyMs = -1;
    // The process CPU per presented frame in the first 20 s after Play
    // (while the reader fills the data windows ahead) and after them; 0
    // when the run is shorter.
    double firstCpuPerFrame = 0;
    double laterCpuPerFrame = 0;
    double firstPlayPerFrame = 0;  // the play thread's part of them
    double laterPlayPerFrame = 0;
    TraceSnapshot traces{};
    // A/V offset per second (ms), normal speed only.
    std::vector<double> offsets;
    // Frames of the play list never presented (global numbers).
    std::vector<int> missing;
};

// Global frame numbers of the presented frames: the frame index counts
// from 0 in each file, so a fall back to a lower index starts the next file.
std::vector<std::pair<uint64_t, int>> GlobalFrames(const std::vector<BenchPresenter::Shown>& shown, int framesPerFile)
{
    std::vector<std::pair<uint64_t, int>> out;
    int file = 0, last = -1;
    for (const auto& s : shown) {
        // A negative index means that the presenting thread had posted no position yet, so the
        // picture cannot be placed.
        if (s.frameIndex < 0) continue;
        // With 900 frames a file, the indexes 898, 899, 0, 1 become 898, 899, 900, 901. This holds
        // for forward play from the first file with at least one picture shown in each; a seek
        // backwards would look like a new file.
        if (last >= 0 && s.frameIndex < last) ++file;
        last = s.frameIndex;
        out.emplace_back(s.atNs, file * framesPerFile + s.frameIndex);
    }
    return out;
}

// Plays the whole list once and measures it. Baselines of all running totals are taken after the
// first picture is up and before Play, and the results are the differences. The recordings must
// already be listed in the player, and speedIndex decides whether the sound offsets are worked
// out.
RunResult PlayThrough(MediaPlayCtrl& player, BenchNotifyTarget& notify, BenchPresenter& window, int speedIndex,
                      int listFrames, int framesPerFile, int seconds)
{
    RunResult r;
    r.speedIndex = speedIndex;
    // PlayIndex shows the first frame before Play; the reader goes on from
    // the next one.
    r.listFrames = listFrames - 1;
    if (player.PlayIndex(0) != 0) {
        std::fprintf(stderr, "PlayIndex(0) failed\n");
        return r;
    }
    ZT_SetSpeed(&player, speedIndex);
    // The window keeps the pictures of all runs in one list, so its present length marks where
    // this run's pictures begin.
    const size_t shownBefore = window.Records().size();
    const uint64_t droppedBefore = player.GetDroppedTotal();
    const uint64_t waitsBefore = player.GetReaderWaitCount();
    const int endedBefore = notify.EndedCount();
    const TraceSnapshot tracesBefore = TraceSnapshot::Take();
    // Fetched after PlayIndex and before Play. It may be null, in which case the offsets stay
    // empty.
    std::shared_ptr<BenchSoundBuffer> ring = BenchSoundDevice::LastBuffer();
    const size_t blocksBefore = ring ? ring->Blocks().size() : 0;

    const double cpu0 = CpuMs();
    const uint64_t t0 = velkor::TickCountNs();
    // The process CPU 20 s after Play, taken by a sampler of its own.
    constexpr uint64_t kFirstNs = 20000000000ull;
    // Cleared by Joiner to end the sampler early. The value -1 in cpuAtFirst means that no sample
    // was taken, as when the run lasts under 20 seconds.
    std::atomic<bool> sampling{true};
    std::atomic<double> cpuAtFirst{-1.0};
    // The main thread is blocked waiting for the end, so another thread has to read the CPU clock
    // at the 20-second mark. It sleeps in 10 ms steps so that a short run does not have to wait
    // long for it.
    std::thread sampler([&] {
        while (sampling.load() && velkor::TickCountNs() < t0 + kFirstNs) velkor::SleepMs(10);
        if (sampling.load()) cpuAtFirst.store(CpuMs());
    });
    // Stops and joins the sampler on every way out of the function; destroying a std::thread that
    // is still joinable would end the program. It is declared after the thread and the flag, so it
    // is destroyed before them.
    struct Joiner {
        std::atomic<bool>& on;
        std::thread& t;
        ~Joiner()
        {
            on.store(false);
            t.join();
        }
    } joiner{sampling, sampler};
    if (player.Play() != 0) {
        std::fprintf(stderr, "Play failed\n");
        return r;
    }
    // The wait at index 8 allows a fifth of the playing time, plus a minute of margin in both
    // cases. A 60 second list gets 72 seconds at index 8 and 120 at normal speed.
    const double factor = speedIndex == 8 ? 0.2 : 1.0;
    const unsigned timeout = static_cast<unsigned>(seconds * 1000 * factor) + 60000;
    // Waiting for one more than the earlier count ignores the ends of previous runs and still
    // catches an end that comes before this call.
    const uint64_t tEnd = notify.WaitEnded(endedBefore + 1, timeout);
    // Read at once after the end, so that the shutdown and evaluation below do not add to the
    // run's CPU.
    const double cpu1 = CpuMs();
    if (!tEnd) {
        std::fprintf(stderr, "the play list did not end in time\n");
        player.Stop();
        return r;
    }
    while (player.PlayThread::IsAlive()) velkor::SleepMs(5);
    // Measured to the time stored with the end message, so the wait for the play thread to finish
    // is not part of it.
    r.wallMs = Ms(tEnd - t0);
    r.cpuMs = cpu1 - cpu0;
    r.dropped = player.GetDroppedTotal() - droppedBefore;
    r.readerWaits = player.GetReaderWaitCount() - waitsBefore;
    const TraceSnapshot tracesAfter = TraceSnapshot::Take();
    r.traces = {tracesAfter.driftSeeks - tracesBefore.driftSeeks, tracesAfter.lateSeeks - tracesBefore.lateSeeks,
                tracesAfter.noVideo - tracesBefore.noVideo, tracesAfter.audioRestarts - tracesBefore.audioRestarts};

    std::vector<BenchPresenter::Shown> shown = window.Records();
    std::vector<BenchPresenter::Shown> run;
    // The time bounds drop the picture PlayIndex put up as well as one drawn after the end
    // message.
    for (size_t i = shownBefore; i < shown.size(); ++i)
        if (shown[i].atNs > t0 && shown[i].atNs <= tEnd) run.push_back(shown[i]);
    r.presented = static_cast<int>(run.size());
    // The play thread's CPU time from its first to its last picture (a
    // thread per Play; this run has one).
    for (size_t i = 0; i < run.size();) {
        // Finds the last picture of a stretch drawn by the same thread. CPU clocks of different
        // threads cannot be subtracted, so each stretch gives its own difference: readings of 10,
        // 16 and 22 ms add 12 ms.
        size_t j = i;
        while (j + 1 < run.size() && run[j + 1].thread == run[i].thread) ++j;
        r.playThreadCpuMs += Ms(run[j].threadCpuNs - run[i].threadCpuNs);
        i = j + 1;
    }
    if (!run.empty()) r.startLatencyMs = Ms(run.front().atNs - t0);
    // Needs both a sample and a run that went on beyond the mark; otherwise the four averages stay
    // 0 and PrintRun leaves their lines out.
    if (cpuAtFirst.load() >= 0 && tEnd > t0 + kFirstNs) {
        int first = 0;
        for (const auto& s : run)
            if (s.atNs < t0 + kFirstNs) ++first;
        const int later = r.presented - first;
        if (first > 0 && later > 0) {
            // The sample splits the process CPU in two, and each part is divided by the pictures
            // shown in it: 6000 ms used for 600 pictures in the first 20 seconds is 10 ms a
            // picture.
            r.firstCpuPerFrame = (cpuAtFirst.load() - cpu0) / first;
            r.laterCpuPerFrame = (cpu1 - cpuAtFirst.load()) / later;
            // One play thread for the run: its CPU at the last picture of
            // the first 20 s and at the last one.
            const auto& a = run[static_cast<size_t>(first - 1)];
            const auto& b = run.back();
            // Checks the first, the splitting and the last picture for one common thread before
            // subtracting their clock readings.
            if (a.thread == b.thread && run.front().thread == b.thread) {
                r.firstPlayPerFrame = Ms(a.threadCpuNs - run.front().threadCpuNs) / first;
                r.laterPlayPerFrame = Ms(b.threadCpuNs - a.threadCpuNs) / later;
            }
        }
    }

    const std::vector<std::pair<uint64_t, int>> frames = GlobalFrames(run, framesPerFile);
    {
        // Marks the list frames that reached the window. The bounds test keeps a number outside
        // the list from writing past the vector.
        std::vector<bool> seen(static_cast<size_t>(listFrames), false);
        for (const auto& f : frames)
            if (f.second >= 0 && f.second < listFrames) seen[static_cast<size_t>(f.second)] = true;
        // Starts at 1 because PlayIndex showed frame 0 before the run's pictures were counted.
        for (int g = 1; g < listFrames; ++g)
            if (!seen[static_cast<size_t>(g)]) r.missing.push_back(g);
    }
    if (speedIndex == 4 && ring) {
        // One slot for each second of the list, with 0 meaning not seen. The first picture or
        // block to claim a slot keeps it.
        std::vector<uint64_t> videoAt(static_cast<size_t>(seconds), 0), audioAt(static_cast<size_t>(seconds), 0);
        // A second begins with a frame number divisible by kFps: frame 60 opens second 2. If that
        // very frame was not presented, the second has no video time and gives no offset.
        for (const auto& [at, g] : frames)
            if (g % kFps == 0 && g / kFps < seconds && !videoAt[static_cast<size_t>(g / kFps)])
                videoAt[static_cast<size_t>(g / kFps)] = at;
        const std::vector<BenchSoundBuffer::Block> blocks = ring->Blocks();
        for (size_t i = blocksBefore; i < blocks.size(); ++i) {
            const auto& b = blocks[i];
            // Blocks without a marker, those cancelled by Stop (also -1) and those never started
            // are passed over, as none of them has a time at which it was heard.
            if (b.second >= 0 && b.second < seconds && !b.pending && !audioAt[static_cast<size_t>(b.second)])
                audioAt[static_cast<size_t>(b.second)] = b.playNs;
        }
        // Positive offsets mean that the picture came after its sound: 5020 ms against 5000 ms
        // gives 20. Seconds lacking either time are left out instead of counting as 0.
        for (int s = 0; s < seconds; ++s)
            if (videoAt[static_cast<size_t>(s)] && audioAt[static_cast<size_t>(s)])
                r.offsets.push_back((static_cast<double>(videoAt[static_cast<size_t>(s)]) -
                                     static_cast<double>(audioAt[static_cast<size_t>(s)])) /
                                    1e6);
    }
    r.ok = true;
    return r;
}

// latencies holds the seeks that brought up a picture near the target in time; missed counts the
// others. Both stay empty when playing could not start.
struct SeekResult {
    std::vector<double> latencies;
    int missed = 0;
};

// Jumps about in the first recording at normal speed and times how long the window takes to show
// the new place. It uses its own polling of the window's records, since no message is awaited for
// a seek.
SeekResult SeekWhilePlaying(MediaPlayCtrl& player, BenchPresenter& window, int framesPerFile)
{
    SeekResult out;
    if (player.PlayIndex(0) != 0) return out;
    ZT_SetSpeed(&player, 4);
    if (player.Play() != 0) return out;
    // Gives playing time to get going, so the first jump is measured in running play and not
    // during the start.
    velkor::SleepMs(1500);
    const int targets[] = {framesPerFile / 2, framesPerFile / 10, framesPerFile * 4 / 5, framesPerFile / 3};
    for (int target : targets) {
        // Rounds down to the start of a second. In a recording of 600 frames the targets are 300,
        // 60, 480 and, from 200, 180, so the jumps go both back and forward.
        target -= target % kFps;
        // Taken before the seek so that the search looks only at pictures added later.
        const size_t before = window.Records().size();
        const uint64_t t0 = velkor::TickCountNs();
        player.Seek(target);
        bool seen = false;
        // Looks every 2 ms for a nominal 5 seconds. The latency comes from the picture's own time
        // stamp, so the polling step does not add to it.
        for (int waited = 0; waited < 5000 && !seen; waited += 2) {
            velkor::SleepMs(2);
            const std::vector<BenchPresenter::Shown> shown = window.Records();
            // A picture within one second's worth of frames of the target counts as arrival, as
            // the exact frame may be skipped. Pictures from the old place still drawn after the
            // seek are farther off, unless the jump was short.
            for (size_t i = before; i < shown.size(); ++i)
                if (std::abs(shown[i].frameIndex - target) <= kFps && shown[i].atNs > t0) {
                    out.latencies.push_back(Ms(shown[i].atNs - t0));
                    seen = true;
                    break;
                }
        }
        if (!seen) ++out.missed;
        // Lets play run on at the new place before jumping again, so one seek does not overlap the
        // next.
        velkor::SleepMs(1000);
    }
    player.Stop();
    return out;
}

// ok needs a clean exit, a frame count and readable times. userMs is kept apart because the
// frame-rate target is worked out from user time alone.
struct FfmpegResult {
    bool ok = false;
    int frames = 0;
    double cpuMs = 0;
    double userMs = 0;
    double wallMs = 0;
    std::string command;
};

// One ffmpeg run; frameLimit > 0 stops after that many frames.
FfmpegResult RunFfmpeg(const std::string& avi, int width, int height, int frameLimit)
{
    FfmpegResult r;
    char limit[32] = "";
    if (frameLimit > 0) std::snprintf(limit, sizeof limit, " -frames:v %d", frameLimit);
    char cmd[1024];
    // One thread each for decoding and filtering, no sound, and bicubic scaling to BGRA match the
    // work of the engine's play thread. The null output discards the pictures, and 2>&1 brings in
    // stderr, where ffmpeg writes its progress and times.
    std::snprintf(cmd, sizeof cmd,
                  "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -i '%s' -an -filter_threads 1 "
                  "-vf scale=%d:%d:flags=bicubic,format=bgra%s -f null - 2>&1",
                  avi.c_str(), width, height, limit);
    r.command = cmd;
    FILE* p = popen(cmd, "r");
    if (!p) return r;
    char line[4096];
    std::string all;
    while (std::fgets(line, sizeof line, p)) all += line;
    // Comes after reading to the end of the output; a child still writing into a full pipe would
    // never finish.
    const int status = pclose(p);
    // Progress lines end in '\r'; the last "frame=" value counts the frames.
    size_t at = all.rfind("frame=");
    // The offset of 6 skips the text "frame=" itself, and atoi passes over the blanks that pad the
    // number.
    if (at != std::string::npos) r.frames = std::atoi(all.c_str() + at + 6);
    at = all.find("bench: utime=");
    if (at != std::string::npos) {
        double u = 0, s = 0, w = 0;
        // The three times come in seconds and all must be present. If the line is missing or reads
        // differently, ok stays false and the whole output is printed.
        if (std::sscanf(all.c_str() + at, "bench: utime=%lfs stime=%lfs rtime=%lfs", &u, &s, &w) == 3) {
            r.cpuMs = (u + s) * 1000.0;
            r.userMs = u * 1000.0;
            r.wallMs = w * 1000.0;
            r.ok = status == 0 && r.frames > 0;
        }
    }
    if (!r.ok) std::fprintf(stderr, "ffmpeg run failed:\n%s\n", all.c_str());
    return r;
}

struct Stats {
    double mean = 0, p95Dev = 0, maxDev = 0, min = 0, max = 0;
};

// The deviations are taken from the mean offset, so a constant delay shows in the mean alone and
// the other figures tell how unsteady it is. An empty list gives zeros, which callers must tell
// apart by testing the list.
Stats OffsetStats(const std::vector<double>& v)
{
    Stats s;
    if (v.empty()) return s;
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    std::vector<double> dev;
    for (double x : v) dev.push_back(std::fabs(x - s.mean));
    std::sort(dev.begin(), dev.end());
    // The nearest-rank percentile: for 30 values, 0.95 * 30 = 28.5 rounds up to rank 29, index 28.
    // A single value gives index 0.
    s.p95Dev =
        dev[std::min(dev.size() - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(dev.size()))) - 1)];
    s.maxDev = dev.back();
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    return s;
}

void PrintRun(const char* name, const RunResult& r)
{
    // A delivered frame was either presented or dropped as late; what remains of the list was
    // never delivered. Of 1799 frames, 1500 presented and 20 dropped make 1520 delivered and 279
    // skipped.
    const int delivered = r.presented + static_cast<int>(r.dropped);
    std::printf("%s (speed index %d)\n", name, r.speedIndex);
    std::printf("  frames to play (after the first) %8d\n", r.listFrames);
    std::printf("  delivered by the reader          %8d\n", delivered);
    std::printf("  skipped by the reader            %8d\n", r.listFrames - delivered);
    std::printf("  dropped from the ring (late)     %8llu\n", static_cast<unsigned long long>(r.dropped));
    std::printf("  presented                        %8d  (%.1f%% of delivered)\n", r.presented,
                delivered ? 100.0 * r.presented / delivered : 0.0);
    std::printf("  wall time                        %8.0f ms  (%.1f presented frames/s)\n", r.wallMs,
                r.wallMs > 0 ? r.presented * 1000.0 / r.wallMs : 0.0);
    std::printf("  process CPU                      %8.0f ms  (%.2f ms per presented frame)\n", r.cpuMs,
                r.presented ? r.cpuMs / r.presented : 0.0);
    if (r.presented)
        std::printf("    play thread (decode, scale, present)         %.2f ms per presented frame\n"
                    "    other threads (reader, next file, card monitor) %.2f ms per presented frame\n",
                    r.playThreadCpuMs / r.presented, (r.cpuMs - r.playThreadCpuMs) / r.presented);
    if (r.presented)
        std::printf("  reader sleeps and waits            %8llu  (%.2f per presented frame)\n",
                    static_cast<unsigned long long>(r.readerWaits), static_cast<double>(r.readerWaits) / r.presented);
    std::printf("  start latency                    %8.1f ms\n", r.startLatencyMs);
    if (r.firstCpuPerFrame > 0 && r.laterCpuPerFrame > 0)
        std::printf("  process CPU per presented frame, first 20 s / after %.2f / %.2f ms  (ratio %.2f)\n",
                    r.firstCpuPerFrame, r.laterCpuPerFrame, r.firstCpuPerFrame / r.laterCpuPerFrame);
    if (r.firstPlayPerFrame > 0 && r.laterPlayPerFrame > 0)
        std::printf("    of which the play thread                       %.2f / %.2f ms\n", r.firstPlayPerFrame,
                    r.laterPlayPerFrame);
    // The numbers are listed only while they fit on a short line. At index 8 many frames may be
    // missing, and their count can be seen from the lines above.
    if (!r.missing.empty() && r.missing.size() <= 12) {
        std::printf("  frames never presented:");
        for (int g : r.missing) std::printf(" %d", g);
        std::printf("\n");
    }
    std::printf("  traces: drift seeks %d, late seeks %d, no-video passes %d, sound restarts %d\n", r.traces.driftSeeks,
                r.traces.lateSeeks, r.traces.noVideo, r.traces.audioRestarts);
}

// Works on a copy, so the caller's values keep their order by pair. An even count gives the mean
// of the middle two, and an empty list gives 0, which some callers use as a test for no data.
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string LoadAverage()
{
    std::string text = "?";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f)) {
            buf[std::strcspn(buf, "\n")] = 0;
            text = buf;
        }
        std::fclose(f);
    }
    return text;
}

uint64_t DriveTableRescans()
{
    // The count exists only in the Linux backend; with another one the cast gives null and the
    // scans are reported as 0.
    auto* linux = dynamic_cast<velkor::LinuxRawDiskBackend*>(&velkor::RawDiskBackend::Current());
    return linux ? linux->Table().RescanCount() : 0;
}

// Opening and listing a card of 256 short recordings: the volume's Init and
// the file player's list, warm (the image in the page cache), in turn.
struct ListingResult {
    bool ok = false;
    std::vector<double> openMs, listMs;
    uint64_t rescansPerRun = 0;
};

// Times the opening of the volume and the listing separately. Any failed step returns with ok
// false, and the times gathered until then are not reported.
ListingResult MeasureListing(MediaPlayCtrl& player, char letter, int runs)
{
    ListingResult r;
    // One pass more than runs: with 5, six passes are made and the first is thrown away.
    for (int i = 0; i <= runs; ++i) {  // run 0 warms the cache
        // An earlier pass leaves the volume open, so it is closed before the clock starts and Init
        // has the opening to do again.
        TDiskSystem::Global().CloseAll();
        const uint64_t rescans = DriveTableRescans();
        const uint64_t t0 = velkor::TickCountNs();
        if (TDiskSystem::Global().Init(letter) != 0) return r;
        const uint64_t t1 = velkor::TickCountNs();
        // Must equal the number of recordings main puts on this card (kListed); another count
        // fails the measure.
        if (ZT_LoadFileList(&player, nullptr) != 256) return r;
        const uint64_t t2 = velkor::TickCountNs();
        if (i == 0) continue;
        r.openMs.push_back(Ms(t1 - t0));
        r.listMs.push_back(Ms(t2 - t1));
        // Overwritten on each counted pass, so the report shows the scans of the last one.
        r.rescansPerRun = DriveTableRescans() - rescans;
    }
    TDiskSystem::Global().CloseAll();
    r.ok = true;
    return r;
}

// Saving a group of 14 recordings (option 3) against dd copying the same
// recordings' bytes from the same image, pair by pair.
struct SaveResult {
    bool ok = false;
    std::vector<double> saveMs, ddMs;
    uint64_t bytes = 0;        // the recordings' bytes on the card
    uint64_t savedBytes = 0;   // the saved file's size
    uint64_t copiedBytes = 0;  // dd's copy
};

// Times dd and the save job in turn on the same recordings. extents must list the card's
// recordings with their places in the image file, since dd reads the image directly while the job
// goes through the opened volume.
SaveResult MeasureSave(ZTCtrl* ctrl, MediaPlayCtrl& player, BenchNotifyTarget& notify, char letter,
                       const std::string& image, const std::vector<std::pair<uint64_t, uint64_t>>& extents,
                       const std::string& dir, int pairs)
{
    SaveResult r;
    for (const auto& e : extents) r.bytes += e.second;
    TDiskSystem::Global().CloseAll();
    if (TDiskSystem::Global().Init(letter) != 0) return r;
    // The source name contains the drive number, which is asked for only after Init has opened the
    // volume.
    if (ZT_OpenSource(ctrl, ("vix5://" + std::to_string(TDiskSystem::Global().GetDriveNumber())).c_str()) != 1)
        return r;
    // The list must have as many recordings as dd copies, or the two times would stand for
    // different amounts of work.
    if (ZT_LoadFileList(&player, nullptr) != static_cast<int>(extents.size())) return r;
    ZT_SetVolumePath(ctrl, (std::string("\\\\.\\") + letter + ":").c_str());
    const std::string copy = dir + "/dd-copy.bin";
    // Starts with a command that does nothing, so each dd can be joined with && and a failing one
    // stops the chain.
    std::string dd = "true";
    // The skip and count flags make both numbers bytes while the blocks stay at 1 MiB. Append with
    // notrunc lets the recordings follow one another in a single file.
    for (const auto& [at, n] : extents)
        dd += " && dd if='" + image + "' of='" + copy + "' bs=1M iflag=skip_bytes,count_bytes oflag=append " +
              "conv=notrunc status=none skip=" + std::to_string(at) + " count=" + std::to_string(n);
    for (int k = 0; k < pairs; ++k) {
        // A copy left from before would be appended to, making the file and the work larger.
        std::remove(copy.c_str());
        const uint64_t d0 = velkor::TickCountNs();
        // system waits for the whole chain, so the time runs from the first dd to the end of the
        // last, the shell's start included.
        if (std::system(dd.c_str()) != 0) return r;
        r.ddMs.push_back(Ms(velkor::TickCountNs() - d0));
        std::error_code ec;
        r.copiedBytes = std::filesystem::file_size(copy, ec);
        std::remove(copy.c_str());

        ZT_StopSource(ctrl);
        GroupJob job;
        job.m_nSkip = 0;
        // Takes all recordings from the first on, the same set that dd copied.
        job.m_nTake = static_cast<int32_t>(extents.size());
        job.SetPath(dir + "/saved");
        // Both counts are read before the job starts, so its end cannot slip by between the start
        // and the wait.
        const int ended = notify.JobEndedCount();
        const int errors = notify.JobErrorCount();
        const uint64_t s0 = velkor::TickCountNs();
        if (!ZT_RecordByGroup(ctrl, &job, 1, 3)) return r;
        const uint64_t s1 = notify.WaitJobEnded(ended + 1, 600000);
        // A failed job also counts as ended and wakes the wait, so the error count has to be
        // compared as well. No end within ten minutes gives 0.
        if (!s1 || notify.JobErrorCount() != errors) return r;
        r.saveMs.push_back(Ms(s1 - s0));
        ZT_StopSource(ctrl);
        // Read after the clock has stopped. The saved file is then removed so that the next pass
        // writes to a new one.
        r.savedBytes = std::filesystem::file_size(dir + "/saved-0.avi", ec);
        std::remove((dir + "/saved-0.avi").c_str());
    }
    TDiskSystem::Global().CloseAll();
    r.ok = true;
    return r;
}

}  // namespace

// Makes the material, plays it, measures the card jobs and judges the results, in that order. The
// exit code is 0 when all judged targets are met, 3 when one is missed, 1 when the setup fails and
// 2 for bad options.
int main(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) return 2;

    // Divides exactly, as ParseOptions made sure. The defaults give 30 seconds and 900 frames a
    // file, 1800 frames in the list.
    const int secondsPerFile = opt.seconds / opt.files;
    const int framesPerFile = secondsPerFile * kFps;
    const int listFrames = framesPerFile * opt.files;

    namespace fs = std::filesystem;
    // The process number in the default name keeps two benchmark runs from sharing a folder.
    const fs::path dir = opt.dir.empty() ? fs::temp_directory_path() / ("velkor-bench-" + std::to_string(::getpid()))
                                         : fs::path(opt.dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    DebugLogSetPath((dir / "debug.txt").string());
    // Set before the engine is created, so the traces of its start are taken by the hook too.
    velkor::SetTraceHook(CountTrace);

    // 1. Pictures, recordings, card image and the same frames as one AVI file.
    std::printf("PlaybackBenchmark (%s build)\n", VELKOR_BUILD_TYPE);
    std::printf("making %d pictures of %dx%d ...\n", opt.pictures, kWidth, kHeight);
    std::fflush(stdout);
    BenchFrames frames(kWidth, kHeight, opt.pictures, kMinFrameBytes, kMaxFrameBytes);
    if (!frames.Ok()) {
        std::fprintf(stderr, "the MJPEG encoder failed\n");
        return 1;
    }
    RecordingSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.fps = kFps;
    spec.seconds = static_cast<uint32_t>(secondsPerFile);
    spec.gps = RecordingFileBuilder::Track(static_cast<uint32_t>(framesPerFile / 10), 10);
    spec.gsensor = RecordingFileBuilder::Samples(static_cast<uint32_t>(framesPerFile / 15), 15);
    RecordingCardBuilder card;
    for (int f = 0; f < opt.files; ++f) {
        // AddRecording gives the recording its entry on the card; Write then puts the benchmark's
        // own movie at that entry's address.
        const int index = card.AddRecording(spec);
        if (index < 0) {
            std::fprintf(stderr, "the card is full\n");
            return 1;
        }
        const uint64_t base = static_cast<uint64_t>(card.Card().EntryAddress(index));
        // Pictures and sound markers go on from file to file: the second file of the default list
        // starts with picture 900 and second 30. PlayThrough needs this to match a marker to a
        // second of the whole list.
        const uint64_t end = BenchRecording::Write(spec, frames, static_cast<uint32_t>(f * framesPerFile),
                                                   static_cast<uint32_t>(f * secondsPerFile), true,
                                                   [&](uint64_t off, const void* data, size_t n) {
                                                       // This sink always answers true, so a result of 0
                                                       // means that the movie and index ran into the side
                                                       // areas.
                                                       card.Card().WriteAt(base + off, data, n);
                                                       return true;
                                                   });
        if (!end) {
            std::fprintf(stderr, "recording %d does not fit into a card file (%d s at up to %u bytes a frame)\n", f,
                         secondsPerFile, kMaxFrameBytes);
            return 1;
        }
        // Moves the start time on by the recording's length, so the next recording begins where
        // this one ends.
        RecordingCardBuilder::AddSeconds(spec.startTime, static_cast<uint32_t>(secondsPerFile));
    }
    const std::string imagePath = (dir / "card.img").string();
    if (!card.Save(imagePath)) {
        std::fprintf(stderr, "cannot write %s\n", imagePath.c_str());
        return 1;
    }
    const std::string aviPath = (dir / "frames.avi").string();
    {
        // One movie of the full length with the same pictures in the same order, so ffmpeg decodes
        // the bytes the engine does. It needs no side areas, and the GPS and G-sensor data are
        // dropped.
        RecordingSpec whole = spec;
        whole.seconds = static_cast<uint32_t>(opt.seconds);
        whole.gps.clear();
        whole.gsensor.clear();
        const int fd = ::open(aviPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        const uint64_t end =
            fd < 0 ? 0
                   : BenchRecording::Write(whole, frames, 0, 0, false, [&](uint64_t off, const void* data, size_t n) {
                         // A short write counts as a failure, as the file would have a gap.
                         return ::pwrite(fd, data, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
                     });
        if (fd >= 0) ::close(fd);
        if (!end) {
            std::fprintf(stderr, "cannot write %s\n", aviPath.c_str());
            return 1;
        }
    }
    std::printf("recording: %d file(s) of %d s, %d fps, %dx%d MJPEG, frames %.1f-%.1f KB (mean %.1f KB, %d "
                "pictures), "
                "IMA ADPCM one chunk per second, on the card image %s\n",
                opt.files, secondsPerFile, kFps, kWidth, kHeight, frames.MinSize() / 1000.0, frames.MaxSize() / 1000.0,
                frames.MeanSize() / 1000.0, opt.pictures, imagePath.c_str());
    std::fflush(stdout);

    // 2. The cards of the listing and save measures: 256 short recordings,
    // and a group of 14 recordings of the benchmark's frames, written
    // straight into the image file (about 0.9 GB of data, the save's copy
    // as much again).
    constexpr int kListed = 256, kSaved = 14, kSavedSeconds = 20;
    const std::string listingPath = (dir / "listing.img").string();
    const std::string savePath = (dir / "save.img").string();
    std::vector<std::pair<uint64_t, uint64_t>> saveExtents;  // image offset, bytes of each recording
    std::string images = imagePath;
    if (opt.cardJobs) {
        std::printf("making a card of %d recordings and one of %d recordings of %d s ...\n", kListed, kSaved,
                    kSavedSeconds);
        std::fflush(stdout);
        CardImageBuilder::Options big;
        // Room for 258 blocks of 128 MiB: one for each recording and two more.
        big.cardBytes = (2ull + kListed) * 0x8000000ull;
        RecordingCardBuilder listing(big);
        RecordingSpec small;
        small.width = 640;
        small.height = 480;
        small.fps = 5;
        small.seconds = 2;
        small.gps = RecordingFileBuilder::Track(2, 10);
        if (listing.AddGroup(1, kListed, small).size() != kListed || !listing.Save(listingPath)) {
            std::fprintf(stderr, "cannot make %s\n", listingPath.c_str());
            return 1;
        }
        // The save job takes recordings as the recorder lays them out, every
        // chunk at a sector start: 1280 x 480 pictures padded to the
        // benchmark frames' mean size. The card is made with one-second
        // recordings, and each recording is then written into the image.
        JobCardBuilder saving;
        RecordingSpec whole;
        whole.width = kWidth;
        whole.height = kHeight;
        whole.fps = kFps;
        whole.seconds = 1;
        // The middle of the 60000 to 150000 bytes that the playback pictures aim at.
        whole.minFrameBytes = 105000;
        std::vector<uint64_t> bases;
        for (int k = 0; k < kSaved; ++k) {
            // Gives each recording a different start time. The loop below sets the same byte
            // again, so the full-length recording carries the time of the short one it replaces.
            whole.startTime[4] = static_cast<uint8_t>(k);
            bases.push_back(saving.Place(k, whole));
        }
        if (!saving.Card().Save(savePath)) {
            std::fprintf(stderr, "cannot make %s\n", savePath.c_str());
            return 1;
        }
        whole.seconds = kSavedSeconds;
        // Opened without truncating, because the recordings are written into the finished image at
        // their own places.
        const int fd = ::open(savePath.c_str(), O_WRONLY);
        // Does not run when the file could not be opened. The list of extents then stays short,
        // and the count check after the loop reports that as well as a failed write.
        for (int k = 0; fd >= 0 && k < kSaved; ++k) {
            whole.startTime[4] = static_cast<uint8_t>(k);
            const RecordingFile file = JobCardBuilder::Build(whole);
            bool written = true;
            uint64_t end = 0;
            // Only the filled parts of the recording are written, each at its place behind the
            // recording's base in the image.
            for (const auto& [off, data] : file.bytes.Extents()) {
                written = written && ::pwrite(fd, data.data(), data.size(),
                                              static_cast<off_t>(bases[static_cast<size_t>(k)] + off)) ==
                                         static_cast<ssize_t>(data.size());
                // Parts from 0x7FE8000 on lie in the last 96 KiB of the 128 MiB file. They are
                // written but do not move end, so dd is not made to copy the empty stretch before
                // them.
                if (off < 0x7FE8000) end = std::max<uint64_t>(end, off + data.size());
            }
            if (!written) break;
            saveExtents.emplace_back(bases[static_cast<size_t>(k)], end);
        }
        if (fd >= 0) ::close(fd);
        if (saveExtents.size() != kSaved) {
            std::fprintf(stderr, "cannot write %s\n", savePath.c_str());
            return 1;
        }
        // The images are passed on as one list with colons between the paths. Without the card
        // measures it holds the playback card alone.
        images += ":" + listingPath + ":" + savePath;
    }

    // 3. The engine on the card image, set up through the flat interface as
    // the main window does.
    setenv("VELKOR_CARD_IMAGES", images.c_str(), 1);
    const char letter = CardImageBuilder::LetterOfImage(imagePath);
    // Set before the control is made, so the player's sound goes to the benchmark's rings, which
    // LastBuffer can find later.
    velkor::SetSoundDeviceFactory([] { return std::make_unique<BenchSoundDevice>(); });
    BenchNotifyTarget notify;
    BenchPresenter window1(opt.viewWidth, opt.viewHeight), window2(opt.viewWidth, opt.viewHeight);
    ZTCtrl* ctrl = ZT_CreateCtrl();
    if (!ctrl) return 1;
    ZT_SetNotifyWindows(ctrl, &notify, nullptr);
    ZT_SetChannelWindows(ctrl, &window1, &window2);
    MediaPlayCtrl* player = ZT_GetMediaPlayCtrl(ctrl);
    if (!player) {
        std::fprintf(stderr, "the engine control could not make its channels and player\n");
        return 1;
    }
    ZT_SetSourceType(player, MediaPlayCtrl::kSourceCard);
    // No letter means that the image is not among the drives, and opening is then not tried.
    const int opened = letter ? TDiskSystem::Global().Init(letter) : -1;
    if (opened != 0) {
        std::fprintf(stderr, "the card image did not open (%d)\n", opened);
        return 1;
    }
    const int listed = ZT_LoadFileList(player, nullptr);
    // A different count would make the frame numbers and the expected length of the list wrong for
    // all runs.
    if (listed != opt.files) {
        std::fprintf(stderr, "the card lists %d recordings, %d expected\n", listed, opt.files);
        return 1;
    }

    // The first picture tells the size the video output scales to.
    if (player->PlayIndex(0) != 0) {
        std::fprintf(stderr, "the first recording does not open\n");
        return 1;
    }
    // ffmpeg and the bare loop scale to this same size, so all three do equal work per frame.
    const int outWidth = ctrl->GetDisplayWidth(), outHeight = ctrl->GetDisplayHeight();

    // 4. ffmpeg on the same frames, decoding and scaling to the same size,
    // in turn with the engine's runs at index 8 (the machine's speed
    // drifts). The start of ffmpeg itself (loading, opening the file) is
    // measured with one frame and taken off its CPU per frame.
    // Normal speed first: the sound ring of its run is the one made for it.
    const RunResult normal = PlayThrough(*player, notify, window1, 4, listFrames, framesPerFile, opt.seconds);
    // Opens the file and decodes one frame; its CPU is later subtracted from that of the full
    // runs.
    FfmpegResult ffStart;
    if (opt.ffmpeg) ffStart = RunFfmpeg(aviPath, outWidth, outHeight, 1);
    std::vector<FfmpegResult> ffRuns;
    std::vector<RunResult> fastRuns;
    for (int k = 0; k < opt.pairs; ++k) {
        if (opt.ffmpeg) ffRuns.push_back(RunFfmpeg(aviPath, outWidth, outHeight, 0));
        fastRuns.push_back(PlayThrough(*player, notify, window1, 8, listFrames, framesPerFile, opt.seconds));
    }
    // The same decoding and scaling bare, back to back and paced at the rate
    // the engine presented at index 8, in turn: what the machine charges
    // for the sleeps between frames, which ffmpeg's run never pays.
    std::vector<double> bareHot, barePaced, enginePerFrame, engineFps;
    for (const RunResult& r : fastRuns) {
        // Skips runs that would divide by zero or report an unfinished measurement.
        if (!r.ok || !r.presented || r.wallMs <= 0) continue;
        enginePerFrame.push_back(r.cpuMs / r.presented);
        engineFps.push_back(r.presented * 1000.0 / r.wallMs);
    }
    // Stays 0 when no fast run succeeded; the bare loop has no rate to follow then and is left
    // out.
    const double pacedFps = Median(engineFps);
    if (pacedFps > 0) {
        const BenchBareDecode bare(frames, outWidth, outHeight);
        for (int k = 0; k < 2; ++k) {
            bareHot.push_back(bare.Run(static_cast<uint32_t>(listFrames), 0));
            // The interval in nanoseconds: 125 frames a second gives 8000000.
            barePaced.push_back(bare.Run(static_cast<uint32_t>(listFrames), static_cast<int64_t>(1e9 / pacedFps)));
        }
    }
    const SeekResult seeks = SeekWhilePlaying(*player, window1, framesPerFile);
    player->Stop();

    // 5. Listing and saving.
    ListingResult listing;
    SaveResult saving;
    if (opt.cardJobs) {
        listing = MeasureListing(*player, CardImageBuilder::LetterOfImage(listingPath), 5);
        saving = MeasureSave(ctrl, *player, notify, CardImageBuilder::LetterOfImage(savePath), savePath, saveExtents,
                             dir.string(), 5);
    }

    // The source is stopped and the player released while the volume is still open and the control
    // still exists; the control goes last.
    ZT_StopSource(ctrl);
    ZT_ReleaseMediaPlayCtrl(player);
    TDiskSystem::Global().CloseAll();
    ZT_DestroyCtrl(ctrl);

    // 6. Report.
    std::printf("\nview %dx%d, scaled picture %dx%d (bicubic, BGRA)\n\n", opt.viewWidth, opt.viewHeight, outWidth,
                outHeight);
    if (normal.ok) PrintRun("normal speed", normal);
    // Per pair: CPU per presented frame against ffmpeg's, and presented
    // frames per second against min(150, F / 1.10), F being ffmpeg's frames
    // per CPU second (frames / utime).
    std::vector<double> ratios, presentedShare, fastFps, ffFps;
    // The run in the middle of the sequence, not the one with the median result: of two runs it is
    // the second. Only this one is printed in full.
    const size_t medianRun = fastRuns.size() / 2;
    for (size_t k = 0; k < fastRuns.size(); ++k) {
        const RunResult& r = fastRuns[k];
        if (!r.ok) continue;
        const std::string name = "fast, pair " + std::to_string(k + 1);
        if (k == medianRun) PrintRun(name.c_str(), r);
        const double fps = r.wallMs > 0 ? r.presented * 1000.0 / r.wallMs : 0;
        fastFps.push_back(fps);
        std::printf("pair %zu: index 8 %.2f ms per presented frame, %.1f presented frames/s", k + 1,
                    r.presented ? r.cpuMs / r.presented : 0.0, fps);
        // A ratio needs a good run on both sides and the one-frame run. With one frame or fewer
        // there would be nothing to divide by after taking off the first.
        if (k < ffRuns.size() && ffRuns[k].ok && ffStart.ok && ffRuns[k].frames > 1 && r.presented) {
            const FfmpegResult& f = ffRuns[k];
            // Takes off the start and first frame: 7396 ms for 1800 frames less 200 ms leaves 7196
            // ms for 1799 frames, 4.00 ms each.
            const double perFrame = (f.cpuMs - ffStart.cpuMs) / (f.frames - 1);
            const double F = f.userMs > 0 ? f.frames * 1000.0 / f.userMs : 0;
            const double ratio = (r.cpuMs / r.presented) / perFrame;
            // If ffmpeg makes 132 frames per CPU second, the target is 0.95 * 120 = 114 presented
            // frames a second; at 220 the limit of 150 applies and gives 142.5.
            const double wanted = 0.95 * std::min(150.0, F / 1.10);
            ratios.push_back(ratio);
            ffFps.push_back(F);
            // Stored as a share of the target, so 1.0 or more means met even though each pair has
            // its own target.
            presentedShare.push_back(wanted > 0 ? fps / wanted : 0);
            std::printf("; ffmpeg %.2f ms per frame, %.1f frames per CPU second; ratio %.2f; presented %.0f%% of "
                        "the relative target %.1f",
                        perFrame, F, ratio, wanted > 0 ? 100.0 * fps / wanted : 0.0, wanted);
        }
        std::printf("\n");
    }
    // Without offsets all values are 0, which would look perfect; the targets below therefore also
    // test that the list is not empty.
    Stats av = OffsetStats(normal.offsets);
    if (normal.ok) {
        std::printf("A/V offset at normal speed (first frame of each second presented minus its sound chunk "
                    "starting, %zu seconds)\n",
                    normal.offsets.size());
        std::printf("  mean %.1f ms, p95 deviation from the mean %.1f ms, max deviation %.1f ms (range %.1f "
                    "to %.1f ms)\n",
                    av.mean, av.p95Dev, av.maxDev, av.min, av.max);
    }
    if (!seeks.latencies.empty()) {
        double sum = 0, mx = 0;
        for (double l : seeks.latencies) {
            sum += l;
            mx = std::max(mx, l);
        }
        std::printf("seek latency while playing (%zu seeks%s): mean %.1f ms, max %.1f ms\n", seeks.latencies.size(),
                    seeks.missed ? ", some missed" : "", sum / static_cast<double>(seeks.latencies.size()), mx);
    }
    if (opt.ffmpeg && !ffRuns.empty())
        std::printf("ffmpeg: %s (less %.0f ms for its start and first frame)\n", ffRuns.back().command.c_str(),
                    ffStart.cpuMs);
    if (!bareHot.empty() && Median(bareHot) > 0 && Median(barePaced) > 0) {
        const double hot = Median(bareHot), paced = Median(barePaced);
        std::printf("bare decode and scale of the same frames (one thread, medians of %zu): %.2f ms a frame back "
                    "to back, %.2f ms paced at %.1f frames/s (pacing costs x%.2f); the engine at index 8 %.2f ms a "
                    "presented frame, x%.2f the paced bare loop\n",
                    bareHot.size(), hot, paced, pacedFps, paced / hot, Median(enginePerFrame),
                    Median(enginePerFrame) / paced);
    }
    if (listing.ok) {
        std::printf("card of %d recordings, median of %zu warm runs: open (TDiskSystem::Init) %.1f ms, "
                    "ZT_LoadFileList %.1f ms (%.2f ms a recording); drive table scans per open and list %llu\n",
                    kListed, listing.listMs.size(), Median(listing.openMs), Median(listing.listMs),
                    Median(listing.listMs) / kListed, static_cast<unsigned long long>(listing.rescansPerRun));
    } else if (opt.cardJobs) {
        std::printf("the listing measure failed\n");
    }
    std::vector<double> saveRatios;
    if (saving.ok) {
        // Each save is compared with the dd run just before it, so a machine that slows down
        // between pairs affects both sides of a ratio alike.
        for (size_t k = 0; k < saving.saveMs.size(); ++k) saveRatios.push_back(saving.saveMs[k] / saving.ddMs[k]);
        std::printf("save of %d recordings (option 3, %.0f MB of card data, saved file %.0f MB, dd's copy %.0f MB), "
                    "median of %zu pairs: save job %.0f ms, dd of the same bytes %.0f ms, ratio %.2f (pairs:",
                    kSaved, saving.bytes / 1e6, saving.savedBytes / 1e6, saving.copiedBytes / 1e6, saveRatios.size(),
                    Median(saving.saveMs), Median(saving.ddMs), Median(saveRatios));
        for (double x : saveRatios) std::printf(" %.2f", x);
        std::printf(")\n");
    } else if (opt.cardJobs) {
        std::printf("the save measure failed\n");
    }

    // 7. Targets.
    bool all = normal.ok && !fastRuns.empty();
    // One failed fast run is enough for exit code 3, whatever the medians say.
    for (const RunResult& r : fastRuns) all = all && r.ok;
    std::printf("\ntargets (medians of the pairs)\n");
    {
        std::vector<double> shares;
        for (const RunResult& r : fastRuns) {
            // Judges late drops only. Frames the reader skipped are in neither number, so skipping
            // at index 8 does not lower this share.
            const int delivered = r.presented + static_cast<int>(r.dropped);
            shares.push_back(delivered ? 100.0 * r.presented / delivered : 0.0);
        }
        const double share = Median(shares);
        const bool pass = share >= 95.0;
        all = all && pass;
        std::printf("  index 8: presented / delivered %.1f%% (>= 95%%)                      %s\n", share,
                    pass ? "met" : "MISSED");
    }
    // Without ffmpeg results there is nothing to compare with; these targets are then neither
    // printed nor counted in the exit code.
    if (!ratios.empty()) {
        const double ratio = Median(ratios);
        const bool pass = ratio <= 1.10;
        all = all && pass;
        std::printf("  index 8: CPU per presented frame / ffmpeg's = %.2f (<= 1.10)       %s\n", ratio,
                    pass ? "met" : "MISSED");
        const double share = Median(presentedShare);
        const bool fpsPass = share >= 1.0;
        all = all && fpsPass;
        std::printf("  index 8: presented %.1f frames/s >= 95%% of min(150, %.1f / 1.10)   %s\n", Median(fastFps),
                    Median(ffFps), fpsPass ? "met" : "MISSED");
        if (normal.ok && normal.presented && !ffRuns.empty() && ffRuns.back().ok && ffRuns.back().frames > 1) {
            const double perFrame = (ffRuns.back().cpuMs - ffStart.cpuMs) / (ffRuns.back().frames - 1);
            std::printf("  index 4: CPU per presented frame / ffmpeg's = %.2f (no target)\n",
                        (normal.cpuMs / normal.presented) / perFrame);
        }
    }
    if (saving.ok) {
        const double ratio = Median(saveRatios);
        // The limit of about 1.11 means that the save reaches at least 90% of dd's speed.
        const bool pass = ratio <= 1 / 0.9;
        all = all && pass;
        std::printf("  save: start to finish / dd's wall time = %.2f (<= %.2f)            %s\n", ratio, 1 / 0.9,
                    pass ? "met" : "MISSED");
    }
    if (normal.ok) {
        const double frameMs = 1000.0 / kFps;
        // The mean may be off by one frame in either direction, 33.3 ms at 30 frames a second.
        const bool meanOk = !normal.offsets.empty() && std::fabs(av.mean) <= frameMs;
        const bool p95Ok = !normal.offsets.empty() && av.p95Dev < 20.0;
        all = all && meanOk && p95Ok;
        std::printf("  normal: A/V offset mean %.1f ms (within %.1f ms)                     %s\n", av.mean, frameMs,
                    meanOk ? "met" : "MISSED");
        std::printf("  normal: A/V offset p95 deviation %.1f ms (< 20 ms)                   %s\n", av.p95Dev,
                    p95Ok ? "met" : "MISSED");
    }
    std::printf("  (load average when done: %s)\n", LoadAverage().c_str());

    // The error code form of remove does not throw, so images that were never made do no harm. The
    // folder itself is deleted only when the program chose it; a folder given with --dir stays.
    if (!opt.keep) {
        fs::remove(imagePath, ec);
        fs::remove(aviPath, ec);
        fs::remove(listingPath, ec);
        fs::remove(savePath, ec);
        if (opt.dir.empty()) fs::remove_all(dir, ec);
    }
    return all ? 0 : 3;
}
