// The layout's window calls on Qt widgets: frame rectangles and frame
// widths on the screen, placement (a floating panel's by its client
// height), the sizing-frame test (a top-level window with a frame), docking
// by reparenting into the main window and floating as a top-level window
// with a title bar that the window system knows to be the main window's,
// update locks; plus the primary screen's size and the skin bitmaps' sizes.
// Plain functions over a QWidget that they do not own. UI thread only.
#pragma once

#include "app/logic/FloatingFrame.h"
#include "app/logic/LayoutRect.h"

class QWidget;

class QtLayoutGeometry {
public:
    // The frame rectangle in screen coordinates (a child's own rectangle
    // mapped to the screen).
    static LayoutRect ScreenRect(const QWidget* widget);
    // A child goes to rect in its parent's client coordinates; a top-level
    // window gets rect as its frame rectangle on the screen.
    static void Move(QWidget* widget, const LayoutRect& rect, bool repaint);
    // A top-level window goes where place says for its frame as known now
    // (and again once it is known); a child to its frame rectangle for no
    // frame.
    static void MoveFloating(QWidget* widget, const FloatingFrame& place, bool repaint);
    // The window system's frame widths around a top-level window, none while
    // they are not known (and for a child).
    static LayoutMargins FrameMargins(const QWidget* widget);
    // Shows or hides; a top-level window shown for the first time goes to
    // the place last asked for, and again once a window manager has framed
    // it (its frame is known only then).
    static void Show(QWidget* widget, bool show);
    // A top-level window with a window-system frame.
    static bool HasThickFrame(const QWidget* widget);
    // A top-level window loses its frame (it keeps its visibility).
    static void RemoveFrame(QWidget* widget);
    // A plain child of parent (hidden, as reparenting leaves it).
    static void MakeChild(QWidget* widget, QWidget* parent);
    // A top-level window with a title bar and no parent (hidden), owned by
    // owner's window when owner is not null: its platform window is made
    // now, with owner's as its transient parent. Whoever made the widget
    // still deletes it.
    static void MakePopup(QWidget* widget, QWidget* owner);
    // The primary screen's full geometry.
    static LayoutSize PrimaryScreenSize();
    // The primary screen's available geometry (less its panels), in screen
    // coordinates.
    static LayoutRect PrimaryAvailableArea();
    // The size of a built-in skin bitmap (or its skin file); 0 x 0 when the
    // id has none.
    static LayoutSize SkinBitmapSize(unsigned bitmapId);
};
