// The main window's layout engine: one element per region (body, video
// view, file grid, recordings list, docked map and G-sensor panels,
// progress bar, position slider, skin buttons, volume slider, the two
// docking buttons) and five button groups. Build fits the window to the
// screen and gives the skin buttons their bitmaps, places and tooltips;
// Relayout computes every rectangle for the current layout mode and moves
// the windows there, docking or floating the map and G-sensor windows.
//
// Several rectangles read others from the pass before (the list reads the
// slider's height, which is computed last), so the main window runs
// Relayout three times at set-up and the layout settles on the third.
//
// The layout owns its own copy of the settings record and the column rows,
// starting from the compiled values; the main window's m_p_ui_set points
// at that copy. It keeps the last view width, grid height and button-point
// sum applied, and the last docking action of each panel. It owns none of
// the windows. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/logic/CObjLayoutBase.h"
#include "app/logic/CiBody.h"
#include "app/logic/CiButton.h"
#include "app/logic/CiFileGrid.h"
#include "app/logic/CiFileList.h"
#include "app/logic/CiGSensor.h"
#include "app/logic/CiGoogleMap.h"
#include "app/logic/CiProgressBar.h"
#include "app/logic/CiSliderBar.h"
#include "app/logic/CiView.h"
#include "app/logic/StructUiSet.h"

class LayoutOwner;

// Control ids of the main window that the layout places.
namespace LayoutId {
constexpr int kOpen = 32786;
constexpr int kStop = 1001;
constexpr int kPause = 1002;
constexpr int kSave = 1003;
constexpr int kSnapshot = 1004;
constexpr int kProgress = 1010;
constexpr int kExit = 1011;
constexpr int kToolBox = 1014;
constexpr int kMinimize = 1015;
constexpr int kGrid = 1033;
constexpr int kList = 1034;
constexpr int kDisplay = 1078;
constexpr int kPositionSlider = 1088;
constexpr int kVolumeSlider = 1090;
constexpr int kSlow = 1095;
constexpr int kFast = 1096;
constexpr int kDelete = 1112;
constexpr int kUnLock = 1113;
constexpr int kGSensor = 1114;
constexpr int kMap = 1115;
constexpr int kViewLarge = 1116;
constexpr int kViewMedium = 1117;
constexpr int kViewSmall = 1118;
constexpr int kSpeedKmh = 1119;
constexpr int kSpeedMph = 1120;
constexpr int kRepair = 1121;
constexpr int kDockMap = 1122;
constexpr int kDockGSensor = 1123;
constexpr int kKml = 1124;
constexpr int kRotate = 1125;
constexpr int kRepeat = 1126;
constexpr int kColorAdjust = 1127;
constexpr int kLinkLabel = 1136;
}  // namespace LayoutId

// One skin button of the main window with its bitmap and tooltip (a text
// number, or a fixed text when the number is 0; no tooltip when both are
// empty).
struct LayoutButtonSkin {
    int id;
    unsigned bitmap;
    int tooltipText;
    const char* tooltipFixed;
};

// The skin buttons of the main window, in the order of their table.
extern const LayoutButtonSkin kLayoutButtonSkins[26];

class CObjLayout {
public:
    static constexpr int kGroupCount = 10;
    static constexpr int kGroupSize = 10;

    CObjLayout();
    virtual ~CObjLayout() = default;
    CObjLayout(const CObjLayout&) = delete;
    CObjLayout& operator=(const CObjLayout&) = delete;

    virtual void PlaceStatusItems();
    virtual void Relayout(bool dockCheck);
    virtual void Redraw();

    // Once, from the main window's set-up, after its controls exist.
    void Build(LayoutOwner* owner);
    // The window system has put the main window at `at` (its frame's
    // top-left), which may not be where the last pass asked (a window
    // manager keeps windows where it will): the body is there, and in the
    // large view the panels the layout floated follow it.
    void WindowPlaced(LayoutPoint at);
    // The tooltips again, in the current UI language.
    void UpdateToolTips();
    static int ButtonId(int index) { return 1112 + index; }
    void SetRepeatState(int state);
    static void MoveChild(LayoutWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);

    STRUCT_UI_SET* UiSet() { return &m_uiSet; }
    const STRUCT_UI_SET& UiSetValues() const { return m_uiSet; }
    LayoutColumnWidths& ColumnWidths() { return m_columns; }
    LayoutOwner* Owner() const { return m_owner; }

    CiBody& Body() { return m_body; }
    CiView& View() { return m_view; }
    CiFileGrid& Grid() { return m_grid; }
    CiFileList& List() { return m_list; }
    CiGoogleMap& Map() { return m_map; }
    CiGSensor& GSensor() { return m_gsensor; }
    CiProgressBar& Progress() { return m_progress; }
    CiSliderBar& Slider() { return m_slider; }
    CiButton& Buttons() { return m_buttons; }
    CObjLayoutBase& VolumeSlider() { return m_volumeSlider; }
    CObjLayoutBase& GSensorDockButton() { return m_gsensorDock; }
    CObjLayoutBase& MapDockButton() { return m_mapDock; }
    int GroupCount(int group) const { return m_groupCount[group]; }
    CObjLayoutBase& GroupElement(int group, int index) { return m_groupItems[group * kGroupSize + index]; }

    // The G-sensor (map) window exists and is docked.
    bool IsGSensorDocked();
    bool IsMapDocked();
    // The view-size buttons are hidden on this screen.
    bool IsViewButtonScreenSmall() const;
    // The body's settled size in a layout mode (0 large, 1 medium, 2 small).
    LayoutSize BodySize(int mode) const { return m_body.SettledSize(mode); }
    // The area the window and the panels it floats are kept inside: the
    // owner's available screen area, the whole screen where it tells none;
    // empty before Build.
    LayoutRect AvailableArea() const;
    // The body of a layout mode fits inside the owner's available screen
    // area (what the screen leaves beside its panels); every mode fits
    // before Build, while no owner is known.
    bool ViewFits(int mode) const;
    // The view-size button of a layout mode is shown: the screen is not
    // small, the mode fits and so does at least one other.
    bool IsViewButtonShown(int mode) const;
    // Last docking action of a panel: 0 none, 1 docked, 2 floated.
    int MapLastAction() const { return m_mapLastAction; }
    int GSensorLastAction() const { return m_gsensorLastAction; }
    int LastButtonSum() const { return m_lastButtonSum; }
    void SetLastButtonSum(int sum) { m_lastButtonSum = sum; }

private:
    void DockingPass(CObjLayoutBase& element, LayoutWindow* window, int& lastAction);
    void ApplyToolTips(bool withFixed);
    // The steps of Build: the elements with their windows and the button
    // groups, the start placement of window, grid and buttons, the colours,
    // and the fit to the screen size.
    void InitElements(LayoutOwner* owner, STRUCT_UI_SET* ui);
    void PlaceAtStart(LayoutOwner* owner, STRUCT_UI_SET* ui);
    void ApplyColors(LayoutOwner* owner, STRUCT_UI_SET* ui);
    void FitScreen(LayoutOwner* owner, STRUCT_UI_SET* ui);

    STRUCT_UI_SET m_uiSet;
    CiBody m_body;
    CiView m_view;
    CiFileGrid m_grid;
    CiFileList m_list;
    CiGoogleMap m_map;
    CiGSensor m_gsensor;
    CiProgressBar m_progress;
    CiSliderBar m_slider;
    CiButton m_buttons;
    CObjLayoutBase m_volumeSlider;
    CObjLayoutBase m_gsensorDock;
    CObjLayoutBase m_mapDock;
    LayoutOwner* m_owner = nullptr;
    int32_t m_groupCount[kGroupCount] = {};
    CObjLayoutBase m_groupItems[kGroupCount * kGroupSize];

    LayoutColumnWidths m_columns;
    int32_t m_lastViewWidth = 0;
    int32_t m_lastGridHeight = 0;
    int32_t m_lastButtonSum = 0;
    int m_mapLastAction = 0;
    int m_gsensorLastAction = 0;
};
