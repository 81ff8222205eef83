// Frame and client rectangles of a top-level window for the frame around it.
#include "app/logic/FloatingFrame.h"

#include <algorithm>

// Holds a window's place in one of two forms: a finished frame rectangle, marked by a negative
// client height, or a client height with one fixed edge. FrameRect resolves either form once the
// frame's widths are given, and ClientRect and MovedInside build on it.
FloatingFrame FloatingFrame::Exactly(const LayoutRect& frame)
{
    FloatingFrame f;
    f.m_frame = frame;
    return f;
}

FloatingFrame FloatingFrame::ForClient(int32_t left, int32_t width, Edge kept, int32_t y, int32_t clientHeight)
{
    FloatingFrame f;
    f.m_frame = LayoutRect::FromXYWH(left, y, width, 0);
    // A negative height would be taken for the finished form.
    f.m_clientHeight = std::max<int32_t>(clientHeight, 0);
    f.m_kept = kept;
    return f;
}

FloatingFrame FloatingFrame::ForLayoutRect(const LayoutRect& rect, Edge kept)
{
    // A rectangle from 100 to 325 with the bottom kept gives a client height of 200; frame widths
    // of 30 and 5 then put the top at 325 - 235 = 90.
    return ForClient(rect.left, rect.Width(), kept, kept == Edge::Top ? rect.top : rect.bottom,
                     rect.Height() - kCaptionAllowance);
}

LayoutRect FloatingFrame::FrameRect(const LayoutMargins& frame) const
{
    if (m_clientHeight < 0) return m_frame;
    const int32_t height = m_clientHeight + frame.top + frame.bottom;
    LayoutRect r = m_frame;
    if (m_kept == Edge::Top)
        r.bottom = r.top + height;
    else
        r.top = r.bottom - height;
    return r;
}

LayoutRect FloatingFrame::ClientRect(const LayoutMargins& frame) const
{
    const LayoutRect r = FrameRect(frame);
    return LayoutRect{r.left + frame.left, r.top + frame.top, r.right - frame.right, r.bottom - frame.bottom};
}

FloatingFrame FloatingFrame::MovedInside(const LayoutRect& area, const LayoutMargins& frame) const
{
    const LayoutRect r = FrameRect(frame);
    const LayoutRect inside = KeptInside(r, area);
    FloatingFrame f = *this;
    const int32_t dx = inside.left - r.left;
    const int32_t dy = inside.top - r.top;
    // The stored rectangle is shifted, not the resolved one, so other frame widths can still be
    // applied later.
    f.m_frame = LayoutRect{m_frame.left + dx, m_frame.top + dy, m_frame.right + dx, m_frame.bottom + dy};
    return f;
}
