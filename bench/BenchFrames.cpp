/*
 * Builds the benchmark's pictures by first measuring how the encoded size of one picture grows
 * with noise, then reading that table backwards to find the noise that should give each wanted
 * size. The constructor does all the encoding through Encode, which paints a picture and
 * compresses it at a fixed quality. The list of pictures ends up either complete or empty, and the
 * empty list is the sign of failure. The size queries just scan the finished list.
 */
#include "BenchFrames.h"

#include <algorithm>
#include <cmath>
#include <numeric>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// A small deterministic generator (xorshift), so every run makes the same
// pictures.
struct Noise {
    uint32_t state;
    // A xorshift whose state is zero stays at zero, so the added constant keeps seed 0 from
    // starting there. The multiplication sets neighbouring seeds far apart.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    int Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low byte moves from 0..255 to -128..127, so a caller dividing by 128 gets noise from
        // -1 to just under 1.
        return static_cast<int>(state & 0xFF) - 128;
    }
};

// Clamping comes before the cast because converting a double outside the target's range is
// undefined. The fraction is cut off.
uint8_t Clip(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

BenchFrames::BenchFrames(int width, int height, int count, uint32_t minBytes, uint32_t maxBytes)
    : m_width(width), m_height(height)
{
    if (count < 1 || width < 16 || height < 16) return;
    // The size the encoder makes at a few noise levels, on one picture.
    std::vector<double> levels = {0, 2, 4, 6, 8, 11, 14, 18, 23, 29, 36, 44, 54, 66};
    std::vector<double> sizes;
    for (double level : levels) {
        const std::vector<uint8_t> f = Encode(0, level);
        if (f.empty()) return;
        sizes.push_back(static_cast<double>(f.size()));
    }
    // Interpolates between the two measured sizes around the target. If level 4 gave 50000 bytes
    // and level 6 gave 60000, a target of 55000 gives t = 0.5 and level 5. Targets outside the
    // table get the first or last level, and the floor of 1.0 prevents a division by zero when two
    // sizes are equal.
    auto levelFor = [&](double target) {
        if (target <= sizes.front()) return levels.front();
        for (size_t i = 1; i < sizes.size(); ++i) {
            if (target <= sizes[i]) {
                const double t = (target - sizes[i - 1]) / std::max(1.0, sizes[i] - sizes[i - 1]);
                return levels[i - 1] + t * (levels[i] - levels[i - 1]);
            }
        }
        return levels.back();
    };
    for (int i = 0; i < count; ++i) {
        // Targets in a scattered order so that neighbouring frames differ.
        const int k = (i * 37) % count;
        // k = 0 aims at minBytes and k = count - 1 at maxBytes. For 90 pictures from 60000 to
        // 150000 bytes, k = 37 aims at about 97416. A single picture aims at minBytes, which
        // avoids dividing by zero.
        const double target =
            minBytes + (count > 1 ? (static_cast<double>(maxBytes) - minBytes) * k / (count - 1) : 0.0);
        std::vector<uint8_t> f = Encode(i, levelFor(target));
        if (f.empty()) {
            m_frames.clear();
            return;
        }
        // BenchRecording lays chunks end to end without a pad byte, so an even length here keeps
        // the next chunk on the word boundary that RIFF wants.
        if (f.size() & 1) f.push_back(0);
        m_frames.push_back(std::move(f));
    }
}

std::vector<uint8_t> BenchFrames::Encode(int seed, double noise) const
{
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    if (ctx && frame && pkt) {
        ctx->width = m_width;
        ctx->height = m_height;
        // This format has full-range values and chroma planes of half width but full height, which
        // is why the chroma loop below runs on every row over m_width / 2 samples.
        ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
        ctx->time_base = AVRational{1, 30};
        // A fixed quantiser instead of a bit rate lets the size follow the noise; with rate
        // control the table of levels and sizes would not hold.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 3;
        ctx->thread_count = 1;
        frame->format = ctx->pix_fmt;
        frame->width = m_width;
        frame->height = m_height;
        frame->quality = ctx->global_quality;
        if (avcodec_open2(ctx, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
            // The sequence depends on the seed alone, so the trial encodings of picture 0 differ
            // in noise strength but not in noise pattern.
            Noise rng(static_cast<uint32_t>(seed) + 1);
            const int half = m_width / 2;
            const double phase = seed * 0.37;
            for (int y = 0; y < m_height; ++y) {
                uint8_t* row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
                const double fy = static_cast<double>(y) / m_height;
                for (int x = 0; x < m_width; ++x) {
                    double v;
                    if (x < half) {
                        // Camera 1: sky to road, with a soft horizon band.
                        const double fx = static_cast<double>(x) / half;
                        v = 200 - 150 * fy + 25 * std::sin(6.0 * fx + phase) +
                            30 * std::exp(-40 * (fy - 0.45) * (fy - 0.45));
                    } else {
                        // Camera 2: a darker cabin, lit from one side.
                        const double fx = static_cast<double>(x - half) / half;
                        v = 40 + 120 * fx * (1 - fy) + 20 * std::cos(5.0 * fy + phase);
                    }
                    row[x] = Clip(v + noise * rng.Next() / 128.0);
                }
                for (int p = 1; p < 3; ++p) {
                    uint8_t* c = frame->data[p] + static_cast<size_t>(y) * frame->linesize[p];
                    for (int x = 0; x < m_width / 2; ++x) {
                        const double fx = static_cast<double>(x) / (m_width / 2);
                        const double base = p == 1 ? 128 + 30 * (fx - 0.5) - 20 * fy : 128 - 25 * (fx - 0.5) + 15 * fy;
                        c[x] = Clip(base + noise * 0.35 * rng.Next() / 128.0);
                    }
                }
            }
            frame->pts = 0;
            // The null frame ends the stream and makes the encoder give up what it still holds, so
            // one receive call suffices. On failure out stays empty, which the constructor takes
            // as an error.
            if (avcodec_send_frame(ctx, frame) == 0 && avcodec_send_frame(ctx, nullptr) == 0 &&
                avcodec_receive_packet(ctx, pkt) == 0)
                out.assign(pkt->data, pkt->data + pkt->size);
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

uint32_t BenchFrames::MinSize() const
{
    size_t m = SIZE_MAX;
    for (const auto& f : m_frames) m = std::min(m, f.size());
    // An empty list would otherwise report SIZE_MAX cut to 32 bits.
    return m_frames.empty() ? 0 : static_cast<uint32_t>(m);
}

uint32_t BenchFrames::MaxSize() const
{
    size_t m = 0;
    for (const auto& f : m_frames) m = std::max(m, f.size());
    return static_cast<uint32_t>(m);
}

double BenchFrames::MeanSize() const
{
    if (m_frames.empty()) return 0;
    double s = 0;
    for (const auto& f : m_frames) s += static_cast<double>(f.size());
    return s / static_cast<double>(m_frames.size());
}
