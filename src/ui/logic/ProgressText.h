// The text progress bar's numbers without a toolkit: its range and
// position (not clamped: 150 of 0..100 is 150%), the filled width in pixels
// remembered from the last redraw, the fill edge, and the percentage that
// it shows when it has no text of its own. CTextProgressCtrl keeps one.
//
// Widths are width x (position - lower) / (upper - lower) truncated toward
// zero, computed so that whole fractions come out whole (29 of 100 on 200
// pixels is 58). One thread (the UI thread); the bar holds it by value.
#pragma once

#include <string>

class ProgressText {
public:
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Pos() const { return m_pos; }

    // Stores the position; true when the filled width of a bar `width`
    // pixels wide changed (it is then remembered and the bar redrawn).
    // Equal bounds remember a width of 0 and ask for no redraw.
    bool SetPos(int position, int width);
    // -1 until a position was set, and again after a resize.
    int FilledWidth() const { return m_filledWidth; }
    void Resized() { m_filledWidth = -1; }

    // A bar is drawn only while the upper bound is above the lower.
    bool Drawable() const { return m_upper > m_lower; }
    // Where the fill ends in a bar `width` pixels wide from `left`: the
    // first pixel of the empty part, held within left - 1 .. left + width.
    int FillEdge(int left, int width) const;
    // "37%": the fraction x 100, truncated; empty for equal bounds.
    std::string Percentage() const;

private:
    long long Scaled(long long width) const;

    int m_pos = 0;
    int m_lower = 0;
    int m_upper = 100;
    int m_filledWidth = -1;
};
