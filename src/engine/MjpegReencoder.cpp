/*
 * Decodes one JPEG picture at a time, brings it to 4:2:2 planes, optionally doubles its height or
 * takes a half, and encodes it as JPEG again. Setup must succeed before the other steps. Each step
 * returns null for a null picture and Encode turns that into -1, so a chain of calls needs only
 * one check at its end.
 */
#include "engine/MjpegReencoder.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

MjpegReencoder::~MjpegReencoder()
{
    av_frame_free(&m_converted);
    av_frame_free(&m_scaled);
    av_frame_free(&m_encodeFrame);
    sws_freeContext(m_convertSws);
    sws_freeContext(m_scaleSws);
}

MjpegReencoder::SetupResult MjpegReencoder::Setup(int width, int height, int q)
{
    AVCodecContext* d = m_codec.dec.Init(AV_CODEC_ID_MJPEG);
    if (!d) return SetupResult::DecoderInit;
    d->width = 0;
    d->height = 0;
    if (m_codec.dec.Open() != 0) return SetupResult::DecoderOpen;
    AVCodecContext* e = m_codec.enc.Init(AV_CODEC_ID_MJPEG);
    if (!e) return SetupResult::EncoderInit;
    // The fields must be set before Open, as libavcodec reads them when the encoder is opened.
    e->codec_type = AVMEDIA_TYPE_VIDEO;
    e->bit_rate = 0;
    e->bits_per_coded_sample = 24;
    e->width = width;
    e->height = height;
    e->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // Equal limits pin the quantizer to q, and global_quality gives the same value in lambda
    // units: q 3 becomes 118 * 3 = 354.
    e->qmin = q;
    e->qmax = q;
    e->pix_fmt = AV_PIX_FMT_YUVJ422P;
    e->gop_size = 12;
    e->time_base = AVRational{33333, 1000000};
    e->global_quality = FF_QP2LAMBDA * q;
    if (m_codec.enc.Open() != 0) return SetupResult::EncoderOpen;
    m_width = width;
    m_height = height;
    return SetupResult::Ok;
}

// dst and sws are the caller's cached members, rebuilt only when sizes or formats change. The
// result belongs to that cache, and the next call with it overwrites the picture.
AVFrame* MjpegReencoder::Convert(const AVFrame* src, int width, int height, AVFrame*& dst, SwsContext*& sws)
{
    if (!dst || dst->width != width || dst->height != height) {
        av_frame_free(&dst);
        dst = av_frame_alloc();
        if (!dst) return nullptr;
        dst->format = AV_PIX_FMT_YUVJ422P;
        dst->width = width;
        dst->height = height;
        if (av_frame_get_buffer(dst, 32) < 0) {
            av_frame_free(&dst);
            return nullptr;
        }
    }
    sws = sws_getCachedContext(sws, src->width, src->height, AVPixelFormat(src->format), width, height,
                               AV_PIX_FMT_YUVJ422P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) return nullptr;
    // If something still refers to the frame's buffer, this gives it a new one, so the earlier
    // picture is not overwritten.
    if (av_frame_make_writable(dst) < 0) return nullptr;
    sws_scale(sws, src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    return dst;
}

AVFrame* MjpegReencoder::Decode(const uint8_t* data, uint32_t size)
{
    AVPacket* pkt = m_codec.GetPacket();
    if (!pkt || !data || size == 0) return nullptr;
    pkt->data = const_cast<uint8_t*>(data);
    pkt->size = static_cast<int>(size);
    AVFrame* f = m_codec.DecodeVideo();
    if (!f) return nullptr;
    // Both formats share one plane layout and differ only in value range, so they pass without
    // conversion.
    if (f->format == AV_PIX_FMT_YUVJ422P || f->format == AV_PIX_FMT_YUV422P) return f;
    return Convert(f, f->width, f->height, m_converted, m_convertSws);
}

AVFrame* MjpegReencoder::ScaleToDoubleHeight(const AVFrame* picture)
{
    if (!picture) return nullptr;
    // Uses its own frame, because the source may be m_converted, which must stay intact while it
    // is read. 1440x240 becomes 1440x480.
    return Convert(picture, picture->width, picture->height * 2, m_scaled, m_scaleSws);
}

AVFrame* MjpegReencoder::Half(const AVFrame* picture, int left)
{
    if (!picture) return nullptr;
    return m_codec.ConvertFrame(picture, 0, left);
}

int MjpegReencoder::Encode(const AVFrame* picture, int64_t pts, std::vector<uint8_t>& out)
{
    if (!picture) return -1;
    if (!m_encodeFrame) m_encodeFrame = av_frame_alloc();
    if (!m_encodeFrame) return -1;
    av_frame_unref(m_encodeFrame);
    for (int p = 0; p < 3; ++p) {
        m_encodeFrame->data[p] = picture->data[p];
        m_encodeFrame->linesize[p] = picture->linesize[p];
    }
    m_encodeFrame->format = picture->format;
    m_encodeFrame->width = picture->width;
    m_encodeFrame->height = picture->height;
    m_encodeFrame->pict_type = AV_PICTURE_TYPE_I;
    m_encodeFrame->pts = pts;
    m_encodeFrame->quality = 0;
    // Sized from Setup's dimensions: 1280x480 gives 2523136 bytes. The vector only grows, so its
    // size is not the length of the encoded picture.
    const int room = m_width * m_height * 4 + 65536;
    if (out.size() < size_t(room)) out.resize(size_t(room));
    const int n = m_codec.enc.EncodeVideo(m_encodeFrame, out.data(), room);
    // The frame only borrowed the picture's planes.
    for (int p = 0; p < 3; ++p) m_encodeFrame->data[p] = nullptr;
    return n;
}
