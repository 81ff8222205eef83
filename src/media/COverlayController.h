// Draws one line of text into a frame: the text is rendered once into a
// 1-bit mask, then blended pixel by pixel through the pixel writer of the
// frame's colour space, optionally with a one-pixel outline in the
// background colour and optionally turned by 180 degrees.
//
// Colour-space types: 1 RGB8, 2 RGB555, 3 RGB565, 4 RGB24, 5 RGB32,
// 6 YUV 4:2:2 (planar through ProcessFrame, packed through
// ProcessFramePacked); any other type has no writer and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/CBasePixel.h"
#include "media/TextRasteriser.h"

class COverlayController {
public:
    // The rasteriser is borrowed; null means the FreeType one.
    explicit COverlayController(TextRasteriser* rasteriser = nullptr);
    virtual ~COverlayController();
    COverlayController(const COverlayController&) = delete;
    COverlayController& operator=(const COverlayController&) = delete;

    // Rasteriser used by controllers made without one (null restores the
    // FreeType one); answers the previous one. For tests.
    static TextRasteriser* SetDefaultRasteriser(TextRasteriser* rasteriser);

    virtual void SetTitle(const std::string& text, bool turn, bool outline);
    // Renders the text mask for a size type; 1 when one was made.
    virtual int PrepareTitle(int sizeType);
    virtual int Reset();
    virtual int Validate();
    virtual void ComputeFrameWindow();
    virtual void CreatePixelWriter();
    virtual int IsInTitleWindow();
    virtual int NextFrame();
    virtual int DrawTitlePlanar(uint8_t* y, uint8_t* u, uint8_t* v);
    virtual int DrawTitlePacked(uint8_t* frame);

    // width is the line length of the Y plane for planar frames; the
    // planes are then taken as width (Y) and width / 2 (U, V) bytes per row
    // and the text is clipped at width. frameTime in 100 ns, 0 for none.
    void SetMediaFormat(int width, int height, int bits, int64_t frameTime);
    // The real geometry of planar frames: picture width and height, bytes
    // per row of the Y plane and of the U and V planes.
    bool SetPlaneLayout(int imageWidth, int height, int lineSizeY, int lineSizeUV);
    void SetColorSpace(int type);
    void SetTextColor(const uint8_t color[3]);
    void SetBackColor(const uint8_t color[3]);
    void SetPosition(int x, int y);
    // Draws into planar frames; 1 when drawn.
    int ProcessFrame(uint8_t* y, uint8_t* u, uint8_t* v);
    int ProcessFramePacked(uint8_t* frame);

    // The stored mask: rows bottom first (as a DIB reads back), or top first
    // after the turn. For tests and callers that look at the text size.
    int TextWidth() const { return m_textWidth; }
    int TextHeight() const { return m_textHeight; }
    int MaskStride() const { return m_stride; }
    const std::vector<uint8_t>& MaskBits() const { return m_bits; }
    const CBasePixel* Writer() const { return m_writer.get(); }

    // Font of a size type: cell height, average width, weight.
    static void FontOfSizeType(int sizeType, int& height, int& width, int& weight);

private:
    int CreateTextBitmap(int sizeType);
    // Ink at frame-area row i, column j of a clipped area n columns wide.
    bool InkAt(int i, int j, int n) const;

    std::unique_ptr<CBasePixel> m_writer;
    bool m_ready = false;
    int m_useTextColor = 1;
    double m_startTime = 0.0;
    double m_endTime = -1.0;
    int64_t m_firstFrame = 0;
    int64_t m_lastFrame = -1;
    int64_t m_counter = 0;
    std::string m_text;
    std::vector<uint8_t> m_bits;
    uint8_t m_textColor[3] = {0, 128, 0};
    uint8_t m_backColor[3] = {0, 0, 0};
    int m_textWidth = 0;
    int m_textHeight = 0;
    int m_x = 0;
    int m_y = 0;
    int m_stride = 0;
    bool m_turn = false;
    bool m_outline = false;
    int m_colorSpace = 0;
    int m_width = 0;  // clipping width (pixels)
    int m_height = 0;
    int m_bytesPerRow = 0;  // packed frames
    int m_bitsPerPixel = 0;
    bool m_bottomUp = true;
    int m_lineSizeY = 0;  // planar frames
    int m_lineSizeUV = 0;
    double m_rate = 25.0;
    TextRasteriser* m_rasteriser = nullptr;
};
