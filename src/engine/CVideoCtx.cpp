/*
 * Decodes an H.264 or MJPEG frame, scales the picture into a drawing surface and blits it to the
 * window. ShowFrame leads: it picks the decoder, keeps the frame for repaints and calls
 * ProcMJPEGVop2, which decodes, prepares scaler and surface and converts the picture; the overlay
 * and the blit follow. These steps hand m_rcPicture, the scaled size and the surface size to each
 * other as members, so their order matters. ShowFrame, Repaint and ClearLastFrame share the
 * recursive lock m_cs. The two save functions at the end write JPEG bytes to disk and use none of
 * this state.
 */
#include "engine/CVideoCtx.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/BltPlacement.h"
#include "engine/EngineMessages.h"
#include "engine/GpsValEntry.h"
#include "media/FFCodec.h"
#include "media/FFContext.h"
#include "media/JpegSegments.h"
#include "media/TitleOverlay.h"
#include "platform/Trace.h"

namespace {

// The input buffer holds frames up to this size before it grows.
constexpr size_t kPacketBufferBytes = 512 * 1024;

// Any type other than ft_h264 is decoded as MJPEG.
AVCodecID CodecIdOf(uint32_t frameType) { return frameType == ft_h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MJPEG; }

}  // namespace

CVideoCtx::CVideoCtx(VideoOutputOwner* owner) : m_pOwner(owner) {}

CVideoCtx::~CVideoCtx()
{
    // The surface was created through this object, so it goes before ReleaseAll takes down the
    // display objects.
    m_dds.Release();
    ReleaseAll();
    FreeScaler();
    FreeDecoder();
}

// Works on a half-built decoder too, since null members are skipped or ignored. The pointers are
// null afterwards, which the tests of m_pCodecCtx elsewhere depend on.
void CVideoCtx::FreeDecoder()
{
    if (m_pPacket) av_packet_free(&m_pPacket);
    av_buffer_unref(&m_pPacketBuf);
    if (m_pFrame) av_frame_free(&m_pFrame);
    if (m_pCodecCtx) avcodec_free_context(&m_pCodecCtx);
}

void CVideoCtx::FreeScaler()
{
    if (m_pSws) sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_nSwsDstFormat = -1;
    // With this flag down, SetUpScaler builds a new scaler for the next picture.
    m_bHasPictureRecord = false;
}

bool CVideoCtx::Init_FFM_Codec(uint32_t frameType)
{
    FreeScaler();
    FreeDecoder();
    // Stored even when opening fails. ShowFrame tests m_pCodecCtx as well as the type, so the same
    // type is tried again with the next frame.
    m_nCodecId = frameType;
    const AVCodec* codec = avcodec_find_decoder(CodecIdOf(frameType));
    if (!codec) {
        VTRACE("CVideoCtx::Init_FFM_Codec avcodec_find_decoder() Failed...\n");
        return false;
    }
    const AVCodec* kept = nullptr;
    m_pCodecCtx = FFNewContext(codec, &kept);  // one thread: decoding stays on the play thread
    if (!m_pCodecCtx || avcodec_open2(m_pCodecCtx, codec, nullptr) < 0) {
        VTRACE("CVideoCtx::Init_FFM_Codec avcodec_open() Failed...\n");
        FreeDecoder();
        return false;
    }
    m_pFrame = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (!m_pFrame || !m_pPacket) {
        FreeDecoder();
        return false;
    }
    return true;
}

bool CVideoCtx::CreateDirectDraw(velkor::VideoPresenter* window)
{
    m_dds.Release();
    ReleaseAll();
    if (!Create(window)) {
        VTRACE("CVideoCtx: can't create DirectDraw Object...\n");
        return false;
    }
    // The size comes from the m_nSurface members, which SetUpSurface sets before it calls this.
    if (!m_dds.CreateSurface(this, m_nSurfaceWidth, m_nSurfaceHeight, m_nSurfaceDepth)) return false;
    m_dds.Fill(0);
    return true;
}

bool CVideoCtx::Prepare(velkor::VideoPresenter* window)
{
    if (!IsCreated() || !m_dds.Get()) {
        if (!CreateDirectDraw(window)) return false;
    }
    if (!m_pCodecCtx) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) {
            VTRACE("CVideoCtx: avcodec_find_decoder() Failed...\n");
            return false;
        }
        // MJPEG is only the starting choice; ShowFrame opens another decoder when a frame of a
        // different type arrives.
        if (!Init_FFM_Codec(ft_mjpeg)) {
            VTRACE("CVideoCtx:avcodec_open() Failed...\n");
            return false;
        }
    }
    return true;
}

bool CVideoCtx::FullScreen() const
{
    velkor::VideoPresenter* window = GetWindow();
    if (!window) return false;
    if (window->IsFullScreen()) return true;
    const velkor::VRect c = window->ClientRectOnScreen();
    const velkor::VSize s = window->ScreenSize();
    // A client area exactly 4 pixels smaller than the screen both ways also counts as full screen,
    // for example 1916 x 1076 on a 1920 x 1080 screen.
    return c.Width() + 4 == s.width && c.Height() + 4 == s.height;
}

// Turns percentages into the 16.16 fixed-point values that swscale takes. Contrast and saturation
// are offsets from 100 percent: contrast 0 becomes 100, and (6553600 + 50) / 100 gives 65536,
// which is 1.0. Brightness is used as it is, so 50 gives 32768, or 0.5.
void CVideoCtx::ColorAdjustValues(int b, int c, int s, int* brightness, int* contrast, int* saturation)
{
    auto fixed = [](int v) {
        // The shift is done unsigned because v may be negative, and the sum below is 64 bits wide
        // so that adding 50 cannot overflow.
        const int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
        return static_cast<int>((static_cast<int64_t>(shifted) + 50) / 100);
    };
    if (brightness) *brightness = fixed(b);
    if (contrast) *contrast = fixed(c + 100);
    if (saturation) *saturation = fixed(s + 100);
}

bool CVideoCtx::GetScalerColorDetails(int* brightness, int* contrast, int* saturation) const
{
    if (!m_pSws) return false;
    int *inv = nullptr, *table = nullptr;
    int srcRange = 0, dstRange = 0;
    int b = 0, c = 0, s = 0;
    if (sws_getColorspaceDetails(m_pSws, &inv, &srcRange, &table, &dstRange, &b, &c, &s) < 0) return false;
    if (brightness) *brightness = b;
    if (contrast) *contrast = c;
    if (saturation) *saturation = s;
    return true;
}

// Trims m_rcPicture around its centre to the shape of the known video sizes. Any other size keeps
// the whole rectangle.
void CVideoCtx::FitPictureToVideo()
{
    const int vw = m_nVideoWidth, vh = m_nVideoHeight;
    velkor::VRect& r = m_rcPicture;
    auto narrowTo = [&r](int width) {
        // Half of the excess goes on the left; the odd pixel of an uneven difference falls on the
        // right.
        const int cut = (r.Width() - width) / 2;
        r.left += cut;
        r.right = r.left + width;
    };
    auto lowerTo = [&r](int height) {
        const int cut = (r.Height() - height) / 2;
        r.top += cut;
        r.bottom = r.top + height;
    };
    auto fitShape = [&](int num, int den) {  // width : height = num : den
        // Dividing first keeps the result a multiple of num. For 16:9 in 1000 x 500, 500 / 9 * 16
        // is 880, so the width is cut to 880 with 60 pixels off each side. In 800 x 600 the wanted
        // width of 1056 does not fit, so the height becomes 800 / 16 * 9 = 450. A difference under
        // 2 pixels is ignored.
        const int wantW = r.Height() / den * num;
        if (r.Width() - wantW >= 2) {
            narrowTo(wantW);
        } else {
            const int wantH = r.Width() / num * den;
            if (r.Height() - wantH >= 2) lowerTo(wantH);
        }
    };
    if (vw == 640 && vh == 480) {
        narrowTo(r.Height() / 3 * 4);
    } else if (vw == 1280 && vh == 720) {
        fitShape(16, 9);
    } else if (vw == 720 && vh == 480) {
        fitShape(3, 2);
    } else if (vw == 720 && vh == 576) {
        fitShape(5, 4);
    }
}

// Answers the size the scaler should produce, and for two video sizes also replaces m_rcPicture.
// The minimum means that a picture is not enlarged here beyond the video's own size. On a screen
// 1024 pixels wide, 1280 x 720 becomes 1020 wide and 1024 / 16 * 9 - 4 = 572 high.
velkor::VSize CVideoCtx::ScaledSize(bool full)
{
    const int vw = m_nVideoWidth, vh = m_nVideoHeight;
    velkor::VRect& r = m_rcPicture;
    velkor::VSize size{std::min(r.Width(), vw), std::min(r.Height(), vh)};
    if (!full || !GetWindow()) return size;
    // On a screen smaller than the video the picture takes the screen's
    // width (or the whole screen with the display flag).
    const velkor::VSize screen = GetWindow()->ScreenSize();
    if (screen.width >= vw && screen.height >= vh) return size;
    // With the display flag the scaler fills the screen size, while m_rcPicture stays as it was.
    if (m_pOwner && m_pOwner->GetDisplayFlag()) return screen;
    if (vw == 1280 && vh == 720)
        r = {0, 0, screen.width - 4, screen.width / 16 * 9 - 4};
    else if (vw == 1280 && vh == 480)
        r = {0, 0, screen.width - 4, static_cast<int>(480 * 0.8 - 4)};
    else
        return size;
    return {r.Width(), r.Height()};
}

bool CVideoCtx::CreateScaler(int sw, int sh)
{
    // The surface's depth decides the scaler's output format.
    uint8_t* bits = nullptr;
    int pitch = 0;
    // The lock serves only to learn the depth; bits and pitch are not used here. A depth of zero
    // or less means there is nothing to unlock.
    const int bpp = m_dds.Lock(&bits, &pitch);
    AVPixelFormat dst = AV_PIX_FMT_NONE;
    if (bpp == 16)
        dst = AV_PIX_FMT_RGB565LE;
    else if (bpp == 32)
        dst = AV_PIX_FMT_BGRA;
    if (bpp > 0) m_dds.Unlock();
    if (dst == AV_PIX_FMT_NONE || !m_pFrame) {
        VTRACE("CVideoCtx: Cannot init context!\n");
        return false;
    }
    // The scaler takes the full-range formats by their plain names and the
    // range as a detail.
    bool fullRange = false;
    // The source format is read from the decoded frame, so a picture must have been decoded before
    // this runs.
    const AVPixelFormat src = FFCodec::PlainFormat(m_pFrame->format, &fullRange);
    m_pSws = sws_getContext(m_nVideoWidth, m_nVideoHeight, src, sw, sh, dst, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_pSws) {
        VTRACE("CVideoCtx: Cannot init context!\n");
        return false;
    }
    if (fullRange) {
        int *inv = nullptr, *table = nullptr;
        int srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
        // Only the source range is changed to full; the other details are read first and handed
        // back as they were.
        if (sws_getColorspaceDetails(m_pSws, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0)
            sws_setColorspaceDetails(m_pSws, inv, 1, table, dstRange, b, c, s);
    }
    // ScaleIntoSurface compares this with the depth of the locked surface to notice a mismatch.
    m_nSwsDstFormat = dst;
    return true;
}

bool CVideoCtx::Init_FFM_Buf()
{
    const bool full = FullScreen();
    FitPictureToVideo();
    const velkor::VSize scaled = ScaledSize(full);
    if (scaled.width <= 0 || scaled.height <= 0) {
        VTRACE("CVideoCtx: Cannot init context!\n");
        return false;
    }
    m_nScaledWidth = scaled.width;
    m_nScaledHeight = scaled.height;
    // The old scaler is given up only once the new size is known to be usable.
    FreeScaler();
    if (m_pOwner) m_pOwner->SetDisplaySize(scaled.width, scaled.height);
    if (!CreateScaler(scaled.width, scaled.height)) return false;
    // Set last: FreeScaler has cleared it, so after a failed CreateScaler the next picture tries
    // again.
    m_bHasPictureRecord = true;
    return true;
}

bool CVideoCtx::StampFields(uint64_t seconds)
{
    // The decoded planes are drawn into; the decoder may still hold them.
    if (av_frame_make_writable(m_pFrame) < 0) return false;
    TitleOverlay_StampDateTime(m_pFrame, seconds);
    return true;
}

// Tells the owner about the frame's position. A state other than clear, valid or invalid posts
// nothing, which Repaint uses to avoid reporting a position twice.
void CVideoCtx::PostGpsState(const _frame_t* frame)
{
    if (!m_pOwner) return;
    if (frame->gps_state == GPS_STATE_CLEAR) {
        VTRACE("ProcMJPEGVop2: GPSClear(%f,%f)\n", frame->lat, frame->lng);
        m_pOwner->PostNotify(WM_GPS_CLEAR, 0);
    } else if (frame->gps_state == GPS_STATE_VALID) {
        // The entry is allocated here and travels as a raw pointer inside the message. Nothing in
        // this method frees it, so ownership goes with the message.
        auto* e = new _GpsValEntry{frame->findex, 1, frame->lat, frame->lng, frame->speed, frame->heading};
        m_pOwner->PostNotify(WM_GPS_SAMPLE, reinterpret_cast<intptr_t>(e));
    } else if (frame->gps_state == GPS_STATE_INVALID) {
        // An invalid position uses the same message with an entry whose fields are all
        // zero-initialised or at their defaults.
        m_pOwner->PostNotify(WM_GPS_SAMPLE, reinterpret_cast<intptr_t>(new _GpsValEntry{}));
    }
}

bool CVideoCtx::DecodeFrame(const _frame_t* frame)
{
    // The upper limit keeps the frame size plus the padding within an int, the type of the
    // packet's size field.
    if (!m_pCodecCtx || !m_pFrame || !m_pPacket || !frame->fdata || frame->fsize == 0 ||
        frame->fsize > static_cast<uint32_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    // The decoder wants its input padded; one buffer serves every frame
    // (a packet without a buffer would be copied into a new one each time).
    bool picture = false;
    av_packet_unref(m_pPacket);
    const size_t need = static_cast<size_t>(frame->fsize) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The buffer is replaced when it is too small or when the decoder still holds a reference to
    // it, since writing then would change data in use.
    if (!m_pPacketBuf || m_pPacketBuf->size < need || !av_buffer_is_writable(m_pPacketBuf)) {
        av_buffer_unref(&m_pPacketBuf);
        m_pPacketBuf = av_buffer_alloc(std::max<size_t>(need, kPacketBufferBytes));
    }
    if (m_pPacketBuf) m_pPacket->buf = av_buffer_ref(m_pPacketBuf);
    if (m_pPacket->buf) {
        std::memcpy(m_pPacketBuf->data, frame->fdata, frame->fsize);
        // The decoder's bit reader may read past the end of the data, so the padding is zeroed for
        // every frame; the reused buffer would otherwise hold bytes of an earlier one.
        std::memset(m_pPacketBuf->data + frame->fsize, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        m_pPacket->data = m_pPacketBuf->data;
        m_pPacket->size = static_cast<int>(frame->fsize);
        if (avcodec_send_packet(m_pCodecCtx, m_pPacket) >= 0) {
            av_frame_unref(m_pFrame);
            // At most one picture is taken per packet. A decoder that needs more input first gives
            // none, and the frame counts as not decoded.
            picture = avcodec_receive_frame(m_pCodecCtx, m_pFrame) >= 0;
        } else {
            // A refused packet drops the decoder's buffered state, so that it does not carry over
            // into the next frame.
            avcodec_flush_buffers(m_pCodecCtx);
        }
    }
    // Drops the packet's reference, which leaves m_pPacketBuf writable for the next frame unless
    // the decoder kept one of its own.
    av_packet_unref(m_pPacket);
    return picture;
}

bool CVideoCtx::SetUpScaler(int vw, int vh, bool displayChanged)
{
    velkor::VideoPresenter* window = GetWindow();
    if (!window) return false;
    m_rcPicture = window->ClientRectOnScreen();
    const bool full = FullScreen();
    // Made again when anything the scaler depends on changed.
    const bool sizeChanged = m_rcPicture.Width() != m_rcScaler.Width() || m_rcPicture.Height() != m_rcScaler.Height() ||
                             vw != m_nVideoWidth || vh != m_nVideoHeight;
    const bool formatChanged = m_pSws == nullptr;
    if (!m_bHasPictureRecord || sizeChanged || formatChanged || (m_pOwner && m_pOwner->GetReinitCount() != 0) ||
        displayChanged) {
        VTRACE("if (!Init_FFM_Buf())\n");
        m_dds.Fill(0);
        // Remembers the client rectangle before the full-screen and shape changes below, so that
        // the next frame compares client area with client area.
        m_rcScaler = m_rcPicture;
        m_nVideoWidth = vw;
        m_nVideoHeight = vh;
        if (full) m_rcPicture = {0, 0, vw, vh};
        return Init_FFM_Buf();
    }
    // m_rcPicture was just reset to the client rectangle, so a reused scaler needs its full-screen
    // rectangle set again on each frame.
    if (full) PlaceFullScreen(vw, vh, window->ScreenSize());
    return true;
}

void CVideoCtx::PlaceFullScreen(int vw, int vh, velkor::VSize screen)
{
    // Only the width is compared with the screen. A 1280 x 720 video on a screen 1024 wide,
    // without the display flag, gets 1020 x 572.
    if (m_bDisplayFlag || screen.width >= vw) {
        m_rcPicture = {0, 0, vw, vh};
        return;
    }
    if (vw == 1280 && vh == 480)
        m_rcPicture = {0, 0, screen.width - 4, static_cast<int>(480 * 0.8 - 4)};
    else
        m_rcPicture = {0, 0, screen.width - 4, screen.width / 16 * 9 - 4};
    VTRACE("v_rcWindow.right = %d v_rcWindow.left = %d\n", m_rcPicture.right, m_rcPicture.left);
    VTRACE("v_rcWindow.top = %d v_rcWindow.bottom = %d\n", m_rcPicture.top, m_rcPicture.bottom);
}

bool CVideoCtx::SetUpSurface(int vw, int vh)
{
    // Kept while it exists, is not lost (or restores) and holds the scaled
    // picture; otherwise made again at a size that does.
    m_nSurfaceWidth = vw;
    m_nSurfaceHeight = vh;
    if (m_pOwner) m_pOwner->SetPictureSize(static_cast<uint32_t>(vw), static_cast<uint32_t>(vh));
    velkor::Surface* surface = m_dds.Get();
    const bool usable = surface && (m_dds.IsNotLost() || RestoreAll()) && surface->Width() >= m_nScaledWidth &&
                        surface->Height() >= m_nScaledHeight;
    if (usable) return true;
    // A new surface is widened or heightened to 16:9 around the video. For 720 x 576, 576 * 1280
    // exceeds 720 * 720, so it becomes 1024 x 576; 1440 x 240 becomes 1440 x 810. The products are
    // 64 bits wide to avoid overflow.
    if (vw == 1280 && vh == 720) {
        m_nSurfaceWidth = 1280;
        m_nSurfaceHeight = 720;
    } else if (static_cast<int64_t>(vh) * 1280 > static_cast<int64_t>(vw) * 720) {
        m_nSurfaceWidth = static_cast<int>(static_cast<int64_t>(vh) * 1280 / 720);
        m_nSurfaceHeight = vh;
    } else {
        m_nSurfaceWidth = vw;
        m_nSurfaceHeight = static_cast<int>(static_cast<int64_t>(vw) * 720 / 1280);
    }
    // The scaler writes straight into the surface, so it must be at least as large as the scaled
    // picture.
    m_nSurfaceWidth = std::max(m_nSurfaceWidth, m_nScaledWidth);
    m_nSurfaceHeight = std::max(m_nSurfaceHeight, m_nScaledHeight);
    return CreateDirectDraw(GetWindow());
}

bool CVideoCtx::ScaleIntoSurface(const _frame_t* frame, int vw, int vh)
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    const int bpp = m_dds.Lock(&bits, &pitch);
    if (bpp != 16 && bpp != 32) {
        if (bpp > 0) m_dds.Unlock();
        VTRACE("CVideoCtx: Cannot init context!\n");
        return false;
    }
    if (!m_pSws || (bpp == 16) != (m_nSwsDstFormat == AV_PIX_FMT_RGB565LE)) {
        // The surface's depth changed under the scaler.
        m_dds.Unlock();
        // The surface had to be unlocked first, because CreateScaler, reached from here, locks it
        // itself. Bits and pitch belong to one lock and are fetched again afterwards.
        if (!Init_FFM_Buf()) return false;
        m_dds.Lock(&bits, &pitch);
    }
    // Frames recorded as two fields get the date stamp.
    if (vw == 1440 && (vh == 240 || vh == 288)) {
        if (!StampFields(frame->ftime)) {
            m_dds.Unlock();
            VTRACE("CVideoCtx: buffer malloc failed!\n");
            return false;
        }
    }
    // The adjustment in force now goes into this picture: a redraw right
    // after a change shows the new setting.
    ApplyColorAdjust();
    uint8_t* dst[4] = {bits, nullptr, nullptr, nullptr};
    int dstStride[4] = {pitch, 0, 0, 0};
    sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, vh, dst, dstStride);
    m_dds.Unlock();
    return true;
}

void CVideoCtx::ApplyColorAdjust()
{
    // Setting it rebuilds the scaler's colour tables, so only a change is
    // handed on; an unchanged setting costs one read of the details.
    int b = 0, c = 0, s = 0;
    // Without an owner the values stay 0, which gives brightness 0 and contrast and saturation
    // 1.0.
    if (m_pOwner) m_pOwner->GetColorAdjust(&b, &c, &s);
    int nb = 0, nc = 0, ns = 0;
    ColorAdjustValues(b, c, s, &nb, &nc, &ns);
    int *inv = nullptr, *table = nullptr;
    int srcRange = 0, dstRange = 0, ob = 0, oc = 0, os = 0;
    if (sws_getColorspaceDetails(m_pSws, &inv, &srcRange, &table, &dstRange, &ob, &oc, &os) >= 0 &&
        (ob != nb || oc != nc || os != ns))
        sws_setColorspaceDetails(m_pSws, inv, srcRange, table, dstRange, nb, nc, ns);
}

bool CVideoCtx::ProcMJPEGVop2(const _frame_t* frame, int* width, int* height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    // Done before decoding, so the position is reported even when the picture turns out to be
    // unusable.
    PostGpsState(frame);
    const bool picture = DecodeFrame(frame);
    // The engine control's display settings, read once per frame.
    SetRotate180(m_pOwner && m_pOwner->GetRotate180());
    const bool display = m_pOwner && m_pOwner->GetDisplayFlag();
    const bool displayChanged = display != m_bDisplayFlag;
    m_bDisplayFlag = display;

    if (!picture || m_pFrame->width <= 0 || m_pFrame->height <= 0) return false;
    const int vw = m_pFrame->width, vh = m_pFrame->height;
    // Not into the surface that the window may still paint from.
    m_dds.BeginPicture();
    // A picture of another size: the primary's old picture goes.
    if (vw != m_nSurfaceWidth && vh != m_nSurfaceHeight) ColorFillPrimary();
    // The scaler comes before the surface: SetUpSurface measures the surface against the scaled
    // size that this step settles.
    if (!SetUpScaler(vw, vh, displayChanged)) return false;
    if (!SetUpSurface(vw, vh)) return false;
    const bool scaled = ScaleIntoSurface(frame, vw, vh);
    // The picture is in the surface: its planes go back to the decoder, which
    // then decodes the next frame into the same (still cached) buffer.
    av_frame_unref(m_pFrame);
    if (!scaled) return false;
    if (width) *width = vw;
    if (height) *height = vh;
    return true;
}

// Answers 0 when the picture was shown and 1 when it was not. The lock is recursive because
// Repaint calls this while holding it.
int CVideoCtx::ShowFrame(_frame_t* frame)
{
    if (!frame) return 1;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Channel 0 needs a store that is the owner's first one; a missing store or owner gives 1.
    const int channel = (m_pFrameStore && m_pOwner && m_pFrameStore == m_pOwner->GetFirstChannelStore()) ? 0 : 1;
    if (frame->ftype != m_nCodecId || !m_pCodecCtx) {
        if (!Init_FFM_Codec(frame->ftype)) return 1;
    }
    // A repaint passes a copy whose fdata already points into m_lastBytes. Assigning the vector
    // from its own bytes would be undefined, so such a frame is not stored again.
    if (frame != &m_lastFrame && (frame->fdata != m_lastBytes.data() || m_lastBytes.empty())) {
        // The play thread writes the next frames into the store while a
        // repaint may still decode this one: keep the bytes here.
        m_lastFrame = *frame;
        if (frame->fdata && frame->fsize) {
            m_lastBytes.assign(frame->fdata, frame->fdata + frame->fsize);
            m_lastFrame.fdata = m_lastBytes.data();
        }
    }
    if (m_pOwner) {
        m_pOwner->PostNotify(WM_PLAY_POSITION, static_cast<intptr_t>(frame->findex));
        // An armed snapshot makes SetUpScaler rebuild the scaler for this picture and the next:
        // the count goes from 2 to 1 to 0, one step per picture that was decoded and scaled.
        if (m_pOwner->GetSnapshotArmed(channel) == 1) m_pOwner->SetReinitCount(2);
    }
    int width = 0, height = 0;
    if (!ProcMJPEGVop2(frame, &width, &height)) return 1;
    if (m_pOwner && m_pOwner->GetReinitCount() > 0) m_pOwner->SetReinitCount(m_pOwner->GetReinitCount() - 1);
    m_nResolutionClass = ResolutionClassOf(width, height);
    // Drawn after scaling, which would overwrite it, and before the blit that brings the surface
    // to the window.
    if (m_pOwner && m_dds.Get())
        m_pOwner->DrawOverlay(channel, m_dds.Get(), frame, m_pOwner->GetSpeedValue(), width, height);
    Blt(&m_dds, m_pOwner && m_pOwner->GetDisplayFlag(), &m_rcPicture, m_nResolutionClass,
        m_pOwner ? static_cast<uint32_t>(m_pOwner->GetChannelMode()) : 0);
    return 0;
}

void CVideoCtx::Repaint()
{
    // A repaint does not wait for a frame being shown on another thread; it gives up and leaves
    // the painting to that frame.
    std::unique_lock<std::recursive_mutex> lock(m_cs, std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (m_lastFrame.fsize != 0) {
        _frame_t copy = m_lastFrame;
        copy.gps_state = GPS_STATE_NONE;  // the position was reported with the frame
        ShowFrame(&copy);
        return;
    }
    // From here on no frame is kept, so the window is only filled, after a lost surface has been
    // restored or made again.
    if (m_dds.Get() && !IsCreated()) return;
    if (m_dds.Get() && !m_dds.IsNotLost() && !RestoreAll()) {
        VTRACE("CVideoCtx: DirectDraw Restore() Failed...\n");
        CreateDirectDraw(GetWindow());
    }
    ColorFillPrimary();
}

void CVideoCtx::ClearLastFrame()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Repaint tests only the size, so it now fills the window instead of redrawing. The stored
    // bytes stay until the next frame replaces them.
    m_lastFrame.fsize = 0;
}

namespace {

bool WriteFile(const char* who, const std::string& path, const uint8_t* head, size_t headSize, const uint8_t* data,
               size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s - Error creating file %s\n", who, path.c_str());
        return false;
    }
    bool ok = (headSize == 0 || std::fwrite(head, 1, headSize, f) == headSize) &&
              (size == 0 || std::fwrite(data, 1, size, f) == size);
    // Buffered data may fail to reach the disk only at the close, so its result counts too. The
    // close stands first in the expression so that it also happens after a failed write. A failed
    // write leaves the partial file in place.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "%s - Error writing to file %s\n", who, path.c_str());
    return ok;
}

}  // namespace

bool SaveJPEG(const uint8_t* data, uint32_t size, const std::string& path)
{
    // The frame's own SOI and leading JFIF segment are replaced by the
    // standard header; the cut follows the segment lengths.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        std::fprintf(stderr, "SaveJPEG - Error writing to file %s\n", path.c_str());
        return false;
    }
    size_t cut = 2;
    // The size test guards the two length bytes read next, since only 4 bytes are certain so far.
    if (data[2] == 0xFF && data[3] == 0xE0 && size >= 6) {
        const size_t len = (static_cast<size_t>(data[4]) << 8) | data[5];
        // The length counts its own two bytes but not the marker. A length of 16 gives a cut of
        // 20: 2 bytes of SOI, 2 of marker and 16 of segment. A length below 2 or past the end of
        // the data leaves the cut just after the SOI.
        if (len >= 2 && 2 + 2 + len <= size) cut = 4 + len;
    }
    static const uint8_t kJfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                                    0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    uint8_t header[sizeof kJfif + JpegSegments::kStandardDhtSize];
    std::memcpy(header, kJfif, sizeof kJfif);
    // Motion JPEG frames often leave out their Huffman tables, and ordinary viewers need them, so
    // the standard ones go in front of the remaining segments.
    std::memcpy(header + sizeof kJfif, JpegSegments::StandardDht(), JpegSegments::kStandardDhtSize);
    return WriteFile("SaveJPEG", path, header, sizeof header, data + cut, size - cut);
}

bool SaveJPEG2(const uint8_t* data, uint32_t size, const std::string& path)
{
    // The bytes are written unchanged. Null is accepted only with size 0, which creates an empty
    // file.
    if (!data && size) return false;
    return WriteFile("SaveJPEG2", path, nullptr, 0, data, size);
}
