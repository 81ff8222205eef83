// The benchmark's bare decode loop: the same MJPEG frames decoded and scaled
// as the engine's play thread does it (one decoding thread, full-range
// input, bicubic to BGRA), with nothing else around it, either back to back
// or paced at a given rate with sleeps to absolute deadlines. It tells what
// the machine charges for work done in short bursts between sleeps, which
// the engine at a given speed cannot avoid and ffmpeg's back-to-back run
// never pays. Runs on a thread of its own so that its CPU clock counts only
// the loop; the frames are the caller's and are only read.
#pragma once

#include <cstdint>

class BenchFrames;

class BenchBareDecode {
public:
    BenchBareDecode(const BenchFrames& frames, int outWidth, int outHeight);

    // Decodes and scales count frames (pictures 0, 1, ... in order), one every
    // intervalNs (0: back to back). Returns the loop's CPU milliseconds per
    // frame, or 0 when the decoder or scaler could not be made.
    double Run(uint32_t count, int64_t intervalNs) const;

private:
    double RunOnThisThread(uint32_t count, int64_t intervalNs) const;

    const BenchFrames& m_frames;
    int m_outWidth;
    int m_outHeight;
};
