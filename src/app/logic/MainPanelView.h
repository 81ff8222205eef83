// The map and G-sensor panels of the main window as their logic (MainPanels)
// sees them: the map window and the G-sensor graph window (made, shown,
// destroyed and fed), their layout elements (shown flag, floating, docking),
// the items of the GPS information area (satellites, speed caption, compass,
// the speed-unit buttons' place), the settings record the area moves, the
// screen, the network probe and the map service's address. The Qt window
// implements it (QtMainPanels); tests fake it. The view owns the windows;
// MainPanels owns none of them. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/logic/LayoutRect.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "media/GSensorHeader.h"

class LayoutWindow;
class NetworkProbe;
struct STRUCT_UI_SET;

class MainPanelView {
public:
    enum class Panel { Map, GSensor };
    // The statics of the GPS information area.
    enum class GpsItem { Caption, SatelliteOn, SatelliteOff, Compass };

    virtual ~MainPanelView() = default;

    // The map window (dialog 165) on page 0 or 1, made hidden.
    virtual bool HasMapWindow() const = 0;
    virtual void CreateMapWindow(int option, int page) = 0;
    virtual void ShowMapWindow(bool show) = 0;
    virtual void DestroyMapWindow() = 0;
    virtual void MapUpdatePosition(const _GpsValEntry& fix, int showInfo) = 0;
    virtual void MapSetStatusReady() = 0;

    // The G-sensor graph window (dialog 183), made hidden, without caption,
    // on the given background (0x00BBGGRR).
    virtual bool HasGSensorWindow() const = 0;
    virtual void CreateGSensorWindow(uint32_t backColor) = 0;
    virtual void ShowGSensorWindow(bool show) = 0;
    virtual void DestroyGSensorWindow() = 0;
    virtual void GSensorSetHeader(const GSensorHeader& header) = 0;
    virtual void GSensorSetSamples(const GSensorSampleArray& samples) = 0;
    virtual void GSensorCopySamplesToGraph() = 0;
    virtual void GSensorSetLayoutMode(int mode) = 0;
    // The readout line without values.
    virtual void GSensorClearReadout() = 0;

    // The panels' layout elements.
    virtual void SetPanelShown(Panel panel, bool shown) = 0;
    virtual void SetPanelFloatingFlag(Panel panel, bool floating) = 0;
    // False when the panel has no window; else *floating = it floats.
    virtual bool QueryPanelFloating(Panel panel, bool* floating) = 0;
    // Docks (false) or floats (true) the panel's window.
    virtual void SetPanelDocking(Panel panel, bool floating) = 0;
    virtual void PlaceStatusItems() = 0;

    // The GPS information area: its statics are made once, hidden, at the
    // given places (main window coordinates); bitmap 0 for the caption.
    virtual void CreateGpsItem(GpsItem item, const LayoutRect& rect, int bitmap) = 0;
    virtual void ShowGpsItem(GpsItem item, bool show) = 0;
    virtual void SetGpsItemBitmap(GpsItem item, int bitmap) = 0;
    virtual void SetGpsCaption(const std::string& text) = 0;
    // Moves the speed-unit buttons 1119 and 1120 to (x, y).
    virtual void MoveUnitButtons(int x, int y) = 0;
    // The window the value texts are painted on (may be null).
    virtual LayoutWindow* GpsLabelOwner() = 0;
    // The main window's settings record (the layout's copy).
    virtual STRUCT_UI_SET* UiSet() = 0;

    virtual LayoutSize ScreenSize() const = 0;
    virtual NetworkProbe& Network() = 0;
    // The map service's address, the same for both pages.
    virtual std::string MapServiceAddress() const = 0;
};
