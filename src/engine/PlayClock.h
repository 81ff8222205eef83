// The arithmetic of the play loop and the reader: speed factors, due times,
// late-frame skips, the audio hold rule and the reader's skip rule.
#pragma once

#include <cstdint>

class PlayClock {
public:
    static constexpr int kSpeedCount = 9;
    static constexpr int kNormalSpeed = 4;
    // Longest single sleep of the play loop, so that Pause and Stop answer.
    static constexpr unsigned kMaxSleepMs = 100;

    // Index clamped to 0..8.
    static int ClampSpeed(int index);
    // Due-time factor: 5, 4, 3, 2, 1, 0.5, 0.33, 0.25, 0.2.
    static double Factor(int index);
    // The engine control's speed value of a speed index: 9, 8, 7, 6, 1, 2, 3, 4, 5.
    static int SpeedValue(int index);
    // Ring-limit multiplier: index - 3 above normal speed, else 1.
    static int RingK(int index);
    // Most descriptors one late take drops: 1 - trunc(-1 / factor).
    static int LateCap(int index);
    // Extra frames the reader skips per read: max(0, -1 - trunc(-1 / factor)).
    static int ExtraSkip(int index);
    // Frame rate at a speed: trunc(fps / factor), at least 1 (fps at least 1).
    static int EffectiveFps(int fps, int index);

    // Due time of a media time at a factor, in whole ns.
    static int64_t DueNs(uint64_t mediaTimeNs, double factor);
    // The media time a clock has reached after elapsed ns at a factor (0
    // before its start).
    static uint64_t MediaReachedNs(int64_t elapsedNs, double factor);
    // Time left until due (negative when late).
    static int64_t WaitNs(uint64_t mediaTimeNs, double factor, int64_t elapsedNs);
    // Descriptors the next take drops for a frame that is wait ns late:
    // -(wait / (duration x factor)), 0 when not late (duration at least 1 ns).
    static int LateSkip(int64_t waitNs, uint64_t durationNs, double factor);
    // Sleep before presenting: half the wait when it is more than 1 ms.
    static unsigned PresentSleepMs(int64_t waitNs);

    // Audio this far ahead of the clock is kept back.
    static bool AudioHeldBack(int64_t aheadNs, double factor);
    // How far ahead a chunk is, in ms of the sound (ms at normal speed).
    static int64_t AudioDelayMs(int64_t aheadNs, double factor);

    // The reader's skip rule from its mean read rate.
    struct ReaderSkip {
        int meanRate = 0;  // N after the corrections
        int perRead = 0;   // frames skipped before every read
        int everyN = 0;    // one frame skipped every everyN pushed frames
    };
    static ReaderSkip ReaderSkipRule(int historySum, int historyCount, int ringCount, int fps, int fpsEff);
};
