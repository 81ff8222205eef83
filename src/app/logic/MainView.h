// The main window as its logic sees it: controls by id, message boxes,
// dialogs, the layout passes and the panels. The Qt window implements it;
// tests record the calls. UI thread only. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "app/logic/LayoutRect.h"

class MainPanelView;

class MainView {
public:
    enum class Icon { None, Information, Exclamation, Stop };
    enum class Buttons { Ok, OkCancel };
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    virtual ~MainView() = default;

    // Controls by id.
    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void SetButtonBitmap(int id, int bitmap) = 0;
    virtual void SetToolTip(int id, const std::string& text) = 0;
    virtual void RepaintControl(int id) = 0;
    virtual void FocusControl(int id) = 0;
    virtual void SetColumnText(int column, const std::string& text) = 0;
    virtual void ClearList() = 0;
    virtual void ClearGrid() = 0;
    virtual void HideProgress() = 0;

    // Sliders: SetSliderPos answers the thumb's pixel.
    virtual void SetSliderRange(int id, int minimum, int maximum, bool redraw) = 0;
    virtual void SetSliderRangeMax(int id, int maximum) = 0;
    // Applies the stored range without a redraw.
    virtual void ApplySliderRange(int id) = 0;
    virtual int SetSliderPos(int id, int position) = 0;
    virtual int SliderValueToPixel(int id, int value) const = 0;
    virtual int SliderPos(int id) const = 0;

    // The window.
    virtual void RepaintWindow(bool erase) = 0;
    virtual void RepaintDisplay(bool erase) = 0;
    // Paints what waits to be painted, now (it marks nothing).
    virtual void UpdateWindow() = 0;
    virtual void SetWindowEnabled(bool enable) = 0;
    virtual void Minimize() = 0;
    // The video display leaves full screen.
    virtual void LeaveFullScreen() = 0;
    virtual void EndDialog(int result) = 0;
    // The window's rectangle on the screen.
    virtual LayoutRect WindowScreenRect() const = 0;
    // The screen rectangles of the skin buttons that are shown.
    virtual std::vector<LayoutRect> SkinButtonsOnScreen() const = 0;
    // The part of the window's screen that windows may take (empty: no
    // screen is known).
    virtual LayoutRect ScreenWorkArea() const = 0;

    // Boxes and dialogs. An empty caption is the window title.
    virtual int MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) = 0;
    // The save dialog with the given filter; false when cancelled.
    virtual bool SaveFileDialog(const std::string& filter, std::string* path) = 0;
    // The source choice, modal; true for OK.
    virtual bool RunSourceDialog() = 0;
    // The ToolBox, modal; answers its card-rewritten flag.
    virtual bool RunToolBox() = 0;
    virtual void ShowAbout() = 0;
    // The colour window's client rectangle on the screen.
    virtual void OpenColorAdjust(int x, int y, int width, int height) = 0;
    virtual void MoveColorAdjust(int x, int y) = 0;
    virtual void CloseColorAdjust() = 0;
    // The frame a window manager puts around the colour window, as the last
    // framing showed it (none before one is known).
    virtual LayoutMargins ColorAdjustFrameMargins() const = 0;
    // The open colour window relabelled in the current UI language.
    virtual void SetColorAdjustTexts() = 0;

    // Every engine report waiting for the window is handled now, except
    // WM_PLAY_NEXT, which is dropped.
    virtual void DrainEngineReports() = 0;

    // Layout passes.
    virtual void Relayout(bool redraw) = 0;
    virtual void SetRepeatState(bool on) = 0;
    virtual bool IsSmallScreen() const = 0;
    // The window in a layout mode (0 large, 1 medium, 2 small view) fits
    // inside the screen's available area.
    virtual bool ViewFits(int mode) const = 0;

    // Panels: map and G-sensor windows.
    virtual bool HasMapWindow() const = 0;
    virtual bool HasGSensorWindow() const = 0;
    virtual void MapCallScript(const std::string& function) = 0;
    virtual void MapStatusReady() = 0;
    virtual void MapStatusPause() = 0;
    virtual void MapStatusStop() = 0;
    virtual void MapHideAndShow() = 0;
    virtual void MapNoSignal() = 0;
    virtual void ClearGpsLabels() = 0;
    virtual void GSensorShowCurrentSample(double x, int position) = 0;
    virtual void GSensorCopySamples() = 0;
    virtual void GSensorSetLayoutMode(int mode) = 0;
    // Deletes the panel windows at shut-down.
    virtual void DestroyPanels() = 0;

    // Map and G-sensor panels: the panel windows' side; none by default.
    virtual MainPanelView* PanelView() { return nullptr; }
    // Group operations: the check boxes, texts and images of the recordings
    // list's rows, the job progress bar (1010), the ToolBox's backup-folder
    // browser (it stores the folder and sets m_bFolderChosen) and the
    // backup dialog, modal.
    virtual int ListRowCount() const { return 0; }
    virtual bool IsListRowChecked(int) const { return false; }
    virtual void SetListRowChecked(int, bool) {}
    virtual std::string ListRowText(int) const { return std::string(); }
    virtual void SetListRowText(int, const std::string&) {}
    virtual void SetListRowImage(int, int) {}
    virtual void ShowProgress() {}
    virtual void SetProgressPos(int) {}
    virtual void SelectBackupFolder() {}
    virtual void RunBackupDialog() {}

    // Recordings list and file grid: the map's mark of a group change.
    virtual void MapStatusMark() {}
};
