#include "BenchRecording.h"

#include <cstring>
#include <vector>

#include "BenchFrames.h"
#include "fixtures/ImaAdpcmTestEncoder.h"
#include "media/MediaBytes.h"

namespace {

constexpr uint64_t kMoviList = 500;
constexpr uint64_t kMoviData = 512;

void PutLE32(uint8_t* p, uint32_t v) { MediaPutLE32(p, v); }

}  // namespace

int BenchRecording::SecondOfMarker(int16_t sample) {
    const int v = sample - 1000;
    if (v < 0 || v % 400 != 0) return -1;
    return v / 400;
}

uint64_t BenchRecording::Write(const RecordingSpec& spec, const BenchFrames& frames, uint32_t firstFrame,
                               uint32_t firstSecond, bool sideAreas, const Sink& sink) {
    // The recorder's head and side areas as the test builder lays them out
    // (with its own small pictures, which are replaced here).
    const RecordingFile plain = RecordingFileBuilder::Build(spec);
    const uint32_t fps = spec.fps ? spec.fps : 1;
    const uint32_t total = spec.frames ? *spec.frames : fps * spec.seconds;
    const uint32_t seconds = (total + fps - 1) / fps;

    struct IndexEntry {
        uint32_t id, flags, offset, size;
    };
    std::vector<IndexEntry> index;
    uint64_t pos = kMoviData;
    ImaAdpcmTestEncoder enc;
    uint32_t frame = 0;
    uint8_t head[8];
    for (uint32_t sec = 0; sec < seconds; ++sec) {
        for (uint32_t i = 0; i < fps && frame < total; ++i, ++frame) {
            const std::vector<uint8_t>& jpeg = frames.Frame(firstFrame + frame);
            std::memcpy(head, "00dc", 4);
            PutLE32(head + 4, static_cast<uint32_t>(jpeg.size()));
            if (!sink(pos, head, 8) || !sink(pos + 8, jpeg.data(), jpeg.size())) return 0;
            index.push_back({MediaFourCC("00dc"), 0x10, static_cast<uint32_t>(pos - 508),
                             static_cast<uint32_t>(jpeg.size())});
            pos += 8 + jpeg.size();
        }
        if (spec.audio) {
            std::vector<int16_t> pcm =
                ImaAdpcmTestEncoder::SineSamples(spec.toneHz, spec.toneAmplitude, firstSecond + sec);
            pcm[0] = Marker(firstSecond + sec);
            const std::vector<uint8_t> sound = enc.Encode(pcm);
            std::memcpy(head, "01wb", 4);
            PutLE32(head + 4, static_cast<uint32_t>(sound.size()));
            if (!sink(pos, head, 8) || !sink(pos + 8, sound.data(), sound.size())) return 0;
            index.push_back(
                {MediaFourCC("01wb"), 0, static_cast<uint32_t>(pos - 508), static_cast<uint32_t>(sound.size())});
            pos += 8 + sound.size();
        }
    }
    const uint32_t moviSize = static_cast<uint32_t>(pos - (kMoviList + 8));

    std::vector<uint8_t> ix(8 + index.size() * 16);
    std::memcpy(ix.data(), "idx1", 4);
    PutLE32(ix.data() + 4, static_cast<uint32_t>(index.size() * 16));
    for (size_t i = 0; i < index.size(); ++i) {
        uint8_t* e = ix.data() + 8 + 16 * i;
        PutLE32(e, index[i].id);
        PutLE32(e + 4, index[i].flags);
        PutLE32(e + 8, index[i].offset);
        PutLE32(e + 12, index[i].size);
    }
    if (!sink(pos, ix.data(), ix.size())) return 0;
    pos += ix.size();

    // The head with the sizes of this movie list.
    std::vector<uint8_t> top = plain.bytes.Read(0, kMoviData);
    PutLE32(top.data() + 4, static_cast<uint32_t>(pos - 8));
    std::memcpy(top.data() + kMoviList, "LIST", 4);
    PutLE32(top.data() + kMoviList + 4, moviSize);
    std::memcpy(top.data() + kMoviList + 8, "movi", 4);
    if (!sink(0, top.data(), top.size())) return 0;

    if (sideAreas) {
        const std::vector<uint8_t> side = plain.bytes.Read(kIqAreaOffset, kRecordingFileSize - kIqAreaOffset);
        if (pos > kIqAreaOffset || !sink(kIqAreaOffset, side.data(), side.size())) return 0;
    }
    return pos;
}
