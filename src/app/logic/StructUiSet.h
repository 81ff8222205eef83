// The compiled-in records of the main window's layout: the view size of
// each layout mode (LayoutModeSizes), the settings record STRUCT_UI_SET
// (features and windows shown at start, window and view rectangles, button
// positions, skin colours) and the three column-width rows of the
// recordings list.
//
// The compiled values are constants; every layout works on its own copy of
// the record and the column rows (CObjLayout), which the main window reads
// and writes through m_p_ui_set. UI thread only.
#pragma once

#include <cstdint>

struct LayoutModeSize {
    int32_t width;
    int32_t height;
};

// Video view size per layout mode: 0 large, 1 medium, 2 small (the start).
extern const LayoutModeSize LayoutModeSizes[3];

struct UiSetRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct UiSetPoint {
    int32_t x;
    int32_t y;
};

// Indexes into STRUCT_UI_SET::m_colors (0x00BBGGRR values).
enum UiSetColor {
    UI_COLOR_LIST_TEXT = 2,
    UI_COLOR_GRID = 4,
    UI_COLOR_GRID_HEADER = 5,
    UI_COLOR_PROGRESS_BAR = 8,
    UI_COLOR_PROGRESS_BK = 9,
    UI_COLOR_PROGRESS_TEXT = 10,
    UI_COLOR_PROGRESS_TEXT_ON_BAR = 11,
    UI_COLOR_LIST_3 = 12,
    UI_COLOR_LIST_4 = 13,
    UI_COLOR_LIST_5 = 14,
    UI_COLOR_LIST_6 = 15,
    UI_COLOR_VIDEO_BK = 16,
    UI_COLOR_GSENSOR_BK = 17,
    UI_COLOR_COUNT = 18
};

struct STRUCT_UI_SET {
    uint8_t m_bMapEnable;      // the map feature exists (buttons 1115 and 1124 shown)
    uint8_t m_bMapDef;         // map window at start when the settings file has no value
    uint8_t m_bGsensorEnable;  // the G-sensor feature exists (button 1114 shown)
    uint8_t m_bGsensorDef;     // G-sensor panel shown at start
    uint8_t m_bSliderRow;      // the position slider row is shown
    UiSetRect m_rcWindow;      // window placement at start; Build sets the height by the screen
    UiSetRect m_rcView;        // x, y: view origin in modes 1 and 2 while the list is shown
    int32_t m_nSliderHeight;
    UiSetRect m_rcGrid;     // file grid rectangle at start
    UiSetRect m_rcMap;      // x, y: map element origin at start
    UiSetRect m_rcGsensor;  // width: slider width beside the G-sensor panel; height: docked panel
    UiSetRect m_rcGpsInfo;  // GPS information area of the map panel
    UiSetRect m_rcSignal;   // compass icon of the GPS information area
    uint32_t m_colors[UI_COLOR_COUNT];
    UiSetPoint m_ptMinimize;     // button 1015 at start
    UiSetPoint m_ptExit;         // button 1011 at start
    UiSetPoint m_ptButtons[16];  // entry i: skin button 1112 + i
};

// The compiled-in values.
extern const STRUCT_UI_SET kCompiledUiSet;

// Column widths of the recordings list (ID, Resolution, StartTime, Length,
// Estimate Size).
struct LayoutColumnWidths {
    int32_t m_nInsert[5];   // widths when the columns are inserted
    int32_t m_nBase[5];     // base widths of the layout
    int32_t m_nCurrent[5];  // computed by the list element; 0 until the first pass
};

extern const LayoutColumnWidths kCompiledColumnWidths;
