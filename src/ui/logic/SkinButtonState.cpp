// The skin button's state rules; see SkinButtonState.h.
#include "ui/logic/SkinButtonState.h"

// Check is tested first, so type 0x0B, which fits both masks, is a check button. Type 9 (1001)
// lacks bit 1 and falls through to radio.
int SkinButtonState::KindFromStyle(unsigned style)
{
    const unsigned type = style & 0x0Fu;
    if ((type & 0x03u) == 0x03u) return KIND_CHECK;
    if ((type & 0x09u) == 0x09u) return KIND_RADIO;
    return KIND_PUSH;
}

// A radio button answers true even when it was already checked, so the caller un-checks the
// siblings again.
bool SkinButtonState::SetCheck(int check)
{
    m_checked = m_kind != KIND_PUSH && check != 0;
    return m_checked && m_kind == KIND_RADIO;
}

bool SkinButtonState::Uncheck()
{
    if (!m_checked) return false;
    m_checked = false;
    return true;
}

bool SkinButtonState::ActAsReleasedOver()
{
    if (m_kind == KIND_CHECK) return SetCheck(m_checked ? 0 : 1);
    if (m_kind == KIND_RADIO) return SetCheck(1);
    return false;
}

bool SkinButtonState::Press()
{
    if (!m_hover) return false;
    m_hover = false;
    return true;
}

// Press clears hover and a held press blocks it here, so hover returns only with a pointer event
// after Release.
bool SkinButtonState::PointerOver()
{
    if (m_mouseDown || m_hover) return false;
    m_hover = true;
    return true;
}

bool SkinButtonState::Leave()
{
    if (!m_hover) return false;
    m_hover = false;
    return true;
}

bool SkinButtonState::Release()
{
    const bool was = m_mouseDown;
    m_mouseDown = false;
    return was;
}

int SkinButtonState::FrameFor(bool disabled, bool pressed, bool checked, bool hover)
{
    if (disabled) return 3;
    if (pressed || checked) return 2;
    return hover ? 1 : 0;
}

std::vector<int> SkinButtonState::UncheckOrder(int self, int count)
{
    std::vector<int> order;
    if (self < 0 || self >= count) return order;
    // Wraps past the end of the group: self 1 of 4 gives 2, 3, 0.
    for (int i = 1; i < count; ++i) order.push_back((self + i) % count);
    return order;
}
