// Fill and percentage of the text progress bar; see ProgressText.h.
#include "ui/logic/ProgressText.h"

#include <algorithm>
#include <cmath>

void ProgressText::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

// Working in double keeps the bounds' difference from overflowing int. Equal bounds divide by
// zero, and the resulting infinity or NaN counts as 0; the clamp keeps the cast defined.
long long ProgressText::Scaled(long long width) const
{
    const double v = double(width) * (double(m_pos) - m_lower) / (double(m_upper) - m_lower);
    if (!std::isfinite(v)) return 0;
    return (long long)std::trunc(std::clamp(v, -1e15, 1e15));
}

bool ProgressText::SetPos(int position, int width)
{
    m_pos = position;
    if (m_upper == m_lower) {
        m_filledWidth = 0;
        return false;
    }
    const int filled = int(std::clamp<long long>(Scaled(width), -1000000000LL, 1000000000LL));
    if (filled == m_filledWidth) return false;
    m_filledWidth = filled;
    return true;
}

int ProgressText::FillEdge(int left, int width) const
{
    // With left 10 and width 100, a position at 150% gives 160, held to 110; one far below the
    // range is held to 9.
    const long long edge = left + Scaled(width);
    return int(std::clamp<long long>(edge, left - 1, (long long)left + width));
}

std::string ProgressText::Percentage() const
{
    if (m_upper == m_lower) return std::string();
    return std::to_string(Scaled(100)) + "%";
}
