// The map and G-sensor panels on Qt: the panel side of the main window that
// MainPanels drives (MainPanelView) and the map window's owner (MapOwner).
// It makes the map window (through MapWindowLoader) and the G-sensor graph (CGSensor)
// with the main window as parent, docks and floats them through the main
// window's layout (when the window has one; else by itself), keeps the GPS
// area's statics (CTransStatic) and paints its value texts
// (QtGpsInfoLabels), and answers the main window's panel calls of MainView,
// which the window forwards here.
//
// UI thread only. The main window owns this object, which owns the panel
// windows (deleted by DestroyPanels or with it, also while they float), the
// GPS area's statics (children of the main window) and the program's
// network probe, whose answers come to this object's queue. The
// controller, the settings store and the layout owner outlive it. A
// floating G-sensor window's close box is caught here and handed to the
// controller queued, as the docked one's message is.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/MainPanelView.h"
#include "app/windows/QtGpsInfoLabels.h"
#include "app/windows/QtLayoutWidget.h"
#include "app/logic/RouteNetworkProbe.h"
#include "app/logic/StructUiSet.h"
#include "ui/widgets/CGSensor.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/logic/MapOwner.h"
#include "ui/widgets/MapPageSettings.h"
#include "ui/widgets/MapWindow.h"
#include "mapweb/CGoogleMapDlg.h"

class CObjLayoutBase;
class LayoutOwner;
class MainController;
class ProfileFile;
class QWidget;

class QtMainPanels : public QObject, public MainPanelView, public MapOwner {
    Q_OBJECT
public:
    // layoutOwner: the main window's layout side, or null (docking then
    // happens here, without the layout's places).
    QtMainPanels(QWidget* window, MainController& controller, const ProfileFile& settings,
                 LayoutOwner* layoutOwner = nullptr);
    ~QtMainPanels() override;

    void SetLayoutOwner(LayoutOwner* owner) { m_layoutOwner = owner; }
    // Not owned; null goes back to the program's probe.
    void SetNetworkProbe(NetworkProbe* probe) { m_probe = probe; }
    // Fixed map settings instead of the settings file's (tests: a stub API).
    void SetMapPageSettings(const MapPageSettings& settings) { m_fixedMapSettings = settings; }

    // The main window's panel calls (MainView).
    void MapCallScript(const std::string& function);
    void MapStatusReady();
    void MapStatusMark();
    void MapStatusPause();
    void MapStatusStop();
    void MapHideAndShow();
    void MapNoSignal();
    void ClearGpsLabels();
    void GSensorShowCurrentSample(double x, int position);
    void GSensorCopySamples() { GSensorCopySamplesToGraph(); }
    void DestroyPanels();
    // The layout's windows of the panels (null while there is none).
    LayoutWindow* LayoutMapWindow();
    LayoutWindow* LayoutGSensorWindow();

    // What tests and the window read.
    QDialog* MapWindow() const { return m_map.data(); }
    CGSensor* GSensorWindow() const { return m_gsensor.data(); }
    CTransStatic* GpsItemWidget(GpsItem item) const;
    QtGpsInfoLabels* GpsLabels() const { return m_labels.data(); }

    // MainPanelView.
    bool HasMapWindow() const override { return !m_map.isNull(); }
    void CreateMapWindow(int option, int page) override;
    void ShowMapWindow(bool show) override;
    void DestroyMapWindow() override;
    void MapUpdatePosition(const _GpsValEntry& fix, int showInfo) override;
    void MapSetStatusReady() override { MapStatusReady(); }
    bool HasGSensorWindow() const override { return !m_gsensor.isNull(); }
    void CreateGSensorWindow(uint32_t backColor) override;
    void ShowGSensorWindow(bool show) override;
    void DestroyGSensorWindow() override;
    void GSensorSetHeader(const GSensorHeader& header) override;
    void GSensorSetSamples(const GSensorSampleArray& samples) override;
    void GSensorCopySamplesToGraph() override;
    void GSensorSetLayoutMode(int mode) override;
    void GSensorClearReadout() override;
    void SetPanelShown(Panel panel, bool shown) override;
    void SetPanelFloatingFlag(Panel panel, bool floating) override;
    bool QueryPanelFloating(Panel panel, bool* floating) override;
    void SetPanelDocking(Panel panel, bool floating) override;
    void PlaceStatusItems() override;
    void CreateGpsItem(GpsItem item, const LayoutRect& rect, int bitmap) override;
    void ShowGpsItem(GpsItem item, bool show) override;
    void SetGpsItemBitmap(GpsItem item, int bitmap) override;
    void SetGpsCaption(const std::string& text) override;
    void MoveUnitButtons(int x, int y) override;
    LayoutWindow* GpsLabelOwner() override { return &m_self; }
    STRUCT_UI_SET* UiSet() override;
    LayoutSize ScreenSize() const override;
    NetworkProbe& Network() override { return m_probe ? *m_probe : m_routeProbe; }
    std::string MapServiceAddress() const override;

    // MapOwner.
    int RecordCount() const override;
    int RecordGroup(int i) const override;
    uint32_t RecordFrames(int i) const override;
    int CurrentGroup() const override;
    int CurrentFileNumber() const override;
    bool ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count) override;
    void SendMapMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void ToggleMapWindow(int mode, int option) override;
    void RebuildMap() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MapPageSettings CurrentMapSettings() const;
    CObjLayoutBase* Element(Panel panel);
    LayoutWindow* WindowOf(Panel panel);

    QWidget* m_window;
    MainController& m_controller;
    const ProfileFile& m_settings;
    LayoutOwner* m_layoutOwner;
    QtLayoutWindow m_self;
    // The map window: the dialog, and the same object as the main window
    // calls it (valid while m_map is not null).
    QPointer<QDialog> m_map;
    ::MapWindow* m_mapApi = nullptr;
    QPointer<CGSensor> m_gsensor;
    // The graph as the event filter compares it (also while it is destroyed).
    QPointer<QObject> m_gsensorObject;
    std::unique_ptr<QtLayoutWindow> m_mapLayout;
    std::unique_ptr<QtLayoutWindow> m_gsensorLayout;
    std::map<GpsItem, QPointer<CTransStatic>> m_items;
    QPointer<QtGpsInfoLabels> m_labels;
    RouteNetworkProbe m_routeProbe;
    NetworkProbe* m_probe = nullptr;
    std::optional<MapPageSettings> m_fixedMapSettings;
    STRUCT_UI_SET m_ownUiSet = kCompiledUiSet;
    // Without a layout: the elements' flags kept here.
    bool m_shown[2] = {};
    bool m_floatingFlag[2] = {};
};
