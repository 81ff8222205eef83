// One laid-out region of the main window.
#include "app/logic/CObjLayoutBase.h"

#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

void CObjLayoutBase::Init(LayoutOwner* owner, LayoutWindow* window, STRUCT_UI_SET* uiSet, int32_t value)
{
    if (owner) m_owner = owner;
    if (uiSet) m_uiSet = uiSet;
    m_window = window;
    m_value = value;
    SetRect(LayoutRect{});
}

void CObjLayoutBase::AttachAndMove(LayoutWindow* window)
{
    m_window = window;
    MoveWindow();
}

void CObjLayoutBase::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetRect(LayoutRect::FromXYWH(x, y, width, height));
}

void CObjLayoutBase::SetFloatingPlacement(const FloatingFrame& place, const LayoutMargins& frame)
{
    m_rect = place.FrameRect(frame);
    m_floatingPlace = place;
}

bool CObjLayoutBase::IsDockedWindow(LayoutWindow* window)
{
    m_window = window;
    if (!m_window) return false;
    return m_window->ScreenRect().Width() != 0 && !m_window->HasThickFrame();
}

int CObjLayoutBase::QueryFloating(LayoutWindow* window, bool& floating)
{
    m_window = window;
    if (!m_window) return 0;
    floating = m_window->HasThickFrame();
    return 1;
}

int CObjLayoutBase::SetDocking(LayoutWindow* window, bool floating)
{
    m_window = window;
    if (!m_window) return 0;
    DockWindow(m_window, m_owner ? m_owner->LayoutSelf() : nullptr, !floating);
    SetFloatingFlag(floating);
    return 1;
}

void CObjLayoutBase::DockWindow(LayoutWindow* window, LayoutWindow* parent, bool dock)
{
    if (!window) return;
    const LayoutRect r = window->ScreenRect();
    const LayoutRect p = parent ? parent->ScreenRect() : LayoutRect{};
    window->Show(false);
    // The new place keeps the old screen position less the parent's origin
    // and the caption's offsets, whether the window becomes a child or a
    // top-level window.
    if (dock) {
        window->MakeChild(parent);
        window->Move(LayoutRect::FromXYWH(r.left - p.left - 4, r.top - p.top - 30, r.Width(), r.Height()), true);
    } else {
        // The frame the window system draws takes the place of the caption
        // the layout's rectangle counts.
        window->MakePopup(parent);
        const LayoutRect frame =
            LayoutRect::FromXYWH(r.left - p.left - 4, r.top - p.top - 30, r.Width(), r.Height() + 30);
        window->MoveFloating(FloatingFrame::ForLayoutRect(frame, FloatingFrame::Edge::Top), true);
    }
}

void CObjLayoutBase::ShowWindow(bool show)
{
    if (m_window) m_window->Show(show);
    SetVisible(show);
}

// A floating panel goes by its client height while it floats; a place
// asked for one that has docked since is its frame rectangle.
void CObjLayoutBase::MoveWindow()
{
    if (!m_window) return;
    if (m_floatingPlace && m_window->HasThickFrame())
        m_window->MoveFloating(*m_floatingPlace, true);
    else
        m_window->Move(m_rect, true);
}
