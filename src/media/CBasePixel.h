// Pixel writer of the title overlay: puts the text and background colours
// into one pixel of a frame in the frame's colour space. The base writes
// nothing but inversions.
#pragma once

#include <cstdint>

class CBasePixel {
public:
    CBasePixel() = default;
    virtual ~CBasePixel() = default;

    // Planar 4:2:2 rows: Y at every column; U on even, V on odd columns, at
    // column / 2 of the chroma rows (column counts from the row start).
    virtual void PutPlanarTextPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column);
    // The text colour into the pixel at p, in the writer's packed form.
    virtual void PutTextPixel(uint8_t* p);
    virtual void PutPlanarBackPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column);
    virtual void PutBackPixel(uint8_t* p);
    // Complements every byte of the pixel.
    virtual void InvertPixel(uint8_t* p);
    // Derives the packed colours after a colour change.
    virtual void UpdateColors();

    void SetTextColor(const uint8_t color[3]);
    void SetBackColor(const uint8_t color[3]);
    void SetPixelSize(int bytes) { m_pixelSize = uint8_t(bytes); }
    int PixelSize() const { return m_pixelSize; }
    // Address of a column of a line; remembers the parity of column + offset
    // for the packed YUV writer.
    uint8_t* PixelAddress(uint8_t* line, int column, int offset);

protected:
    uint8_t m_text[3] = {0, 0, 0};
    uint8_t m_back[3] = {0, 0, 0};
    uint8_t m_pixelSize = 1;
    uint32_t m_parity = 0;
};
