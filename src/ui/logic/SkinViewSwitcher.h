// What a double click on a skinned dialog switches: the main window's view
// size. The main window registers itself (CLmSkinDialog::SetViewSwitcher),
// so that a double click in any skinned dialog switches its view.
// UI thread only; the registrant owns itself and clears the registration
// before it goes.
#pragma once

class SkinViewSwitcher {
public:
    virtual ~SkinViewSwitcher() = default;
    // Switches between the small view and the largest view that fits the
    // screen; the main window's logic decides which (and whether any).
    virtual void SwitchView() = 0;
};
