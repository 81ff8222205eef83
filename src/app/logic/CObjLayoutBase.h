// One laid-out region of the main window: the window it places (may be
// null), whether that window is wanted floating, whether it is wanted on
// screen, and its rectangle (client coordinates of the main window for
// children, screen coordinates for the body and for floating windows) and,
// for a floating panel, the place it asks for by its client height.
// Subclasses compute the rectangle for the current layout mode.
//
// The element does not own its window or its owner. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "app/logic/FloatingFrame.h"
#include "app/logic/LayoutRect.h"

class LayoutOwner;
class LayoutWindow;
struct STRUCT_UI_SET;

class CObjLayoutBase {
public:
    CObjLayoutBase() = default;
    virtual ~CObjLayoutBase() = default;

    // Sets the owner and the record when they are not null, the window and
    // the value always; the rectangle becomes empty.
    void Init(LayoutOwner* owner, LayoutWindow* window, STRUCT_UI_SET* uiSet, int32_t value);
    // Computes the rectangle for the current layout mode.
    virtual void CalcRect() {}
    // Takes the window and, when it is not null, moves it to the rectangle.
    void AttachAndMove(LayoutWindow* window);
    void SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height);
    // A floating panel's place: the rectangle becomes its frame for the
    // frame's widths known now, and the window goes there by place.
    void SetFloatingPlacement(const FloatingFrame& place, const LayoutMargins& frame);
    // Takes the window; true when it exists, has a width and no sizing frame.
    bool IsDockedWindow(LayoutWindow* window);
    // Takes the window; 0 when it is null, else floating = whether it has
    // a sizing frame and 1.
    int QueryFloating(LayoutWindow* window, bool& floating);
    // Takes the window; 0 when it is null, else docks or floats it, stores
    // the floating flag and answers 1.
    int SetDocking(LayoutWindow* window, bool floating);
    // Docks the window into parent, or floats it, keeping its place with
    // the platform's caption offsets.
    static void DockWindow(LayoutWindow* window, LayoutWindow* parent, bool dock);

    void SetFloatingFlag(bool flag) { m_floating = flag ? 1 : 0; }
    bool IsFloating() const { return m_floating != 0; }
    bool IsShown() const { return m_shown != 0; }
    void SetShown(bool flag) { m_shown = flag ? 1 : 0; }
    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool flag) { m_visible = flag ? 1 : 0; }
    void SetScale(float scale) { m_scale = scale; }
    float Scale() const { return m_scale; }
    int32_t Value() const { return m_value; }

    LayoutWindow* Window() const { return m_window; }
    LayoutOwner* Owner() const { return m_owner; }
    const LayoutRect& Rect() const { return m_rect; }
    void SetRect(const LayoutRect& rect)
    {
        m_rect = rect;
        m_floatingPlace.reset();
    }
    // Shows or hides the window (when there is one) and records the state.
    void ShowWindow(bool show);
    // Moves the window (when there is one) to the rectangle.
    void MoveWindow();

protected:
    LayoutOwner* m_owner = nullptr;
    LayoutWindow* m_window = nullptr;
    STRUCT_UI_SET* m_uiSet = nullptr;
    uint8_t m_floating = 0;
    uint8_t m_visible = 0;
    uint8_t m_shown = 0;
    float m_scale = 1.0f;
    int32_t m_value = 0;
    LayoutRect m_rect;
    std::optional<FloatingFrame> m_floatingPlace;  // set with m_rect for a floating panel
};
