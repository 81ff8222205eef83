// A text that its owner window paints in place of a control: colour, text,
// rectangle (owner's client coordinates) and visibility. Changes ask the
// owner for a repaint of the rectangle; Draw is left to the owner's paint.
// The label does not own its owner. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/logic/LayoutRect.h"

class LayoutWindow;

class DlgTextLabel {
public:
    DlgTextLabel() = default;

    void SetOwner(LayoutWindow* owner) { m_owner = owner; }
    void SetTextColor(uint32_t color) { m_textColor = color; }
    int32_t GetLeft() const { return m_rect.left; }
    int32_t GetTop() const { return m_rect.top; }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Repaints the rectangle on the owner with erase, then sets visible.
    void Show(bool flag);
    // Stores the text and repaints the rectangle on the owner without erase.
    void SetText(const std::string& text);
    // Does nothing: the owner paints the label.
    void Draw() {}

    uint32_t TextColor() const { return m_textColor; }
    const std::string& Text() const { return m_text; }
    const LayoutRect& Rect() const { return m_rect; }
    bool IsVisible() const { return m_visible != 0; }

private:
    uint32_t m_textColor = 0;
    std::string m_text;
    LayoutRect m_rect;
    uint8_t m_visible = 0;
    LayoutWindow* m_owner = nullptr;
};
