/*
 * Builds the right-click menus from the owner's state at the click. RightClick first lets
 * ApplyControlState change the kept enabling map, then lists the items with their texts from the
 * UI string table. The map outlives the click, so a menu can depend on earlier clicks, including
 * those made in full screen.
 */
#include "ui/logic/DisplayMenuModel.h"

#include "common/UiText.h"

namespace {

// The order here is the order in the menu; the constructor also enables exactly these items.
constexpr int kDisplayItems[] = {ID_DISPLAY_PAUSE,    ID_DISPLAY_STOP,      ID_DISPLAY_OPEN,
                                 ID_DISPLAY_SNAPSHOT, ID_DISPLAY_FASTPLAY,  ID_DISPLAY_SLOWPLAY,
                                 ID_DISPLAY_TOOLBOX,  ID_DISPLAY_GOOGLEMAP, ID_DISPLAY_GSENSOR};
// The transport items that every listed control state sets.
constexpr int kTransport[] = {ID_DISPLAY_PAUSE, ID_DISPLAY_STOP, ID_DISPLAY_SNAPSHOT, ID_DISPLAY_FASTPLAY,
                              ID_DISPLAY_SLOWPLAY};

std::string DisplayText(int id, const DisplayMenuModel::Input& in)
{
    switch (id) {
    case ID_DISPLAY_PAUSE:
    case ID_FULLSCREEN_PAUSE:
        // The text names follow the paused flag: 108 while paused, 107 otherwise.
        return LoadUiString(in.paused ? 108 : 107);
    case ID_DISPLAY_STOP:
        return LoadUiString(109);
    case ID_DISPLAY_OPEN:
        return LoadUiString(106);
    case ID_DISPLAY_SNAPSHOT:
        return LoadUiString(110);
    case ID_DISPLAY_FASTPLAY:
    case ID_FULLSCREEN_FASTPLAY:
        return LoadUiString(112);
    case ID_DISPLAY_SLOWPLAY:
    case ID_FULLSCREEN_SLOWPLAY:
        return LoadUiString(113);
    case ID_DISPLAY_TOOLBOX:
        return LoadUiString(114);
    case ID_DISPLAY_GOOGLEMAP:
        return LoadUiString(32793);
    case ID_DISPLAY_GSENSOR:
        return LoadUiString(32792);
    case ID_FULLSCREEN_RATIO:
        return LoadUiString(in.keepRatio ? 152 : 153);
    default:
        return {};
    }
}

}  // namespace

DisplayMenuModel::DisplayMenuModel()
{
    for (int id : kDisplayItems) m_enabled[id] = true;
}

// Looks up without inserting; an id outside the display menu, such as a full-screen one, answers
// false.
bool DisplayMenuModel::IsEnabled(int id) const
{
    const auto it = m_enabled.find(id);
    return it != m_enabled.end() && it->second;
}

void DisplayMenuModel::ApplyControlState(int state, bool withTen)
{
    switch (state) {
    case 0:
        m_enabled[ID_DISPLAY_OPEN] = true;
        for (int id : kTransport) m_enabled[id] = false;
        m_enabled[ID_DISPLAY_TOOLBOX] = false;
        break;
    case 2:
        // Open and ToolBox keep their values: after state 0 ToolBox stays disabled here, after
        // state 3 it stays enabled.
        for (int id : kTransport) m_enabled[id] = false;
        break;
    case 3:
    case 10:
        // State 10 acts like 3 only when withTen is set; otherwise it changes nothing.
        if (state == 10 && !withTen) break;
        m_enabled[ID_DISPLAY_OPEN] = true;
        for (int id : kTransport) m_enabled[id] = true;
        m_enabled[ID_DISPLAY_TOOLBOX] = true;
        break;
    default:
        break;  // as the last right click left them
    }
}

std::vector<DisplayMenuModel::Item> DisplayMenuModel::RightClick(const Input& in)
{
    std::vector<Item> items;
    if (!in.fullScreen) {
        ApplyControlState(in.controlState, true);
        // Must follow ApplyControlState, which would enable the snapshot again in states 3 and 10.
        // The change is kept: after a click in state 3 with speedIndex 5, a click in an unlisted
        // state with index 4 still shows it disabled.
        if (in.speedIndex != 4) m_enabled[ID_DISPLAY_SNAPSHOT] = false;
        m_enabled[ID_DISPLAY_GOOGLEMAP] = true;
        m_enabled[ID_DISPLAY_GSENSOR] = true;
        for (int id : kDisplayItems) items.push_back({id, DisplayText(id, in), IsEnabled(id)});
        return items;
    }
    // Full screen: the display menu's table is applied all the same (not
    // for state 10); the full-screen menu's four items are all enabled.
    ApplyControlState(in.controlState, false);
    // Enabling is fixed to true here, not read from the map, which holds no full-screen ids.
    for (int id : {ID_FULLSCREEN_PAUSE, ID_FULLSCREEN_FASTPLAY, ID_FULLSCREEN_SLOWPLAY, ID_FULLSCREEN_RATIO})
        items.push_back({id, DisplayText(id, in), true});
    return items;
}
