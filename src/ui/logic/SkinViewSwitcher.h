// What a double click on a skinned dialog switches: the main window's view
// size. The main window registers itself (CLmSkinDialog::SetViewSwitcher),
// so that a double click in any skinned dialog switches its view.
// UI thread only; the registrant owns itself and clears the registration
// before it goes.
#pragma once

class SkinViewSwitcher {
public:
    virtual ~SkinViewSwitcher() = default;
    // The current layout mode (0 the large view).
    virtual int LayoutMode() const = 0;
    virtual void OnLargeView() = 0;
    virtual void OnSmallView() = 0;
};
