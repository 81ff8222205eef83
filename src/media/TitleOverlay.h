// Flat interface of the title overlay: one controller per frame and text.
//
//   COverlayController* c = nullptr;
//   TitleOverlay_Create(&c);
//   TitleOverlay_SetFormat(c, width, height, 16, 6);
//   TitleOverlay_SetText(c, "2024/01/02  03:04:05", white, x, y, 1, black, 0);
//   TitleOverlay_RenderFrameAndRelease(c, frame, 0);   // or RenderAndRelease
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

#include "media/COverlayController.h"

// A new controller in *out; false (and null) when memory runs out.
bool TitleOverlay_Create(COverlayController** out);
// Colour-space type, then the format. For planar YUV 4:2:2 the width is the
// line length of the Y plane (U and V rows are width / 2).
void TitleOverlay_SetFormat(COverlayController* c, int width, int height, int bits, int colorSpace);
// UTF-8 text; colours are 3 bytes (Y, U, V for type 6). The background
// colour is taken only when outline is non-zero.
void TitleOverlay_SetText(COverlayController* c, const char* text, const uint8_t color[3], int x, int y, int outline,
                          const uint8_t backColor[3], int turn);
// Renders the text and draws it into the three planes laid out as the
// format says, then deletes the controller. 1 when drawn.
int TitleOverlay_RenderAndRelease(COverlayController* c, uint8_t* y, uint8_t* u, uint8_t* v, int sizeType);
// The same into a decoded frame, with the frame's own size and line sizes.
// Draws nothing (0) unless the frame is planar YUV 4:2:2 with its three
// planes. Deletes the controller in every case.
int TitleOverlay_RenderFrameAndRelease(COverlayController* c, AVFrame* frame, int sizeType);

// The date and time stamp of frames recorded as two fields: the time
// (seconds since 1970) as local time "%Y/%m/%d  %H:%M:%S", white with a black
// outline, size type 0, at x = width - 300 and x = width / 2 - 300,
// y = height - 17. Answers how many of the two were drawn.
int TitleOverlay_StampDateTime(AVFrame* frame, uint64_t secondsSince1970);

namespace velkor {

// Swaps row i with row rows - 1 - i for every i below rows / 2.
void FlipImageRows(uint8_t* data, int bytesPerRow, int rows);

}  // namespace velkor
