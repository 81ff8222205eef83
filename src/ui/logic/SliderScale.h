// The bitmap slider's scale, without a toolkit: its range, position and
// page size, the geometry that maps a value to the thumb centre's pixel and
// back (the control's width, the thumb's width and the left and right
// margins that limit its travel), the drag with its grab offset, and the
// key steps. CBitmapSlider keeps one and paints from it; a test view keeps
// one per slider and answers as the real slider would.
//
// Pixels are truncated toward zero. A range of one value puts the thumb at
// its leftmost place; a thumb as wide as its travel gives the minimum.
// One thread (the UI thread); the owner holds it by value.
#pragma once

class SliderScale {
public:
    enum class Key { PageUp, PageDown, End, Home, Left, Up, Right, Down };

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // Answers the previous page size.
    int SetPageSize(int size);
    int PageSize() const { return m_page; }

    void SetWidth(int width) { m_width = width; }
    int Width() const { return m_width; }
    void SetThumbWidth(int width) { m_thumbWidth = width; }
    int ThumbWidth() const { return m_thumbWidth; }
    void SetMargins(int left, int right);
    void SetMarginLeft(int left) { m_marginLeft = left; }
    void SetMarginRight(int right) { m_marginRight = right; }
    int MarginLeft() const { return m_marginLeft; }
    int MarginRight() const { return m_marginRight; }

    // Clamps to the maximum, then to the minimum; answers the thumb
    // centre's pixel.
    int SetPos(int value);
    int Pos() const { return m_pos; }

    // left margin + trunc(travel x (value - minimum) / (maximum - minimum))
    // + thumb width / 2, the travel being width - margins - thumb width.
    int ValueToPixel(int value) const;
    // trunc(minimum + (x - thumb width / 2 - left margin) / travel x
    // (maximum - minimum)).
    int PixelToValue(int x) const;

    // A press at x starts a drag: on the thumb (at most half its width from
    // the centre) the grab keeps that distance, off it the thumb jumps to
    // the pointer. Run DragTo(x) next, as a move to the press point.
    void BeginDrag(int x);
    // The thumb centre follows x less the grab offset, held between the
    // margins: when that place is not the thumb centre's, the position
    // becomes the value there and the answer is true (a move to report).
    bool DragTo(int x);
    // Ends a drag; false when none was going on.
    bool EndDrag();
    bool Dragging() const { return m_dragging; }

    // The position a key asks for (page keys by the page size, arrows by
    // one, Home and End the range's ends), before SetPos clamps it.
    int KeyTarget(Key key) const;

private:
    int m_max = 100;
    int m_min = 0;
    int m_pos = 0;
    int m_page = 20;
    int m_width = 0;
    int m_thumbWidth = 0;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_dragOffset = 0;
    bool m_dragging = false;
};
