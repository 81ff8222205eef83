// Decode, stamp, scale and encode again one MJPEG picture, for the frames
// the save job and the snapshots do not copy as recorded: frames recorded as
// two fields (scaled to twice their height) and single channels cut from a
// side-by-side frame. Pictures are handled as planar 4:2:2 (yuvj422p).
#pragma once

#include <cstdint>
#include <vector>

#include "media/FFCodec.h"

struct SwsContext;

class MjpegReencoder {
public:
    MjpegReencoder() = default;
    ~MjpegReencoder();
    MjpegReencoder(const MjpegReencoder&) = delete;
    MjpegReencoder& operator=(const MjpegReencoder&) = delete;

    enum class SetupResult { Ok, DecoderInit, DecoderOpen, EncoderInit, EncoderOpen };
    // An MJPEG decoder and an MJPEG encoder of width x height at the fixed
    // quantiser q (bit-exact output, no encoder comment).
    SetupResult Setup(int width, int height, int q);

    // The decoded picture as yuvj422p, valid until the next call; null when
    // the data gives no picture.
    AVFrame* Decode(const uint8_t* data, uint32_t size);
    // The picture scaled to width x 2 height (bicubic); null on failure.
    AVFrame* ScaleToDoubleHeight(const AVFrame* picture);
    // A view of the half picture that starts at column left (even).
    AVFrame* Half(const AVFrame* picture, int left);
    // Encodes a picture of at least the encoder's size (intra, time pts)
    // into out; the size written or -1.
    int Encode(const AVFrame* picture, int64_t pts, std::vector<uint8_t>& out);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    AVFrame* Convert(const AVFrame* src, int width, int height, AVFrame*& dst, SwsContext*& sws);

    FFCodec m_codec;
    int m_width = 0;
    int m_height = 0;
    AVFrame* m_converted = nullptr;
    SwsContext* m_convertSws = nullptr;
    AVFrame* m_scaled = nullptr;
    SwsContext* m_scaleSws = nullptr;
    AVFrame* m_encodeFrame = nullptr;
};
