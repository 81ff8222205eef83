// Value and pixel arithmetic, drag and keys of the slider; see SliderScale.h.
#include "ui/logic/SliderScale.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int TruncToInt(double v)
{
    // Converting a double outside int's range is undefined in C++, so NaN and infinities become 0
    // and large values stop at int's limits.
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(t);
}

}  // namespace

void SliderScale::SetRange(int minimum, int maximum)
{
    // The position is not clamped here; it keeps its value until the next SetPos.
    m_min = minimum;
    m_max = maximum;
}

int SliderScale::SetPageSize(int size)
{
    const int old = m_page;
    m_page = size;
    return old;
}

void SliderScale::SetMargins(int left, int right)
{
    m_marginLeft = left;
    m_marginRight = right;
}

int SliderScale::SetPos(int value)
{
    m_pos = value > m_max ? m_max : value;
    if (m_pos < m_min) m_pos = m_min;
    return ValueToPixel(m_pos);
}

int SliderScale::ValueToPixel(int value) const
{
    // Avoids dividing by an empty range.
    if (m_max == m_min) return m_marginLeft + m_thumbWidth / 2;
    const double travel = double(m_width) - m_marginRight - m_thumbWidth - m_marginLeft;
    // With width 220, thumb 20, no margins and range 0 to 100 the travel is 200, so value 25 lies
    // at 50 + 10 = 60. The differences are taken as doubles because a wide range could overflow
    // int.
    const double x = travel * (double(value) - m_min) / (double(m_max) - double(m_min));
    return m_marginLeft + TruncToInt(x) + m_thumbWidth / 2;
}

int SliderScale::PixelToValue(int x) const
{
    const double travel = double(m_width) - m_marginRight - m_marginLeft - m_thumbWidth;
    if (travel == 0) return m_min;
    return TruncToInt(m_min + (double(x) - m_thumbWidth / 2 - m_marginLeft) / travel * (double(m_max) - m_min));
}

void SliderScale::BeginDrag(int x)
{
    m_dragging = true;
    const int d = x - ValueToPixel(m_pos);
    // In that example a press at 65 keeps an offset of 5, so DragTo(65) moves nothing; a press at
    // 90 is off the thumb, and DragTo(90) gives value 40.
    m_dragOffset = std::abs(d) <= m_thumbWidth / 2 ? d : 0;
}

bool SliderScale::DragTo(int x)
{
    int q = x - m_dragOffset;
    if (q < m_marginLeft + m_thumbWidth / 2) q = m_marginLeft + m_thumbWidth / 2;
    if (q > m_width - m_marginRight - m_thumbWidth / 2) q = m_width - m_marginRight - m_thumbWidth / 2;
    // The test compares pixels, not values: at 61 the value 25.5 truncates to 25 again, yet the
    // answer is true.
    if (q == ValueToPixel(m_pos)) return false;
    SetPos(PixelToValue(q));
    return true;
}

bool SliderScale::EndDrag()
{
    const bool was = m_dragging;
    m_dragging = false;
    return was;
}

int SliderScale::KeyTarget(Key key) const
{
    switch (key) {
    case Key::PageUp:
        // Page and arrow targets may lie outside the range; SetPos brings them back.
        return m_pos - m_page;
    case Key::PageDown:
        return m_pos + m_page;
    case Key::End:
        return m_max;
    case Key::Home:
        return m_min;
    case Key::Left:
    case Key::Up:
        return m_pos - 1;
    case Key::Right:
    case Key::Down:
        return m_pos + 1;
    }
    return m_pos;
}
