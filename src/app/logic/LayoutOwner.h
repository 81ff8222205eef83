// The main window as its layout sees it: the members that the layout reads
// and writes (layout mode, screen size and the small-screen flag, the
// grid's form, the last listed file, the settings record pointer) and the
// windows and calls it reaches (controls by id, the map and G-sensor
// windows, the screen's size and available area, the skin-bitmap sizes,
// the grid refill and the Pause/Play button update).
//
// The main window derives from it and answers the calls with its own
// controls; tests answer them with fakes. Window pointers are owned by the
// owner and may be null (that window is then left alone). UI thread only.
#pragma once

#include <cstdint>

#include "app/logic/LayoutRect.h"
#include "app/logic/LayoutWindow.h"

class CObjLayout;
struct STRUCT_UI_SET;

class LayoutOwner {
public:
    int32_t m_nLayoutMode = 2;            // 0 large, 1 medium, 2 small view
    int32_t m_nScreenWidth = 0;           // set by the layout's Build
    int32_t m_nScreenHeight = 0;          // set by the layout's Build
    uint8_t m_bSmallScreen = 0;           // 1 exactly on a 1024 x 768 screen (set by Build)
    uint8_t m_bGridVertical = 0;          // the file grid's form: 1 one file per row
    int32_t m_nLastFileIndx = -1;         // -1 while nothing is listed
    STRUCT_UI_SET* m_p_ui_set = nullptr;  // the layout's settings record

    virtual CObjLayout& GetLayout() = 0;
    // The main window itself (the body element's window).
    virtual LayoutWindow* LayoutSelf() = 0;
    // Plain controls by id: the video display 1078, the link label 1136.
    virtual LayoutWindow* LayoutControl(int id) = 0;
    virtual LayoutButton* LayoutSkinButton(int id) = 0;
    // The bitmap sliders: position 1088, volume 1090.
    virtual LayoutSlider* LayoutBitmapSlider(int id) = 0;
    virtual LayoutProgress* LayoutProgressBar() = 0;  // 1010
    virtual LayoutList* LayoutRecordList() = 0;       // 1034
    virtual LayoutGrid* LayoutFileGrid() = 0;         // 1033
    virtual LayoutWindow* LayoutVolumeIcon() = 0;
    virtual LayoutWindow* LayoutMapWindow() = 0;      // null until created
    virtual LayoutWindow* LayoutGSensorWindow() = 0;  // null until created
    // The screen size (the primary screen's full geometry).
    virtual LayoutSize LayoutScreenSize() = 0;
    // The primary screen's area that windows may take (the screen less its
    // panels and task bars, on any edge), in screen coordinates, asked at
    // each layout pass; empty when the window system tells none.
    virtual LayoutRect LayoutAvailableArea() = 0;
    // The size of a skin bitmap.
    virtual LayoutSize LayoutBitmapSize(unsigned bitmapId) = 0;
    // The main window's text colour.
    virtual void LayoutSetTextColor(uint32_t color) = 0;
    // Refills the file grid in its current form.
    virtual void RefillGrid() = 0;
    // Gives the Pause/Play button the bitmap and tooltip of the play state.
    virtual void UpdatePlayButton() = 0;

protected:
    ~LayoutOwner() = default;
};
