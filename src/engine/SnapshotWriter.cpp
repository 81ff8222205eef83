/*
 * Saves one frame as a JPEG in two rounds, so that a failure in the harder second round still
 * leaves a picture on disk. Write crops the drawing surface, has EncodeRegionJpeg compress the
 * crop and puts it in place; after that, each failure returns kScreenCopy. The second round either
 * stores the recorded bytes without decoding them, or takes them through one MjpegReencoder: set
 * up, decode, stamp and double field frames, cut a half if asked, encode. The functions share no
 * state; everything passes through arguments and locals.
 */
#include "engine/SnapshotWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/CVideoCtx.h"
#include "engine/MjpegReencoder.h"
#include "media/ExifJpegWriter.h"
#include "media/TitleOverlay.h"
#include "platform/ReplacingFile.h"
#include "platform/Trace.h"

namespace {

// Draws the local date and time twice, at x 420 and 1140. These are 720 apart, so in a picture
// 1440 wide both halves carry the text at the same spot, and a half cut out later still has its
// date. cy is the height before doubling: for 240 the text goes to y 223.
bool StampSnapshot(AVFrame* pic, uint64_t seconds, int cy)
{
    const time_t t = time_t(seconds);
    // localtime_r fills this local struct; plain localtime would share one static buffer between
    // the play thread and the UI thread, which can both take snapshots.
    struct tm local {};
    if (!localtime_r(&t, &local)) return false;
    char text[64];
    if (std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local) == 0) return false;
    // Luma comes first, then two chroma values; 128 is neutral chroma, so only brightness differs
    // between the two colours.
    static const uint8_t kWhite[3] = {255, 128, 128};
    static const uint8_t kBlack[3] = {0, 128, 128};
    for (int x : {420, 1140}) {
        COverlayController* c = nullptr;
        if (!TitleOverlay_Create(&c)) return false;
        TitleOverlay_SetFormat(c, pic->linesize[0], cy, 16, 6);
        TitleOverlay_SetText(c, text, kWhite, x, cy - 17, 1, kBlack, 0);
        TitleOverlay_RenderFrameAndRelease(c, pic, 0);
    }
    return true;
}

}  // namespace

std::string SnapshotWriter::FileNameFor(const std::string& path)
{
    // Only the part after the last slash is tested, so "x.jpg/a" becomes "x.jpg/a.jpg". "a.JPG"
    // stays as it is, while a bare ".jpg" becomes ".jpg.jpg".
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const bool jpg = name.size() > 4 &&
                     std::equal(name.end() - 4, name.end(), ".jpg", [&](char a, char b) { return lower(a) == b; });
    return jpg ? path : path + ".jpg";
}

bool SnapshotWriter::ReplaceFile(const std::string& path, const uint8_t* data, size_t size, int* error)
{
    return ReplacingFile::WriteBytes(path, data, size, error);
}

bool SnapshotWriter::EncodeRegionJpeg(const velkor::Surface& surface, int x0, int y0, int width, int height,
                                      std::vector<uint8_t>* out)
{
    // The encoder's 4:2:0 format halves the chroma in both directions, hence even sizes only. out
    // is left untouched on every failure.
    if (width <= 0 || height <= 0 || (width & 1) || (height & 1)) return false;
    // Zero-filled, so the pixels skipped below for lying outside the surface come out black.
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        const int sy = y0 + y;
        if (sy < 0 || sy >= surface.Height()) continue;
        for (int x = 0; x < width; ++x) {
            const int sx = x0 + x;
            if (sx < 0 || sx >= surface.Width()) continue;
            const uint32_t v = surface.PixelRgb(sx, sy);
            uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
        }
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Starts as null because the cleanup at the end runs on every path from here; the four free
    // calls accept null.
    SwsContext* sws = nullptr;
    bool ok = false;
    if (ctx && frame && pkt) {
        ctx->width = width;
        ctx->height = height;
        ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
        ctx->time_base = AVRational{1, 25};
        // The QSCALE flag makes the encoder take its quality from the frame instead of a bit rate,
        // and equal qmin and qmax pin it at 2.
        ctx->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
        ctx->qmin = ctx->qmax = 2;
        ctx->global_quality = FF_QP2LAMBDA * 2;
        frame->format = AV_PIX_FMT_YUVJ420P;
        frame->width = width;
        frame->height = height;
        sws = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr,
                             nullptr, nullptr);
        if (sws && avcodec_open2(ctx, codec, nullptr) == 0 && av_frame_get_buffer(frame, 32) == 0) {
            const uint8_t* src[1] = {rgb.data()};
            const int stride[1] = {width * 3};
            sws_scale(sws, src, stride, 0, height, frame->data, frame->linesize);
            frame->quality = ctx->global_quality;
            frame->pts = 0;
            // MJPEG codes each picture by itself, so one frame yields its packet at once, with no
            // flush.
            if (avcodec_send_frame(ctx, frame) == 0 && avcodec_receive_packet(ctx, pkt) == 0) {
                out->assign(pkt->data, pkt->data + pkt->size);
                ok = true;
            }
        }
    }
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

SnapshotWriter::Result SnapshotWriter::Write(const velkor::Surface* surface, const _frame_t& frame,
                                             const std::string& path, int cx, int cy, const View& view,
                                             std::string* outName, int* outError)
{
    if (outError) *outError = 0;
    if (!surface || cx <= 0 || cy <= 0) return kNothing;
    const bool fields = IsFieldFrame(cx, cy);
    const int mode = view.channelMode;
    // Converted to int so that the centring below can go negative instead of wrapping: a 1280 wide
    // picture with cx 1440 gives sx -80, and the crop gets 80 black columns at the left.
    const int pw = int(view.pictureWidth), ph = int(view.pictureHeight);

    // 1. The picture on the surface.
    int w, h, sx, sy;
    if (mode == 1 || mode == 2) {
        w = cx / 2;
        h = cy;
        sx = mode == 1 ? (pw - cx) / 2 : cx / 2;
        sy = (ph - cy) / 2;
    } else if (fields) {
        w = 1440;
        h = 2 * cy;
        sx = (pw - 1440) / 2;
        sy = (ph - cy) / 2;
    } else {
        w = cx;
        h = cy;
        sx = (pw - cx) / 2;
        sy = (ph - cy) / 2;
    }
    const std::string name = FileNameFor(path);
    // Set before anything is written, so the caller can name the file even when the first write
    // fails; the early return above leaves it unset.
    if (outName) *outName = name;
    std::vector<uint8_t> screen;
    // Clearing the lowest bit rounds an odd size down, 721 to 720, to meet the encoder's rule.
    if (!EncodeRegionJpeg(*surface, sx, sy, w & ~1, h & ~1, &screen)) return kNothing;
    if (!ReplaceFile(name, screen.data(), screen.size(), outError)) return kNothing;

    // 2. The recorded frame.
    const bool exif = frame.gps_state == GPS_STATE_NONE || frame.gps_state == GPS_STATE_VALID;
    if (mode == 0 && !fields) {
        bool ok;
        if (exif)
            ok = WriteExifJpeg(frame, name.c_str()) == 0;
        else
            ok = ReplacingFile::Write(name,
                                      [&](const std::string& tmp) { return SaveJPEG(frame.fdata, frame.fsize, tmp); });
        return ok ? kRecordedFrame : kScreenCopy;
    }
    // Mode 0 gets here only with a field frame, hence the fixed 1440. A field frame of 1440x240
    // gives 1440x480 whole, or 720x480 for one half.
    const int outW = mode == 0 ? 1440 : cx / 2;
    const int outH = fields ? 2 * cy : cy;
    MjpegReencoder re;
    switch (re.Setup(outW, outH, 1)) {
    case MjpegReencoder::SetupResult::Ok:
        break;
    case MjpegReencoder::SetupResult::DecoderInit:
        VTRACE("ZTCtrl::OnSnapShoting Init FFDecoder Failed \n");
        return kScreenCopy;
    case MjpegReencoder::SetupResult::DecoderOpen:
        VTRACE("ZTCtrl::OnSnapShoting Open FFDecoder Failed \n");
        return kScreenCopy;
    case MjpegReencoder::SetupResult::EncoderInit:
        VTRACE("ZTCtrl::OnSnapShoting Init FFEncoder Failed \n");
        return kScreenCopy;
    case MjpegReencoder::SetupResult::EncoderOpen:
        VTRACE("ZTCtrl::OnSnapShoting Open FFEncoder Failed \n");
        return kScreenCopy;
    }
    AVFrame* pic = re.Decode(frame.fdata, frame.fsize);
    if (!pic) {
        VTRACE("ZTCtrl::OnSnapShoting - ffcodec.DecodeVideo failed \n");
        return kScreenCopy;
    }
    if (fields) {
        // Stamped before scaling, so the text is stretched along with the picture. The result is
        // not checked: a frame without its date is still saved.
        StampSnapshot(pic, frame.ftime, cy);
        pic = re.ScaleToDoubleHeight(pic);
        if (!pic) {
            VTRACE("CVideoCtx: buffer malloc failed!\n");
            return kScreenCopy;
        }
    }
    if (mode == 1 || mode == 2) pic = re.Half(pic, mode == 1 ? 0 : pic->width / 2);
    std::vector<uint8_t> encoded;
    // A null picture from Half becomes -1 and so takes the same exit as a failed encode.
    const int n = pic ? re.Encode(pic, 0, encoded) : -1;
    if (n <= 20) {
        // Nothing usable came out: the screen copy stays.
        VTRACE("ZTCtrl::OnSnapShoting - ffcodec.EncodeVideo failed \n");
        return kScreenCopy;
    }
    bool ok;
    if (exif) {
        // A shallow copy: the other fields still describe the recorded frame while the data points
        // into encoded, which must outlive the write. The caller's frame is not changed.
        _frame_t copy = frame;
        copy.fdata = encoded.data();
        copy.fsize = uint32_t(n);
        ok = WriteExifJpeg(copy, name.c_str()) == 0;
    } else {
        ok = ReplaceFile(name, encoded.data(), size_t(n));
    }
    return ok ? kRecordedFrame : kScreenCopy;
}
