// What the main window's layout needs of a window, without a toolkit: its
// frame rectangle on the screen and the frame's widths, moving (a floating
// panel by its client height), showing, the sizing-frame test,
// docking as a child and floating as a captioned top-level, update locks,
// title and tooltip. Typed sub-interfaces add the calls the layout makes
// on particular controls (skin buttons, bitmap sliders, the progress bar,
// the recordings list and the file grid).
//
// The Qt implementations are QtLayoutWidget and its adapters; tests use
// scripted fakes. An implementation does not own its window. UI thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "app/logic/FloatingFrame.h"
#include "app/logic/LayoutRect.h"

class LayoutWindow {
public:
    virtual ~LayoutWindow() = default;

    // The window's frame rectangle in screen coordinates.
    virtual LayoutRect ScreenRect() const = 0;
    // Places the window: client coordinates of its parent for a child,
    // a frame rectangle in screen coordinates for a top-level window.
    virtual void Move(const LayoutRect& rect, bool repaint) = 0;
    // Places a top-level window where place says for the window system's
    // frame as it is known now, and again once the window is framed (a
    // child goes to the frame rectangle for no frame).
    virtual void MoveFloating(const FloatingFrame& place, bool repaint) = 0;
    // The widths of the window system's frame around a top-level window as
    // far as they are known: none before it is framed, nor for a child.
    virtual LayoutMargins FrameMargins() const = 0;
    virtual void Show(bool show) = 0;
    // The window is a captioned top-level with a sizing frame (it floats).
    virtual bool HasThickFrame() const = 0;
    // Takes the caption and the sizing frame away.
    virtual void RemoveFrame() = 0;
    // Docks: a plain child of parent without caption or frame.
    virtual void MakeChild(LayoutWindow* parent) = 0;
    // Floats: a top-level window with caption and sizing frame, no parent,
    // owned by owner (when not null): the window system keeps it above its
    // owner's window, as an owned popup.
    virtual void MakePopup(LayoutWindow* owner) = 0;
    // Holds back (true) or lets through (false) the window's repaints; a
    // release without a hold is harmless.
    virtual void LockUpdates(bool lock) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetToolTip(const std::string& text) = 0;
    // Asks for a repaint of rect (client coordinates), or of the whole
    // window when rect is null.
    virtual void Invalidate(const LayoutRect* rect, bool erase) = 0;
};

class LayoutButton : public LayoutWindow {
public:
    // Gives the button its bitmap strip and sizes it to one frame.
    virtual void SetSkin(unsigned bitmapId) = 0;
    virtual void GetFrameSize(int& width, int& height) const = 0;
};

class LayoutSlider : public LayoutWindow {
public:
    virtual bool SetBitmapChannel(unsigned bitmapId, unsigned activeBitmapId, bool transparent,
                                  uint32_t transparentColor, int x, int y) = 0;
};

class LayoutProgress : public LayoutWindow {
public:
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetBarColor(uint32_t color) = 0;
    virtual void SetTextColor(uint32_t color) = 0;    // text over the empty part
    virtual void SetTextBkColor(uint32_t color) = 0;  // text over the filled part
    // The platform bar's background colour; the self-painting bar has no
    // use for it.
    virtual void SetBkColor(uint32_t color) = 0;
};

class LayoutList : public LayoutWindow {
public:
    virtual void SetTextColor(uint32_t color) = 0;
    virtual void SetBkColor(uint32_t color) = 0;
    // SetColor1 to SetColor6 of the colour list (index 1 to 6).
    virtual void SetColor(int index, uint32_t color) = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    // The width a cell of the column needs to show this text whole, with
    // what the column draws beside it (check box, image); 0 when the list
    // cannot tell.
    virtual int CellWidthFor(int column, const std::string& text) const
    {
        (void)column;
        (void)text;
        return 0;
    }
};

class LayoutGrid : public LayoutWindow {
public:
    virtual void SetBkColor(uint32_t color) = 0;
    virtual void SetGridLineColor(uint32_t color) = 0;
};
