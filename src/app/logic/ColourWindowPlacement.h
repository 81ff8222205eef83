// Where the colour window opens beside the main window. Its own place is
// the main window's bottom-right corner: its left edge on the window's
// right edge, its bottom on the window's bottom. Where that place does not
// lie inside the screen's work area, it takes the place nearest to it
// inside the work area that covers none of the main window's skin buttons,
// so that its own button still closes it (above the bottom row of buttons,
// or left of the window when there is room there); where there is no such
// place, the corner's place moved back into the work area. Without a known
// work area the corner's place stands.
//
// Rectangles are screen coordinates, the colour window's size includes the
// frame a window manager puts around it. Plain arithmetic, no state; UI
// thread.
#pragma once

#include <vector>

#include "app/logic/LayoutRect.h"

class ColourWindowPlacement {
public:
    // The colour window's rectangle, of `size`, beside `window` inside
    // `area` clear of `buttons` (the skin buttons on the screen).
    static LayoutRect Place(const LayoutRect& window, LayoutSize size, const LayoutRect& area,
                            const std::vector<LayoutRect>& buttons);
};
