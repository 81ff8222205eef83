// Decoder half of the FFmpeg codec wrapper: codec, context, the decoded
// frame, the crop picture and the input packet.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

class FFCodec;

class FFDecoder {
public:
    FFDecoder() = default;
    ~FFDecoder();
    FFDecoder(const FFDecoder&) = delete;
    FFDecoder& operator=(const FFDecoder&) = delete;

    // Frees a previous decoder, finds the decoder of id and allocates its
    // context (one decoding thread). Answers the context, which the caller
    // may set up before Open, or null when there is no such decoder.
    AVCodecContext* Init(AVCodecID id);
    // Opens the context; -1 without a codec or when opening fails, else 0.
    int Open();
    // Frees the context, the frames and the packet.
    void Close();

    AVCodecContext* Context() const { return m_ctx; }
    bool IsOpen() const { return m_open; }

private:
    friend class FFCodec;

    const AVCodec* m_codec = nullptr;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;    // the decoded frame
    AVFrame* m_picture = nullptr;  // crop view into m_frame (or another picture)
    AVPacket* m_packet = nullptr;  // input packet over the caller's data
    bool m_open = false;
};
