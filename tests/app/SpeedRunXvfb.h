// What the speed tests on the X display share: a card of short recordings
// with sound (a group of two 3 s files, a group of three 2 s files, at 30
// fps, and a damaged file last), the main window opened on it, the engine's
// reports to the window as they arrive, and runs that press Fast or Slow
// with real clicks (xdotool), 0.3 s apart, right after Play or during play.
// Each run checks the time to the end of the list against the recordings'
// length at the speeds pressed, when each group ends, that each file's last
// frames were shown, and the speed the window shows. Test thread.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MainWindowXvfbRig.h"
#include "app/logic/RecordingsPart.h"
#include "XInput.h"
#include "app/windows/EngineReportEvent.h"
#include "app/logic/MainIds.h"
#include "engine/EngineMessages.h"
#include "engine/PlayClock.h"
#include "engine/PlayCtrl.h"
#include "ui/widgets/CGridCtrl.h"

namespace speed_run_xvfb {

using namespace main_window_xvfb;

constexpr int kFps = 30;

// The card's files: list index, group (list row), frames.
struct CardFile {
    int group;
    int frames;
};
// A: two 3 s files; B: three 2 s files; then the damaged file, which does
// not play (no index, no frame count).
inline const std::vector<CardFile> kFiles = {{0, 90}, {0, 90}, {1, 60}, {1, 60}, {1, 60}};
constexpr int kDamagedIndex = 5;
// What a hand-over to the next file may add: the file closed, the next
// one's side data read and its first frame shown, from which its clock runs.
constexpr double kHandOverMs = 100;

// The engine's reports as the window receives them, with their times.
class ReportLog : public QObject {
public:
    struct Report {
        qint64 ms;
        uint32_t message;
        intptr_t value;
    };
    explicit ReportLog(const QElapsedTimer& clock) : m_clock(clock) {}
    std::vector<Report> reports;
    bool Ended() const
    {
        return std::any_of(reports.begin(), reports.end(), [](const Report& r) { return r.message == WM_PLAY_ENDED; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == EngineReportEvent::ReportType() || event->type() == EngineReportEvent::PlayNextType()) {
            const auto* report = static_cast<const EngineReportEvent*>(event);
            reports.push_back({m_clock.elapsed(), report->Message(), report->LParam()});
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
};

// One run: where play starts, when the presses begin after the Play click,
// which button and how often.
struct SpeedRun {
    const char* name;
    int firstFile;  // the file clicked in the grid before Play
    int startMs;    // first press this long after the Play click
    int button;     // MainCtl::Fast or MainCtl::Slow
    int presses;
};

// The runs of the test: each press pattern right after Play and during play.
// The slow runs start late in the list to keep the test short.
inline const std::vector<SpeedRun> kRuns = {
    {"Fast once right after Play", 0, 300, MainCtl::Fast, 1},
    {"Fast once during play", 0, 1500, MainCtl::Fast, 1},
    {"Fast twice right after Play", 0, 300, MainCtl::Fast, 2},
    {"Fast twice during play", 0, 1500, MainCtl::Fast, 2},
    {"Slow four times right after Play", 4, 300, MainCtl::Slow, 4},
    {"Slow four times during play", 3, 1000, MainCtl::Slow, 4},
};

// Playing from t0 at speeds that change at the given times (ms) to the
// given indexes: the wall time (ms after t0) at which it reaches a media
// time.
struct Timeline {
    qint64 t0 = 0;
    double startMedia = 0;  // the media time at t0 (ms)
    std::vector<qint64> at;
    std::vector<int> speeds;

    double RateAt(size_t k) const { return k == 0 ? 1.0 : 1.0 / PlayClock::Factor(speeds[k - 1]); }
    double WallMsFor(double mediaMs) const
    {
        double wall = 0, media = startMedia;
        qint64 from = t0;
        for (size_t k = 0; k <= at.size(); ++k) {
            const double rate = RateAt(k);
            if (k < at.size() && at[k] > from) {
                const double span = double(at[k] - from);
                if (media + span * rate >= mediaMs) return wall + (mediaMs - media) / rate;
                media += span * rate;
                wall += span;
                from = at[k];
            } else if (k == at.size()) {
                return wall + (mediaMs - media) / rate;
            }
        }
        return wall;
    }
};

class SpeedXvfb : public MainWindowXvfb {
protected:
    void MakeSpeedCard()
    {
        RecordingCardBuilder card;
        RecordingSpec spec;
        spec.fps = kFps;
        spec.seconds = 3;
        card.AddGroup(1, 2, spec);
        spec.group = 2;
        spec.seconds = 2;
        RecordingCardBuilder::AddSeconds(spec.startTime, 600);
        card.AddGroup(2, 3, spec);
        RecordingSpec damaged = spec;
        damaged.group = 3;
        damaged.writeIndex = false;  // never closed
        damaged.avihTotalFrames = 0;
        RecordingCardBuilder::AddSeconds(damaged.startTime, 600);
        card.AddRecording(damaged);
        ASSERT_TRUE(card.Save(CardPath().string()));
    }

    void OpenOnCard()
    {
        MakeSpeedCard();
        UseCard();
        Open();
        ASSERT_TRUE(WaitFor([&] { return window->Controller().Recordings().LastFileIndx() == kDamagedIndex; }, 15000))
            << "the card's files are not listed";
        clock.start();
        window->installEventFilter(&log);
    }

    // A real click on a file's cell of the grid: the player opens that file
    // and waits on its first frame.
    bool ClickFile(int file)
    {
        CGridCtrl* grid = window->FileGrid();
        const bool vertical = window->m_bGridVertical != 0;
        QRect cell;
        if (!grid->GetCellRect(vertical ? file + 1 : 1, vertical ? 1 : file + 1, &cell)) return false;
        if (!xinput::Click(grid->viewport()->mapToGlobal(cell.center()))) return false;
        return WaitFor([&] { return window->Controller().Recordings().CurFileIndx() == file + 1; }, 5000);
    }

    // Plays one run to the end of the list and checks it.
    void Run(const SpeedRun& run)
    {
        SCOPED_TRACE(run.name);
        MainController& c = window->Controller();
        ASSERT_EQ(c.Transport().Paused(), 1);
        ASSERT_TRUE(ClickFile(run.firstFile)) << "the grid does not open file " << run.firstFile;
        QTest::qWait(300);
        log.reports.clear();
        ASSERT_TRUE(ClickControl(*window, MainCtl::PausePlay));
        const qint64 playAt = clock.elapsed();
        ASSERT_EQ(c.Transport().Paused(), 0);
        // The presses: the pointer waits on the button; each press counts
        // from when the window took the click.
        QWidget* button = window->Control(run.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(xinput::MoveTo(button->mapToGlobal(button->rect().center())));
        Timeline line;
        const auto taken = QObject::connect(qobject_cast<QAbstractButton*>(button), &QAbstractButton::clicked, &log,
                                            [&] { line.at.push_back(clock.elapsed()); });
        int speed = 4;
        QTest::qWait(int(std::max<qint64>(0, playAt + run.startMs - clock.elapsed())));
        for (int i = 0; i < run.presses; ++i) {
            if (i > 0) QTest::qWait(int(std::max<qint64>(0, line.at.back() + 300 - clock.elapsed())));
            ASSERT_TRUE(xinput::Xdotool({QStringLiteral("click"), QStringLiteral("1")})) << "press " << i + 1;
            ASSERT_TRUE(WaitFor([&] { return int(line.at.size()) == i + 1; }, 5000)) << "press " << i + 1;
            speed += run.button == MainCtl::Fast ? 1 : -1;
            line.speeds.push_back(speed);
        }
        QObject::disconnect(taken);
        EXPECT_EQ(c.Transport().SpeedIndex(), speed) << "the window's speed after the presses";

        double mediaMs = 0;
        for (size_t f = run.firstFile; f < kFiles.size(); ++f) mediaMs += kFiles[f].frames * 1000.0 / kFps;
        const double quickest = line.WallMsFor(mediaMs);
        ASSERT_TRUE(WaitFor([&] { return log.Ended(); }, int(quickest * 2) + 10000)) << "the list did not end";
        QTest::qWait(200);
        Check(run, playAt, line, speed);
    }

    void Check(const SpeedRun& run, qint64 playAt, Timeline line, int speed)
    {
        // The clock starts at the first frame that playing shows (the open
        // showed frame 0; playing goes on from frame 1).
        auto first = std::find_if(log.reports.begin(), log.reports.end(), [&](const ReportLog::Report& r) {
            return r.message == WM_PLAY_POSITION && r.value > 0;
        });
        ASSERT_NE(first, log.reports.end());
        line.t0 = first->ms;
        line.startMedia = first->value * 1000.0 / kFps;
        qint64 gap = 0;
        for (size_t i = 1; i < log.reports.size(); ++i) gap = std::max(gap, log.reports[i].ms - log.reports[i - 1].ms);
        std::printf("longest gap between reports %lld ms\n", (long long)gap);
        std::printf("[%s] play clicked at %lld, first frame after %lld ms; presses at", run.name, (long long)playAt,
                    (long long)(first->ms - playAt));
        for (qint64 t : line.at) std::printf(" %lld", (long long)(t - line.t0));
        std::printf("\n");

        // Per file: when it became current and the frames shown meanwhile.
        struct Seen {
            qint64 from = -1;
            int lastShown = -1;
        };
        std::vector<Seen> seen(kDamagedIndex + 1);
        int current = run.firstFile;
        seen[current].from = line.t0;
        qint64 endMs = -1;
        for (const auto& r : log.reports) {
            if (r.message == WM_PLAY_ENDED) {
                endMs = r.ms;
                break;
            }
            // The damaged file shows nothing of its own: what comes after the
            // move to it is the frame of the file before that was on hand.
            if (r.message == WM_PLAY_NEXT && r.value >= 0 && r.value <= kDamagedIndex) {
                current = std::min(int(r.value), kDamagedIndex - 1);
                if (r.value == kDamagedIndex) seen[kDamagedIndex].from = r.ms;
                if (seen[current].from < 0) seen[current].from = r.ms;
            } else if (r.message == WM_PLAY_POSITION) {
                seen[current].lastShown = std::max(seen[current].lastShown, int(r.value));
            }
        }
        ASSERT_GE(endMs, 0);

        // After the last file the damaged one is skipped: the next-file opener
        // waits its delay before it finds no file after it.
        const double skipMs = PlayCtrl::kNextFileDelayMs;
        double media = 0;
        for (int f = run.firstFile; f < kDamagedIndex; ++f) {
            media += kFiles[f].frames * 1000.0 / kFps;
            const qint64 next = seen[f + 1].from;
            const double expected = line.WallMsFor(media) + (f - run.firstFile) * kHandOverMs;
            const qint64 took = next - line.t0;
            std::printf("  file %d: ends after %lld ms (expected %.0f), last frame shown %d of %d\n", f,
                        (long long)took, expected, seen[f].lastShown, kFiles[f].frames - 1);
            EXPECT_GE(next, 0) << "file " << f + 1 << " never became current";
            // Frames the reader and the play thread may leave out: when fast,
            // what the reader skips and a late take drops; when slow, a late
            // take's drop, except at the end of the list, where the last
            // frame on hand is always shown.
            const bool lastOfList = f + 1 == kDamagedIndex;
            const int leaveOut = speed > 4    ? PlayClock::LateCap(speed) + PlayClock::ExtraSkip(speed)
                                 : lastOfList ? 0
                                              : PlayClock::LateCap(speed);
            EXPECT_GE(seen[f].lastShown, kFiles[f].frames - 1 - leaveOut) << "file " << f << " ended early";
            const bool groupEnds = f + 1 == kDamagedIndex || kFiles[f + 1].group != kFiles[f].group;
            if (groupEnds) {
                EXPECT_GE(double(took), expected * 0.85) << "group of file " << f << " ended early";
            }
        }
        const double expectedEnd = line.WallMsFor(media) + (kDamagedIndex - 1 - run.firstFile) * kHandOverMs + skipMs;
        const qint64 tookEnd = endMs - line.t0;
        std::printf("  end of the list after %lld ms (expected %.0f)\n", (long long)tookEnd, expectedEnd);
        EXPECT_NEAR(double(tookEnd), expectedEnd, expectedEnd * 0.15) << "time to the end of the list";
        EXPECT_EQ(window->Controller().Transport().Paused(), 1) << "the window shows Play again";
    }

    QElapsedTimer clock;
    ReportLog log{clock};
};

// A bounded busy loop beside the test: one process that spins for at most
// the given time, killed when the test ends.
class BusyLoop {
public:
    explicit BusyLoop(int seconds)
    {
        m_process.start(QStringLiteral("timeout"), {QString::number(seconds), QStringLiteral("sh"),
                                                    QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        m_started = m_process.waitForStarted(5000);
    }
    ~BusyLoop()
    {
        // timeout passes the signal on to the loop.
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool Running() const { return m_started && m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    bool m_started = false;
};

}  // namespace speed_run_xvfb
