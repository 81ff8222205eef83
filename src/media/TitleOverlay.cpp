/*
 * Takes one title through a COverlayController: create, set the format, set the text, then render.
 * Both render calls consume the controller, even when nothing is drawn, so a caller must not touch
 * it afterwards and needs a new one for the next text. The date stamp runs this whole sequence
 * once for each of its two positions. The row flip at the end works on plain memory and shares
 * nothing with the overlay.
 */
#include "media/TitleOverlay.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "media/FFCodec.h"

bool TitleOverlay_Create(COverlayController** out)
{
    if (out == nullptr) {
        return false;
    }
    *out = new (std::nothrow) COverlayController;
    return *out != nullptr;
}

void TitleOverlay_SetFormat(COverlayController* c, int width, int height, int bits, int colorSpace)
{
    if (c == nullptr) {
        return;
    }
    c->SetColorSpace(colorSpace);
    c->SetMediaFormat(width, height, bits, 0);
}

void TitleOverlay_SetText(COverlayController* c, const char* text, const uint8_t color[3], int x, int y, int outline,
                          const uint8_t backColor[3], int turn)
{
    if (c == nullptr) {
        return;
    }
    // A null text becomes an empty title, while a null colour further down leaves the controller's
    // present colour alone.
    c->SetTitle(text ? text : "", turn != 0, outline != 0);
    if (color != nullptr) {
        c->SetTextColor(color);
    }
    c->SetPosition(x, y);
    if (outline != 0 && backColor != nullptr) {
        c->SetBackColor(backColor);
    }
}

int TitleOverlay_RenderAndRelease(COverlayController* c, uint8_t* y, uint8_t* u, uint8_t* v, int sizeType)
{
    if (c == nullptr) {
        return 0;
    }
    c->PrepareTitle(sizeType);
    const int drawn = c->ProcessFrame(y, u, v);
    c->Reset();
    delete c;
    return drawn;
}

int TitleOverlay_RenderFrameAndRelease(COverlayController* c, AVFrame* frame, int sizeType)
{
    if (c == nullptr) {
        return 0;
    }
    // The null test comes first because the later tests read the frame. The U and V line sizes
    // must agree since SetPlaneLayout takes a single value for both.
    if (frame == nullptr || !FFCodec::IsPlanar422(frame->format) || frame->data[0] == nullptr ||
        frame->data[1] == nullptr || frame->data[2] == nullptr || frame->linesize[1] != frame->linesize[2] ||
        !c->SetPlaneLayout(frame->width, frame->height, frame->linesize[0], frame->linesize[1])) {
        delete c;
        return 0;
    }
    return TitleOverlay_RenderAndRelease(c, frame->data[0], frame->data[1], frame->data[2], sizeType);
}

int TitleOverlay_StampDateTime(AVFrame* frame, uint64_t secondsSince1970)
{
    if (frame == nullptr) {
        return 0;
    }
    const time_t t = time_t(secondsSince1970);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) {
        return 0;
    }
    char text[64];
    // strftime answers 0 when the result does not fit; this format needs 20 characters and the
    // terminator for a four-digit year.
    if (std::strftime(text, sizeof text, "%Y/%m/%d  %H:%M:%S", &local) == 0) {
        return 0;
    }
    static const uint8_t kWhite[3] = {255, 128, 128};
    static const uint8_t kBlack[3] = {0, 128, 128};
    int drawn = 0;
    // In a frame 720 wide the stamps start at x = 420 and x = 60, one in each half.
    for (int x : {frame->width - 300, frame->width / 2 - 300}) {
        COverlayController* c = nullptr;
        if (!TitleOverlay_Create(&c)) {
            break;
        }
        TitleOverlay_SetFormat(c, frame->linesize[0], frame->height, 16, 6);
        TitleOverlay_SetText(c, text, kWhite, x, frame->height - 17, 1, kBlack, 0);
        drawn += TitleOverlay_RenderFrameAndRelease(c, frame, 0);
    }
    return drawn;
}

namespace velkor {

void FlipImageRows(uint8_t* data, int bytesPerRow, int rows)
{
    if (data == nullptr || bytesPerRow <= 0) {
        return;
    }
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays, and 0 or 1 rows change
    // nothing.
    for (int i = 0; i < rows / 2; ++i) {
        std::swap_ranges(data + ptrdiff_t(i) * bytesPerRow, data + ptrdiff_t(i + 1) * bytesPerRow,
                         data + ptrdiff_t(rows - 1 - i) * bytesPerRow);
    }
}

}  // namespace velkor
