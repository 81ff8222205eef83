// Lays out a recording for the playback benchmark: the recorder's file head
// and side areas as RecordingFileBuilder writes them, with a movie list of
// camera-like frames (BenchFrames) and one IMA ADPCM chunk per second whose
// first sample marks the second it belongs to, then the idx1 index.
#pragma once

#include <cstdint>
#include <functional>

#include "app/samplecard/RecordingFileBuilder.h"

class BenchFrames;

class BenchRecording {
public:
    // Receives the recording's bytes: (file offset, data, count).
    using Sink = std::function<bool(uint64_t, const void*, size_t)>;

    // The first PCM sample of the chunk of global second g, and back (-1
    // when the value is no marker).
    static int16_t Marker(uint32_t second) { return static_cast<int16_t>(1000 + 400 * static_cast<int>(second)); }
    static int SecondOfMarker(int16_t sample);

    // Writes the recording of spec (its frame rate, seconds and picture size;
    // its header fields and side data) with pictures frames.Frame(firstFrame
    // + n) and audio chunks marked firstSecond + s. Answers the number of
    // bytes up to the end of the index (0 on a failed write); with sideAreas
    // the side areas at the end of the 128 MiB file are written as well.
    static uint64_t Write(const RecordingSpec& spec, const BenchFrames& frames, uint32_t firstFrame,
                          uint32_t firstSecond, bool sideAreas, const Sink& sink);
};
