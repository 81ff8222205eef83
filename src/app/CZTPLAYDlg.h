// The main window: a skinned dialog that holds the player's controls and
// puts the toolkit-free MainController on Qt. It is the controller's view,
// owns the controller, the settings store, the engine forwarder, the
// platform services and the sink the engine posts its reports through.
// Set-up runs when the window is first shown; the engine is shut down when
// the dialog ends; the destructor writes the settings back (it may show
// boxes, so it must run while the QApplication lives). The receiver of the
// engine's reports (this window) outlives the engine control. UI thread.
//
// The recordings list, the file grid and the video display are plain
// placeholders until their widgets join the window; the layout is a fixed
// one until the skin layout places every control.
#pragma once

#include <QPointer>

#include <map>
#include <memory>
#include <string>

#include "app/EngineNotifySink.h"
#include "app/EngineReportPump.h"
#include "app/MainController.h"
#include "app/MainEngineForwarder.h"
#include "app/MainPlatformServices.h"
#include "app/MainView.h"
#include "app/QtMainPanels.h"
#include "ui/CLmSkinDialog.h"
#include "ui/ProfileFile.h"

class QTreeWidget;

class CZTPLAYDlg : public CLmSkinDialog, public MainView {
    Q_OBJECT
public:
    // settingsPath: the settings file; empty for GetSettingsFilePath.
    explicit CZTPLAYDlg(const std::string& settingsPath = std::string(), QWidget* parent = nullptr);
    ~CZTPLAYDlg() override;

    MainController& Controller() { return *m_controller; }
    QWidget* Control(int id) const;
    int SkinButtonCount() const;

    void done(int result) override;

    // MainView.
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void ShowControl(int id, bool show) override;
    void SetButtonBitmap(int id, int bitmap) override;
    void SetToolTip(int id, const std::string& text) override;
    void RepaintControl(int id) override;
    void FocusControl(int id) override;
    void SetColumnText(int column, const std::string& text) override;
    void ClearList() override;
    void ClearGrid() override {}
    void HideProgress() override {}
    void SetSliderRange(int id, int minimum, int maximum, bool redraw) override;
    void SetSliderRangeMax(int id, int maximum) override;
    void ApplySliderRange(int id) override;
    int SetSliderPos(int id, int position) override;
    int SliderValueToPixel(int id, int value) const override;
    int SliderPos(int id) const override;
    void RepaintWindow(bool erase) override;
    void RepaintDisplay(bool erase) override;
    void UpdateWindow() override { update(); }
    void SetWindowEnabled(bool enable) override { setEnabled(enable); }
    void Minimize() override { showMinimized(); }
    void LeaveFullScreen() override {}
    void EndDialog(int result) override;
    int WindowRight() const override;
    int WindowBottom() const override;
    int MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    bool SaveFileDialog(const std::string& filter, std::string* path) override;
    bool RunSourceDialog() override;
    bool RunToolBox() override { return false; }
    void ShowAbout() override;
    void OpenColorAdjust(int, int, int, int) override {}
    void CloseColorAdjust() override {}
    void DrainEngineReports() override { m_pump.Drain(); }
    void Relayout(bool) override {}
    void SetRepeatState(bool) override {}
    bool IsSmallScreen() const override { return false; }
    bool HasMapWindow() const override { return Panels().HasMapWindow(); }
    bool HasGSensorWindow() const override { return Panels().HasGSensorWindow(); }
    void MapCallScript(const std::string& function) override { Panels().MapCallScript(function); }
    void MapStatusReady() override { Panels().MapStatusReady(); }
    void MapStatusPause() override { Panels().MapStatusPause(); }
    void MapStatusStop() override { Panels().MapStatusStop(); }
    void MapHideAndShow() override { Panels().MapHideAndShow(); }
    void MapNoSignal() override { Panels().MapNoSignal(); }
    void ClearGpsLabels() override { Panels().ClearGpsLabels(); }
    void GSensorShowCurrentSample(double x, int position) override { Panels().GSensorShowCurrentSample(x, position); }
    void GSensorCopySamples() override { Panels().GSensorCopySamples(); }
    void GSensorSetLayoutMode(int mode) override { Panels().GSensorSetLayoutMode(mode); }
    void DestroyPanels() override { Panels().DestroyPanels(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void AddButton(int id, int x, int y, int width, int height);

    ProfileFile m_settings;
    MainEngineForwarder m_engine;
    MainPlatformServices m_services;
    std::unique_ptr<MainController> m_controller;
    EngineNotifySink m_sink;
    EngineReportPump m_pump;
    std::map<int, QWidget*> m_controls;
    QTreeWidget* m_list = nullptr;
    bool m_initialised = false;
    bool m_destroyed = false;

    // ------------------------------------------ map and G-sensor panels
public:
    // Made on first use, after the controller.
    QtMainPanels& Panels() const;
    MainPanelView* PanelView() override { return &Panels(); }

private:
    mutable std::unique_ptr<QtMainPanels> m_panels;
};
