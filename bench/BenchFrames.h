// Camera-like MJPEG pictures for the playback benchmark: two side-by-side
// scenes of gradients with sensor noise, encoded by FFmpeg's MJPEG encoder
// in yuvj422p. The noise level of each picture is chosen so that the
// encoded sizes spread over a given range, as the recorder's frames do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BenchFrames {
public:
    // count distinct pictures of width x height whose sizes aim at values
    // spread evenly over [minBytes, maxBytes] (in a shuffled order).
    BenchFrames(int width, int height, int count, uint32_t minBytes, uint32_t maxBytes);

    bool Ok() const { return !m_frames.empty(); }
    size_t Count() const { return m_frames.size(); }
    // Picture n of a recording (the pictures repeat).
    const std::vector<uint8_t>& Frame(uint32_t n) const { return m_frames[n % m_frames.size()]; }

    uint32_t MinSize() const;
    uint32_t MaxSize() const;
    double MeanSize() const;

private:
    std::vector<uint8_t> Encode(int seed, double noise) const;

    int m_width;
    int m_height;
    std::vector<std::vector<uint8_t>> m_frames;
};
