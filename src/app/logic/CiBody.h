// The window body: the main window's frame rectangle in screen coordinates,
// sized by the layout mode and kept on the screen.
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

private:
    std::optional<LayoutPoint> m_startFrom;
};
