/*
 * Streams a recording through the caller's sink: the movie chunks second by second from offset
 * 512, then the index, and last the head, whose sizes are known only by then. The sink must
 * therefore accept writes at any offset. A sink that answers false ends the writing with 0.
 */
#include "BenchRecording.h"

#include <array>
#include <vector>

#include "BenchFrames.h"
#include "common/LittleEndian.h"
#include "app/samplecard/ImaAdpcmTestEncoder.h"

namespace {

constexpr uint64_t kMoviList = 500;
constexpr uint64_t kMoviData = 512;

}  // namespace

// The inverse of Marker: 1000 is second 0 and 1800 is second 2, while 1801 is no marker. An
// int16_t holds markers up to second 79, which is 32600.
int BenchRecording::SecondOfMarker(int16_t sample)
{
    const int v = sample - 1000;
    if (v < 0 || v % 400 != 0) return -1;
    return v / 400;
}

uint64_t BenchRecording::Write(const RecordingSpec& spec, const BenchFrames& frames, uint32_t firstFrame,
                               uint32_t firstSecond, bool sideAreas, const Sink& sink)
{
    using B = RecordingFileBuilder;
    const uint32_t fps = spec.fps ? spec.fps : 1;
    const uint32_t total = spec.frames ? *spec.frames : fps * spec.seconds;
    // Rounds up, so 45 frames at 30 a second make two seconds, the last with 15 frames but a sound
    // chunk like the others.
    const uint32_t seconds = (total + fps - 1) / fps;

    std::vector<B::IndexEntry> index;
    uint64_t pos = kMoviData;
    // One chunk through the sink at pos, listed in the index.
    auto put = [&](const char(&id)[5], uint32_t flags, const std::vector<uint8_t>& data) {
        // Index offsets count from the list's type word at 508, so the first chunk, at 512, is
        // entered as 4.
        const std::array<uint8_t, 8> head = B::ChunkHeader(id, static_cast<uint32_t>(data.size()));
        if (!sink(pos, head.data(), head.size()) || !sink(pos + 8, data.data(), data.size())) return false;
        index.push_back(
            {LittleEndian::FourCC(id), flags, static_cast<uint32_t>(pos - 508), static_cast<uint32_t>(data.size())});
        pos += 8 + data.size();
        return true;
    };
    ImaAdpcmTestEncoder enc;
    uint32_t frame = 0;
    for (uint32_t sec = 0; sec < seconds; ++sec) {
        for (uint32_t i = 0; i < fps && frame < total; ++i, ++frame)
            if (!put("00dc", 0x10, frames.Frame(firstFrame + frame))) return 0;
        if (spec.audio) {
            std::vector<int16_t> pcm =
                ImaAdpcmTestEncoder::SineSamples(spec.toneHz, spec.toneAmplitude, firstSecond + sec);
            // Set before encoding. IMA ADPCM stores a block's first sample uncompressed, so the
            // exact value that SecondOfMarker needs survives.
            pcm[0] = Marker(firstSecond + sec);
            if (!put("01wb", 0, enc.Encode(pcm))) return 0;
        }
    }
    // The size covers everything after the list's eight-byte header, the type word included.
    const uint32_t moviSize = static_cast<uint32_t>(pos - (kMoviList + 8));

    const std::vector<uint8_t> ix = B::IndexChunk(index);
    if (!sink(pos, ix.data(), ix.size())) return 0;
    pos += ix.size();

    // The recorder's head as the test builder writes it, with the sizes of
    // this movie list.
    SparseBytes head;
    B::WriteHead(head, spec,
                 {static_cast<uint32_t>(pos - 8), spec.avihTotalFrames ? *spec.avihTotalFrames : total, fps, total,
                  seconds, moviSize});
    const std::vector<uint8_t> top = head.Read(0, kMoviData);
    if (!sink(0, top.data(), top.size())) return 0;

    if (sideAreas) {
        RecordingFile plain;
        B::WriteSideAreas(plain, spec);
        const std::vector<uint8_t> side = plain.bytes.Read(kIqAreaOffset, kRecordingFileSize - kIqAreaOffset);
        // The side areas have a fixed place, so a movie and index reaching beyond its start make
        // the write fail.
        if (pos > kIqAreaOffset || !sink(kIqAreaOffset, side.data(), side.size())) return 0;
    }
    return pos;
}
