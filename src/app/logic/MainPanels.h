// The map and G-sensor panels of the main window, without a toolkit: the
// map toggle with its network checks (the reach check answers later; the
// toggle ends when it does, and map presses meanwhile do nothing), the map
// page refresh, the GPS information area (value texts, satellites,
// compass, speed units) fed by the player's GPS samples, the G-sensor
// window with the last header and sample copy it is given when it opens
// (emptied when the source is lost), docking and floating, and the panel
// windows' own messages.
//
// It owns the three value texts of the area, the last G-sensor header and
// sample copy the engine posted, whether the map and G-sensor windows open
// after set-up, the map and G-sensor settings (the compiled-in map feature
// and defaults, the start flags, the map page and the information area's
// setting that set-up reads from the settings file) and the speed unit;
// others read them through the getters. It reads the layout mode of its
// MainController, asks the window for boxes through MainView and reaches
// the panel windows through the MainPanelView that the view answers; with
// no panel view there are no panels. The engine's payloads are borrowed:
// the report that carried them frees them. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/logic/DlgTextLabel.h"
#include "app/logic/MainPanelView.h"
#include "engine/GSensorTrack.h"
#include "media/GSensorHeader.h"

class MainController;
class MainView;

class MainPanels {
public:
    // Bitmaps and texts of the area.
    static constexpr int kSatelliteOn = 200;
    static constexpr int kSatelliteOff = 201;
    static constexpr int kCompassNone = 247;
    static constexpr int kCompassNorth = 248;  // then NE, E, SE, S, SW, W, NW
    static constexpr int kCompassSouth = 252;
    static constexpr uint32_t kGrey = 0x404040;
    static constexpr uint32_t kOrange = 0x0080FF;
    static constexpr int kMapDialog = 165;
    static constexpr int kGSensorDialog = 183;
    enum Label { Longitude = 0, Latitude = 1, Speed = 2 };

    MainPanels(MainController& controller, MainView& view);

    // Start: the GPS area and compass when the map feature exists, then the
    // map and the G-sensor window when the settings want them.
    void OpenPanelsAtStart();

    // Map.
    void ToggleMapWindow(int mode, int option);
    // A mode-5 toggle waits for the map service's reach check.
    bool MapCheckRunning() const { return m_mapCheck != nullptr; }
    // The running check's answer is dropped (the window is going).
    void AbandonMapCheck() { m_mapCheck.reset(); }
    void OnGoogleMap();
    void RefreshMapSelect(int page);
    // The page was lost: the map command twice closes and reopens it.
    void RebuildMap();
    void SetScriptStatementLimit() {}
    void OnGpsSample(const _GpsValEntry* entry);
    void UpdateGpsInfo(const _GpsValEntry& entry);
    void ShowGpsIcons(bool data);
    void ShowMapInfoArea(bool show);
    void SetCompassIcon(int k);
    void CreateGpsInfoLabels();
    void CreateCompassIcon();
    void OnGpsClear();
    void OnMapClosed();
    void OnSaveStarted();
    // After a source is lost: blank value texts, no signal.
    void ClearGpsLabels();
    // After a source is lost: an open graph without curves or readout.
    void ClearGSensor();
    void ShowNoSignal() { ShowGpsIcons(false); }
    // After a language change: the speed caption again.
    void UpdateLanguageTexts();
    // The speed unit buttons 1116 (km/h, shown) and 1117 (mph): a press
    // shows the other unit.
    void OnSpeedUnit(int id);

    // G-sensor.
    void OnGSensor();
    void CreateGSensorWindow(int mode);
    void OnGSensorHeader(const GSensorHeader* header);
    void OnGSensorData(const GSensorSampleArray* samples);
    void OnGSensorClosed() { OnGSensor(); }
    // The source is gone or the window closes: the copy goes, the held
    // header announces nothing.
    void FreeGSensorCopy();
    const GSensorHeader& GSensorHeld() const { return m_GSensorHeader; }
    const GSensorSampleArray* GSensorCopy() const { return m_pGSensorCopy.get(); }
    // Set-up: the settings read from the settings file (the map window and
    // the G-sensor window at start, the map page, the information area),
    // the system's flag, then whether the map and the G-sensor window open
    // after it.
    void SetMapAtStart(int on) { m_bMapAtStart = on; }
    void SetGSensorAtStart(int on) { m_bGSensorAtStart = on; }
    void SetMapSelect(int page) { m_nMapSelect = page; }
    void SetMapOn(int on) { m_bMapOn = on; }
    void SetVista(int vista) { m_bVista = vista; }
    void SetWindowsWanted(bool map, bool gsensor);
    bool MapWindowWanted() const { return m_bMapWindowWanted; }
    bool GSensorWindowWanted() const { return m_bGSensorWindowWanted; }

    // Docking: 165 the map, 183 the G-sensor window.
    void OnDockChildWindow(int which);
    void OnDockGSensor() { OnDockChildWindow(kGSensorDialog); }

    // The compass bitmap for a heading in degrees.
    static int CompassBitmap(double heading);

    // State, for the window's paint and for tests.
    const DlgTextLabel& GpsLabel(int i) const { return m_labels[i]; }
    // The value texts are painted while this holds.
    bool PaintsGpsInfo() const;
    bool InfoShown() const { return m_bInfoShown != 0; }
    bool GpsIconOn() const { return m_bGpsIconOn != 0; }
    int CompassShown() const { return m_nCompassShown; }
    int CompassSelected() const { return m_nCompassSelected; }
    // The settings, with the window's names: the map feature compiled in,
    // the map and G-sensor windows' defaults and start flags, the map page
    // (0 or 1), the information area shown (any other value: the settings
    // file's), the speed in mph, and the system's flag (always 0 here).
    int MapEnable() const { return m_bMapEnable; }
    int MapDefault() const { return m_bMapDef; }
    int GSensorDefault() const { return m_bGsensorDef; }
    int MapAtStart() const { return m_bMapAtStart; }
    int GSensorAtStart() const { return m_bGSensorAtStart; }
    int MapSelect() const { return m_nMapSelect; }
    int MapOn() const { return m_bMapOn; }
    int SpeedMph() const { return m_bSpeedMph; }
    int Vista() const { return m_bVista; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    MainPanelView* Panel() const;
    bool HasMap() const;
    bool HasGSensor() const;
    void Box(int text, int caption, int icon);
    void SetAllLabelColors(uint32_t color);
    // The rest of a mode-5 toggle, when the reach check has answered.
    void FinishMapToggle(int option, bool reached);

    MainController& m_ctl;
    MainView& m_view;
    DlgTextLabel m_labels[3];
    int m_bInfoShown = 0;
    int m_bGpsIconOn = 0;
    bool m_bGpsItemsMade = false;
    bool m_bCompassMade = false;
    int m_nCompassShown = 0;
    int m_nCompassSelected = 0;
    // Held while a reach check runs; its answer counts only while it is.
    std::shared_ptr<int> m_mapCheck;
    // The probe answers inside its call (a scripted probe).
    bool m_bInReachCall = false;
    GSensorHeader m_GSensorHeader{};
    std::unique_ptr<GSensorSampleArray> m_pGSensorCopy;
    bool m_bMapWindowWanted = false;
    bool m_bGSensorWindowWanted = false;
    int m_bMapEnable = 1;
    int m_bMapDef = 0;
    int m_bGsensorDef = 1;
    int m_bMapAtStart = 0;
    int m_bGSensorAtStart = 0;
    int m_nMapSelect = 0;
    int m_bMapOn = 0;
    int m_bSpeedMph = 0;
    int m_bVista = 0;
};
