/*
 * Checks both sides of FFCodec with MJPEG data made by MjpegFrames. Encoded bytes go in through
 * Decode() and come back as a frame; ConvertFrame() gives a cropped view of that frame, which the
 * encoder turns into bytes again. Either side has to be initialised and then opened before use,
 * and the two open helpers keep that order. Pictures from MakePicture() belong to the test, which
 * frees them, while frames returned by the codec are left to it.
 */
#include "media/FFCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "app/samplecard/MjpegFrames.h"
#include "media/FrameRecord.h"

namespace {

// The packet only points at the vector's bytes, so data has to stay alive and unchanged until
// DecodeVideo() returns. A nullptr result means either that there was no packet or that no picture
// came out.
AVFrame* Decode(FFCodec& codec, std::vector<uint8_t>& data)
{
    AVPacket* pkt = codec.GetPacket();
    if (pkt == nullptr) {
        return nullptr;
    }
    pkt->data = data.data();
    pkt->size = int(data.size());
    return codec.DecodeVideo();
}

bool OpenMjpegDecoder(FFCodec& codec)
{
    AVCodecContext* ctx = codec.dec.Init(FFCodec::CodecIdOfFrameType(ft_mjpeg));
    // The && keeps Open() from running when Init() gave no context.
    return ctx != nullptr && codec.dec.Open() == 0;
}

// The save job's encoder settings.
bool OpenMjpegEncoder(FFCodec& codec, int width, int height, int q)
{
    AVCodecContext* ctx = codec.enc.Init(AV_CODEC_ID_MJPEG);
    if (ctx == nullptr) {
        return false;
    }
    ctx->codec_type = AVMEDIA_TYPE_VIDEO;
    ctx->bit_rate = 0;
    ctx->bits_per_coded_sample = 24;
    ctx->width = width;
    ctx->height = height;
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    // Equal limits pin the quantiser to q, so the tests choose the quality by this one number (1
    // or 3 here).
    ctx->qmin = ctx->qmax = q;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->gop_size = 12;
    // One tick is 33333 microseconds, so about 30 ticks make a second.
    ctx->time_base = AVRational{33333, 1000000};
    ctx->global_quality = 32767;
    return codec.enc.Open() == 0;
}

// Each plane is walked with its own line size and only w samples per row count, so row padding
// doesn't affect the result. If every sample is off by 8, the mean square error is 64 and the
// result is 10 * log10(65025 / 64), about 30.1 dB.
double PlanePsnr(const uint8_t* a, int lsa, const uint8_t* b, int lsb, int w, int h)
{
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = double(a[y * lsa + x]) - double(b[y * lsb + x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(w) * h);
    // Identical planes would divide by zero, so they get a fixed high value instead.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A picture of its own buffer in the given format.
AVFrame* MakePicture(AVPixelFormat fmt, int w, int h)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    // Negating before and after the shift rounds up: for h = 5 and a shift of 1, -5 >> 1 is -3,
    // giving 3 rows. A plain 5 >> 1 would miss the last chroma row.
    const int chromaRows = -((-h) >> av_pix_fmt_desc_get(fmt)->log2_chroma_h);
    // A packed format such as YUYV422 has no second plane, so the loop ends after data[0].
    for (int p = 0; p < 3 && f->data[p]; ++p) {
        std::memset(f->data[p], 128, size_t(f->linesize[p]) * (p == 0 ? h : chromaRows));
    }
    return f;
}

}  // namespace

TEST(FFCodecTest, FrameTypesMapToNamedCodecs)
{
    EXPECT_EQ(FFCodec::CodecIdOfFrameType(ft_mjpeg), AV_CODEC_ID_MJPEG);
    EXPECT_EQ(FFCodec::CodecIdOfFrameType(ft_h264), AV_CODEC_ID_H264);
    EXPECT_EQ(FFCodec::CodecIdOfFrameType(ft_imaadpcm), AV_CODEC_ID_NONE);
    FFCodec codec;
    AVCodecContext* ctx = codec.dec.Init(FFCodec::CodecIdOfFrameType(ft_mjpeg));
    ASSERT_NE(ctx, nullptr);
    EXPECT_STREQ(ctx->codec->name, "mjpeg");
    EXPECT_EQ(codec.dec.Init(AV_CODEC_ID_NONE), nullptr);
}

TEST(FFCodecTest, FullRangeFormatsMapToTheirPlainTwins)
{
    const struct {
        int format;
        AVPixelFormat plain;
        bool fullRange;
    } cases[] = {
        {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P, true}, {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P, true},
        {AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P, true}, {AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P, true},
        {AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P, true}, {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P, false},
        {AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA, false},       {AV_PIX_FMT_NONE, AV_PIX_FMT_NONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the test.
        bool fullRange = !c.fullRange;
        EXPECT_EQ(FFCodec::PlainFormat(c.format, &fullRange), c.plain);
        EXPECT_EQ(fullRange, c.fullRange);
        EXPECT_EQ(FFCodec::PlainFormat(c.format), c.plain);
    }
}

TEST(FFCodecTest, OpenAndDecodeRefuseWithoutSetUp)
{
    FFCodec codec;
    EXPECT_EQ(codec.dec.Open(), -1);
    EXPECT_EQ(codec.enc.Open(), -1);
    EXPECT_EQ(codec.DecodeVideo(), nullptr);
    uint8_t buf[16];
    AVFrame* pict = MakePicture(AV_PIX_FMT_YUVJ422P, 16, 16);
    // The picture is valid, so the refusal comes from the encoder not being set up.
    EXPECT_EQ(codec.enc.EncodeVideo(pict, buf, sizeof buf), -1);
    av_frame_free(&pict);
}

TEST(FFCodecTest, DecodesFramesAndRefusesGarbage)
{
    FFCodec codec;
    ASSERT_TRUE(OpenMjpegDecoder(codec));
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) {
        // Each byte is the one before plus 37 modulo 256, so 0xFF is followed by 0x24. The JPEG
        // start marker FF D8 therefore occurs nowhere in the buffer.
        garbage[i] = uint8_t(i * 37 + 11);
    }
    EXPECT_EQ(Decode(codec, garbage), nullptr);

    std::vector<uint8_t> frame = MjpegFrames::Frame(1280, 480);
    ASSERT_FALSE(frame.empty());
    AVFrame* f = Decode(codec, frame);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 1280);
    EXPECT_EQ(f->height, 480);
    EXPECT_EQ(f->format, AV_PIX_FMT_YUVJ422P);
    // Rows may be padded, so the line size is only bounded from below.
    EXPECT_GE(f->linesize[0], 1280);

    // The recorder's form has no Huffman tables of its own.
    std::vector<uint8_t> recorder = MjpegFrames::RecorderFrame(1440, 240);
    f = Decode(codec, recorder);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 1440);
    EXPECT_EQ(f->height, 240);

    // A truncated frame yields no picture; the decoder keeps working.
    std::vector<uint8_t> cut(frame.begin(), frame.begin() + 100);
    EXPECT_EQ(Decode(codec, cut), nullptr);
    EXPECT_NE(Decode(codec, frame), nullptr);
}

TEST(FFCodecTest, ConvertFramePointsIntoThePlanes)
{
    FFCodec codec;
    ASSERT_TRUE(OpenMjpegDecoder(codec));
    std::vector<uint8_t> frame = MjpegFrames::Frame(1280, 480);
    AVFrame* f = Decode(codec, frame);
    ASSERT_NE(f, nullptr);

    AVFrame* half = codec.ConvertFrame(f, 0, 640);
    ASSERT_NE(half, nullptr);
    // The crop shares the decoded frame's memory. In 4:2:2 chroma has half the columns, so 640
    // luma columns are 320 bytes in U and V, and the unchanged line sizes still step from row to
    // row.
    EXPECT_EQ(half->data[0], f->data[0] + 640);
    EXPECT_EQ(half->data[1], f->data[1] + 320);
    EXPECT_EQ(half->data[2], f->data[2] + 320);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(half->linesize[p], f->linesize[p]);
    }
    EXPECT_EQ(half->width, 640);
    EXPECT_EQ(half->height, 480);

    half = codec.ConvertFrame(f, 10, 0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->data[0], f->data[0] + 10 * f->linesize[0]);
    // 4:2:2 keeps every chroma row, so the top offset is 10 rows in all planes, not 5. The height
    // left is 480 - 10 = 470.
    EXPECT_EQ(half->data[1], f->data[1] + 10 * f->linesize[1]);
    EXPECT_EQ(half->height, 470);

    struct Band {
        int top, left;
    };
    // 641 lies inside the picture but is odd, so half of it is no whole chroma column. 1280 and
    // 480 are the first values past the edge, where nothing would be left to show.
    for (Band b : {Band{0, 641}, Band{0, 1280}, Band{0, 2000}, Band{480, 0}, Band{-1, 0}, Band{0, -2}}) {
        EXPECT_EQ(codec.ConvertFrame(f, b.top, b.left), nullptr) << b.top << "," << b.left;
    }

    // Only planar 4:2:2: a 4:2:0 or packed picture would be addressed wrongly.
    for (AVPixelFormat fmt : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUV444P}) {
        AVFrame* other = MakePicture(fmt, 64, 32);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(codec.ConvertFrame(other, 0, 32), nullptr) << av_get_pix_fmt_name(fmt);
        av_frame_free(&other);
    }
    // Same size and offset as the refused pictures above, so the format alone makes the
    // difference.
    AVFrame* plain = MakePicture(AV_PIX_FMT_YUV422P, 64, 32);
    EXPECT_NE(codec.ConvertFrame(plain, 0, 32), nullptr);
    av_frame_free(&plain);
}

TEST(FFCodecTest, CropEncodeDecodeKeepsThePicture)
{
    FFCodec codec;
    ASSERT_TRUE(OpenMjpegDecoder(codec));
    std::vector<uint8_t> frame = MjpegFrames::Frame(1280, 480, 3);
    AVFrame* f = Decode(codec, frame);
    ASSERT_NE(f, nullptr);
    // The encoder is opened for 640 x 480, the size of one half of the 1280-wide frame. It sits in
    // the same codec as the decoder, whose frame f must stay valid through both encodes.
    ASSERT_TRUE(OpenMjpegEncoder(codec, 640, 480, 1));

    for (int left : {0, 640}) {
        AVFrame* half = codec.ConvertFrame(f, 0, left);
        ASSERT_NE(half, nullptr);
        half->pict_type = AV_PICTURE_TYPE_I;
        // The column doubles as a timestamp: 0, then 640, so it rises from one encode to the next.
        half->pts = left;
        std::vector<uint8_t> out(640 * 1440);
        const int n = codec.enc.EncodeVideo(half, out.data(), int(out.size()));
        ASSERT_GT(n, 0);
        out.resize(size_t(n));

        // A separate codec decodes the result, because half still points into the frame held by
        // the first one and is compared below.
        FFCodec check;
        ASSERT_TRUE(OpenMjpegDecoder(check));
        AVFrame* g = Decode(check, out);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->width, 640);
        ASSERT_EQ(g->height, 480);
        EXPECT_GT(PlanePsnr(half->data[0], half->linesize[0], g->data[0], g->linesize[0], 640, 480), 30.0);
        EXPECT_GT(PlanePsnr(half->data[1], half->linesize[1], g->data[1], g->linesize[1], 320, 480), 30.0);
        EXPECT_GT(PlanePsnr(half->data[2], half->linesize[2], g->data[2], g->linesize[2], 320, 480), 30.0);
    }
}

TEST(FFCodecTest, EncodeVideoChecksTheBufferAndThePicture)
{
    FFCodec codec;
    ASSERT_TRUE(OpenMjpegEncoder(codec, 320, 240, 3));
    AVFrame* pict = MakePicture(AV_PIX_FMT_YUVJ422P, 320, 240);
    ASSERT_NE(pict, nullptr);
    std::vector<uint8_t> buf(1 << 20);
    const int n = codec.enc.EncodeVideo(pict, buf.data(), int(buf.size()));
    ASSERT_GT(n, 0);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0xD8);

    // Exactly enough room works; one byte less fails and writes nothing.
    std::vector<uint8_t> exact(size_t(n) + 8, 0xA5);
    EXPECT_EQ(codec.enc.EncodeVideo(pict, exact.data(), n), n);
    EXPECT_EQ(exact[size_t(n)], 0xA5);
    std::vector<uint8_t> small(size_t(n), 0xA5);
    EXPECT_EQ(codec.enc.EncodeVideo(pict, small.data(), n - 1), -1);
    EXPECT_EQ(small[0], 0xA5);
    EXPECT_EQ(codec.enc.EncodeVideo(pict, small.data(), 0), -1);
    EXPECT_EQ(codec.enc.EncodeVideo(nullptr, buf.data(), int(buf.size())), -1);
    av_frame_free(&pict);

    // A picture smaller than the encoder's size or of another layout.
    AVFrame* narrow = MakePicture(AV_PIX_FMT_YUVJ422P, 160, 240);
    EXPECT_EQ(codec.enc.EncodeVideo(narrow, buf.data(), int(buf.size())), -1);
    av_frame_free(&narrow);
    // The size matches the encoder here, so only the 4:2:0 layout can cause the refusal.
    AVFrame* other = MakePicture(AV_PIX_FMT_YUV420P, 320, 240);
    EXPECT_EQ(codec.enc.EncodeVideo(other, buf.data(), int(buf.size())), -1);
    av_frame_free(&other);
}
