// Where a top-level window of the layout goes, as the layout asks for it
// before the window system's frame around it is known: across, the frame's
// left edge and width; down, either the frame rectangle as it stands, or
// the height of the client area and the frame edge that stays where the
// layout put it (a floating panel's top, or its bottom). The window system
// frames a window only after it is shown, and each window manager draws a
// frame of its own height; the frame rectangle and the client area follow
// from the frame's widths once they are known (none before). A plain value,
// used on the UI thread.
#pragma once

#include <cstdint>

#include "app/logic/LayoutRect.h"

class FloatingFrame {
public:
    // The height that the layout's rectangles of floating panels count for
    // the frame: a caption of 25. The frame the window system really draws
    // takes its place.
    static constexpr int32_t kCaptionAllowance = 25;

    enum class Edge { Top, Bottom };

    FloatingFrame() = default;
    // The frame rectangle itself: the client area is what the frame leaves.
    static FloatingFrame Exactly(const LayoutRect& frame);
    // A client area clientHeight high, in a frame across from left over
    // width whose given edge lies at y.
    static FloatingFrame ForClient(int32_t left, int32_t width, Edge kept, int32_t y, int32_t clientHeight);
    // A rectangle of the layout that counts the caption allowance: the
    // client area as high as the rectangle less the allowance, the frame's
    // given edge at the rectangle's.
    static FloatingFrame ForLayoutRect(const LayoutRect& rect, Edge kept);

    // The frame rectangle, and the client area in it, for a frame of these
    // widths.
    LayoutRect FrameRect(const LayoutMargins& frame) const;
    LayoutRect ClientRect(const LayoutMargins& frame) const;
    // The same place moved, its sizes kept, so that its frame of these
    // widths lies inside an area (an empty area leaves it where it is).
    FloatingFrame MovedInside(const LayoutRect& area, const LayoutMargins& frame) const;

    bool operator==(const FloatingFrame&) const = default;

private:
    LayoutRect m_frame;           // the frame itself, or across and the kept edge
    int32_t m_clientHeight = -1;  // -1 for the frame rectangle as it stands
    Edge m_kept = Edge::Top;
};
