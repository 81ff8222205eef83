// The video output of one channel window: decodes each recorded MJPEG
// frame, stamps the date into frames recorded as two fields, scales the
// picture with the user's colour adjustment straight into the drawing
// surface, lets the engine control draw its overlays and presents the
// surface through the window's display device. The window may keep the
// surface and paint from it, so pictures go into the two surfaces of
// CDDS7Ctx in turn: the scaler's output is the picture the window shows.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CDDS7Ctx.h"
#include "engine/CDDraw7Ctx.h"
#include "engine/VideoOutputInstance.h"
#include "engine/VideoOutputOwner.h"
#include "media/FrameRecord.h"

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CVideoCtx : public VideoOutputInstance, public CDDraw7Ctx {
public:
    explicit CVideoCtx(VideoOutputOwner* owner);
    ~CVideoCtx() override;

    // Makes sure that the display device, the surface and an MJPEG decoder
    // exist; false on any failure.
    bool Prepare(velkor::VideoPresenter* window);
    // 0 when shown, 1 when decoding or set-up failed.
    int ShowFrame(_frame_t* frame) override;
    // Redraw on request (channel change, window exposure): shows the last
    // frame again; does nothing while a frame is being shown.
    void Repaint();
    void ClearLastFrame() override;

    bool Init_FFM_Codec(uint32_t frameType);
    bool Init_FFM_Buf();
    bool CreateDirectDraw(velkor::VideoPresenter* window);
    // Decodes and scales one frame into the surface; false without a picture.
    bool ProcMJPEGVop2(const _frame_t* frame, int* width, int* height);

    // The frame store this output draws from (identifies channel index 0).
    void SetFrameStore(const void* store) { m_pFrameStore = store; }
    // Depth of the surfaces made by CreateDirectDraw (32; tests use others).
    void SetSurfaceDepth(int bitsPerPixel) { m_nSurfaceDepth = bitsPerPixel; }

    // The colour adjustment handed to the scaler for percentages b, c, s:
    // each value shifted left by 16 bits in 32-bit arithmetic, then
    // (v + 50) / 100 truncated toward zero.
    static void ColorAdjustValues(int b, int c, int s, int* brightness, int* contrast, int* saturation);
    // Reads back what the scaler holds (for checks); false without a scaler.
    bool GetScalerColorDetails(int* brightness, int* contrast, int* saturation) const;

    uint8_t GetResolutionClass() const { return m_nResolutionClass; }
    int GetSurfaceWidth() const { return m_nSurfaceWidth; }
    int GetSurfaceHeight() const { return m_nSurfaceHeight; }
    int GetScaledWidth() const { return m_nScaledWidth; }
    int GetScaledHeight() const { return m_nScaledHeight; }
    velkor::Surface* GetSurface() { return m_dds.Get(); }
    bool HasLastFrame() const { return m_lastFrame.fsize != 0; }

private:
    void FreeDecoder();
    void FreeScaler();
    bool FullScreen() const;
    bool StampFields(uint64_t seconds);

    // The steps of ProcMJPEGVop2, in order, on the drawing thread under m_cs.
    // The frame's GPS state goes to the main window.
    void PostGpsState(const _frame_t* frame);
    // True when the frame decoded into m_pFrame.
    bool DecodeFrame(const _frame_t* frame);
    // The picture rectangle from the window; the scaler is made again when
    // the window, the picture size, the display flag or a re-init asks so.
    bool SetUpScaler(int vw, int vh, bool displayChanged);
    // The picture rectangle in full-screen mode while the scaler stays.
    void PlaceFullScreen(int vw, int vh, velkor::VSize screen);
    // The surface holds the scaled picture (made again when it does not).
    bool SetUpSurface(int vw, int vh);
    // Lock, date stamp, the colour adjustment in force, scale straight into
    // the surface, unlock.
    bool ScaleIntoSurface(const _frame_t* frame, int vw, int vh);
    void ApplyColorAdjust();

    // The steps of Init_FFM_Buf: the picture rectangle fitted to the
    // video's shape, the scaled size (full screen may move the rectangle),
    // and the scaler for the surface's depth.
    void FitPictureToVideo();
    velkor::VSize ScaledSize(bool full);
    bool CreateScaler(int sw, int sh);

    VideoOutputOwner* m_pOwner;
    std::recursive_mutex m_cs;
    CDDS7Ctx m_dds;
    int m_nSurfaceWidth = 1280;
    int m_nSurfaceHeight = 720;
    int m_nSurfaceDepth = 32;
    velkor::VRect m_rcPicture;
    uint8_t m_nResolutionClass = 0;
    uint32_t m_nCodecId = ft_mjpeg;
    AVCodecContext* m_pCodecCtx = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVBufferRef* m_pPacketBuf = nullptr;  // padded input copy, reused from frame to frame
    SwsContext* m_pSws = nullptr;
    int m_nSwsDstFormat = -1;
    bool m_bHasPictureRecord = false;
    _frame_t m_lastFrame;
    std::vector<uint8_t> m_lastBytes;  // the last frame's own copy: the store moves on under it
    velkor::VRect m_rcScaler;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int m_nScaledWidth = 0;
    int m_nScaledHeight = 0;
    bool m_bDisplayFlag = false;
    const void* m_pFrameStore = nullptr;
};

// Plain JPEG snapshot files: SaveJPEG puts the standard JFIF and Huffman
// table header before the frame's own segments; SaveJPEG2 writes the frame
// as it is. True when written.
bool SaveJPEG(const uint8_t* data, uint32_t size, const std::string& path);
bool SaveJPEG2(const uint8_t* data, uint32_t size, const std::string& path);
