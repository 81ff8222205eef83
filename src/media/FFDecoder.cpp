/*
 * Takes a decoder through Init, Open and Close, in that order. Init closes first, so one object
 * can serve several codecs in turn. Open may be repeated: it opens the context once and allocates
 * whichever frames are still missing.
 */
#include "media/FFDecoder.h"

#include "media/FFContext.h"

FFDecoder::~FFDecoder() { Close(); }

AVCodecContext* FFDecoder::Init(AVCodecID id)
{
    Close();
    m_ctx = FFNewContext(avcodec_find_decoder(id), &m_codec);
    return m_ctx;
}

int FFDecoder::Open()
{
    if (m_codec == nullptr || m_ctx == nullptr) {
        return -1;
    }
    // Skipped when an earlier call opened the context but could not allocate a frame.
    if (!m_open) {
        if (avcodec_open2(m_ctx, m_codec, nullptr) < 0) {
            return -1;
        }
        m_open = true;
    }
    if (m_frame == nullptr) {
        m_frame = av_frame_alloc();
    }
    if (m_picture == nullptr) {
        m_picture = av_frame_alloc();
    }
    return (m_frame != nullptr && m_picture != nullptr) ? 0 : -1;
}

void FFDecoder::Close()
{
    // The packet points at caller data; drop the reference before freeing.
    if (m_packet != nullptr) {
        m_packet->data = nullptr;
        m_packet->size = 0;
        av_packet_free(&m_packet);
    }
    av_frame_free(&m_picture);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
    m_codec = nullptr;
    m_open = false;
}
