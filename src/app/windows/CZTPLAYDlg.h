// The main window: a skinned dialog that holds the player's controls and
// puts the toolkit-free MainController on Qt. It is the controller's view,
// the skin layout's owner, the owner of the video display, the colour
// window, the ToolBox and the source choice, and the view switcher of the
// skinned dialogs (the panels' Qt side owns the map window). It owns the
// controller, the settings store, the engine forwarder, the platform
// services, the sink the engine posts its reports through, the skin layout
// and the adapters the layout moves the controls through; the widget tree
// owns the controls.
//
// The window's part of the set-up (skin, icons, the template-102 layout,
// list, grid and display set-up, logo) runs when it is first shown, then
// the controller's; the engine is shut down when the dialog ends; the
// destructor writes the settings back (it may show boxes, so it must run
// while the QApplication lives). The receiver of the engine's reports
// (this window) outlives the engine control. UI thread.
#pragma once

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/CObjLayout.h"
#include "app/windows/EngineNotifySink.h"
#include "app/windows/EngineReportPump.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/MainController.h"
#include "app/logic/MainEngineForwarder.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/TransportPart.h"
#include "app/windows/MainPlatformServices.h"
#include "app/logic/MainView.h"
#include "app/logic/GroupOperations.h"
#include "app/windows/QtGroupOperationsView.h"
#include "app/windows/QtLayoutList.h"
#include "app/windows/QtLayoutWidget.h"
#include "app/windows/QtMainPanels.h"
#include "app/windows/QtRecordingsView.h"
#include "ui/widgets/QtWindowPlaceSync.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CLmSkinDialog.h"
#include "ui/logic/ColorAdjustOwner.h"
#include "ui/logic/DisplayOwner.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SkinViewSwitcher.h"
#include "ui/logic/ToolBoxOwner.h"

class CBitmapSlider;
class CColorCStatic;
class CColorListCtrl;
class CFormatDlg;
class CGridCtrl;
class CLabelHyperLink;
class CLmSkinButton;
class CTextProgressCtrl;
class CTransStatic;
class QLabel;

class CZTPLAYDlg : public CLmSkinDialog,
                   public MainView,
                   public LayoutOwner,
                   public ToolBoxOwner,
                   public DisplayOwner,
                   public ColorAdjustOwner,
                   public SkinViewSwitcher {
    Q_OBJECT
public:
    // settingsPath: the settings file; empty for GetSettingsFilePath.
    explicit CZTPLAYDlg(const std::string& settingsPath = std::string(), QWidget* parent = nullptr);
    ~CZTPLAYDlg() override;

    MainController& Controller() { return *m_controller; }
    ProfileFile& Settings() { return m_settings; }
    MainEngineForwarder& Engine() { return m_engine; }
    QWidget* Control(int id) const;
    int SkinButtonCount() const;

    // The controls by kind, for the parts of the window built on them.
    CColorListCtrl* RecordList() const { return m_list; }
    CGridCtrl* FileGrid() const { return m_grid; }
    CColorCStatic* Display(int channel) const { return channel == 2 ? m_display2 : m_display1; }
    CTextProgressCtrl* ProgressBar() const { return m_progress; }
    CBitmapSlider* PositionSliderCtrl() const { return m_position; }
    CBitmapSlider* VolumeSliderCtrl() const { return m_volume; }
    CLmSkinButton* Button(int id) const;
    CTransStatic* Logo() const { return m_logo; }
    CColorAdjustDlg* ColorAdjustWindow() const { return m_colorAdjust.data(); }
    // The rectangle of the video view in the window's client coordinates.
    QRect ViewRect();
    // The map and G-sensor windows the layout docks and floats (null: none).
    void SetMapWindow(QWidget* window);
    void SetGSensorWindow(QWidget* window);
    // The size of a skin bitmap.
    static void GetBitmapSize(unsigned id, int* width, int* height);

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
    void ClearGrid() override { m_controller->Recordings().SetGridDate(); }
    void HideProgress() override;
    void SetSliderRange(int id, int minimum, int maximum, bool redraw) override;
    void SetSliderRangeMax(int id, int maximum) override;
    void ApplySliderRange(int id) override;
    int SetSliderPos(int id, int position) override;
    int SliderValueToPixel(int id, int value) const override;
    int SliderPos(int id) const override;
    void RepaintWindow(bool erase) override;
    void RepaintDisplay(bool erase) override;
    void UpdateWindow() override;
    void SetWindowEnabled(bool enable) override { setEnabled(enable); }
    void Minimize() override { showMinimized(); }
    void LeaveFullScreen() override;
    void EndDialog(int result) override;
    LayoutRect WindowScreenRect() const override;
    std::vector<LayoutRect> SkinButtonsOnScreen() const override;
    LayoutRect ScreenWorkArea() const override;
    int MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    bool SaveFileDialog(const std::string& filter, std::string* path) override;
    bool RunSourceDialog() override;
    bool RunToolBox() override;
    void ShowAbout() override;
    void OpenColorAdjust(int x, int y, int width, int height) override;
    void MoveColorAdjust(int x, int y) override;
    void CloseColorAdjust() override;
    LayoutMargins ColorAdjustFrameMargins() const override { return m_colorAdjustFrame; }
    void SetColorAdjustTexts() override;
    void DrainEngineReports() override { m_pump.Drain(); }
    void Relayout(bool dockCheck) override;
    void SetRepeatState(bool on) override;
    bool IsSmallScreen() const override { return m_bSmallScreen != 0; }
    bool ViewFits(int mode) const override { return m_layout.ViewFits(mode); }
    bool HasMapWindow() const override { return Panels().HasMapWindow(); }
    bool HasGSensorWindow() const override { return Panels().HasGSensorWindow(); }
    void MapCallScript(const std::string& function) override { Panels().MapCallScript(function); }
    void MapStatusReady() override { Panels().MapStatusReady(); }
    void MapStatusMark() override { Panels().MapStatusMark(); }
    void MapStatusPause() override { Panels().MapStatusPause(); }
    void MapStatusStop() override { Panels().MapStatusStop(); }
    void MapHideAndShow() override { Panels().MapHideAndShow(); }
    void MapNoSignal() override { Panels().MapNoSignal(); }
    void ClearGpsLabels() override { Panels().ClearGpsLabels(); }
    void GSensorShowCurrentSample(double x, int position) override { Panels().GSensorShowCurrentSample(x, position); }
    void GSensorCopySamples() override { Panels().GSensorCopySamples(); }
    void GSensorSetLayoutMode(int mode) override { Panels().GSensorSetLayoutMode(mode); }
    void DestroyPanels() override { Panels().DestroyPanels(); }

    // LayoutOwner.
    CObjLayout& GetLayout() override { return m_layout; }
    LayoutWindow* LayoutSelf() override { return &m_selfWindow; }
    LayoutWindow* LayoutControl(int id) override;
    LayoutButton* LayoutSkinButton(int id) override;
    LayoutSlider* LayoutBitmapSlider(int id) override;
    LayoutProgress* LayoutProgressBar() override { return m_progressWindow.get(); }
    LayoutList* LayoutRecordList() override { return m_listWindow.get(); }
    LayoutGrid* LayoutFileGrid() override { return m_gridWindow.get(); }
    LayoutWindow* LayoutVolumeIcon() override { return m_volumeIconWindow.get(); }
    LayoutWindow* LayoutMapWindow() override;
    LayoutWindow* LayoutGSensorWindow() override;
    LayoutSize LayoutScreenSize() override;
    LayoutRect LayoutAvailableArea() override;
    LayoutSize LayoutBitmapSize(unsigned bitmapId) override;
    void LayoutSetTextColor(uint32_t color) override;
    void RefillGrid() override { m_controller->Recordings().SetGridDate(); }
    void UpdatePlayButton() override { m_controller->Transport().UpdatePlayButton(); }

    // ToolBoxOwner (Source() also serves the source choice).
    SourceState& Source() override { return m_controller->Source(); }
    void CheckBackupFolder() override;
    int MapPageChoice() const override { return m_controller->Panels().MapSelect(); }
    void RefreshMapPage(int choice) override { m_controller->Panels().RefreshMapSelect(choice); }
    void ShowGpsInfo(bool show) override { m_controller->Panels().ShowMapInfoArea(show); }
    void ToggleMapWindow() override { m_controller->Panels().ToggleMapWindow(5, 0); }
    void UpdateLanguageTexts() override { m_controller->UpdateLanguageTexts(); }
    void UpdateToolTips() override;
    void RebuildFileGrid() override { RefillGrid(); }
    void SetRepairMode(bool repair) override { m_controller->GroupOps().SetRepairMode(repair); }
    void OnSave() override { m_controller->GroupOps().OnSave(); }
    void PostSystemCommand(int command) override;
    void ExitProgram() override { EndDialog(kOk); }
    int TimeZoneHours() const override;

    // DisplayOwner and ColorAdjustOwner.
    int ControlState() const override { return m_controller->ControlState(); }
    bool IsPaused() const override { return m_controller->Transport().Paused() != 0; }
    int SpeedIndex() const override { return m_controller->Transport().SpeedIndex(); }
    bool KeepRatio() const override { return m_controller->Transport().KeepRatio() != 0; }
    void SetFullScreenFlag(bool fullScreen) override { m_controller->SetFullScreenFlag(fullScreen); }
    void RedrawVideo() override { m_engine.RedrawVideo(); }
    void OnDisplayCommand(int id) override { m_controller->OnCommand(id); }
    void GetColorAdjust(int* brightness, int* contrast, int* saturation) const override;
    void StoreColorAdjust(int brightness, int contrast, int saturation) override;
    void SetColorAdjust(int brightness, int contrast, int saturation) override;

    // SkinViewSwitcher.
    void SwitchView() override { m_controller->SwitchView(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Creation, in the template's order, then the skin buttons and the logo.
    void CreateControls();
    void CreateDisplays();
    void CreateList();
    void CreateGrid();
    void CreateSliders();
    CLmSkinButton* AddButton(int id);
    void CreateLayoutWindows();
    // The window's steps of the set-up, before and after the controller's.
    void InitWindow();
    void InitPositionSlider();
    void InitVolumeSlider();
    // The control colour: black for every plain child.
    void OnCtlColor();
    // The colour window's frame, once a window manager has framed it.
    void CheckColorAdjustFrame();

    // Qt's places of the program's windows in step with a window manager's,
    // for as long as the main window lives.
    QtWindowPlaceSync m_placeSync;
    ProfileFile m_settings;
    MainEngineForwarder m_engine;
    MainPlatformServices m_services;
    std::unique_ptr<MainController> m_controller;
    EngineNotifySink m_sink;
    EngineReportPump m_pump;
    CObjLayout m_layout;
    CDlgDpiLayout m_dpiLayout;
    // The ToolBox that is never shown: the card password checks.
    std::unique_ptr<CFormatDlg> m_checkToolBox;

    std::map<int, QWidget*> m_controls;
    CColorListCtrl* m_list = nullptr;
    CGridCtrl* m_grid = nullptr;
    CColorCStatic* m_display1 = nullptr;
    CColorCStatic* m_display2 = nullptr;
    CTextProgressCtrl* m_progress = nullptr;
    CBitmapSlider* m_position = nullptr;
    CBitmapSlider* m_volume = nullptr;
    CLabelHyperLink* m_link = nullptr;
    QLabel* m_volumeIcon = nullptr;
    CTransStatic* m_logo = nullptr;
    QPointer<CColorAdjustDlg> m_colorAdjust;
    // The colour window's frame as the last framing showed it.
    LayoutMargins m_colorAdjustFrame;
    QPointer<QWidget> m_mapWindow;
    QPointer<QWidget> m_gsensorWindow;

    // The layout's view of the controls.
    QtLayoutWindow m_selfWindow;
    std::unique_ptr<QtLayoutWindow> m_displayWindow, m_linkWindow, m_volumeIconWindow, m_mapLayoutWindow,
        m_gsensorLayoutWindow;
    std::unique_ptr<QtLayoutList> m_listWindow;
    std::unique_ptr<QtLayoutGrid<CGridCtrl>> m_gridWindow;
    std::unique_ptr<QtLayoutSlider<CBitmapSlider>> m_positionWindow, m_volumeWindow;
    std::unique_ptr<QtLayoutProgress<CTextProgressCtrl>> m_progressWindow;
    std::map<int, std::unique_ptr<QtLayoutButton<CLmSkinButton>>> m_buttonWindows;

    bool m_initialised = false;
    // Set up, the first card not yet opened (OpenCardAtStart after the first paint).
    bool m_cardOpenPending = false;
    bool m_layoutBuilt = false;
    // A layout pass moved or resized the window, and the window system has
    // not yet told where it put it.
    bool m_placeAnswerPending = false;
    bool m_destroyed = false;

    // ------------------------------------------ map and G-sensor panels
public:
    // Made on first use, after the controller.
    QtMainPanels& Panels() const;
    MainPanelView* PanelView() override { return &Panels(); }

private:
    mutable std::unique_ptr<QtMainPanels> m_panels;
    // Recordings list and file grid: the two controls as their part drives
    // them (made with the controls; the part's view from then on, wired to
    // its handlers).
    std::unique_ptr<QtRecordingsView> m_recordingsUi;
    // Group operations: the list's check boxes, the job progress, the
    // backup-folder browser and the backup dialog.
public:
    int ListRowCount() const override { return GroupUi().ListRowCount(); }
    bool IsListRowChecked(int row) const override { return GroupUi().IsListRowChecked(row); }
    void SetListRowChecked(int row, bool checked) override { GroupUi().SetListRowChecked(row, checked); }
    std::string ListRowText(int row) const override { return GroupUi().ListRowText(row); }
    void SetListRowText(int row, const std::string& text) override { GroupUi().SetListRowText(row, text); }
    void SetListRowImage(int row, int image) override { GroupUi().SetListRowImage(row, image); }
    void ShowProgress() override { GroupUi().ShowProgress(true); }
    void SetProgressPos(int position) override { GroupUi().SetProgressPos(position); }
    void SelectBackupFolder() override { GroupUi().SelectBackupFolder(); }
    void RunBackupDialog() override { GroupUi().RunBackupDialog(); }

private:
    QtGroupOperationsView& GroupUi() const;
    mutable std::unique_ptr<QtGroupOperationsView> m_groupUi;
};
