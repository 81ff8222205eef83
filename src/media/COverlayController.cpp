/*
 * Keeps a 1-bit text bitmap and stamps it into the frames whose number falls in a title window.
 * The setters store text, colours, position and geometry; PrepareTitle needs a writer from
 * SetColorSpace and fills m_bits. ProcessFrame and ProcessFramePacked test m_ready, then the
 * window, then draw through the writer, and count the frame after a successful draw. The bitmap,
 * writer and counter belong to one controller, while the default rasteriser is shared by all.
 */
#include "media/COverlayController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "media/CPixelRGB24.h"
#include "media/CPixelRGB32.h"
#include "media/CPixelRGB555.h"
#include "media/CPixelRGB565.h"
#include "media/CPixelRGB8.h"
#include "media/CPixelYUV422.h"
#include "media/FreeTypeRasteriser.h"
#include "media/TitleOverlay.h"

namespace {

// Read when a text is rendered, so a change also reaches existing controllers that have no
// rasteriser of their own.
std::atomic<TextRasteriser*> g_defaultRasteriser{nullptr};

}  // namespace

COverlayController::COverlayController(TextRasteriser* rasteriser) : m_rasteriser(rasteriser) {}

COverlayController::~COverlayController() = default;

TextRasteriser* COverlayController::SetDefaultRasteriser(TextRasteriser* rasteriser)
{
    return g_defaultRasteriser.exchange(rasteriser);
}

void COverlayController::FontOfSizeType(int sizeType, int& height, int& width, int& weight)
{
    switch (sizeType) {
    case 1:
        height = 20;
        width = 18;
        weight = 600;
        break;
    case 2:
        height = 70;
        width = 30;
        weight = 600;
        break;
    case 3:
        height = 18;
        width = 18;
        weight = 600;
        break;
    case 4:
        height = 35;
        width = 20;
        weight = 600;
        break;
    // Any other size type, 0 and negatives included, gets this smallest font instead of an error.
    default:
        height = 16;
        width = 14;
        weight = 500;
        break;
    }
}

void COverlayController::SetTitle(const std::string& text, bool turn, bool outline)
{
    // Drawing reads m_turn and m_outline directly, but the mask changes only in PrepareTitle. Call
    // that after a new text or turn, or old rows meet the new column order.
    m_text = text;
    m_turn = turn;
    m_outline = outline;
}

void COverlayController::SetColorSpace(int type)
{
    if (type != m_colorSpace) {
        m_writer.reset();  // an unknown type leaves no writer, so nothing is drawn
        // Must be stored before the next call, which picks the writer by it.
        m_colorSpace = type;
        CreatePixelWriter();
    }
}

void COverlayController::CreatePixelWriter()
{
    CBasePixel* writer = nullptr;
    switch (m_colorSpace) {
    case 1:
        writer = new (std::nothrow) CPixelRGB8;
        break;
    case 2:
        writer = new (std::nothrow) CPixelRGB555;
        break;
    case 3:
        writer = new (std::nothrow) CPixelRGB565;
        break;
    case 4:
        writer = new (std::nothrow) CPixelRGB24;
        break;
    case 5:
        writer = new (std::nothrow) CPixelRGB32;
        break;
    case 6:
        writer = new (std::nothrow) CPixelYUV422;
        break;
    default:
        return;
    }
    // A new writer starts with zeroed colours, so it is given the kept ones. After a failed
    // allocation m_writer stays empty and PrepareTitle answers 0.
    if (writer != nullptr) {
        writer->SetTextColor(m_textColor);
        writer->SetBackColor(m_backColor);
        m_writer.reset(writer);
    }
}

void COverlayController::SetMediaFormat(int width, int height, int bits, int64_t frameTime)
{
    m_width = width;
    // A negative height marks a top-down frame, as in a DIB header; the sign survives in
    // m_bottomUp.
    m_height = height < 0 ? -height : height;
    m_bitsPerPixel = bits;
    // A second has 1e7 units of 100 ns, so 400000 gives 25 frames per second. Zero or less keeps
    // the earlier rate and window.
    if (frameTime > 0) {
        m_rate = 1e7 / double(frameTime);
        ComputeFrameWindow();
    }
    // Without whole bytes per pixel the width stands in as row length; DrawTitlePacked turns such
    // frames down.
    if (bits == 0 || bits % 8 != 0) {
        m_bytesPerRow = width;
    } else {
        // Rows are padded to 4 bytes: 24 bits at width 101 make 303, rounded up to 304.
        m_bytesPerRow = ((bits / 8) * width + 3) & ~3;
    }
    m_bottomUp = height > 0;
    // These replace any earlier plane layout, so SetPlaneLayout has to come after this method.
    m_lineSizeY = width;
    m_lineSizeUV = width / 2;
}

bool COverlayController::SetPlaneLayout(int imageWidth, int height, int lineSizeY, int lineSizeUV)
{
    // U has a byte for each even column, so width 5 needs 3. The test precedes the stores, so a
    // refused layout leaves the old one whole.
    if (imageWidth <= 0 || height <= 0 || lineSizeY < imageWidth || lineSizeUV < (imageWidth + 1) / 2) {
        return false;
    }
    m_width = imageWidth;
    m_height = height;
    m_lineSizeY = lineSizeY;
    m_lineSizeUV = lineSizeUV;
    return true;
}

void COverlayController::ComputeFrameWindow()
{
    m_firstFrame = int64_t(std::trunc(m_startTime * m_rate));
    // At 25 frames per second an end of 2.5 seconds gives frame 62. An end of zero or less means
    // no end, kept as -1.
    m_lastFrame = m_endTime > 0 ? int64_t(std::trunc(m_rate * m_endTime)) : -1;
}

void COverlayController::SetTextColor(const uint8_t color[3])
{
    for (int i = 0; i < 3; ++i) {
        m_textColor[i] = color[i];
    }
    if (m_writer) {
        m_writer->SetTextColor(color);
    }
}

void COverlayController::SetBackColor(const uint8_t color[3])
{
    // Kept as well, so that a writer made later gets it.
    for (int i = 0; i < 3; ++i) {
        m_backColor[i] = color[i];
    }
    if (m_writer) {
        m_writer->SetBackColor(color);
    }
}

void COverlayController::SetPosition(int x, int y)
{
    // Negative values are allowed; the draw methods skip the text left of or above the frame.
    m_x = x;
    m_y = y;
}

int COverlayController::PrepareTitle(int sizeType)
{
    if (!m_writer) {
        // The earlier mask stays stored, but this flag keeps it from being drawn.
        m_ready = false;
        return 0;
    }
    m_ready = CreateTextBitmap(sizeType) != 0;
    return m_ready ? 1 : 0;
}

int COverlayController::CreateTextBitmap(int sizeType)
{
    int height = 0, width = 0, weight = 0;
    FontOfSizeType(sizeType, height, width, weight);
    // The controller's own rasteriser goes first, then the shared default, then the FreeType one.
    TextRasteriser* rasteriser = m_rasteriser;
    if (rasteriser == nullptr) {
        rasteriser = g_defaultRasteriser.load();
    }
    if (rasteriser == nullptr) {
        rasteriser = &FreeTypeRasteriser::Default();
    }
    TextMask mask;
    // InkAt indexes m_bits without a range check, so stride and byte count must fit the size. A
    // refused mask leaves zero sizes, which both draw methods reject.
    if (!rasteriser->Render(m_text, height, width, weight, mask) || mask.width <= 0 || mask.height <= 0 ||
        mask.stride != TextMask::StrideOf(mask.width) || mask.bits.size() < size_t(mask.stride) * size_t(mask.height) ||
        !Validate()) {
        m_bits.clear();
        m_textWidth = m_textHeight = m_stride = 0;
        return 0;
    }
    m_textWidth = mask.width;
    m_textHeight = mask.height;
    m_stride = mask.stride;
    // Stored bottom row first, as a DIB reads back.
    m_bits.resize(size_t(m_stride) * size_t(m_textHeight));
    // With 20 rows, mask row 0 lands in stored row 19.
    for (int r = 0; r < m_textHeight; ++r) {
        std::copy_n(mask.bits.begin() + ptrdiff_t(r) * m_stride, m_stride,
                    m_bits.begin() + ptrdiff_t(m_textHeight - 1 - r) * m_stride);
    }
    // Reverses the rows only; InkAt mirrors the columns, and both together make the 180 degrees.
    if (m_turn) {
        velkor::FlipImageRows(m_bits.data(), m_stride, m_textHeight);
    }
    return 1;
}

int COverlayController::Reset()
{
    // PrepareTitle must run again before anything is drawn, though the mask and writer are kept.
    m_ready = false;
    m_counter = 0;
    return 1;
}

int COverlayController::Validate() { return 1; }

int COverlayController::IsInTitleWindow()
{
    // Both ends belong to the window: 10 to 12 covers three frames. Frames outside are counted
    // here, because NextFrame runs only after a successful draw.
    if (m_counter >= m_firstFrame && (m_lastFrame == -1 || m_lastFrame >= m_counter)) {
        return 1;
    }
    ++m_counter;
    return 0;
}

int COverlayController::NextFrame()
{
    ++m_counter;
    return 1;
}

int COverlayController::ProcessFrame(uint8_t* y, uint8_t* u, uint8_t* v)
{
    // The order matters: the window test advances the counter for frames outside, so it runs once
    // per frame and only when a mask is ready.
    if (m_ready && IsInTitleWindow() && DrawTitlePlanar(y, u, v)) {
        return NextFrame();
    }
    return 0;
}

int COverlayController::ProcessFramePacked(uint8_t* frame)
{
    if (m_ready && IsInTitleWindow() && DrawTitlePacked(frame)) {
        return NextFrame();
    }
    return 0;
}

bool COverlayController::InkAt(int i, int j, int n) const
{
    // Row i counts from the top of the drawn text, so for 20 rows i = 0 reads stored row 19.
    const int row = m_textHeight - 1 - i;
    // Mirroring is within n, not the full text width, so turned text cut at the right edge still
    // shows its first n columns.
    const int col = m_turn ? n - 1 - j : j;
    // A clear bit is ink, and the top bit is the leftmost pixel: column 10 is bit 0x20 of byte 1.
    return (m_bits[size_t(row) * m_stride + size_t(col >> 3)] & (0x80 >> (col & 7))) == 0;
}

int COverlayController::DrawTitlePlanar(uint8_t* y, uint8_t* u, uint8_t* v)
{
    if (!m_writer || y == nullptr || u == nullptr || v == nullptr || m_x >= m_width || m_y >= m_height ||
        m_textWidth <= 0 || m_textHeight <= 0 || m_lineSizeY < m_width || m_lineSizeUV < (m_width + 1) / 2) {
        return 0;
    }
    // Area of the text that lies in the frame: rows [i0, rows), columns [j0, n).
    const int n = std::min(m_width - m_x, m_textWidth);
    const int rows = std::min(m_height - m_y, m_textHeight);
    // n is an end, not a count: x = -5, frame width 100 and text width 30 give columns 5 up to 30.
    const int j0 = std::max(0, -m_x);
    const int i0 = std::max(0, -m_y);
    if (j0 >= n || i0 >= rows) {
        return 0;
    }
    auto put = [&](int i, int j, bool text) {
        const ptrdiff_t line = ptrdiff_t(m_y + i);
        uint8_t* yRow = y + line * m_lineSizeY;
        // Chroma uses the luma line number unhalved, since 4:2:2 halves only the columns.
        uint8_t* uRow = u + line * m_lineSizeUV;
        uint8_t* vRow = v + line * m_lineSizeUV;
        if (text) {
            m_writer->PutPlanarTextPixel(yRow, uRow, vRow, m_x + j);
        } else {
            m_writer->PutPlanarBackPixel(yRow, uRow, vRow, m_x + j);
        }
    };
    for (int i = i0; i < rows; ++i) {
        for (int j = j0; j < n; ++j) {
            if (!InkAt(i, j, n)) {
                continue;
            }
            if (m_outline) {
                for (int di = -1; di <= 1; ++di) {
                    for (int dj = -1; dj <= 1; ++dj) {
                        const int ni = i + di, nj = j + dj;
                        // Neighbours that are ink are skipped, so the outline does not land on a
                        // stroke whatever the drawing order. The bounds come first because InkAt
                        // must not be asked outside the mask.
                        if ((di || dj) && ni >= i0 && ni < rows && nj >= j0 && nj < n && !InkAt(ni, nj, n)) {
                            put(ni, nj, false);
                        }
                    }
                }
            }
            put(i, j, true);
        }
    }
    return 1;
}

int COverlayController::DrawTitlePacked(uint8_t* frame)
{
    // The writer stores PixelSize bytes unchecked, so the frame's depth must equal it: a 4-byte
    // writer refuses 24-bit frames.
    if (!m_writer || frame == nullptr || m_x >= m_width || m_y >= m_height || m_textWidth <= 0 || m_textHeight <= 0 ||
        m_bitsPerPixel <= 0 || m_bitsPerPixel % 8 != 0 || m_bitsPerPixel / 8 != m_writer->PixelSize() ||
        m_bytesPerRow < m_width * m_writer->PixelSize()) {
        return 0;
    }
    const int n = std::min(m_width - m_x, m_textWidth);
    const int rows = std::min(m_height - m_y, m_textHeight);
    const int j0 = std::max(0, -m_x);
    const int i0 = std::max(0, -m_y);
    if (j0 >= n || i0 >= rows) {
        return 0;
    }
    auto pixel = [&](int i, int j) {
        const int line = m_bottomUp ? m_height - 1 - (m_y + i) : m_y + i;
        return m_writer->PixelAddress(frame + ptrdiff_t(line) * m_bytesPerRow, m_x + j, 0);
    };
    for (int i = i0; i < rows; ++i) {
        for (int j = j0; j < n; ++j) {
            if (!InkAt(i, j, n)) {
                continue;
            }
            if (m_outline) {
                for (int di = -1; di <= 1; ++di) {
                    for (int dj = -1; dj <= 1; ++dj) {
                        const int ni = i + di, nj = j + dj;
                        if ((di || dj) && ni >= i0 && ni < rows && nj >= j0 && nj < n && !InkAt(ni, nj, n)) {
                            m_writer->PutBackPixel(pixel(ni, nj));
                        }
                    }
                }
            }
            // Taken after the outline, because each address call changes the parity that the YUV
            // writer reads in its next put.
            uint8_t* p = pixel(i, j);
            if (m_useTextColor) {
                m_writer->PutTextPixel(p);
            } else {
                m_writer->InvertPixel(p);
            }
        }
    }
    return 1;
}
