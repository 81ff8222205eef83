/*
 * Decodes compressed packets and makes cropped views of pictures without copying them. The caller
 * fills the packet from GetPacket, DecodeVideo runs it through the decoder into one reused frame,
 * and ConvertFrame aims a second reused frame at its source's planes. A later call of either
 * method therefore replaces that method's earlier result.
 */
#include "media/FFCodec.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "media/FrameRecord.h"

FFCodec::~FFCodec()
{
    enc.Close();
    dec.Close();
}

AVCodecID FFCodec::CodecIdOfFrameType(uint32_t ftype)
{
    switch (ftype) {
    case ft_mjpeg:
        return AV_CODEC_ID_MJPEG;
    case ft_h264:
        return AV_CODEC_ID_H264;
    default:
        return AV_CODEC_ID_NONE;
    }
}

bool FFCodec::IsPlanar422(int format) { return format == AV_PIX_FMT_YUV422P || format == AV_PIX_FMT_YUVJ422P; }

AVPixelFormat FFCodec::PlainFormat(int format, bool* fullRange)
{
    AVPixelFormat plain;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        plain = AV_PIX_FMT_YUV420P;
        break;
    case AV_PIX_FMT_YUVJ422P:
        plain = AV_PIX_FMT_YUV422P;
        break;
    case AV_PIX_FMT_YUVJ444P:
        plain = AV_PIX_FMT_YUV444P;
        break;
    case AV_PIX_FMT_YUVJ440P:
        plain = AV_PIX_FMT_YUV440P;
        break;
    case AV_PIX_FMT_YUVJ411P:
        plain = AV_PIX_FMT_YUV411P;
        break;
    default:
        if (fullRange) *fullRange = false;
        return AVPixelFormat(format);
    }
    if (fullRange) *fullRange = true;
    return plain;
}

AVPacket* FFCodec::GetPacket()
{
    // Made on the first call and kept in the decoder object; after a failed allocation the next
    // call tries again.
    if (dec.m_packet == nullptr) {
        dec.m_packet = av_packet_alloc();
    }
    return dec.m_packet;
}

AVFrame* FFCodec::DecodeVideo()
{
    if (!dec.m_open || dec.m_frame == nullptr || dec.m_packet == nullptr || dec.m_packet->data == nullptr ||
        dec.m_packet->size <= 0) {
        return nullptr;
    }
    int rc = avcodec_send_packet(dec.m_ctx, dec.m_packet);
    if (rc == AVERROR(EAGAIN)) {
        // A picture is still waiting: take it out and offer the packet again.
        avcodec_receive_frame(dec.m_ctx, dec.m_frame);
        rc = avcodec_send_packet(dec.m_ctx, dec.m_packet);
    }
    if (rc < 0) {
        return nullptr;
    }
    // A packet can be accepted without yielding a picture, for instance while the codec waits for
    // more input.
    if (avcodec_receive_frame(dec.m_ctx, dec.m_frame) < 0) {
        return nullptr;
    }
    return dec.m_frame;
}

AVFrame* FFCodec::ConvertFrame(const AVFrame* src, int top, int left)
{
    if (src == nullptr || dec.m_picture == nullptr) {
        return nullptr;
    }
    int format = src->format;
    if (format < 0 && dec.m_ctx != nullptr) {
        format = dec.m_ctx->pix_fmt;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (desc == nullptr || !IsPlanar422(format)) {
        return nullptr;
    }
    const int cw = desc->log2_chroma_w;
    const int ch = desc->log2_chroma_h;
    // For 4:2:2 the chroma shift is 1 across and 0 down, so left = 3 is refused because it would
    // split a chroma pair, while an odd top passes.
    if (top < 0 || left < 0 || top >= src->height || left >= src->width || (left & ((1 << cw) - 1)) != 0 ||
        (top & ((1 << ch) - 1)) != 0) {
        return nullptr;
    }
    for (int p = 0; p < 3; ++p) {
        if (src->data[p] == nullptr || src->linesize[p] <= 0) {
            return nullptr;
        }
    }
    AVFrame* out = dec.m_picture;
    // Resets the previous view. Views get plain plane pointers and no buffer reference, so this
    // frees no picture, and src must outlive the view.
    av_frame_unref(out);
    out->format = format;
    out->width = src->width - left;
    out->height = src->height - top;
    // With a line size of 640, top 2 and left 320 start at byte 1600. The line size stays the
    // source's, since its rows remain that far apart.
    out->data[0] = src->data[0] + ptrdiff_t(top) * src->linesize[0] + left;
    out->linesize[0] = src->linesize[0];
    for (int p = 1; p < 3; ++p) {
        // The same crop with chroma rows of 320 bytes starts at 2 * 320 + 160 = 800.
        out->data[p] = src->data[p] + ptrdiff_t(top >> ch) * src->linesize[p] + (left >> cw);
        out->linesize[p] = src->linesize[p];
    }
    // The unref above set these back to defaults, so they are copied anew for each view.
    out->color_range = src->color_range;
    out->pict_type = src->pict_type;
    out->pts = src->pts;
    return out;
}
