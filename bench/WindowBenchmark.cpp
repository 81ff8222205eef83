// Window benchmark: starts the real VelkorPlayer under a private Xvfb display
// on a generated recording (a card image of two 30 s recordings, listed and
// shown paused at start by the player's automatic opening) and mpv
// (--vo=x11 --ao=null) on the same frames as one AVI file in the same
// display, in turn, and compares them: start to first picture, the resident
// set paused with the map closed, CPU per second and per shown picture at
// normal speed (the first 20 s and the steady part after them) and at the
// fastest speed (the player's index 8, mpv's --speed 5), and the peak
// resident set. The player is driven by real X clicks on its Play and Fast
// buttons (xdotool) and counts its shown pictures itself
// (VELKOR_PICTURE_COUNTER, ShownPictureCounter); mpv is driven through its
// IPC socket and its pictures are the "video-flip" events of its
// --dump-stats file. It is a program, not a test. Needs Xvfb, xdotool and
// mpv on PATH (apt-get install xvfb xdotool mpv).
//
//     WindowBenchmark [--pairs N] [--normal S] [--fast S] [--player PATH]
//                     [--mpv PATH] [--dir DIR] [--keep]
//
// Single-threaded apart from one reader of mpv's output per mpv run; the
// processes it starts are its own and are ended by it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchFrames.h"
#include "BenchRecording.h"
#include "app/samplecard/RecordingCardBuilder.h"

namespace {

namespace fs = std::filesystem;

// Two recordings of 30 s at 30 fps make 1800 frames, one minute at normal speed. The run lengths
// have to fit in that: 40 s by default at normal speed, and for mpv at speed 5 one second of lead
// plus 10 s of measuring, which uses 55 s of the recording.
constexpr int kWidth = 1280;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kFiles = 2;
constexpr int kSecondsPerFile = 30;
constexpr uint32_t kMinFrameBytes = 60000;
constexpr uint32_t kMaxFrameBytes = 150000;
constexpr int kPictures = 90;
// The first part of the normal-speed run that is judged by itself.
constexpr double kFirstPartS = 20.0;
// The player's main buttons, from the window's top left corner, in the
// small view of the skin's layout (the window as it starts).
constexpr int kPlayX = 410, kPlayY = 604;
constexpr int kFastX = 455, kFastY = 604;
// The fixed waits of the player's start (the stop sleep and the wait after a
// start), left out of its start-to-picture figure for the target.
constexpr double kPlayerFixedWaitsMs = 300.0;

// Both runners keep a reference to this object, so it must outlive them. ParseOptions raises too
// small values to a minimum, so the runs can rely on lengths that leave each part some time.
struct Options {
    int pairs = 3;
    double normalS = 40.0;
    double fastS = 10.0;
    std::string player;
    std::string mpv = "mpv";
    std::string dir;
    bool keep = false;
};

// The steady clock does not jump when the wall clock is set. Every time in the program is on this
// clock; mpv's own times are shifted onto it before they are compared.
double NowS()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepS(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Waits for a point in time, not for a length, so the time spent on taking a sample is not added
// to the measured part. A time already past returns at once.
void SleepUntil(double t)
{
    const double left = t - NowS();
    if (left > 0) SleepS(left);
}

// CPU seconds (user + system, all threads) of a process.
double CpuS(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. Skipping ") " makes the next word field
    // 3, which is where the loop begins.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    // The two fields count clock ticks since the process started. With 100 ticks per second, 250
    // user and 50 system ticks give 3.0 s, and a difference of two readings is no finer than 10
    // ms. A process that is gone gives 0.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The key must stand at the start of the line and be followed by the colon. The file gives
        // the figure in kB, so 204800 becomes 200 MiB; a missing line or process gives 0.
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    }
    return 0;
}

// Starts a program without waiting for it; the caller has to end and reap it. Output goes to the
// log file, or to outFd when one is given, and the log then stays empty. The log is truncated at
// each start, so it holds the latest run only.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& logPath, int outFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // This runs in the child, so the variables are added for the started program alone and this
    // program's own environment stays as it is.
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int log = open(logPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    dup2(outFd >= 0 ? outFd : log, 1);
    dup2(outFd >= 0 ? outFd : log, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when the program could not be started. _exit leaves out the exit handlers and
    // the flushing of output buffers copied from the parent, which would print pending text twice.
    // The caller sees a child that has ended.
    _exit(127);
}

// Blocks until the process is gone and reaps it, so no zombie is left and the next run does not
// share the machine with it.
void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Ends the display server so that it removes its socket and lock file.
void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    // Waits up to 100 x 20 ms, two seconds, for the orderly end before the process is killed.
    for (int k = 0; k < 100; ++k) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Kill(pid);
}

// The call that finds the process ended also reaps it. It therefore answers true once; a later
// call for the same process gets an error from waitpid and answers false.
bool Exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Runs the command through the shell and returns its standard output. The text is empty when the
// command cannot be started or prints nothing, and callers take that as "not there".
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Takes a copy, so sorting leaves the caller's order alone; the order matters where runs are
// paired by index. An even count gives the mean of the middle two: 1, 2, 4, 10 gives 3. An empty
// list gives 0.
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What one run measured. Parts: 0 the first 20 s at normal speed, 1 the
// steady part after them, 2 the fastest speed.
struct Part {
    // Zero seconds marks a part that this run did not measure, and PrintRun skips it. As an
    // example, 0.6 s of CPU over 20 s with 600 pictures is 30 ms per second and 1 ms per picture.
    // The guards give 0 where there is nothing to divide by.
    double seconds = 0;
    double cpu = 0;
    double pictures = 0;
    double CpuPerSecondMs() const { return seconds > 0 ? 1000.0 * cpu / seconds : 0; }
    double CpuPerPictureMs() const { return pictures > 0 ? 1000.0 * cpu / pictures : 0; }
    double PicturesPerSecond() const { return seconds > 0 ? pictures / seconds : 0; }
};

// Stays not ok until a run has gone through to its end, so each early return reports a failure by
// itself.
struct Run {
    bool ok = false;
    double firstPictureMs = 0;
    double pausedRssMiB = 0;
    double peakRssMiB = 0;
    Part part[3];
};

// Samples a running process at given times: CPU, picture count, time.
struct Sample {
    // CPU and pictures are totals since the process started, so a single sample says little;
    // Between turns two of them into a part.
    double t = 0;
    double cpu = 0;
    double pictures = 0;
};

Part Between(const Sample& a, const Sample& b) { return Part{b.t - a.t, b.cpu - a.cpu, b.pictures - a.pictures}; }

// ------------------------------------------------------------ the player

class PlayerRunner {
public:
    PlayerRunner(const Options& opt, const fs::path& dir, const std::string& display)
        : m_opt(opt), m_dir(dir), m_display(display)
    {
    }

    Run Normal() { return Go(false); }
    Run Fastest() { return Go(true); }

private:
    // The player writes this number from its own process through the shared file, so the pointer
    // is volatile to make each poll read memory again. Before the file is mapped the count is 0.
    double Count() const { return m_count ? double(*m_count) : 0; }

    Run Go(bool fastest)
    {
        Run r;
        const fs::path countPath = m_dir / "pictures.count";
        // A count file left by the previous run would already hold a number above 0 and would be
        // taken for this run's first picture.
        fs::remove(countPath);
        const double t0 = NowS();
        const pid_t pid = Spawn({(m_dir / "player" / "VelkorPlayer").string()},
                                {{"DISPLAY", m_display},
                                 {"QT_QPA_PLATFORM", "xcb"},
                                 {"VELKOR_CARD_IMAGES", (m_dir / "card.img").string()},
                                 {"VELKOR_PICTURE_COUNTER", countPath.string()},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"XDG_RUNTIME_DIR", (m_dir / "runtime").string()}},
                                (m_dir / "player.log").string());
        // The first picture: the count reaches 1 (polled every millisecond).
        while (NowS() - t0 < 30 && !Exited(pid)) {
            // The player creates the file some time after its start, so mapping is tried again on
            // each round until it works.
            if (!m_count) Map(countPath);
            if (Count() >= 1) break;
            SleepS(0.001);
        }
        // The loop also ends on the 30 s limit and when the player exits, so the count decides
        // whether a picture was really shown.
        if (Count() < 1) {
            std::fprintf(stderr, "the player showed no picture (see %s)\n", (m_dir / "player.log").c_str());
            Kill(pid);
            Unmap();
            return r;
        }
        r.firstPictureMs = 1000.0 * (NowS() - t0);
        // The same pause as in the mpv run, so that both resident sets are read at the same age
        // after the first picture.
        SleepS(1.5);
        r.pausedRssMiB = StatusMiB(pid, "VmRSS");
        int x = 0, y = 0;
        // The clicks need screen coordinates, while the button positions are relative to the
        // window. The search comes after the first picture and the memory reading, so it does not
        // touch those figures.
        if (!WindowOrigin(pid, &x, &y)) {
            std::fprintf(stderr, "the player's window was not found\n");
            Kill(pid);
            Unmap();
            return r;
        }
        Click(x + kPlayX, y + kPlayY);
        if (fastest) {
            // Four presses of Fast bring the player to its fastest speed; the short pauses let it
            // take each click by itself. The second after them keeps the change of speed out of
            // the measured part.
            for (int k = 0; k < 4; ++k) {
                SleepS(0.15);
                Click(x + kFastX, y + kFastY);
            }
            SleepS(1.0);
            const Sample a = Take(pid);
            SleepUntil(a.t + m_opt.fastS);
            r.part[2] = Between(a, Take(pid));
        } else {
            // Both later times are counted from the first sample, so a late wake-up does not shift
            // the end. The middle sample closes the first part and opens the steady one, leaving
            // no gap: with the default 40 s each part has 20 s.
            const Sample a = Take(pid);
            SleepUntil(a.t + kFirstPartS);
            const Sample b = Take(pid);
            SleepUntil(a.t + m_opt.normalS);
            const Sample c = Take(pid);
            r.part[0] = Between(a, b);
            r.part[1] = Between(b, c);
        }
        // The peak covers the whole life of the process, its start included, and has to be read
        // before the process is killed because its /proc entry goes with it.
        r.peakRssMiB = StatusMiB(pid, "VmHWM");
        // The picture shown while paused already counts, so more than two are asked for as a sign
        // that playing really went on.
        r.ok = Count() > 2;
        Kill(pid);
        Unmap();
        return r;
    }

    // Reads time, CPU and count directly after one another, so the three belong to nearly the same
    // moment.
    Sample Take(pid_t pid) const { return Sample{NowS(), CpuS(pid), Count()}; }

    void Map(const fs::path& path)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return;
        struct stat st {};
        // The file may exist before it has its full length, and reading a mapped page beyond the
        // end of a file raises SIGBUS. Until eight bytes are there nothing is mapped and the
        // caller tries again.
        if (fstat(fd, &st) == 0 && st.st_size >= 8) {
            void* area = mmap(nullptr, 8, PROT_READ, MAP_SHARED, fd, 0);
            if (area != MAP_FAILED) m_count = static_cast<volatile uint64_t*>(area);
        }
        // The mapping stays valid after the descriptor is closed.
        close(fd);
    }

    void Unmap()
    {
        if (m_count) munmap(const_cast<uint64_t*>(m_count), 8);
        // Go maps a file only while this is null, so without the reset the next run would go on
        // using the old mapping.
        m_count = nullptr;
    }

    bool WindowOrigin(pid_t pid, int* x, int* y) const
    {
        const std::string env = "DISPLAY=" + m_display + " ";
        // The window may not be visible to the search at once; 50 rounds with 0.1 s between them
        // give it at least five seconds.
        for (int tries = 0; tries < 50; ++tries) {
            std::istringstream ids(
                Output(env + "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
            std::string id;
            while (ids >> id) {
                const std::string geo = Output(env + "xdotool getwindowgeometry --shell " + id);
                int w = 0;
                std::sscanf(geo.c_str() + geo.find("WIDTH=") + 6, "%d", &w);
                if (w < 600) continue;  // the main window, not a tool window
                std::sscanf(geo.c_str() + geo.find("X=") + 2, "%d", x);
                std::sscanf(geo.c_str() + geo.find("Y=") + 2, "%d", y);
                return true;
            }
            SleepS(0.1);
        }
        return false;
    }

    void Click(int x, int y) const
    {
        // Moving and clicking are one command, so the pointer is in place when the button goes
        // down. The call returns when xdotool has finished. A failure is reported here and the run
        // goes on.
        const std::string c =
            "DISPLAY=" + m_display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        if (std::system(c.c_str()) != 0) std::fprintf(stderr, "xdotool failed: %s\n", c.c_str());
    }

    const Options& m_opt;
    fs::path m_dir;
    std::string m_display;
    volatile uint64_t* m_count = nullptr;
};

// ------------------------------------------------------------------- mpv

class MpvRunner {
public:
    MpvRunner(const Options& opt, const fs::path& dir, const std::string& display)
        : m_opt(opt), m_dir(dir), m_display(display)
    {
    }

    Run Normal() { return Go(false); }
    Run Fastest() { return Go(true); }

private:
    Run Go(bool fastest)
    {
        Run r;
        const fs::path socketPath = m_dir / "mpv.socket";
        const fs::path statsPath = m_dir / "mpv-stats.txt";
        // What the previous run left is removed, so that Connect and FlipTimes meet only the
        // socket and the statistics of this run.
        fs::remove(socketPath);
        fs::remove(statsPath);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return r;
        const double t0 = NowS();
        // mpv starts paused, as the player does. The time stamps and the raised message level
        // provide the first-picture line that the reader looks for, and the statistics file
        // provides the picture times.
        const pid_t pid = Spawn({m_opt.mpv, "--no-config", "--vo=x11", "--ao=null", "--pause", "--geometry=640x360",
                                 "--msg-time", "--msg-level=cplayer=v", "--input-ipc-server=" + socketPath.string(),
                                 "--dump-stats=" + statsPath.string(), (m_dir / "frames.avi").string()},
                                {{"DISPLAY", m_display}}, (m_dir / "mpv.log").string(), pipeFds[1]);
        // The parent must give up its own copy of the write end. Otherwise the reader would never
        // see the end of the output and join would wait for ever.
        close(pipeFds[1]);
        // mpv's output: the arrival of its first-picture line on this clock,
        // and that line's own time on mpv's clock.
        std::atomic<double> firstAt{0};
        std::atomic<double> firstMpvS{0};
        // The thread reads on after the first picture until mpv ends, because a full pipe would
        // block mpv in the middle of the measurement. The waiting loop below looks at firstAt
        // alone; firstMpvS is set slightly later and is used only after the join.
        std::thread reader([&] {
            FILE* in = fdopen(pipeFds[0], "r");
            char line[1024];
            while (in && fgets(line, sizeof line, in)) {
                // The message comes after each restart of playback, so only the first one is
                // taken.
                if (firstAt == 0 && std::strstr(line, "first video frame after restart shown")) {
                    firstAt = NowS();
                    double s = 0;
                    std::sscanf(line, "[%lf]", &s);
                    firstMpvS = s;
                }
            }
            if (in) fclose(in);
        });
        while (firstAt == 0 && NowS() - t0 < 30 && !Exited(pid)) SleepS(0.001);
        if (firstAt == 0) {
            std::fprintf(stderr, "mpv showed no picture\n");
            // Ending mpv first closes the pipe, which is what lets the join return.
            Kill(pid);
            reader.join();
            return r;
        }
        r.firstPictureMs = 1000.0 * (firstAt - t0);
        SleepS(1.5);
        r.pausedRssMiB = StatusMiB(pid, "VmRSS");
        const int ipc = Connect(socketPath);
        std::vector<Sample> samples;
        if (fastest) {
            // The speed is set while still paused, so no picture is played at normal speed. One
            // second is then left out, as in the player's run.
            Send(ipc, R"({"command":["set_property","speed",5]})");
            Send(ipc, R"({"command":["set_property","pause",false]})");
            SleepS(1.0);
            samples.push_back(Take(pid));
            SleepUntil(samples[0].t + m_opt.fastS);
            samples.push_back(Take(pid));
        } else {
            // The samples hold time and CPU for now; their picture counts are filled in after mpv
            // has ended.
            Send(ipc, R"({"command":["set_property","pause",false]})");
            samples.push_back(Take(pid));
            SleepUntil(samples[0].t + kFirstPartS);
            samples.push_back(Take(pid));
            SleepUntil(samples[0].t + m_opt.normalS);
            samples.push_back(Take(pid));
        }
        r.peakRssMiB = StatusMiB(pid, "VmHWM");
        // Quit, so that the statistics reach the file, then count the
        // pictures between the sample times.
        Send(ipc, R"({"command":["quit"]})");
        // Gives mpv up to about three seconds to write its file. After that it is killed.
        for (int k = 0; k < 300 && !Exited(pid); ++k) SleepS(0.01);
        if (ipc >= 0) close(ipc);
        Kill(pid);
        reader.join();
        // The offset turns mpv's clock into this one. If the line stamped 0.40 s arrived at
        // 1000.50 s, the offset is 1000.10 s.
        const std::vector<double> flips = FlipTimes(statsPath, firstAt - firstMpvS);
        // Counts the flips at or before the sample, which needs the times sorted. With flips at
        // 1.0, 1.1 and 1.2 s a sample at 1.1 s gets 2; the difference of two samples is then the
        // pictures shown between them.
        for (Sample& s : samples)
            s.pictures = double(std::upper_bound(flips.begin(), flips.end(), s.t) - flips.begin());
        if (fastest) {
            r.part[2] = Between(samples[0], samples[1]);
        } else {
            r.part[0] = Between(samples[0], samples[1]);
            r.part[1] = Between(samples[1], samples[2]);
        }
        r.ok = !flips.empty();
        return r;
    }

    static Sample Take(pid_t pid) { return Sample{NowS(), CpuS(pid), 0}; }

    // The "video-flip" ends of the statistics file, on this clock: the file
    // counts microseconds from 10 s before mpv's message clock.
    static std::vector<double> FlipTimes(const fs::path& path, double offsetS)
    {
        std::vector<double> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            // A flip is logged at its beginning and its end; taking the ends counts each picture
            // once, when it was done.
            if (line.find(" end video-flip") == std::string::npos) continue;
            // A line at 10400000 is 0.4 s on mpv's message clock and, with an offset of 1000.10 s,
            // 1000.50 s on this one.
            out.push_back(offsetS + (std::atof(line.c_str()) - 10e6) / 1e6);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static int Connect(const fs::path& path)
    {
        // mpv may not listen yet, so up to 100 tries are made, 20 ms apart. Each uses a new
        // socket, since the state of one after a failed connect is not defined by POSIX. The
        // result -1 is accepted by Send, which then does nothing.
        for (int tries = 0; tries < 100; ++tries) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
            close(fd);
            SleepS(0.02);
        }
        std::fprintf(stderr, "cannot reach mpv's socket\n");
        return -1;
    }

    static void Send(int fd, const std::string& json)
    {
        if (fd < 0) return;
        // mpv takes one JSON command per line, so the newline is what completes it.
        const std::string line = json + "\n";
        if (write(fd, line.data(), line.size()) != ssize_t(line.size())) std::fprintf(stderr, "mpv command lost\n");
    }

    const Options& m_opt;
    fs::path m_dir;
    std::string m_display;
};

// -------------------------------------------------------------- set-up

bool ParseOptions(int argc, char** argv, Options* o)
{
    // An option whose value is missing matches no branch that needs one and ends in the usage
    // text. Text that is no number reads as 0 and is raised to the minimum, so "--pairs x" means
    // one pair.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--pairs" && more) {
            o->pairs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--normal" && more) {
            // At least 25 s, so that the steady part after the first 20 s is five seconds or
            // longer.
            o->normalS = std::max(kFirstPartS + 5, std::atof(argv[++i]));
        } else if (a == "--fast" && more) {
            o->fastS = std::max(2.0, std::atof(argv[++i]));
        } else if (a == "--player" && more) {
            o->player = argv[++i];
        } else if (a == "--mpv" && more) {
            o->mpv = argv[++i];
        } else if (a == "--dir" && more) {
            o->dir = argv[++i];
        } else if (a == "--keep") {
            o->keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--pairs N] [--normal S] [--fast S] [--player PATH] [--mpv PATH] [--dir DIR] "
                         "[--keep]\n",
                         argv[0]);
            return false;
        }
    }
    if (o->player.empty()) {
        // Beside this program's build folder: build/bench -> build/src/app.
        o->player =
            (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "app" / "VelkorPlayer").string();
    }
    return true;
}

// The card image (kFiles recordings of kSecondsPerFile) and the same frames
// as one AVI file.
bool MakeRecording(const fs::path& dir)
{
    BenchFrames frames(kWidth, kHeight, kPictures, kMinFrameBytes, kMaxFrameBytes);
    if (!frames.Ok()) return false;
    RecordingSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.fps = kFps;
    spec.seconds = kSecondsPerFile;
    // 900 frames per file, which both divisions below share out without a remainder: 90 and 60.
    const uint32_t framesPerFile = kSecondsPerFile * kFps;
    spec.gps = RecordingFileBuilder::Track(framesPerFile / 10, 10);
    spec.gsensor = RecordingFileBuilder::Samples(framesPerFile / 15, 15);
    RecordingCardBuilder card;
    for (int f = 0; f < kFiles; ++f) {
        const int index = card.AddRecording(spec);
        if (index < 0) return false;
        // The writer gives offsets within one recording; adding the entry's address places them in
        // the card image.
        const uint64_t base = static_cast<uint64_t>(card.Card().EntryAddress(index));
        // The second recording goes on at frame 900 and second 30, so the two together carry the
        // run of frames that the AVI file gets in one piece from 0.
        if (!BenchRecording::Write(spec, frames, f * framesPerFile, f * kSecondsPerFile, true,
                                   [&](uint64_t off, const void* data, size_t n) {
                                       card.Card().WriteAt(base + off, data, n);
                                       return true;
                                   }))
            return false;
        // Moves the start time on by 30 s, so the next recording follows this one without a gap.
        RecordingCardBuilder::AddSeconds(spec.startTime, kSecondsPerFile);
    }
    if (!card.Save((dir / "card.img").string())) return false;
    RecordingSpec whole = spec;
    whole.seconds = kFiles * kSecondsPerFile;
    // The AVI file gets pictures and sound only; the position and sensor data are left out.
    whole.gps.clear();
    whole.gsensor.clear();
    const int fd = open((dir / "frames.avi").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) return false;
    const uint64_t end =
        BenchRecording::Write(whole, frames, 0, 0, false, [&](uint64_t off, const void* data, size_t n) {
            // Writes at the offset that is asked for, without relying on a file position. A short
            // write counts as a failure, and a result of 0 from the writer is the failure that is
            // returned.
            return pwrite(fd, data, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
        });
    close(fd);
    return end != 0;
}

// A private Xvfb display (1280 x 1024, 24 bits); its number, or -1.
int StartXvfb(pid_t* pid)
{
    // Tries the numbers 150 to 199 and passes over those with a lock file or a socket, which
    // belong to another display. A server that ends early, for example because the number was
    // taken meanwhile, leads on to the next one.
    for (int n = 150; n < 200; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        *pid = Spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                     "/dev/null");
        for (int k = 0; k < 100; ++k) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                // The socket shows that the server is coming up; a little more time is left before
                // the first client.
                SleepS(0.3);
                return n;
            }
            if (Exited(*pid)) break;
            SleepS(0.1);
        }
        // A server that gave no socket in about ten seconds is ended before the next number is
        // tried, so -1 leaves none behind.
        Kill(*pid);
    }
    return -1;
}

void PrintRun(const char* who, const char* speed, int pair, const Run& r)
{
    std::printf("  pair %d %-6s %-7s first picture %6.0f ms, paused RSS %5.1f MiB, peak %5.1f MiB", pair, who, speed,
                r.firstPictureMs, r.pausedRssMiB, r.peakRssMiB);
    for (int k = 0; k < 3; ++k) {
        const Part& p = r.part[k];
        // A normal run fills the first two parts and a fastest run only the third, so the other
        // parts are left out of the line.
        if (p.seconds <= 0) continue;
        static const char* const kNames[3] = {"0-20 s", "steady", "fastest"};
        std::printf("; %s %.1f ms CPU/s, %.2f ms/picture, %.1f pictures/s", kNames[k], p.CpuPerSecondMs(),
                    p.CpuPerPictureMs(), p.PicturesPerSecond());
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

// Returns 0 when all targets are met and 3 when one is missed. A wrong option or an absent program
// gives 2; a failure in making the recording, starting the display or running a program gives 1.
int main(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) return 2;
    if (!fs::exists(opt.player)) {
        std::fprintf(stderr, "no player at %s (build the target VelkorPlayer, or give --player)\n", opt.player.c_str());
        return 2;
    }
    const fs::path dir = opt.dir.empty() ? fs::temp_directory_path() / ("velkor-winbench-" + std::to_string(getpid()))
                                         : fs::path(opt.dir);
    // Takes the errors of the file calls below, which would otherwise throw.
    std::error_code ec;
    fs::create_directories(dir / "player", ec);
    fs::create_directories(dir / "runtime", ec);
    // The XDG rules ask that the runtime directory be open to its owner alone.
    fs::permissions(dir / "runtime", fs::perms::owner_all, ec);
    // The player runs from a copy of its own, so that its settings file
    // (beside the program) is a fresh one: no map or window at start but the
    // defaults.
    const fs::path built = fs::path(opt.player).parent_path();
    fs::copy_file(opt.player, dir / "player" / "VelkorPlayer", fs::copy_options::overwrite_existing, ec);
    fs::copy_file(built / "libvelkor_mapweb.so", dir / "player" / "libvelkor_mapweb.so",
                  fs::copy_options::overwrite_existing, ec);
    // With --dir the folder may come from an earlier benchmark whose player saved its settings
    // there.
    fs::remove(dir / "player" / "Default_Folder.ini", ec);

    // The version line is also the test that mpv can be started at all.
    const std::string mpvVersion = Output(opt.mpv + " --version 2>/dev/null | head -1");
    if (mpvVersion.empty()) {
        std::fprintf(stderr, "no mpv at %s (apt-get install mpv, or give --mpv)\n", opt.mpv.c_str());
        return 2;
    }
    std::printf("WindowBenchmark: %s against %s\n", opt.player.c_str(), mpvVersion.c_str());
    std::printf("making the recording: %d x %d s, %d fps, %dx%d MJPEG with IMA ADPCM sound ...\n", kFiles,
                kSecondsPerFile, kFps, kWidth, kHeight);
    std::fflush(stdout);
    if (!MakeRecording(dir)) {
        std::fprintf(stderr, "cannot make the recording in %s\n", dir.c_str());
        return 1;
    }
    pid_t xvfb = 0;
    const int display = StartXvfb(&xvfb);
    if (display < 0) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    const std::string displayName = ":" + std::to_string(display);
    std::printf("display %s; %d pairs, normal speed %.0f s (first %.0f s and steady), fastest %.0f s\n",
                displayName.c_str(), opt.pairs, opt.normalS, kFirstPartS, opt.fastS);
    std::fflush(stdout);

    PlayerRunner player(opt, dir, displayName);
    MpvRunner mpv(opt, dir, displayName);
    std::vector<Run> pn, pf, mn, mf;
    for (int pair = 1; pair <= opt.pairs; ++pair) {
        // Taking turns: odd pairs start with mpv, even ones with the player.
        const bool mpvFirst = pair % 2 == 1;
        for (int speed = 0; speed < 2; ++speed) {
            for (int k = 0; k < 2; ++k) {
                // In pair 1 mpvFirst is true, so k = 0 is mpv and k = 1 the player. In pair 2 it
                // is false and the two change places. This spreads any slow drift of the machine
                // over both programs.
                const bool isMpv = (k == 0) == mpvFirst;
                Run r = isMpv ? (speed ? mpv.Fastest() : mpv.Normal()) : (speed ? player.Fastest() : player.Normal());
                PrintRun(isMpv ? "mpv" : "player", speed ? "fastest" : "normal", pair, r);
                // One failed run ends the benchmark, because the lists are compared by index and a
                // gap would pair the wrong runs. The working folder stays, so the log named in the
                // message can be read.
                if (!r.ok) {
                    Stop(xvfb);
                    return 1;
                }
                (isMpv ? (speed ? mf : mn) : (speed ? pf : pn)).push_back(r);
            }
        }
    }
    Stop(xvfb);

    // Per pair ratios, then their medians.
    auto ratios = [&](const std::vector<Run>& a, const std::vector<Run>& b,
                      const std::function<double(const Run&)>& f) {
        // The median of the ratios need not equal the ratio of the medians. Player values 110,
        // 120, 300 against 100, 120, 150 give ratios 1.1, 1.0 and 2.0 and so 1.1, while the
        // medians 120 and 120 would give 1.0. Comparing within a pair takes out what both runs had
        // in common.
        std::vector<double> out;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(f(b[i]) > 0 ? f(a[i]) / f(b[i]) : 0);
        return Median(out);
    };
    auto median = [](const std::vector<Run>& v, const std::function<double(const Run&)>& f) {
        std::vector<double> out;
        for (const Run& r : v) out.push_back(f(r));
        return Median(out);
    };
    // The part number is captured by value, since the returned function is used after this call
    // has ended.
    auto cpuS = [](int k) { return [k](const Run& r) { return r.part[k].CpuPerSecondMs(); }; };
    auto cpuP = [](int k) { return [k](const Run& r) { return r.part[k].CpuPerPictureMs(); }; };
    auto pps = [](int k) { return [k](const Run& r) { return r.part[k].PicturesPerSecond(); }; };
    const auto first = [](const Run& r) { return r.firstPictureMs; };
    const auto firstLess = [](const Run& r) { return r.firstPictureMs - kPlayerFixedWaitsMs; };
    const auto paused = [](const Run& r) { return r.pausedRssMiB; };
    const auto peak = [](const Run& r) { return r.peakRssMiB; };

    std::printf("\nmedians (player / mpv, ratio = median of the pairs' ratios):\n");
    const char* const names[3] = {"normal, first 20 s", "normal, steady", "fastest"};
    for (int k = 0; k < 3; ++k) {
        // Parts 0 and 1 exist only in the normal runs and part 2 only in the fastest ones.
        const auto& p = k < 2 ? pn : pf;
        const auto& m = k < 2 ? mn : mf;
        std::printf("  %-19s CPU %6.1f / %6.1f ms per second (%.2f), %5.2f / %5.2f ms per picture (%.2f), %6.1f / "
                    "%6.1f pictures per second (%.3f)\n",
                    names[k], median(p, cpuS(k)), median(m, cpuS(k)), ratios(p, m, cpuS(k)), median(p, cpuP(k)),
                    median(m, cpuP(k)), ratios(p, m, cpuP(k)), median(p, pps(k)), median(m, pps(k)),
                    ratios(p, m, pps(k)));
    }
    // The first picture and the paused memory are measured before the speed is chosen, so the runs
    // of both speeds are used together: six per program for three pairs. Both lists are joined in
    // the same order, which keeps the pairing by index.
    std::vector<Run> pAll = pn, mAll = mn;
    pAll.insert(pAll.end(), pf.begin(), pf.end());
    mAll.insert(mAll.end(), mf.begin(), mf.end());
    // Done here and not by the ratios helper, which applies one function to both sides, whereas
    // the fixed waits come off the player's time alone. A player at 700 ms against mpv at 400 ms
    // gives (700 - 300) / 400 = 1.0.
    std::vector<double> firstRatios;
    for (size_t i = 0; i < pAll.size() && i < mAll.size(); ++i)
        firstRatios.push_back(firstLess(pAll[i]) / first(mAll[i]));
    const double firstRatio = Median(firstRatios);
    std::printf("  start to first picture %.0f / %.0f ms; less the player's fixed waits (%.0f ms) %.0f ms (%.2f)\n",
                median(pAll, first), median(mAll, first), kPlayerFixedWaitsMs, median(pAll, firstLess), firstRatio);
    const double pausedRatio = ratios(pAll, mAll, paused);
    std::printf("  resident set paused, map closed %.1f / %.1f MiB (%.2f); peak playing %.1f / %.1f MiB (+%.1f MiB)\n",
                median(pAll, paused), median(mAll, paused), pausedRatio, median(pAll, peak), median(mAll, peak),
                median(pAll, peak) - median(mAll, peak));

    // Normal speed is judged by CPU per second and the fastest by CPU per shown picture, since
    // dropping pictures would lower the first figure without any less work for each one. The
    // picture rate has a target of its own.
    const double n20 = ratios(pn, mn, cpuS(0)), nSteady = ratios(pn, mn, cpuS(1)), fast = ratios(pf, mf, cpuP(2));
    const double fastPictures = ratios(pf, mf, pps(2));
    // A difference of medians in MiB, not a ratio, so the target is a fixed allowance above mpv.
    const double peakMore = median(pAll, peak) - median(mAll, peak);
    // The limit stands twice in each entry, in the text and in the comparison, and both have to be
    // changed together.
    struct Target {
        const char* text;
        double value;
        bool met;
    };
    const Target targets[] = {
        {"normal speed, first 20 s: CPU per second / mpv's <= 1.10", n20, n20 <= 1.10},
        {"normal speed, steady: CPU per second / mpv's <= 1.05", nSteady, nSteady <= 1.05},
        {"fastest: CPU per shown picture / mpv's <= 1.10", fast, fast <= 1.10},
        {"fastest: pictures per second / mpv's within 0.98..1.02", fastPictures,
         fastPictures >= 0.98 && fastPictures <= 1.02},
        {"start to first picture less the fixed waits / mpv's <= 1.20", firstRatio, firstRatio <= 1.20},
        {"resident set paused, map closed / mpv's <= 1.5", pausedRatio, pausedRatio <= 1.5},
        {"peak resident set playing - mpv's <= 110 MiB", peakMore, peakMore <= 110},
    };
    bool all = true;
    std::printf("\ntargets:\n");
    for (const Target& t : targets) {
        std::printf("  %-62s %7.2f  %s\n", t.text, t.value, t.met ? "met" : "MISSED");
        // The loop does not stop at a miss, so the whole table is printed.
        all = all && t.met;
    }
    if (!opt.keep) fs::remove_all(dir, ec);
    return all ? 0 : 3;
}
