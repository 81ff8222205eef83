// The main window's logic: set-up, settings keys, the language change, the
// table of the engine reports and the window's commands.
#include "app/logic/MainController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/logic/ColourWindowPlacement.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/TransportPart.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "engine/GpsValEntry.h"
#include "engine/SnapshotFailure.h"
#include "platform/Trace.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SettingsSchema.h"

namespace {

using namespace SettingsSchema;

// The system the Linux layer reports for the version checks of the set-up.
constexpr int kOsMajor = 6;
constexpr int kOsMinor = 2;

// The leading decimal number of a text, 0 when there is none.
int LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // At most one sign is taken, and i steps past it in the same expression. For "-+5" the digit
    // loop stops at once on the '+', so the result is 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Leaving at the first value above 0x7FFFFFFF keeps value at 21474836479 or less, so the
        // multiplication cannot overflow a long long however many digits follow.
        if (value > 0x7FFFFFFF) break;
    }
    return static_cast<int>(negative ? -value : value);
}

// The engine's reports, each to the handler of the part that owns what it
// changes; payloads stay the caller's. WM_EVENT_MARK and any other message
// change nothing.
struct ReportRoute {
    uint32_t message;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it,
    // which lets the whole table be constexpr. Whatever a handler needs must come in through c and
    // the two parameters.
    void (*handle)(MainController& c, uintptr_t wParam, intptr_t lParam);
};

// OnEngineMessage searches this from the top and runs the first match, so a second row for the
// same message would never be reached. lParam is narrowed to int where it carries a number and
// cast back to a pointer where it carries a structure.
constexpr ReportRoute kReportRoutes[] = {
    {WM_PLAY_ENDED, [](MainController& c, uintptr_t, intptr_t) { c.Transport().OnPlayEnded(); }},
    {WM_PLAY_POSITION, [](MainController& c, uintptr_t, intptr_t l) { c.Transport().OnPlayPosition(int(l)); }},
    {WM_POSITION_RANGE, [](MainController& c, uintptr_t, intptr_t l) { c.Transport().OnPositionRange(int(l)); }},
    {WM_POSITION_REDRAW, [](MainController& c, uintptr_t, intptr_t) { c.Transport().OnPositionRedraw(); }},
    {WM_PLAY_NEXT, [](MainController& c, uintptr_t, intptr_t l) { c.Recordings().OnPlayNext(int(l)); }},
    {WM_SOURCE_LOST, [](MainController& c, uintptr_t, intptr_t) { c.Sources().OnSourceLost(); }},
    {WM_JOB_FINISHED, [](MainController& c, uintptr_t, intptr_t) { c.GroupOps().OnOperationFinished(); }},
    {WM_JOB_PROGRESS, [](MainController& c, uintptr_t, intptr_t) { c.GroupOps().OnOperationProgress(); }},
    {WM_REPAIR_COMPLETE, [](MainController& c, uintptr_t, intptr_t) { c.GroupOps().OnRepairComplete(); }},
    {WM_JOB_NOTICE, [](MainController& c, uintptr_t, intptr_t l) { c.GroupOps().OnJobNotice(int(l)); }},
    {WM_PLAYER_ERROR, [](MainController& c, uintptr_t, intptr_t l) { c.GroupOps().OnPlayerError(l); }},
    {WM_GPS_SAMPLE, [](MainController& c, uintptr_t,
                       intptr_t l) { c.Panels().OnGpsSample(reinterpret_cast<const _GpsValEntry*>(l)); }},
    {WM_GPS_CLEAR, [](MainController& c, uintptr_t, intptr_t) { c.Panels().OnGpsClear(); }},
    {WM_SNAPSHOT_FAILED,
     [](MainController& c, uintptr_t, intptr_t l) {
         // The payload is turned into a reference here, so a null must be stopped first. The rows
         // that hand on a pointer pass it as it came.
         if (l != 0) c.Transport().OnSnapshotFailed(*reinterpret_cast<const SnapshotFailure*>(l));
     }},
    {WM_GSENSOR_HEADER, [](MainController& c, uintptr_t,
                           intptr_t l) { c.Panels().OnGSensorHeader(reinterpret_cast<const GSensorHeader*>(l)); }},
    {WM_GSENSOR_DATA, [](MainController& c, uintptr_t,
                         intptr_t l) { c.Panels().OnGSensorData(reinterpret_cast<const GSensorSampleArray*>(l)); }},
    {WM_GSENSOR_CLOSED, [](MainController& c, uintptr_t, intptr_t) { c.Panels().OnGSensorClosed(); }},
    {WM_MAP_CLOSED, [](MainController& c, uintptr_t, intptr_t) { c.Panels().OnMapClosed(); }},
    {WM_SAVE_STARTED, [](MainController& c, uintptr_t, intptr_t) { c.Panels().OnSaveStarted(); }},
    {WM_DOCK_CHILD, [](MainController& c, uintptr_t w, intptr_t) { c.Panels().OnDockChildWindow(int(w)); }},
};

}  // namespace

// Each part receives a reference to this controller while the controller is still being built, so
// a part's constructor must not reach through it for the other parts. The group operations are not
// made here but at the first call of GroupOps().
MainController::MainController(MainView& view, MainEngine& engine, MainServices& services, ProfileFile& settings)
    : m_view(view), m_engine(engine), m_services(services), m_settings(settings),
      m_pPanels(std::make_unique<MainPanels>(*this, m_view)),
      m_pRecordings(std::make_unique<RecordingsPart>(*this, m_view, m_engine, m_services)),
      m_pSources(std::make_unique<SourcesPart>(*this, m_view, m_engine, m_services)),
      m_pTransport(std::make_unique<TransportPart>(*this, m_view, m_engine, m_services))
{
}

// Defined in this file because the unique_ptr members need the complete part types to delete them,
// and the includes above supply those.
MainController::~MainController() = default;

// Only stores the pointers. SetUpWindow hands them to CreateEngineControl, so this has to be
// called before the set-up.
void MainController::SetEngineWindows(NotifyTarget* notify, velkor::VideoPresenter* display1,
                                      velkor::VideoPresenter* display2)
{
    m_pNotify = notify;
    m_pDisplay1 = display1;
    m_pDisplay2 = display2;
}

std::string MainController::GetSettingsFilePath() { return ProfileFile::DefaultPath(); }

SourceState& MainController::Source() { return m_pSources->Source(); }

bool MainController::SourceIsOpen() const { return m_pSources->IsOpen(); }

ZTCtrl* MainController::Ctrl() const { return m_pSources->Ctrl(); }

MediaPlayCtrl* MainController::Player() const { return m_pTransport->Player(); }

void MainController::EnableIds(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids) m_view.EnableControl(id, enable);
}

void MainController::ShowBox(int text, int caption, MainView::Icon icon)
{
    // A caption id of 0 stands for an empty caption and is not looked up as a text.
    m_view.MessageBox(LoadUiString(text), caption == 0 ? std::string() : LoadUiString(caption), icon,
                      MainView::Buttons::Ok);
}

// ---------------------------------------------------------------- set-up

bool MainController::OnInitDialog()
{
    // When the set-up fails, the card is not opened. The one failure it reports is that of
    // LoadSettings, which has already shown its box and ended the dialog.
    if (!SetUpWindow()) return false;
    OpenCardAtStart();
    return true;
}

bool MainController::SetUpWindow()
{
    // Skin, window menu and icons are the window's (steps 1 to 3).
    LoadLanguageId();
    // The operating-system checks: the Linux layer reports version 6.2, so
    // the message filters (no-ops here) are "added" and nothing is shown.
    VTRACE("dwMajorVersion = %d, dwMinorVersion = %d\n", kOsMajor, kOsMinor);
    if (kOsMajor > 5) {
        VTRACE("Detect Vista register message\n");
        VTRACE("AllowMeesageForVista(0x0049,MSGFLT_ADD) success\n");
        VTRACE("AllowMeesageForVista(WM_COPYDATA,MSGFLT_ADD) success\n");
        VTRACE("AllowMeesageForVista(WM_DROPFILES,MSGFLT_ADD) success\n");
    }
    // Only version 6.0 sets this flag, so with 6.2 reported it is 0.
    m_pPanels->SetVista(kOsMajor == 6 && kOsMinor == 0 ? 1 : 0);

    // The engine control, its report window and its two channel windows.
    m_pSources->CreateEngineControl(m_pNotify, m_pDisplay1, m_pDisplay2);

    for (int column = 0; column < 5; ++column) {
        static constexpr int kTitles[5] = {MainText::ColumnId, MainText::ColumnResolution, MainText::ColumnStartTime,
                                           MainText::ColumnLength, MainText::ColumnEstimateSize};
        m_view.SetColumnText(column, LoadUiString(kTitles[column]));
    }
    SetControlState(0);
    m_view.Relayout(true);

    m_pTransport->ResetAtSetUp();
    GroupOps().ClearModes();
    MainPanels& panels = *m_pPanels;
    panels.SetMapSelect(0);
    // Stays false when MapEnable() is 0. The settings are then not loaded at all, so the start
    // flags and the backup folder are not read here either.
    bool mapWanted = false;
    if (panels.MapEnable()) {
        if (!LoadSettings()) return false;
        mapWanted = panels.MapAtStart() != 0;
    }
    VTRACE("m_p_ui_set->m_bGsensorDef = %d", panels.GSensorDefault());
    // The G-sensor window needs both a default of exactly 1 and a start flag that is not 0. Both
    // wishes are handed over before OpenPanelsAtStart runs.
    panels.SetWindowsWanted(mapWanted, panels.GSensorDefault() == 1 && panels.GSensorAtStart() != 0);
    m_pPanels->OpenPanelsAtStart();

    // Sliders: the position slider starts empty and disabled, the volume at 10.
    m_view.SetSliderRange(MainCtl::PositionSlider, 0, 0, false);
    m_view.SetSliderPos(MainCtl::PositionSlider, 0);
    m_view.EnableControl(MainCtl::PositionSlider, false);
    m_view.SetSliderRange(MainCtl::VolumeSlider, 0, 10, false);
    m_view.SetSliderPos(MainCtl::VolumeSlider, 10);
    m_view.Relayout(true);

    m_bFullScreen = 0;
    m_pTransport->TakePlayer();
    m_pSources->ResetAtSetUp();
    // The focus rests here only for a moment after a good set-up, as OpenCardAtStart then moves it
    // to the recordings list.
    m_view.FocusControl(MainCtl::Open);
    m_nColorAdjust[0] = m_nColorAdjust[1] = m_nColorAdjust[2] = 0;
    return true;
}

void MainController::OpenCardAtStart()
{
    // The outcome of the attempt is not looked at: the list gets the focus whether or not a card
    // was opened.
    m_pSources->AutoOpenCard();
    m_view.FocusControl(MainCtl::List);
}

void MainController::LoadLanguageId()
{
    // The schema's default text means that no language has been stored, and the user's system
    // language is taken. Other text is read as a decimal number, so "1033" gives 1033 and text
    // without a leading number gives 0.
    const std::string text = m_settings.GetString(kLanguageId);
    if (text != kLanguageId.defaultValue)
        SetUiLangId(static_cast<uint16_t>(LeadingDecimal(text)));
    else
        SetUiLangId(m_services.UserDefaultLangId());
}

// Any value other than 0 is stored as kOn. The result tells whether the write succeeded, and
// LoadSettings gives up the set-up when it did not.
bool MainController::SaveMapEnable(int value) { return m_settings.WriteString(kMapEnable, value != 0 ? kOn : kOff); }

bool MainController::SaveGSensorEnable(int value)
{
    return m_settings.WriteString(kGSensorEnable, value != 0 ? kOn : kOff);
}

// False means that a start flag could not be written back. The steps run in order and stop there,
// so a failure on the map flag leaves the map selection, the G-sensor flag and the backup folder
// unloaded.
bool MainController::LoadSettings()
{
    const std::string mapEnable = m_settings.GetString(kMapEnable);
    const std::string select = m_settings.GetString(kMapSelect);
    const int showInfo = m_settings.GetInt(kMapShowInfo, kMapShowInfoDefault);

    // "1" opens the window at start; empty takes the default and anything
    // else turns it off; both are written back.
    MainPanels& panels = *m_pPanels;
    // One routine serves both windows through the member pointers: keep puts the flag into the
    // panels and save writes it to the file. The flag is kept before it is written, so it is set
    // even when the write then fails.
    auto startFlag = [this, &panels](const std::string& text, int fallback, bool (MainController::*save)(int),
                                     void (MainPanels::*keep)(int)) {
        if (text == "1") {
            (panels.*keep)(1);
            // Nothing is written in this case, since the file already holds the value.
            return true;
        }
        // With a fallback of 1, an empty text gives 1, while "0" or "yes" gives 0 whatever the
        // fallback is.
        const int value = text.empty() ? fallback : 0;
        (panels.*keep)(value);
        if ((this->*save)(value)) return true;
        ShowBox(MainText::SettingFailed, MainText::Warning, MainView::Icon::Exclamation);
        // The dialog is ended here, and the false travels up through LoadSettings and SetUpWindow
        // to OnInitDialog, so no later step of the set-up runs on a closing window.
        m_view.EndDialog(MainView::kOk);
        return false;
    };
    if (!startFlag(mapEnable, panels.MapDefault(), &MainController::SaveMapEnable, &MainPanels::SetMapAtStart))
        return false;
    // Any other text, an empty one included, leaves the selection at the 0 that SetUpWindow set
    // before loading.
    if (select == "0") panels.SetMapSelect(0);
    if (select == "1") panels.SetMapSelect(1);
    panels.SetMapOn(showInfo);

    const std::string gsEnable = m_settings.GetString(kGSensorEnable);
    if (!startFlag(gsEnable, panels.GSensorDefault(), &MainController::SaveGSensorEnable,
                   &MainPanels::SetGSensorAtStart))
        return false;

    GroupOps().LoadBackupFolder();
    return true;
}

void MainController::OnSysCommand(int id)
{
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // the comparison: 0xF012 counts as 0xF010. kSysCommandAbout must have those bits clear itself,
    // or it could never match.
    if ((id & 0xFFF0) == kSysCommandAbout) m_view.ShowAbout();
}

// -------------------------------------------------------------- shut-down

void MainController::OnDestroy()
{
    if (m_bDestroyed) return;
    // Set before the work starts, so a second call that arrives during the shut-down returns at
    // once.
    m_bDestroyed = true;
    // A map check still running opens nothing any more.
    m_pPanels->AbandonMapCheck();
    m_pTransport->ReleasePlayer(SourceIsOpen());
    // The source is stopped while Ctrl() still names the engine control. DestroyEngineControls has
    // to stay below this call and the wait that follows it.
    m_engine.StopSource(Ctrl());
    m_services.Sleep(500);
    m_pSources->DestroyEngineControls();
    // A job's block must stay untouched while the job runs, so it is released only after the
    // source has been stopped and the engine controls are gone.
    GroupOps().ReleaseJobBlock();
    m_pPanels->FreeGSensorCopy();
}

void MainController::WriteBackSettings()
{
    // The settings are written once. A later call does nothing, even if some of the first call's
    // writes failed.
    if (m_bSettingsWritten) return;
    m_bSettingsWritten = true;
    // Unlike at start, a failed write only shows a box and the remaining values are still tried,
    // so up to four boxes can appear, one for each value.
    auto check = [this](bool written) {
        if (!written) ShowBox(MainText::SettingFailed, MainText::Warning, MainView::Icon::Exclamation);
    };
    // What is stored is whether the window exists now, which decides if it opens at the next
    // start. This line and the G-sensor one must therefore run before DestroyPanels, or both
    // windows would be saved as off.
    check(m_settings.WriteString(kMapEnable, m_view.HasMapWindow() ? kOn : kOff));
    const int mapSelect = m_pPanels->MapSelect();
    // A selection other than 0 or 1 is not written, and the file keeps its earlier value.
    if (mapSelect == 0 || mapSelect == 1) check(m_settings.WriteString(kMapSelect, mapSelect == 1 ? kOn : kOff));
    check(m_settings.WriteString(kGSensorEnable, m_view.HasGSensorWindow() ? kOn : kOff));
    m_view.DestroyPanels();
    if (m_bColorAdjustOpen) {
        m_view.CloseColorAdjust();
        m_bColorAdjustOpen = false;
    }
    // Written as a decimal number, the form that LoadLanguageId parses at the next start.
    check(m_settings.WriteString(kLanguageId, std::to_string(GetUiLangId())));
}

// -------------------------------------------------------------- language

void MainController::UpdateLanguageTexts()
{
    // The texts are fetched again with LoadUiString, so the new language id must be set before
    // this is called.
    static constexpr int kTitles[5] = {MainText::ColumnId, MainText::ColumnResolution, MainText::ColumnStartTime,
                                       MainText::ColumnLength, MainText::ColumnEstimateSize};
    for (int column = 0; column < 5; ++column) m_view.SetColumnText(column, LoadUiString(kTitles[column]));
    // The ID column fits the new language's marks.
    m_view.Relayout(false);
    m_pPanels->UpdateLanguageTexts();
    if (m_bColorAdjustOpen) m_view.SetColorAdjustTexts();
    // The list rows carry texts of the old language, so they are thrown away and built again. That
    // needs an open player and an accepted password; without them the list is left as it is.
    if (m_engine.IsOpen(Player()) && m_pSources->PasswordOk()) {
        Recordings().ForgetList();
        m_view.ClearList();
        m_view.FocusControl(MainCtl::List);
        m_pRecordings->FillGroupList();
    }
}

// ---------------------------------------------------------- engine reports

void MainController::OnEngineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The handler runs inside this call and on the caller's thread. A message without a row falls
    // out of the loop and has no effect.
    for (const ReportRoute& route : kReportRoutes) {
        if (route.message != message) continue;
        route.handle(*this, wParam, lParam);
        return;
    }
}

// --------------------------------------------------------------- commands

void MainController::OnCommand(int id)
{
    // A button and its menu entries share one branch, so both ways into a command behave alike.
    switch (id) {
    case MainCtl::Open:
    case MainMenu::Open:
        m_pSources->OnOpen();
        break;
    case MainCtl::Stop:
    case MainMenu::Stop:
        m_pTransport->OnStop();
        break;
    case MainCtl::PausePlay:
    case MainMenu::Pause:
    case MainMenu::Pause2:
        m_pTransport->OnPause();
        break;
    case MainCtl::Save:
        GroupOps().OnSave();
        break;
    case MainCtl::Snapshot:
    case MainMenu::Snapshot:
        m_pTransport->OnSnapshot();
        break;
    case MainCtl::Slow:
    case MainMenu::Slow:
    case MainMenu::Slow2:
        m_pTransport->OnSlowPlay();
        break;
    case MainCtl::Fast:
    case MainMenu::Fast:
    case MainMenu::Fast2:
        m_pTransport->OnFastPlay();
        break;
    case MainCtl::ToolBox:
    case MainMenu::ToolBox:
        OnToolBox();
        break;
    case MainCtl::Minimize:
        OnMinimize();
        break;
    case MainCtl::Exit:
        OnExit();
        break;
    case MainMenu::GoogleMap:
        m_pPanels->OnGoogleMap();
        break;
    case MainMenu::GSensor:
        m_pPanels->OnGSensor();
        break;
    case MainMenu::Ratio:
        m_pTransport->OnRatio();
        break;
    default:
        // Tested only after the named cases, so an id listed above never gets here even if it lies
        // in the skin range. Ids outside the range are ignored, and unknown ones inside it end in
        // the default case of OnSkinButton.
        if (id >= MainCtl::SkinFirst && id <= MainCtl::SkinCommandLast) OnSkinButton(id);
        break;
    }
}

void MainController::OnSkinButton(int id)
{
    switch (id) {
    case MainCtl::Delete:
        GroupOps().OnDelete();
        break;
    case MainCtl::Unlock:
        GroupOps().OnUnlock();
        break;
    case MainCtl::GSensor:
        m_pPanels->OnGSensor();
        break;
    case MainCtl::Map:
        m_pPanels->OnGoogleMap();
        break;
    case MainCtl::LargeView:
        // The number is the layout mode: 0 large, 1 medium, 2 small. OnViewSize may settle on a
        // smaller view than the one asked for.
        OnViewSize(0);
        break;
    case MainCtl::MediumView:
        OnViewSize(1);
        break;
    case MainCtl::SmallView:
        OnViewSize(2);
        break;
    case MainCtl::SpeedKmh:
    case MainCtl::SpeedMph:
        // Both unit buttons share this call, and the id tells the panels which of them was
        // pressed.
        m_pPanels->OnSpeedUnit(id);
        break;
    case MainCtl::Repair:
        GroupOps().OnRepairVideo();
        break;
    case MainCtl::DockMap:
        // The same call serves the WM_DOCK_CHILD report, which brings the window's number in
        // wParam.
        m_pPanels->OnDockChildWindow(MainPanels::kMapDialog);
        break;
    case MainCtl::DockGSensor:
        m_pPanels->OnDockGSensor();
        break;
    case MainCtl::Kml:
        GroupOps().OnExportKml();
        break;
    case MainCtl::Rotate:
        m_pTransport->OnRotate180();
        break;
    case MainCtl::Repeat:
        m_pTransport->OnRepeat();
        break;
    case MainCtl::ColorAdjust:
        OnColorAdjust();
        break;
    default:
        break;
    }
}

int MainController::FittingView(int mode) const
{
    // Looks from the wanted view towards the smaller ones. If 0 is asked for and only the medium
    // view fits, the answer is 1; if neither fits it is 2. The small view is the last resort and
    // is returned without asking ViewFits, and a negative mode counts as 0.
    for (int m = std::max(mode, 0); m < 2; ++m)
        if (m_view.ViewFits(m)) return m;
    return 2;
}

void MainController::SwitchView()
{
    const int largest = FittingView(0);
    // When no view but the small one fits, there is nothing to switch to.
    if (largest == 2) return;
    // Toggles between the small view and the largest that fits. With largest 0, mode 0 goes to 2,
    // while modes 1 and 2 both go to 0.
    OnViewSize(m_nLayoutMode == largest ? 2 : largest);
}

void MainController::OnViewSize(int mode)
{
    // The mode is fitted before it is compared. A request for the large view on a screen that
    // holds only the medium one, already shown, therefore returns without disturbing playback.
    mode = FittingView(mode);
    if (m_nLayoutMode == mode) return;
    m_pTransport->PauseForLayoutChange();
    OnViewSizeChange(mode);
    m_pTransport->ResumeAfterLayoutChange();
}

// Makes the change itself, without the fitting and the pausing that OnViewSize puts around it.
void MainController::OnViewSizeChange(int mode)
{
    VTRACE("CZTPLAYDlg::OnViewSizeChange\n");
    if (mode == m_nLayoutMode) return;
    // The display leaves full screen first: laid out while it is a window
    // of its own, it would stay one, under the window, without a picture.
    if (m_bFullScreen) m_view.LeaveFullScreen();
    m_nPrevLayoutMode = m_nLayoutMode;
    // The new mode is in place before Relayout and UpdateFileFocus run, so whatever they read from
    // it is already that of the new view.
    m_nLayoutMode = mode;
    m_view.Relayout(true);
    m_pRecordings->UpdateFileFocus();
    if (m_view.HasGSensorWindow()) {
        m_view.GSensorSetLayoutMode(mode);
        m_view.GSensorCopySamples();
    }
}

void MainController::OnToolBox()
{
    // OnPause also serves the combined Pause/Play button, so it is called only while the player is
    // playing.
    if (m_engine.IsPlaying(Player())) m_pTransport->OnPause();
    // When the tool box returns false, the source and the buttons stay as they are, but playback
    // paused above is not resumed here.
    if (!m_view.RunToolBox()) return;
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
    m_engine.StopSource(Ctrl());
    m_view.RepaintWindow(true);
    m_view.EnableControl(MainCtl::Open, true);
    // These controls are switched directly and not through SetControlState, so the recorded state
    // number and the group buttons keep what they had.
    EnableIds({MainCtl::PausePlay, MainCtl::Stop, MainCtl::Snapshot, MainCtl::Save, MainCtl::Slow, MainCtl::Fast},
              false);
}

void MainController::OnColorAdjust()
{
    // The command is a toggle: a second press closes the window.
    if (m_bColorAdjustOpen) {
        m_view.CloseColorAdjust();
        m_bColorAdjustOpen = false;
        return;
    }
    const LayoutRect at = ColorAdjustPlace();
    m_view.OpenColorAdjust(at.left, at.top, at.Width(), at.Height());
    m_bColorAdjustOpen = true;
}

void MainController::OnColorAdjustFramed()
{
    // The window may have been closed before its frame became known. If it is still open, the
    // place is worked out again with the real frame widths; only the position is changed, as the
    // inner size does not depend on the frame.
    if (!m_bColorAdjustOpen) return;
    const LayoutRect at = ColorAdjustPlace();
    m_view.MoveColorAdjust(at.left, at.top);
}

// The colour window, 190 x 160 inside the frame a window manager gives it,
// at the window's bottom-right corner where that lies on the screen, else
// clear of the window's skin buttons (ColourWindowPlacement).
LayoutRect MainController::ColorAdjustPlace() const
{
    constexpr int32_t kWidth = 190;
    constexpr int32_t kHeight = 160;
    const LayoutMargins frame = m_view.ColorAdjustFrameMargins();
    const LayoutSize outer{kWidth + frame.left + frame.right, kHeight + frame.top + frame.bottom};
    const LayoutRect place = ColourWindowPlacement::Place(m_view.WindowScreenRect(), outer, m_view.ScreenWorkArea(),
                                                          m_view.SkinButtonsOnScreen());
    // Place works on the outer rectangle, while the caller wants the inner one. With a frame of 4
    // left, 30 top, 4 right and 4 bottom the outer size is 198 x 194, and an outer corner at
    // (1000,500) gives an inner corner at (1004,530).
    return LayoutRect::FromXYWH(place.left + frame.left, place.top + frame.top, kWidth, kHeight);
}

void MainController::OnMinimize() { m_view.Minimize(); }

void MainController::OnExit() { m_view.EndDialog(MainView::kOk); }

// The three pointers are written without a test, so none of them may be null.
void MainController::GetColorAdjust(int* brightness, int* contrast, int* saturation) const
{
    *brightness = m_nColorAdjust[0];
    *contrast = m_nColorAdjust[1];
    *saturation = m_nColorAdjust[2];
}

// The values are taken as given, without a range check, and are kept in memory only. SetUpWindow
// puts them back to 0.
void MainController::StoreColorAdjust(int brightness, int contrast, int saturation)
{
    m_nColorAdjust[0] = brightness;
    m_nColorAdjust[1] = contrast;
    m_nColorAdjust[2] = saturation;
}

void MainController::SetControlState(int state, int value)
{
    (void)value;
    // The number is recorded even when no case below handles it; the controls then stay as they
    // are.
    m_nControlState = state;
    using namespace MainCtl;
    // Named lists are fine here because the array behind an initializer_list variable lives as
    // long as the variable itself.
    const std::initializer_list<int> transport = {PausePlay, Stop, Snapshot, Save, Slow, Fast};
    const std::initializer_list<int> groups = {Delete, Unlock, Repair, Kml, Rotate, Repeat};
    switch (state) {
    case 0:
        m_view.EnableControl(Open, true);
        EnableIds(transport, false);
        EnableIds(groups, false);
        break;
    // Like state 0, except that the Open button keeps its present setting.
    case 2:
        EnableIds(transport, false);
        EnableIds(groups, false);
        break;
    case 3:
        EnableIds(transport, true);
        EnableIds(groups, true);
        break;
    case 7:
        m_view.EnableControl(Open, false);
        EnableIds(transport, false);
        // Stop belongs to the transport list, so it has to be enabled after that list has been
        // disabled.
        m_view.EnableControl(Stop, true);
        EnableIds(groups, false);
        // No other case here enables these three again, so whoever leaves state 7 must do that
        // separately.
        EnableIds({ToolBox, List, Grid}, false);
        break;
    // Save, Delete and Repair are left out on purpose of neither list: they keep the setting they
    // had before.
    case 10:
        m_view.EnableControl(Open, true);
        EnableIds({PausePlay, Stop, Snapshot, Slow, Fast}, true);
        EnableIds({Kml, Rotate, Repeat, Unlock}, true);
        break;
    default:
        break;
    }
}

bool MainController::PreTranslateKey(Key key)
{
    // True tells the caller that the key is used up. Escape is taken only to leave full screen and
    // is otherwise passed on.
    if (key == Key::Escape && m_bFullScreen) {
        m_view.LeaveFullScreen();
        return true;
    }
    // Enter is swallowed in either screen mode, so it does not go on to the dialog's usual key
    // handling.
    return key == Key::Enter;
}

// ------------------------------------------------------------------ parts

GroupOperations& MainController::GroupOps()
{
    // Built at the first call, which SetUpWindow makes when it clears the modes. The test has no
    // lock, so this must stay on the UI thread.
    if (!m_pGroupOps) m_pGroupOps = std::make_unique<GroupOperations>(*this, m_view, m_engine, m_services, m_settings);
    return *m_pGroupOps;
}
