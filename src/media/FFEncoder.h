// Encoder half of the FFmpeg codec wrapper: codec, context and the frame
// handed to the encoder.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

class FFEncoder {
public:
    FFEncoder() = default;
    ~FFEncoder();
    FFEncoder(const FFEncoder&) = delete;
    FFEncoder& operator=(const FFEncoder&) = delete;

    // Frees a previous encoder, finds the encoder of id and allocates its
    // context. Answers the context, which the caller sets up (size, pixel
    // format, qmin/qmax, flags, GOP, time base) before Open, or null.
    AVCodecContext* Init(AVCodecID id);
    // Opens the context (a time base of 0 becomes 1/25); -1 without a codec
    // or when opening fails, else 0.
    int Open();
    // Encodes one picture of the context's size and pixel layout (data and
    // linesize of pict; its pict_type, pts and quality are passed on) into
    // buf. Answers the number of bytes written, or -1 when the encoder is
    // not open, the picture is smaller than the context's size or of another
    // layout, encoding fails or the result does not fit in bufSize bytes.
    int EncodeVideo(const AVFrame* pict, uint8_t* buf, int bufSize);
    void Close();

    AVCodecContext* Context() const { return m_ctx; }
    bool IsOpen() const { return m_open; }

private:
    const AVCodec* m_codec = nullptr;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    bool m_open = false;
};
