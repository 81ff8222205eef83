// What the video display needs from the window that owns it (the main
// window): its state for the right-click menu, its full-screen flag, the
// engine's video redraw and the menu's commands. UI thread.
#pragma once

class DisplayOwner {
public:
    virtual ~DisplayOwner() = default;
    virtual int ControlState() const = 0;
    // True while nothing plays (the menu then offers Play).
    virtual bool IsPaused() const = 0;
    virtual int SpeedIndex() const = 0;
    // The display keeps the picture's aspect ratio.
    virtual bool KeepRatio() const = 0;
    // The owner's own flag of the display's full-screen state.
    virtual void SetFullScreenFlag(bool fullScreen) = 0;
    // Asks the engine to draw the video again (ZT_RedrawVideo).
    virtual void RedrawVideo() = 0;
    // A command chosen in the display's menu.
    virtual void OnDisplayCommand(int id) = 0;
};
