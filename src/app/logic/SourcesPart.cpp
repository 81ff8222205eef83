// The main window's sources: the engine control, the automatic opening,
// the open and drop commands, the opening of a source and its loss.
#include "app/logic/SourcesPart.h"

#include <cstdio>

#include "app/logic/MainController.h"
#include "app/logic/MainEngine.h"
#include "app/logic/MainIds.h"
#include "app/logic/MainPanels.h"
#include "app/logic/MainServices.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/TimeZoneOffset.h"
#include "app/logic/TransportPart.h"
#include "common/UiText.h"
#include "platform/PathRefusal.h"
#include "platform/Trace.h"
#include "ui/logic/SourceDriveList.h"

// Opens a source in three stages: the old one is cleared away, the player is loaded according to
// the source kind ('C' through a drive, 'F' one file, 'L' a list of paths), and the recordings
// list, grid and first file are started. OpenSource does this for the open command and for drops,
// LoadSource for the card found at start; both end in SuccessPath when files were loaded. Failed
// loads go to OnSourceLost, which brings the window back to its empty state. All of them share the
// source state, so kind and paths must be set before the player is loaded.
SourcesPart::SourcesPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services)
    : m_owner(owner), m_view(view), m_engine(engine), m_services(services)
{
}

MediaPlayCtrl* SourcesPart::Player() const { return m_owner.Transport().Player(); }

// A caption of 0 stands for an empty one.
void SourcesPart::ShowBox(int text, int caption, MainView::Icon icon)
{
    m_view.MessageBox(LoadUiString(text), caption == 0 ? std::string() : LoadUiString(caption), icon,
                      MainView::Buttons::Ok);
}

// A file or folder that loaded nothing: "File not found", or the path the
// system refused with its reason, so that a path too long for it is not
// taken for a missing one.
void SourcesPart::ShowNotLoaded(const std::vector<std::string>& paths)
{
    // Only the first path that has a reason is shown, however many were refused.
    for (const std::string& path : paths) {
        const std::string reason = velkor::PathRefusal(path);
        if (reason.empty()) continue;
        m_view.MessageBox(path + "\n\n" + reason, LoadUiString(MainText::Warning), MainView::Icon::Exclamation,
                          MainView::Buttons::Ok);
        return;
    }
    ShowBox(MainText::FileNotFound, 0, MainView::Icon::Information);
}

// ----------------------------------------------------- set-up, shut-down

void SourcesPart::CreateEngineControl(NotifyTarget* notify, velkor::VideoPresenter* display1,
                                      velkor::VideoPresenter* display2)
{
    // Slot 0 is the one Ctrl() answers, so it must be filled before the two calls below.
    m_source.m_pCtrl[0] = m_engine.CreateCtrl();
    m_engine.SetNotifyWindows(Ctrl(), notify, notify);
    m_engine.SetChannelWindows(Ctrl(), display1, display2);
}

void SourcesPart::ResetAtSetUp()
{
    m_nTimeZone = 0;
    m_source.m_chSourceKind = 'C';
}

void SourcesPart::DestroyEngineControls()
{
    // Taken by reference so that the slot itself becomes null; a second call then finds nothing to
    // destroy.
    for (ZTCtrl*& ctrl : m_source.m_pCtrl) {
        if (ctrl == nullptr) continue;
        m_engine.DestroyCtrl(ctrl);
        ctrl = nullptr;
    }
}

// -------------------------------------------------------------- opening

void SourcesPart::AutoOpenCard()
{
    SourceDriveList drives(m_services.Drives());
    drives.EnumerateDrives();
    for (const SourceDrive& drive : drives.UsableDrives()) {
        // Stored for each drive tried, so PasswordOk() tells the answer for the last one.
        m_bPasswordOk = m_services.CheckCardPassword(drive.root, m_source.m_strPassword) ? 1 : 0;
        if (!m_bPasswordOk) continue;
        // LoadSource opens this root, not the source path added below; it needs that path too,
        // since it gives up when the path list is empty.
        m_strDriveRoot = drive.root;
        m_source.m_chSourceKind = 'C';
        const char letter = drive.root.empty() ? '\0' : drive.root[0];
        int device = 0;
        int partition = 0;
        if (!drives.QueryStorageDeviceNumber(letter, &device, &partition)) return;
        int slot = 0;
        SourceDriveList::AddCardSource(m_engine, m_source, &slot, SourceDriveList::CardAddress(device));
        m_source.AddSourcePath(drive.root);
        m_source.m_strVolumePath = SourceDriveList::VolumePath(letter);
        LoadSource();
        return;
    }
}

void SourcesPart::OnOpen()
{
    OpenSource(false);
    // Runs however the open ended, a cancelled dialog included, as OpenSource reports no result.
    if (m_view.HasMapWindow()) m_view.MapCallScript("Createline");
}

void SourcesPart::OnDropFiles(const std::vector<std::string>& localFiles)
{
    VTRACE("Detect DropFiles\n");
    // A drop replaces the earlier paths instead of adding to them.
    m_source.m_pathList.clear();
    for (const std::string& path : localFiles) {
        VTRACE("DropFiles filepath = %s\n", path.c_str());
        m_source.m_pathList.push_back(path);
    }
    // No dialog runs for a drop, so the kind has to be set here. ClearForOpen leaves both the kind
    // and the path list alone.
    m_source.m_chSourceKind = 'L';
    OpenSource(true);
}

// What every open and every lost source clears.
void SourcesPart::ClearForOpen()
{
    m_owner.Panels().FreeGSensorCopy();
    m_engine.StopSource(Ctrl());
    m_source.m_strPassword.clear();
    m_strStatus.clear();
    m_owner.Recordings().SetSkipFirstPlayNext(false);
    m_view.RepaintDisplay(true);
    // Sets the last file index to none, which makes any records still held count as stale.
    m_owner.Recordings().ResetCurrentFile();
    m_view.ClearList();
    m_view.FocusControl(MainCtl::List);
    m_view.ClearGrid();
    m_view.HideProgress();
    m_view.EnableControl(MainCtl::Open, true);
    m_owner.SetControlState(2);
}

// The first drive whose card accepts the password ends the search with no password needed; when
// all refuse, one is needed. Without a usable drive the flag keeps its former value.
void SourcesPart::PasswordPreCheck()
{
    SourceDriveList drives(m_services.Drives());
    drives.EnumerateDrives();
    for (const SourceDrive& drive : drives.UsableDrives()) {
        m_bPasswordOk = m_services.CheckCardPassword(drive.root, m_source.m_strPassword) ? 1 : 0;
        if (m_bPasswordOk) {
            m_source.m_needPassword = false;
            break;
        }
        m_source.m_needPassword = true;
    }
}

void SourcesPart::WriteTimeZone(const std::string& root)
{
    // The time zone kept is the engine's answer, not the PC's offset passed in.
    m_nTimeZone = m_engine.WriteTimeSetting(Ctrl(), root.c_str(), PcTimeZoneHours(m_services.Now()));
}

void SourcesPart::OpenSource(bool fromDrop)
{
    if (IsOpen()) m_owner.Transport().ResetForNewSource();
    ClearForOpen();
    if (!fromDrop) PasswordPreCheck();
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
    // The window is already cleared by now, so cancelling does not bring the previous source back.
    if (!fromDrop && !m_view.RunSourceDialog()) return;

    // Read only after the dialog, which may have changed the kind.
    const char kind = m_source.m_chSourceKind;
    if (kind == 'C') {
        m_view.EnableControl(MainCtl::ToolBox, true);
        m_engine.SetSourceType(Player(), 2);
    } else {
        m_owner.SetControlState(10, 1);
        m_view.EnableControl(MainCtl::PositionSlider, true);
        m_view.EnableControl(MainCtl::VolumeSlider, true);
        m_engine.SetSourceType(Player(), 1);
    }
    // Kinds 'F' and 'L' may have no source path, so the first element is taken only when there is
    // one.
    const std::string firstPath = m_source.m_sourcePaths.empty() ? std::string() : m_source.m_sourcePaths[0];
    if (kind == 'C') {
        m_bPasswordOk = m_services.VerifyCardPassword(firstPath, m_source.m_strPassword) ? 1 : 0;
        if (!m_bPasswordOk) return;
    }

    if (kind == 'F') {
        if (m_engine.LoadFile(Player(), m_source.m_chosenFile.c_str()) == 0) {
            ShowNotLoaded({m_source.m_chosenFile});
            OnSourceLost();
            return;
        }
    } else if (kind == 'L') {
        // A copy, so that the paths checked for the box are the ones the engine was given.
        const std::vector<std::string> paths = m_source.m_pathList;
        m_nLoadedFiles = m_engine.LoadFileListFromPaths(Player(), &paths);
        if (m_nLoadedFiles == 0) {
            ShowNotLoaded(paths);
            OnSourceLost();
            return;
        }
    } else {
        // Reached by 'C' and by any kind other than 'F' and 'L'.
        if (m_source.m_sourcePaths.empty()) {
            ShowBox(MainText::NoVideoData, MainText::Warning, MainView::Icon::Exclamation);
            OnSourceLost();
            return;
        }
        const int result = m_engine.OpenDrive(firstPath.c_str(), m_source.m_strPassword.c_str());
        if (result == 0) {
            // The player's former files are closed before the list of the newly opened drive is
            // loaded.
            m_engine.Close(Player());
            m_nLoadedFiles = m_engine.LoadFileList(Player(), nullptr);
            if (m_nLoadedFiles == 0) {
                // A card without recordings still gets its time setting; SuccessPath, which writes
                // it otherwise, is not reached.
                WriteTimeZone(m_source.m_selectedDrive.root);
                ShowBox(MainText::NoVideoData, MainText::Warning, MainView::Icon::Exclamation);
                OnSourceLost();
                return;
            }
        } else {
            m_strStatus.clear();
            // These three codes share one text, which names the drive by the first character of
            // its path. -8 means no privilege, and every other code is shown as not formatted.
            if (result == -1 || result == -2 || result == -3) {
                char text[512];
                std::snprintf(text, sizeof text, LoadUiString(MainText::CheckDisk).c_str(),
                              firstPath.empty() ? ' ' : firstPath[0]);
                m_view.MessageBox(text, std::string(), MainView::Icon::Exclamation, MainView::Buttons::Ok);
            } else if (result == -8) {
                ShowBox(MainText::NoPrivilege, MainText::Warning, MainView::Icon::Exclamation);
            } else {
                ShowBox(MainText::NotFormatted, MainText::Warning, MainView::Icon::Exclamation);
            }
            OnSourceLost();
            return;
        }
    }
    SuccessPath(false);
}

// Unlike OpenSource it asks nothing and mostly fails in silence: an empty card or path list just
// ends in OnSourceLost, and only -8 shows a box.
void SourcesPart::LoadSource()
{
    if (IsOpen()) m_owner.Transport().StopAndClosePlayer();
    ClearForOpen();
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
    m_view.EnableControl(MainCtl::ToolBox, true);
    m_engine.SetSourceType(Player(), 2);
    if (m_source.m_sourcePaths.empty()) {
        OnSourceLost();
        return;
    }
    const int result = m_engine.OpenDrive(m_strDriveRoot.c_str(), m_source.m_strPassword.c_str());
    if (result == 0) {
        m_engine.Close(Player());
        m_nLoadedFiles = m_engine.LoadFileList(Player(), nullptr);
        if (m_nLoadedFiles == 0) {
            WriteTimeZone(m_strDriveRoot);
            OnSourceLost();
            return;
        }
    } else {
        m_strStatus.clear();
        if (result == -8) ShowBox(MainText::NoPrivilege, MainText::Warning, MainView::Icon::Exclamation);
        OnSourceLost();
        return;
    }
    SuccessPath(true);
}

void SourcesPart::SuccessPath(bool automatic)
{
    const char kind = m_source.m_chSourceKind;
    // The automatic open has its root in m_strDriveRoot, the dialog's choice is in
    // m_selectedDrive; the wrong one would write the setting to another drive.
    if (kind == 'C') WriteTimeZone(automatic ? m_strDriveRoot : m_source.m_selectedDrive.root);
    m_engine.SetVolumePath(Ctrl(), m_source.m_strVolumePath.c_str());
    // With nothing listed the status is not set to "Working" and no file is started.
    if (m_owner.Recordings().FillGroupList() == 0) return;
    // Starting file 0 can make the player report a move to the first file. The flag makes that
    // report change nothing, and it is taken back below so that later moves count.
    m_owner.Recordings().SetSkipFirstPlayNext(true);
    if (automatic) m_owner.Transport().OnPause();
    m_strStatus = "Working";
    m_owner.Transport().NormalSpeed();
    m_engine.GetFirstFileInfo(Player(), nullptr);
    // A single file ('F') is not started by index; only its information is fetched.
    if (kind == 'L' || kind == 'C') m_engine.PlayIndex(Player(), 0);
    m_owner.Recordings().SetSkipFirstPlayNext(false);
    m_owner.Transport().ShowPaused();
    if (kind == 'C') m_owner.SetControlState(3);
    m_view.EnableControl(MainCtl::List, true);
    m_view.EnableControl(MainCtl::Grid, true);
    // Builds the grid from the records, so it has to follow FillGroupList.
    m_owner.Recordings().SetGridDate();
}

void SourcesPart::OnSourceLost()
{
    // A report handled by the drain below may be another loss: nothing then.
    if (m_bInSourceLost) return;
    // Set before anything that can handle reports, and cleared only at the very end, so a nested
    // loss returns at once.
    m_bInSourceLost = true;
    m_owner.Transport().StopAndClosePlayer();
    ClearForOpen();
    m_view.SetSliderPos(MainCtl::PositionSlider, 0);
    m_view.EnableControl(MainCtl::PositionSlider, false);
    // Reports still waiting from the closed source are handled first. The labels, map and sensor
    // display are cleared after that, so a late report cannot leave old values on them.
    m_view.DrainEngineReports();
    m_view.ClearGpsLabels();
    m_view.MapNoSignal();
    m_owner.Panels().ClearGSensor();
    m_view.UpdateWindow();
    m_bInSourceLost = false;
}

// Repeats only the loading step for the current kind, without clearing the window or opening the
// drive again. The count is also kept for LoadedFiles().
int SourcesPart::ReloadFiles()
{
    switch (m_source.m_chSourceKind) {
    case 'F':
        m_nLoadedFiles = m_engine.LoadFile(Player(), m_source.m_chosenFile.c_str());
        break;
    case 'L': {
        const std::vector<std::string> paths = m_source.m_pathList;
        m_nLoadedFiles = m_engine.LoadFileListFromPaths(Player(), &paths);
        break;
    }
    // Cards and all other kinds: no path is passed.
    default:
        m_nLoadedFiles = m_engine.LoadFileList(Player(), nullptr);
        break;
    }
    return m_nLoadedFiles;
}
