// FFmpeg codec wrapper: one decoder and one encoder, the input packet, the
// decoded frame and a crop view of a decoded picture.
//
//   FFCodec codec;
//   AVCodecContext* d = codec.dec.Init(AV_CODEC_ID_MJPEG);   // set up d, then
//   codec.dec.Open();
//   AVPacket* pkt = codec.GetPacket(); pkt->data = ...; pkt->size = ...;
//   AVFrame* f = codec.DecodeVideo();
//   AVFrame* half = codec.ConvertFrame(f, 0, f->width / 2);
//   codec.enc.Init(AV_CODEC_ID_MJPEG); ...; codec.enc.Open();
//   int n = codec.enc.EncodeVideo(half, buf, size);
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/FFDecoder.h"
#include "media/FFEncoder.h"

class FFCodec {
public:
    FFCodec() = default;
    ~FFCodec();  // encoder first, then decoder
    FFCodec(const FFCodec&) = delete;
    FFCodec& operator=(const FFCodec&) = delete;

    // FFmpeg codec of a frame record type (ft_mjpeg, ft_h264); AV_CODEC_ID_NONE
    // for any other type.
    static AVCodecID CodecIdOfFrameType(uint32_t ftype);
    // True for the planar 4:2:2 layouts (yuv422p, yuvj422p).
    static bool IsPlanar422(int format);
    // A full-range (J) format as its limited-range twin of the same plane
    // layout, with *fullRange (when given) telling whether it was one; any
    // other format as it is.
    static AVPixelFormat PlainFormat(int format, bool* fullRange = nullptr);

    // The input packet, which the caller points at the compressed data and
    // its size (the data stays the caller's). Null when it cannot be made.
    AVPacket* GetPacket();
    // Decodes the packet into the decoded frame. Answers the frame, valid
    // until the next DecodeVideo, or null when no picture results.
    AVFrame* DecodeVideo();
    // A view of src less top rows and left columns, pointing into src's
    // planes (no copy). Only planar 4:2:2 pictures (src's format, or the
    // decoder's when src has none); the left band must be even and both
    // bands inside the picture. Null otherwise. Valid while src is.
    AVFrame* ConvertFrame(const AVFrame* src, int top, int left);

    FFDecoder dec;
    FFEncoder enc;
};
