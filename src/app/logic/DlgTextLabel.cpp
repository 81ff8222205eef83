// A text painted by its owner window.
#include "app/logic/DlgTextLabel.h"

#include "app/logic/LayoutWindow.h"

// Keeps a label's state and invalidates its rectangle on the owner. SetRect alone asks for no
// repaint, leaving that to a later Show or SetText.
void DlgTextLabel::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_rect = LayoutRect::FromXYWH(x, y, width, height);
}

void DlgTextLabel::Show(bool flag)
{
    if (m_owner) m_owner->Invalidate(&m_rect, true);
    m_visible = flag ? 1 : 0;
}

void DlgTextLabel::SetText(const std::string& text)
{
    m_text = text;
    if (m_owner) m_owner->Invalidate(&m_rect, false);
}
