// The video display's right-click menus as plain data: which items each
// menu shows, their texts and whether they are enabled. The display menu's
// enabling is kept from one right click to the next (control states the
// table does not name leave it as the last click left it); the full-screen
// menu is built anew each time. No toolkit; UI thread.
#pragma once

#include <map>
#include <string>
#include <vector>

// Display menu commands.
constexpr int ID_DISPLAY_PAUSE = 32860;
constexpr int ID_DISPLAY_STOP = 32861;
constexpr int ID_DISPLAY_OPEN = 32862;
constexpr int ID_DISPLAY_SNAPSHOT = 32863;
constexpr int ID_DISPLAY_FASTPLAY = 32864;
constexpr int ID_DISPLAY_SLOWPLAY = 32865;
constexpr int ID_DISPLAY_TOOLBOX = 32866;
constexpr int ID_DISPLAY_GOOGLEMAP = 32815;
constexpr int ID_DISPLAY_GSENSOR = 32867;
// Full-screen menu commands.
constexpr int ID_FULLSCREEN_PAUSE = 32819;
constexpr int ID_FULLSCREEN_FASTPLAY = 32838;
constexpr int ID_FULLSCREEN_SLOWPLAY = 32839;
constexpr int ID_FULLSCREEN_RATIO = 32822;

class DisplayMenuModel {
public:
    // What the owner tells about itself at the right click.
    struct Input {
        int controlState = 0;
        bool paused = false;
        int speedIndex = 4;
        bool keepRatio = true;
        bool fullScreen = false;
    };
    struct Item {
        int id;
        std::string text;
        bool enabled;
    };

    DisplayMenuModel();

    // A right click: applies the enabling rules to the display menu and
    // answers the items of the menu to show (the display menu, or the
    // full-screen menu while full screen), in menu order, texts in the
    // current UI language.
    std::vector<Item> RightClick(const Input& input);
    // The display menu's kept enabling of an item.
    bool IsEnabled(int id) const;

private:
    void ApplyControlState(int state, bool withTen);

    std::map<int, bool> m_enabled;
};
