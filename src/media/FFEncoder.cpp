/*
 * Encodes pictures one at a time into a buffer of the caller. Init and Open prepare the context,
 * EncodeVideo lends the caller's planes to m_frame, sends it and fetches one packet, and Close
 * puts the members back to their starting state. m_lastPts carries the last time used from one
 * picture to the next, so that times keep rising until Close.
 */
#include "media/FFEncoder.h"

#include "media/FFCodec.h"
#include "media/FFContext.h"

#include <cstring>

FFEncoder::~FFEncoder() { Close(); }

AVCodecContext* FFEncoder::Init(AVCodecID id)
{
    Close();
    m_ctx = FFNewContext(avcodec_find_encoder(id), &m_codec);
    return m_ctx;
}

int FFEncoder::Open()
{
    if (m_codec == nullptr || m_ctx == nullptr) {
        return -1;
    }
    if (!m_open) {
        // Done before the open, because a video encoder needs a time base to open.
        if (m_ctx->time_base.num <= 0 || m_ctx->time_base.den <= 0) {
            m_ctx->time_base = AVRational{1, 25};
        }
        if (avcodec_open2(m_ctx, m_codec, nullptr) < 0) {
            return -1;
        }
        m_open = true;
    }
    if (m_frame == nullptr) {
        m_frame = av_frame_alloc();
    }
    if (m_packet == nullptr) {
        m_packet = av_packet_alloc();
    }
    return (m_frame != nullptr && m_packet != nullptr) ? 0 : -1;
}

int FFEncoder::EncodeVideo(const AVFrame* pict, uint8_t* buf, int bufSize)
{
    if (!m_open || m_frame == nullptr || m_packet == nullptr || pict == nullptr || buf == nullptr || bufSize < 0 ||
        pict->data[0] == nullptr) {
        return -1;
    }
    // A width or height of 0 and a format of -1 count as unset and pass unchecked. A larger
    // picture passes too; only the context's size is encoded, from the top left.
    if ((pict->width > 0 && pict->width < m_ctx->width) || (pict->height > 0 && pict->height < m_ctx->height) ||
        (pict->format >= 0 && FFCodec::PlainFormat(pict->format) != FFCodec::PlainFormat(m_ctx->pix_fmt))) {
        return -1;
    }
    av_frame_unref(m_frame);
    for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) {
        m_frame->data[p] = pict->data[p];
        m_frame->linesize[p] = pict->linesize[p];
    }
    m_frame->width = m_ctx->width;
    m_frame->height = m_ctx->height;
    m_frame->format = m_ctx->pix_fmt;
    m_frame->pict_type = pict->pict_type;
    m_frame->quality = pict->quality;
    // With a fixed quantiser the encoder takes the quality from the frame, so 0 falls back to the
    // context's.
    if (m_frame->quality == 0 && (m_ctx->flags & AV_CODEC_FLAG_QSCALE)) {
        m_frame->quality = m_ctx->global_quality;
    }
    // The encoder refuses a time that does not move forward.
    int64_t pts = pict->pts;
    // After a time of 7, a picture stamped 5 or 7 goes out as 8; one without a time leaves
    // m_lastPts alone.
    if (pts != AV_NOPTS_VALUE && m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts) {
        pts = m_lastPts + 1;
    }
    m_frame->pts = pts;
    if (pts != AV_NOPTS_VALUE) {
        m_lastPts = pts;
    }

    int result = -1;
    if (avcodec_send_frame(m_ctx, m_frame) >= 0 && avcodec_receive_packet(m_ctx, m_packet) >= 0) {
        if (m_packet->size <= bufSize) {
            std::memcpy(buf, m_packet->data, size_t(m_packet->size));
            result = m_packet->size;
        }
        av_packet_unref(m_packet);
    }
    // The frame only borrowed the caller's planes.
    for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) {
        m_frame->data[p] = nullptr;
        m_frame->linesize[p] = 0;
    }
    return result;
}

void FFEncoder::Close()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
    m_codec = nullptr;
    m_open = false;
    m_lastPts = AV_NOPTS_VALUE;
}
