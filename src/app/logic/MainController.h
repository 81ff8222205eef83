// The main window's logic without any toolkit: the set-up and shut-down,
// the settings keys of "Default_Folder.ini", the window's commands, its own
// state (the control state, the layout mode, the full-screen flag and the
// colour window), and the five parts that own the rest of the window's
// state and handle what changes it: the sources, the transport, the
// recordings list and grid, the group operations and the map and G-sensor
// panels. Each engine report goes straight to the handler of the part that
// owns what it changes, through one table.
//
// It owns its parts (the group operations are made on first use). It talks
// to the window through MainView, to the engine through MainEngine and to
// the platform through MainServices and the settings store; it owns none of
// them. UI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/logic/MainEngine.h"
#include "app/logic/MainPanels.h"
#include "app/logic/MainServices.h"
#include "app/logic/MainView.h"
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

    // The source dialog's and the ToolBox's way to the source state (the
    // sources part's).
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
    // After a language change: the list's column titles, the panels' and
    // the colour window's texts, and the list refilled when a source lists.
    void UpdateLanguageTexts();
    // Engine reports (message, wParam, lParam), each handed to the part that
    // owns what it changes; payloads stay the caller's.
    void OnEngineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Commands.
    void OnCommand(int id);
    // The layout modes 0 (large), 1 (medium) and 2 (small view): a playing
    // player waits paused while the layout changes. OnViewSize gives the
    // largest view that fits the screen at or below the asked one (the
    // small view where none does); nothing when that view is shown.
    void OnViewSize(int mode);
    void OnViewSizeChange(int mode);
    // The skin's double click: from any view but the largest that fits to
    // that one, from that one to the small view; nothing where only the
    // small view fits.
    void SwitchView();
    // The largest view that fits the screen at or below a layout mode.
    int FittingView(int mode) const;
    void OnToolBox();
    void OnColorAdjust();
    // The window manager has framed the open colour window (or framed it
    // anew): it is placed again with its frame.
    void OnColorAdjustFramed();
    void OnMinimize();
    void OnExit();
    void OnSkinButton(int id);
    void SetControlState(int state, int value = 0);
    // Key filter: true when the key is consumed.
    enum class Key { Enter, Escape, Other };
    bool PreTranslateKey(Key key);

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

    // The parts.
    SourcesPart& Sources() { return *m_pSources; }
    const SourcesPart& Sources() const { return *m_pSources; }
    TransportPart& Transport() { return *m_pTransport; }
    const TransportPart& Transport() const { return *m_pTransport; }
    RecordingsPart& Recordings() { return *m_pRecordings; }
    const RecordingsPart& Recordings() const { return *m_pRecordings; }
    GroupOperations& GroupOps();
    MainPanels& Panels() { return *m_pPanels; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    ZTCtrl* Ctrl() const;
    MediaPlayCtrl* Player() const;
    bool SourceIsOpen() const;
    void ShowBox(int text, int caption, MainView::Icon icon);
    void EnableIds(std::initializer_list<int> ids, bool enable);
    LayoutRect ColorAdjustPlace() const;

    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;
    ProfileFile& m_settings;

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

    std::unique_ptr<MainPanels> m_pPanels;
    std::unique_ptr<RecordingsPart> m_pRecordings;
    std::unique_ptr<SourcesPart> m_pSources;
    std::unique_ptr<TransportPart> m_pTransport;
    std::unique_ptr<GroupOperations> m_pGroupOps;
};
