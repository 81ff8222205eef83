// What the colour adjustment dialog needs from the window that opens it
// (the main window): the three positions it keeps from one opening to the
// next, and the engine's colour adjustment and video redraw. UI thread.
#pragma once

class ColorAdjustOwner {
public:
    virtual ~ColorAdjustOwner() = default;
    // The last stored brightness, contrast and saturation positions.
    virtual void GetColorAdjust(int* brightness, int* contrast, int* saturation) const = 0;
    virtual void StoreColorAdjust(int brightness, int contrast, int saturation) = 0;
    // ZT_SetColorAdjust(nullptr, brightness, contrast, saturation).
    virtual void SetColorAdjust(int brightness, int contrast, int saturation) = 0;
    // ZT_RedrawVideo().
    virtual void RedrawVideo() = 0;
};
