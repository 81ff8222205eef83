// Playback benchmark: plays a generated two-channel 1280 x 480 MJPEG
// recording with sound from a card image through the engine control and
// the file player (real decoder and scaler, one decoding thread) into a
// memory window and the null sound ring in real time, at speed index 8 and
// at normal speed, then runs ffmpeg on the same frames for comparison.
//
//     PlaybackBenchmark [--seconds N] [--files N] [--view WxH] [--pictures N]
//                       [--dir DIR] [--keep] [--no-ffmpeg]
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

#include "BenchFrames.h"
#include "BenchNotifyTarget.h"
#include "BenchPresenter.h"
#include "BenchRecording.h"
#include "BenchSoundDevice.h"
#include "card/TDiskSystem.h"
#include "engine/DebugPrint.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "fixtures/CardImageBuilder.h"
#include "fixtures/RecordingCardBuilder.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr uint32_t kMinFrameBytes = 60000;
constexpr uint32_t kMaxFrameBytes = 150000;

struct Options {
    int seconds = 60;  // whole play list
    int files = 2;     // recordings of one group (a 128 MiB card file holds about 40 s)
    int viewWidth = 640;  // the main window's view at start
    int viewHeight = 360;
    int pictures = 90;
    std::string dir;
    bool keep = false;
    bool ffmpeg = true;
};

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seconds N] [--files N] [--view WxH] [--pictures N] [--dir DIR] [--keep] "
                         "[--no-ffmpeg]\n",
                         argv[0]);
            return false;
        }
    }
    if (o->files < 1 || o->seconds < o->files || o->seconds % o->files != 0 || o->viewWidth < 16 ||
        o->viewHeight < 16 || o->pictures < 1) {
        std::fprintf(stderr, "bad options: seconds must be a multiple of files\n");
        return false;
    }
    return true;
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double Ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// Counts the traces that tell of trouble in the play loop; all other traces
// are dropped (they would only cost time on the terminal).
struct TraceCounts {
    std::atomic<int> driftSeeks{0};
    std::atomic<int> lateSeeks{0};
    std::atomic<int> noVideo{0};
    std::atomic<int> audioRestarts{0};
    std::atomic<int> other{0};
};
TraceCounts g_traces;

void CountTrace(const velkor::TraceLine& line) {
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

struct TraceSnapshot {
    int driftSeeks, lateSeeks, noVideo, audioRestarts;
    static TraceSnapshot Take() {
        return {g_traces.driftSeeks.load(), g_traces.lateSeeks.load(), g_traces.noVideo.load(),
                g_traces.audioRestarts.load()};
    }
};

struct RunResult {
    bool ok = false;
    int speedIndex = 4;
    double wallMs = 0;
    double cpuMs = 0;
    double playThreadCpuMs = 0;  // the play thread's part of cpuMs
    int presented = 0;
    uint64_t dropped = 0;
    int listFrames = 0;
    double startLatencyMs = -1;
    TraceSnapshot traces{};
    // A/V offset per second (ms), normal speed only.
    std::vector<double> offsets;
    // Frames of the play list never presented (global numbers).
    std::vector<int> missing;
};

// Global frame numbers of the presented frames: the frame index counts
// from 0 in each file, so a fall back to a lower index starts the next file.
std::vector<std::pair<uint64_t, int>> GlobalFrames(const std::vector<BenchPresenter::Shown>& shown,
                                                   int framesPerFile) {
    std::vector<std::pair<uint64_t, int>> out;
    int file = 0, last = -1;
    for (const auto& s : shown) {
        if (s.frameIndex < 0) continue;
        if (last >= 0 && s.frameIndex < last) ++file;
        last = s.frameIndex;
        out.emplace_back(s.atNs, file * framesPerFile + s.frameIndex);
    }
    return out;
}

RunResult PlayThrough(MediaPlayCtrl& player, BenchNotifyTarget& notify, BenchPresenter& window, int speedIndex,
                      int listFrames, int framesPerFile, int seconds) {
    RunResult r;
    r.speedIndex = speedIndex;
    // PlayIndex shows the first frame before Play; the reader goes on from
    // the next one.
    r.listFrames = listFrames - 1;
    if (player.PlayIndex(0) != 0) {
        std::fprintf(stderr, "PlayIndex(0) failed\n");
        return r;
    }
    player.SetSpeed(speedIndex);
    const size_t shownBefore = window.Records().size();
    const uint64_t droppedBefore = player.GetDroppedTotal();
    const int endedBefore = notify.EndedCount();
    const TraceSnapshot tracesBefore = TraceSnapshot::Take();
    std::shared_ptr<BenchSoundBuffer> ring = BenchSoundDevice::LastBuffer();
    const size_t blocksBefore = ring ? ring->Blocks().size() : 0;

    const double cpu0 = CpuMs();
    const uint64_t t0 = velkor::TickCountNs();
    if (player.Play() != 0) {
        std::fprintf(stderr, "Play failed\n");
        return r;
    }
    const double factor = speedIndex == 8 ? 0.2 : 1.0;
    const unsigned timeout = static_cast<unsigned>(seconds * 1000 * factor) + 60000;
    const uint64_t tEnd = notify.WaitEnded(endedBefore + 1, timeout);
    const double cpu1 = CpuMs();
    if (!tEnd) {
        std::fprintf(stderr, "the play list did not end in time\n");
        player.Stop();
        return r;
    }
    while (player.PlayThread::IsAlive()) velkor::SleepMs(5);
    r.wallMs = Ms(tEnd - t0);
    r.cpuMs = cpu1 - cpu0;
    r.dropped = player.GetDroppedTotal() - droppedBefore;
    const TraceSnapshot tracesAfter = TraceSnapshot::Take();
    r.traces = {tracesAfter.driftSeeks - tracesBefore.driftSeeks, tracesAfter.lateSeeks - tracesBefore.lateSeeks,
                tracesAfter.noVideo - tracesBefore.noVideo, tracesAfter.audioRestarts - tracesBefore.audioRestarts};

    std::vector<BenchPresenter::Shown> shown = window.Records();
    std::vector<BenchPresenter::Shown> run;
    for (size_t i = shownBefore; i < shown.size(); ++i)
        if (shown[i].atNs > t0 && shown[i].atNs <= tEnd) run.push_back(shown[i]);
    r.presented = static_cast<int>(run.size());
    // The play thread's CPU time from its first to its last picture (a
    // thread per Play; this run has one).
    for (size_t i = 0; i < run.size();) {
        size_t j = i;
        while (j + 1 < run.size() && run[j + 1].thread == run[i].thread) ++j;
        r.playThreadCpuMs += Ms(run[j].threadCpuNs - run[i].threadCpuNs);
        i = j + 1;
    }
    if (!run.empty()) r.startLatencyMs = Ms(run.front().atNs - t0);

    const std::vector<std::pair<uint64_t, int>> frames = GlobalFrames(run, framesPerFile);
    {
        std::vector<bool> seen(static_cast<size_t>(listFrames), false);
        for (const auto& f : frames)
            if (f.second >= 0 && f.second < listFrames) seen[static_cast<size_t>(f.second)] = true;
        for (int g = 1; g < listFrames; ++g)
            if (!seen[static_cast<size_t>(g)]) r.missing.push_back(g);
    }
    if (speedIndex == 4 && ring) {
        std::vector<uint64_t> videoAt(static_cast<size_t>(seconds), 0), audioAt(static_cast<size_t>(seconds), 0);
        for (const auto& [at, g] : frames)
            if (g % kFps == 0 && g / kFps < seconds && !videoAt[static_cast<size_t>(g / kFps)])
                videoAt[static_cast<size_t>(g / kFps)] = at;
        const std::vector<BenchSoundBuffer::Block> blocks = ring->Blocks();
        for (size_t i = blocksBefore; i < blocks.size(); ++i) {
            const auto& b = blocks[i];
            if (b.second >= 0 && b.second < seconds && !b.pending && !audioAt[static_cast<size_t>(b.second)])
                audioAt[static_cast<size_t>(b.second)] = b.playNs;
        }
        for (int s = 0; s < seconds; ++s)
            if (videoAt[static_cast<size_t>(s)] && audioAt[static_cast<size_t>(s)])
                r.offsets.push_back(
                    (static_cast<double>(videoAt[static_cast<size_t>(s)]) - static_cast<double>(audioAt[static_cast<size_t>(s)])) /
                    1e6);
    }
    r.ok = true;
    return r;
}

struct SeekResult {
    std::vector<double> latencies;
    int missed = 0;
};

SeekResult SeekWhilePlaying(MediaPlayCtrl& player, BenchPresenter& window, int framesPerFile) {
    SeekResult out;
    if (player.PlayIndex(0) != 0) return out;
    player.SetSpeed(4);
    if (player.Play() != 0) return out;
    velkor::SleepMs(1500);
    const int targets[] = {framesPerFile / 2, framesPerFile / 10, framesPerFile * 4 / 5, framesPerFile / 3};
    for (int target : targets) {
        target -= target % kFps;
        const size_t before = window.Records().size();
        const uint64_t t0 = velkor::TickCountNs();
        player.Seek(target);
        bool seen = false;
        for (int waited = 0; waited < 5000 && !seen; waited += 2) {
            velkor::SleepMs(2);
            const std::vector<BenchPresenter::Shown> shown = window.Records();
            for (size_t i = before; i < shown.size(); ++i)
                if (std::abs(shown[i].frameIndex - target) <= kFps && shown[i].atNs > t0) {
                    out.latencies.push_back(Ms(shown[i].atNs - t0));
                    seen = true;
                    break;
                }
        }
        if (!seen) ++out.missed;
        velkor::SleepMs(1000);
    }
    player.Stop();
    return out;
}

struct FfmpegResult {
    bool ok = false;
    int frames = 0;
    double cpuMs = 0;
    double wallMs = 0;
    std::string command;
};

// One ffmpeg run; frameLimit > 0 stops after that many frames.
FfmpegResult RunFfmpeg(const std::string& avi, int width, int height, int frameLimit) {
    FfmpegResult r;
    char limit[32] = "";
    if (frameLimit > 0) std::snprintf(limit, sizeof limit, " -frames:v %d", frameLimit);
    char cmd[1024];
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
    const int status = pclose(p);
    // Progress lines end in '\r'; the last "frame=" value counts the frames.
    size_t at = all.rfind("frame=");
    if (at != std::string::npos) r.frames = std::atoi(all.c_str() + at + 6);
    at = all.find("bench: utime=");
    if (at != std::string::npos) {
        double u = 0, s = 0, w = 0;
        if (std::sscanf(all.c_str() + at, "bench: utime=%lfs stime=%lfs rtime=%lfs", &u, &s, &w) == 3) {
            r.cpuMs = (u + s) * 1000.0;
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

Stats OffsetStats(const std::vector<double>& v) {
    Stats s;
    if (v.empty()) return s;
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    std::vector<double> dev;
    for (double x : v) dev.push_back(std::fabs(x - s.mean));
    std::sort(dev.begin(), dev.end());
    s.p95Dev = dev[std::min(dev.size() - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(dev.size()))) - 1)];
    s.maxDev = dev.back();
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    return s;
}

void PrintRun(const char* name, const RunResult& r) {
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
    std::printf("  start latency                    %8.1f ms\n", r.startLatencyMs);
    if (!r.missing.empty() && r.missing.size() <= 12) {
        std::printf("  frames never presented:");
        for (int g : r.missing) std::printf(" %d", g);
        std::printf("\n");
    }
    std::printf("  traces: drift seeks %d, late seeks %d, no-video passes %d, sound restarts %d\n",
                r.traces.driftSeeks, r.traces.lateSeeks, r.traces.noVideo, r.traces.audioRestarts);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) return 2;

    const int secondsPerFile = opt.seconds / opt.files;
    const int framesPerFile = secondsPerFile * kFps;
    const int listFrames = framesPerFile * opt.files;

    namespace fs = std::filesystem;
    const fs::path dir = opt.dir.empty() ? fs::temp_directory_path() / ("velkor-bench-" + std::to_string(::getpid()))
                                         : fs::path(opt.dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    DebugLogSetPath((dir / "debug.txt").string());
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
        const int index = card.AddRecording(spec);
        if (index < 0) {
            std::fprintf(stderr, "the card is full\n");
            return 1;
        }
        const uint64_t base = static_cast<uint64_t>(card.Card().EntryAddress(index));
        const uint64_t end = BenchRecording::Write(
            spec, frames, static_cast<uint32_t>(f * framesPerFile), static_cast<uint32_t>(f * secondsPerFile), true,
            [&](uint64_t off, const void* data, size_t n) {
                card.Card().WriteAt(base + off, data, n);
                return true;
            });
        if (!end) {
            std::fprintf(stderr, "recording %d does not fit into a card file (%d s at up to %u bytes a frame)\n", f,
                         secondsPerFile, kMaxFrameBytes);
            return 1;
        }
        RecordingCardBuilder::AddSeconds(spec.startTime, static_cast<uint32_t>(secondsPerFile));
    }
    const std::string imagePath = (dir / "card.img").string();
    if (!card.Save(imagePath)) {
        std::fprintf(stderr, "cannot write %s\n", imagePath.c_str());
        return 1;
    }
    const std::string aviPath = (dir / "frames.avi").string();
    {
        RecordingSpec whole = spec;
        whole.seconds = static_cast<uint32_t>(opt.seconds);
        whole.gps.clear();
        whole.gsensor.clear();
        const int fd = ::open(aviPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        const uint64_t end = fd < 0 ? 0
                                    : BenchRecording::Write(whole, frames, 0, 0, false,
                                                            [&](uint64_t off, const void* data, size_t n) {
                                                                return ::pwrite(fd, data, n, static_cast<off_t>(off)) ==
                                                                       static_cast<ssize_t>(n);
                                                            });
        if (fd >= 0) ::close(fd);
        if (!end) {
            std::fprintf(stderr, "cannot write %s\n", aviPath.c_str());
            return 1;
        }
    }
    std::printf("recording: %d file(s) of %d s, %d fps, %dx%d MJPEG, frames %.1f-%.1f KB (mean %.1f KB, %d pictures), "
                "IMA ADPCM one chunk per second, on the card image %s\n",
                opt.files, secondsPerFile, kFps, kWidth, kHeight, frames.MinSize() / 1000.0,
                frames.MaxSize() / 1000.0, frames.MeanSize() / 1000.0, opt.pictures, imagePath.c_str());
    std::fflush(stdout);

    // 2. The engine on the card image.
    setenv("VELKOR_CARD_IMAGES", imagePath.c_str(), 1);
    const char letter = CardImageBuilder::LetterOfImage(imagePath);
    velkor::SetSoundDeviceFactory([] { return std::make_unique<BenchSoundDevice>(); });
    BenchNotifyTarget notify;
    BenchPresenter window1(opt.viewWidth, opt.viewHeight), window2(opt.viewWidth, opt.viewHeight);
    auto ctrl = std::make_unique<ZTCtrl>();
    ctrl->SetNotifyTarget(&notify);
    ctrl->SetChannelWindows(&window1, &window2);
    if (!ctrl->CreateChannels()) {
        std::fprintf(stderr, "the engine control could not make its channels\n");
        return 1;
    }
    auto player = std::make_unique<MediaPlayCtrl>(ctrl.get());
    ctrl->SetFilePlayer(player.get());
    player->SetSourceType(MediaPlayCtrl::kSourceCard);
    const int opened = letter ? TDiskSystem::Global().Init(letter) : -1;
    if (opened != 0) {
        std::fprintf(stderr, "the card image did not open (%d)\n", opened);
        return 1;
    }
    const int listed = player->LoadFileList(nullptr);
    if (listed != opt.files) {
        std::fprintf(stderr, "the card lists %d recordings, %d expected\n", listed, opt.files);
        return 1;
    }

    // The first picture tells the size the video output scales to.
    if (player->PlayIndex(0) != 0) {
        std::fprintf(stderr, "the first recording does not open\n");
        return 1;
    }
    const int outWidth = ctrl->GetDisplayWidth(), outHeight = ctrl->GetDisplayHeight();

    // 3. ffmpeg on the same frames, decoding and scaling to the same size,
    // before and after the engine's runs (the machine's speed drifts). The
    // start of ffmpeg itself (loading, opening the file) is measured with
    // one frame and taken off.
    FfmpegResult ffStart, ffBefore, ffAfter;
    if (opt.ffmpeg) {
        ffStart = RunFfmpeg(aviPath, outWidth, outHeight, 1);
        ffBefore = RunFfmpeg(aviPath, outWidth, outHeight, 0);
    }

    const RunResult normal = PlayThrough(*player, notify, window1, 4, listFrames, framesPerFile, opt.seconds);
    const RunResult fast = PlayThrough(*player, notify, window1, 8, listFrames, framesPerFile, opt.seconds);
    const SeekResult seeks = SeekWhilePlaying(*player, window1, framesPerFile);

    player->Stop();
    ctrl->SetFilePlayer(nullptr);
    player.reset();
    TDiskSystem::Global().CloseAll();
    ctrl.reset();

    if (opt.ffmpeg) ffAfter = RunFfmpeg(aviPath, outWidth, outHeight, 0);

    // 4. Report.
    std::printf("\nview %dx%d, scaled picture %dx%d (bicubic, BGRA)\n\n", opt.viewWidth, opt.viewHeight, outWidth,
                outHeight);
    if (normal.ok) PrintRun("normal speed", normal);
    if (fast.ok) PrintRun("fast", fast);
    Stats av = OffsetStats(normal.offsets);
    if (normal.ok) {
        std::printf("A/V offset at normal speed (first frame of each second presented minus its sound chunk "
                    "starting, %zu seconds)\n",
                    normal.offsets.size());
        std::printf("  mean %.1f ms, p95 deviation from the mean %.1f ms, max deviation %.1f ms (range %.1f to %.1f ms)\n",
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
    double ffPerFrame = 0;
    const bool ffOk = ffStart.ok && ffBefore.ok && ffAfter.ok && ffBefore.frames > 1 && ffAfter.frames > 1;
    if (ffOk) {
        const double before = (ffBefore.cpuMs - ffStart.cpuMs) / (ffBefore.frames - 1);
        const double after = (ffAfter.cpuMs - ffStart.cpuMs) / (ffAfter.frames - 1);
        ffPerFrame = (before + after) / 2;
        std::printf("ffmpeg -threads 1 decode + scale to %dx%d bgra, %d frames, less %.0f ms for its start and first "
                    "frame:\n  %.2f ms per frame before the engine's runs, %.2f ms after, mean %.2f ms\n  %s\n",
                    outWidth, outHeight, ffAfter.frames, ffStart.cpuMs, before, after, ffPerFrame,
                    ffAfter.command.c_str());
    }
    // 5. Targets.
    bool all = normal.ok && fast.ok;
    std::printf("\ntargets\n");
    if (fast.ok) {
        const int delivered = fast.presented + static_cast<int>(fast.dropped);
        const double share = delivered ? 100.0 * fast.presented / delivered : 0.0;
        const bool pass = share >= 95.0;
        all = all && pass;
        std::printf("  index 8: presented / delivered %.1f%% (>= 95%%)                      %s\n", share,
                    pass ? "met" : "MISSED");
    }
    if (ffOk) {
        // The target is taken where the engine runs flat out (index 8); at
        // normal speed the play loop sleeps between frames and the figure
        // is shown for comparison.
        for (const RunResult* r : {&fast, &normal}) {
            if (!r->ok || !r->presented) continue;
            const double ratio = (r->cpuMs / r->presented) / ffPerFrame;
            const bool target = r->speedIndex == 8;
            const bool pass = ratio <= 1.15;
            if (target) all = all && pass;
            std::printf("  index %d: CPU per presented frame / ffmpeg's = %.2f ms / %.2f ms = %.2f %s  %s\n",
                        r->speedIndex, r->cpuMs / r->presented, ffPerFrame, ratio,
                        target ? "(<= 1.15)" : "(no target)", target ? (pass ? "met" : "MISSED") : "");
        }
    }
    if (normal.ok) {
        const double frameMs = 1000.0 / kFps;
        const bool meanOk = !normal.offsets.empty() && std::fabs(av.mean) <= frameMs;
        const bool p95Ok = !normal.offsets.empty() && av.p95Dev < 20.0;
        all = all && meanOk && p95Ok;
        std::printf("  normal: A/V offset mean %.1f ms (within %.1f ms)                     %s\n", av.mean, frameMs,
                    meanOk ? "met" : "MISSED");
        std::printf("  normal: A/V offset p95 deviation %.1f ms (< 20 ms)                   %s\n", av.p95Dev,
                    p95Ok ? "met" : "MISSED");
    }
    std::printf("  (load average when done: ");
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f)) buf[std::strcspn(buf, "\n")] = 0;
        std::fclose(f);
        std::printf("%s)\n", buf);
    } else {
        std::printf("?)\n");
    }

    if (!opt.keep) {
        fs::remove(imagePath, ec);
        fs::remove(aviPath, ec);
        if (opt.dir.empty()) fs::remove_all(dir, ec);
    }
    return all ? 0 : 3;
}
