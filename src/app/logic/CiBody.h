// The window body: the main window's frame rectangle in screen coordinates,
// sized by the layout mode and kept inside the screen's available area,
// and the size it settles on in each mode.
// UI thread only.
#pragma once

#include <optional>

#include "app/logic/CObjLayoutBase.h"

class CiBody : public CObjLayoutBase {
public:
    void CalcRect() override;

    // Where the window is now (its rectangle's top-left without a window).
    LayoutPoint Origin() const;
    // The next CalcRect places the body from this top-left instead of the
    // window's current one.
    void StartFrom(LayoutPoint origin) { m_startFrom = origin; }
    // The size the body settles on in a layout mode (0 large, 1 medium, 2
    // small; another takes the small one's) with the recordings list shown,
    // as the main window always has it; empty before the layout's Build.
    LayoutSize SettledSize(int mode) const;

private:
    std::optional<LayoutPoint> m_startFrom;
};
