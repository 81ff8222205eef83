// Bare decode and scale loop of the benchmark (see the header).
#include "BenchBareDecode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <cstring>
#include <thread>
#include <vector>

#include "BenchFrames.h"
#include "media/FFCodec.h"

namespace {

// The clock belongs to the calling thread, so a reading means something only as a difference from
// another one taken on the same thread.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

BenchBareDecode::BenchBareDecode(const BenchFrames& frames, int outWidth, int outHeight)
    : m_frames(frames), m_outWidth(outWidth), m_outHeight(outHeight)
{
}

double BenchBareDecode::Run(uint32_t count, int64_t intervalNs) const
{
    double result = 0;
    // The lambda writes result through a reference to this stack frame. The join has to come
    // before the return: it keeps the frame alive for the thread and makes the value visible here.
    std::thread t([&] { result = RunOnThisThread(count, intervalNs); });
    t.join();
    return result;
}

double BenchBareDecode::RunOnThisThread(uint32_t count, int64_t intervalNs) const
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx) return 0;
    // Decoder worker threads would spend CPU that this thread's clock does not see, so the
    // per-frame figure depends on this being 1.
    ctx->thread_count = 1;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> out(static_cast<size_t>(m_outWidth) * m_outHeight * 4);
    std::vector<uint8_t> input;
    double perFrame = 0;
    if (frame && packet && avcodec_open2(ctx, codec, nullptr) == 0) {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const double start = ThreadCpuMs();
        uint32_t done = 0;
        for (uint32_t n = 0; n < count; ++n) {
            const std::vector<uint8_t>& bytes = m_frames.Frame(n);
            // libavcodec may read past the end of a packet, so the picture is copied into a buffer
            // with zeroed padding behind it. The packet only points into input, which is reused
            // for the next picture.
            input.assign(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            std::memcpy(input.data(), bytes.data(), bytes.size());
            packet->data = input.data();
            packet->size = static_cast<int>(bytes.size());
            // A picture that does not decode is not counted in done, though the CPU spent on it
            // stays in the total.
            if (avcodec_send_packet(ctx, packet) < 0 || avcodec_receive_frame(ctx, frame) < 0) continue;
            // The source size and format are known only after the first decoded picture, so the
            // scaler is made then and kept. Later pictures must have the same size and format, as
            // those of one BenchFrames do.
            if (!sws) {
                bool fullRange = false;
                // The scaler takes the full-range formats by their plain names, the
                // range as a detail (as the engine sets it up).
                const AVPixelFormat src = FFCodec::PlainFormat(frame->format, &fullRange);
                sws = sws_getContext(frame->width, frame->height, src, m_outWidth, m_outHeight, AV_PIX_FMT_BGRA,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
                if (!sws) break;
                int *inv = nullptr, *table = nullptr;
                int srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
                // The current details are read first so that the source range alone changes; the
                // tables, the output range and the picture adjustments go back as they were.
                if (fullRange && sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0)
                    sws_setColorspaceDetails(sws, inv, 1, table, dstRange, b, c, s);
            }
            uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {m_outWidth * 4, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            av_frame_unref(frame);
            ++done;
            if (intervalNs > 0) {
                // Deadlines advance from the previous deadline, not from the present time, so one
                // late frame does not shift the rest; a deadline already past returns at once. The
                // carry keeps tv_nsec below a second: 999000000 + 8000000 becomes 7000000 in the
                // next second.
                next.tv_nsec += intervalNs;
                while (next.tv_nsec >= 1000000000) {
                    next.tv_nsec -= 1000000000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        }
        if (done) perFrame = (ThreadCpuMs() - start) / done;
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return perFrame;
}
