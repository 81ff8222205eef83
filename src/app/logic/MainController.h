// The main window's logic without any toolkit: its members with their start
// values, the set-up and shut-down, the settings keys of
// "Default_Folder.ini", the automatic opening of the first card, the opening
// of sources, the engine reports and the transport commands. It talks to the
// window through MainView, to the engine through MainEngine and to the
// platform through MainServices and the settings store; it owns none of
// them. The engine controls in the source state belong to it until
// OnDestroy destroys them. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/MainEngine.h"
#include "app/logic/MainPanels.h"
#include "app/logic/MainServices.h"
#include "app/logic/MainView.h"
#include "app/logic/StructRecFile.h"
#include "engine/GSensorTrack.h"
#include "engine/GroupJob.h"
#include "media/GSensorHeader.h"
#include "ui/logic/SourceOwner.h"

class GroupOperations;
class NotifyTarget;
class ProfileFile;
class RecordingsPart;
class SourcesPart;
class TransportPart;

namespace velkor {
class VideoPresenter;
}

class MainController : public SourceOwner {
public:
    MainController(MainView& view, MainEngine& engine, MainServices& services, ProfileFile& settings);
    ~MainController() override;

    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The windows the engine reports to and shows its channels in; set before
    // OnInitDialog.
    void SetEngineWindows(NotifyTarget* notify, velkor::VideoPresenter* display1, velkor::VideoPresenter* display2);

    SourceState& Source() override;
    MainEngine& Engine() { return m_engine; }

    // Set-up and shut-down. OnInitDialog answers false when a settings write
    // failed and the dialog was ended. WriteBackSettings is the destructor's
    // part: the window calls it once after the dialog has ended, while the
    // application still lives (it may show boxes). OnInitDialog is
    // SetUpWindow and then, when that answers true, OpenCardAtStart (the
    // automatic opening of the first card and the list's focus), which the
    // window runs once it has been drawn, so that a slow listing does not
    // keep it from appearing.
    bool OnInitDialog();
    bool SetUpWindow();
    void OpenCardAtStart();
    void OnDestroy();
    void WriteBackSettings();

    // Settings.
    static std::string GetSettingsFilePath();
    void LoadLanguageId();
    bool LoadSettings();
    bool SaveMapEnable(int value);
    bool SaveGSensorEnable(int value);
    void OnSysCommand(int id);

    void UpdateLanguageTexts();
    // Engine reports (message, wParam, lParam); payloads stay the caller's.
    void OnEngineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Commands.
    void OnCommand(int id);
    void OnLargeView() { OnViewSize(0); }
    void OnMediumView() { OnViewSize(1); }
    void OnSmallView() { OnViewSize(2); }
    void OnViewSizeChange(int mode);
    void OnToolBox();
    void OnColorAdjust();
    void OnMinimize();
    void OnExit();
    void OnSkinButton(int id);
    void SetControlState(int state, int value = 0);
    // Key filter: true when the key is consumed.
    enum class Key { Enter, Escape, Other };
    bool PreTranslateKey(Key key);

    // The handlers of the list and grid, the group operations and the
    // panels: each goes to its part (Recordings(), GroupOps(), Panels()).
    virtual int FillGroupList(const std::string& status);
    virtual void SetGridDate();
    virtual void UpdateFileFocus();
    virtual void OnSave();
    virtual void OnGoogleMap();
    virtual void OnGSensor();
    virtual void OnDockChildWindow(int which);
    virtual void OnDeleteGroups();
    virtual void OnUnlockGroups();
    virtual void OnRepairVideo();
    virtual void OnKmlExport();
    virtual void OnPlayNext(int index);
    virtual void OnJobFinished(uintptr_t wParam, intptr_t lParam);
    virtual void OnJobProgress(uintptr_t wParam, intptr_t lParam);
    virtual void OnRepairComplete(uintptr_t wParam, intptr_t lParam);
    virtual void OnJobNotice(int textId);
    virtual void OnGpsSample(void* sample);
    virtual void OnGpsClear();
    virtual void OnGSensorHeader(void* header);
    virtual void OnGSensorData(void* samples);
    virtual void OnGSensorClosed();
    virtual void OnMapClosed();
    virtual void OnSaveStarted();
    // Mouse handlers of the recordings list (1034) and the file grid (1033);
    // row and cell as the controls report them.
    virtual void OnListClick(int row);
    virtual void OnListDblClk(int row);
    virtual void OnListItemChanged(int row);
    virtual void OnLButtonDownGrid(int row, int column);
    virtual void OnLDButtonDownGrid(int row, int column);
    virtual void OnGridSelChanging(int row, int column);
    virtual void OnGridSelChanged(int row, int column);

    // The window's own state: the control state (SetControlState), the
    // layout mode (0 large, 1 medium, 2 small view) and the one before the
    // last change, the full-screen flag the display sets, and the colour
    // window's values and whether it is open.
    int ControlState() const { return m_nControlState; }
    int LayoutMode() const { return m_nLayoutMode; }
    int PrevLayoutMode() const { return m_nPrevLayoutMode; }
    uint8_t FullScreen() const { return m_bFullScreen; }
    void SetFullScreenFlag(bool fullScreen) { m_bFullScreen = fullScreen ? 1 : 0; }
    bool ColorAdjustOpen() const { return m_bColorAdjustOpen; }
    void GetColorAdjust(int* brightness, int* contrast, int* saturation) const;
    void StoreColorAdjust(int brightness, int contrast, int saturation);

    // Group operations and the backup dialog: their logic, made on first use.
    GroupOperations& GroupOps();

protected:
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;
    ProfileFile& m_settings;

private:
    friend struct PartState;  // the tests' way into the state they start from

    ZTCtrl* Ctrl() const;
    MediaPlayCtrl* Player() const;
    bool SourceIsOpen() const;
    void ShowBox(int text, int caption, MainView::Icon icon);
    void OnViewSize(int mode);
    void EnableIds(std::initializer_list<int> ids, bool enable);

    NotifyTarget* m_pNotify = nullptr;
    velkor::VideoPresenter* m_pDisplay1 = nullptr;
    velkor::VideoPresenter* m_pDisplay2 = nullptr;
    bool m_bDestroyed = false;
    bool m_bSettingsWritten = false;
    int m_nLayoutMode = 2;
    int m_nPrevLayoutMode = 0;
    int m_nControlState = 0;
    bool m_bColorAdjustOpen = false;
    int m_nColorAdjust[3]{};
    uint8_t m_bFullScreen = 0;
    std::unique_ptr<GroupOperations> m_pGroupOps;

    // ------------------------------------------ map and G-sensor panels
public:
    MainPanels& Panels() { return *m_pPanels; }
    // G-sensor docking button 1123.
    void OnDockGSensor();

private:
    std::unique_ptr<MainPanels> m_pPanels = std::make_unique<MainPanels>(*this, m_view);
    // Recordings list and file grid: the part that fills and drives them.
public:
    RecordingsPart& Recordings() { return *m_pRecordings; }
    const RecordingsPart& Recordings() const { return *m_pRecordings; }
    void UpdateGridScroll(int index, bool setFocus);
    void CheckGridFileIndx(int index);

private:
    std::unique_ptr<RecordingsPart> m_pRecordings;
    // The sources: the part that opens them and owns the source state.
public:
    SourcesPart& Sources() { return *m_pSources; }
    const SourcesPart& Sources() const { return *m_pSources; }

private:
    std::unique_ptr<SourcesPart> m_pSources;
    // The player and its commands: the part that owns the play state.
public:
    TransportPart& Transport() { return *m_pTransport; }
    const TransportPart& Transport() const { return *m_pTransport; }

private:
    std::unique_ptr<TransportPart> m_pTransport;
};
