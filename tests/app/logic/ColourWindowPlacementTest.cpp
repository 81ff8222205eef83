// The colour window's place beside the main window: the window's corner
// where it lies on the work area, else the nearest place on it clear of the
// skin buttons (above the bottom row, left of the window), else the corner
// moved back onto the area; with and without a window manager's frame.
#include <gtest/gtest.h>

#include <vector>

#include "app/logic/ColourWindowPlacement.h"

namespace {

LayoutRect XYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return LayoutRect::FromXYWH(x, y, w, h); }

// The skin buttons of the small view of a window whose top-left is (x, y),
// where that view puts them: Minimise and Exit at the top right, the view
// sizes under them unless the screen is small, and the bottom row of the
// transport, file and panel buttons.
std::vector<LayoutRect> SmallViewButtons(int32_t x, int32_t y, bool viewSizes)
{
    std::vector<LayoutRect> buttons{XYWH(x + 861, y + 1, 45, 24), XYWH(x + 886, y + 1, 45, 24)};
    if (viewSizes)
        for (int k = 0; k < 3; ++k) buttons.push_back(XYWH(x + 615 - 25 * k, y + 22, 24, 16));
    for (int k = 0; k < 5; ++k) buttons.push_back(XYWH(x + 16 + 45 * k, y + 593, 45, 24));
    for (int k = 0; k < 4; ++k) buttons.push_back(XYWH(x + 298 + 45 * k, y + 593, 45, 24));
    for (int k = 0; k < 8; ++k) buttons.push_back(XYWH(x + 728 + 24 * k, y + 593, 24, 24));
    return buttons;
}

bool Overlap(const LayoutRect& a, const LayoutRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const LayoutRect& r, const LayoutRect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

}  // namespace

TEST(ColourWindowPlacementTest, PlaceByScreenWindowAndButtons)
{
    const LayoutSize bare{190, 160};
    const LayoutSize framed{192, 181};  // openbox's border and title bar
    const LayoutRect large = XYWH(0, 0, 1280, 1024);
    const LayoutRect small = XYWH(0, 0, 1024, 768);
    // A low work area, and a short window at its bottom with its rows of
    // buttons too close together for the colour window between them.
    const LayoutRect low = XYWH(0, 180, 1280, 220);
    const std::vector<LayoutRect> shortRows{XYWH(316, 201, 868, 24), XYWH(316, 368, 868, 24)};
    // Buttons every 150 pixels across the whole work area.
    std::vector<LayoutRect> everywhere;
    for (int x = 0; x < 800; x += 150)
        for (int y = 0; y < 600; y += 150) everywhere.push_back(XYWH(x, y, 24, 24));
    struct Case {
        const char* name;
        LayoutRect window;
        LayoutSize size;
        LayoutRect area;
        std::vector<LayoutRect> buttons;
        LayoutRect expected;
    };
    const Case cases[] = {
        {"fits to the right", XYWH(64, 75, 936, 625), bare, large, SmallViewButtons(64, 75, true),
         XYWH(1000, 540, 190, 160)},
        {"fits to the right up to the corner of the screen", XYWH(154, 399, 936, 625), bare, large,
         SmallViewButtons(154, 399, true), XYWH(1090, 864, 190, 160)},
        {"framed, fits to the right", XYWH(64, 75, 936, 625), framed, large, SmallViewButtons(64, 75, true),
         XYWH(1000, 519, 192, 181)},
        {"no room right, room above the bottom row (1024 x 768)", XYWH(44, 72, 936, 625), bare, small,
         SmallViewButtons(44, 72, false), XYWH(834, 505, 190, 160)},
        {"framed, above the bottom row (1024 x 768)", XYWH(44, 72, 936, 625), framed, small,
         SmallViewButtons(44, 72, false), XYWH(832, 484, 192, 181)},
        {"no room right, room above the bottom row (1280 x 1024)", XYWH(172, 199, 936, 625), bare, large,
         SmallViewButtons(172, 199, true), XYWH(1090, 632, 190, 160)},
        {"the large view at the screen's left edge",
         XYWH(0, 177, 1280, 815),
         bare,
         large,
         {XYWH(1072, 960, 192, 24), XYWH(1230, 178, 45, 24)},
         XYWH(1090, 800, 190, 160)},
        {"no room right, above or below: left of the window", XYWH(300, 200, 900, 200), bare, low, shortRows,
         XYWH(126, 240, 190, 160)},
        {"buttons everywhere: the corner moved back onto the area", XYWH(0, 0, 800, 600), bare, XYWH(0, 0, 800, 600),
         everywhere, XYWH(610, 440, 190, 160)},
        {"an area smaller than the colour window",
         XYWH(0, 0, 150, 100),
         bare,
         XYWH(0, 0, 150, 100),
         {},
         XYWH(0, 0, 190, 160)},
        {"no work area known: the corner", XYWH(1200, 900, 936, 625), bare, LayoutRect{},
         SmallViewButtons(1200, 900, true), XYWH(2136, 1365, 190, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutRect place = ColourWindowPlacement::Place(c.window, c.size, c.area, c.buttons);
        EXPECT_EQ(place, c.expected);
        // Where something fits, it lies on the area and leaves every button free.
        if (c.area.IsEmpty() || c.area.Width() < c.size.width || c.buttons == everywhere) continue;
        EXPECT_TRUE(Inside(place, c.area));
        for (const LayoutRect& b : c.buttons) EXPECT_FALSE(Overlap(place, b)) << b;
    }
}
