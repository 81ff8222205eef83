// The group operations of the main window; see GroupOperations.h.
#include "app/logic/GroupOperations.h"

#include <algorithm>
#include <cmath>

#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingGroups.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/TransportPart.h"
#include "common/UiText.h"
#include "platform/PathRefusal.h"
#include "platform/Trace.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SettingsSchema.h"

namespace {

using SettingsSchema::kBackupFolder;

namespace GroupText {
// Runs save, delete, unlock, repair and KML export on whole groups of recordings. A command either
// turns the checked list rows into job entries in BuildAndStart or opens the backup dialog;
// RunGroupOperation starts a block its caller has filled, choosing the job by the mode flags. Both
// end in StartJob, which hands the shared job block to the engine. Progress, finish and error
// reports then move the bar, restore the controls and, after delete, unlock or repair, reload the
// records. The mode flags must be dropped when a job ends or is refused, since the next job and
// the reload depend on them.
constexpr int Locked = 174;
constexpr int Damaged = 175;
constexpr int ChooseFolder = 326;
constexpr int NoFolder = 327;
constexpr int Unlocked = 328;
constexpr int RepairDone = 336;
constexpr int AskDelete = 351;
constexpr int AskUnlock = 352;
constexpr int AskProtected = 354;
}  // namespace GroupText

}  // namespace

GroupOperations::GroupOperations(MainController& ctl, MainView& view, MainEngine& engine, MainServices& services,
                                 ProfileFile& settings)
    : m_ctl(ctl), m_view(view), m_engine(engine), m_services(services), m_settings(settings)
{
}

// ------------------------------------------------------------- helpers

void GroupOperations::OnPlayerError(intptr_t code)
{
    // Other codes are ignored here. StartJob also calls this with -9 when the engine refuses a
    // job, so both kinds of failure restore the window the same way.
    if (code != -9) return;
    m_view.MessageBox(LoadUiString(MainText::JobFailed), std::string(), MainView::Icon::None, MainView::Buttons::Ok);
    m_ctl.SetControlState(3);
    for (int id : {MainCtl::Open, MainCtl::ToolBox, MainCtl::List, MainCtl::Grid}) m_view.EnableControl(id, true);
    m_view.HideProgress();
    ReleaseJobBlock();
    m_bJobRunning = 0;
    // A failed job may post only this report: its mode must not outlive it,
    // or the next save with no checked row would delete or unlock.
    ClearModes();
    if (m_view.HasMapWindow()) m_view.MapHideAndShow();
    m_view.UpdateWindow();
}

void GroupOperations::ClearModes() { m_bDeleteMode = m_bUnlockMode = m_bRepairJob = m_bKmlMode = 0; }

// The job block goes once: a second release (a failed job may report both
// its end and -9) finds it empty.
void GroupOperations::ReleaseJobBlock() { std::vector<GroupJob>().swap(m_pGroupJobs); }

bool GroupOperations::StopRunningJob()
{
    // The result tells whether there was a job to stop. The mode flags and the job block are left
    // as they are.
    if (!m_bJobRunning) return false;
    m_engine.StopSource(m_ctl.Sources().Ctrl());
    m_view.RepaintWindow(true);
    m_bJobRunning = 0;
    return true;
}

bool GroupOperations::SourceLoaded() const
{
    return m_ctl.Sources().IsOpen() && m_ctl.Recordings().LastFileIndx() >= 0;
}

void GroupOperations::PauseIfPlaying()
{
    TransportPart& transport = m_ctl.Transport();
    // OnPause also resumes, as SaveOrExport uses it, so calling it while already paused would
    // start playback again.
    if (transport.Paused() == 0 && m_engine.IsPlaying(transport.Player())) transport.OnPause();
}

void GroupOperations::MapPause()
{
    if (m_view.HasMapWindow()) m_view.MapStatusPause();
}

bool GroupOperations::AnyRowChecked() const
{
    for (int row = 0; row < m_view.ListRowCount(); ++row)
        if (m_view.IsListRowChecked(row)) return true;
    return false;
}

void GroupOperations::UncheckAllRows()
{
    for (int row = 0; row < m_view.ListRowCount(); ++row) m_view.SetListRowChecked(row, false);
}

bool GroupOperations::RowHas(int row, int textId) const
{
    // A row's state is read from its displayed text in the current language, so the wording of the
    // rows decides which groups save and repair accept.
    return m_view.ListRowText(row).find(LoadUiString(textId)) != std::string::npos;
}

int GroupOperations::Ask(int textId)
{
    return m_view.MessageBox(LoadUiString(textId), std::string(), MainView::Icon::Exclamation,
                             MainView::Buttons::OkCancel);
}

void GroupOperations::Box(int textId, int caption, MainView::Icon icon)
{
    m_view.MessageBox(LoadUiString(textId), caption == 0 ? std::string() : LoadUiString(caption), icon,
                      MainView::Buttons::Ok);
}

int GroupOperations::RowToFileIndex(int row) const
{
    return RecordingGroups::RowToFileIndex(m_ctl.Recordings().Records(), m_ctl.Recordings().LastFileIndx(), row);
}

int GroupOperations::GroupFileCount(int first) const
{
    // The last index is held to the records present, so the loop cannot run past the vector even
    // if the two disagree.
    const int last =
        std::min(m_ctl.Recordings().LastFileIndx(), static_cast<int>(m_ctl.Recordings().Records().size()) - 1);
    if (first < 0 || first > last) return 0;
    // Counts from first up to the next group head. With head flags 1, 0, 0, 1, starting at 0 gives
    // 3 and starting at 1 gives 2; callers therefore pass a group's first record.
    int i = first + 1;
    while (i <= last && m_ctl.Recordings().Records()[static_cast<size_t>(i)].m_nGroupHead == 0) ++i;
    return i - first;
}

int GroupOperations::FirstRecordOfGroup(int group) const
{
    const int last =
        std::min(m_ctl.Recordings().LastFileIndx(), static_cast<int>(m_ctl.Recordings().Records().size()) - 1);
    for (int i = 0; i <= last; ++i)
        if (m_ctl.Recordings().Records()[static_cast<size_t>(i)].m_nGroup == group) return i;
    return -1;
}

std::string GroupOperations::JobPath(const char* format, int64_t t) const
{
    std::string path = m_strBackupFolder;
    // An empty folder gives the bare name, and a time that cannot be converted gives the folder
    // part alone.
    if (!path.empty() && path.back() != '/') path += '/';
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm local{};
    char name[64] = "";
    if (localtime_r(&when, &local) != nullptr) std::strftime(name, sizeof name, format, &local);
    return path + name;
}

// The buttons a disk-file source does not offer (it enables only KML,
// UnLock and the transport).
void GroupOperations::ReDisableForFiles()
{
    const char kind = m_ctl.Sources().Kind();
    if (kind != 'F' && kind != 'L') return;
    for (int id : {MainCtl::Save, MainCtl::Delete, MainCtl::Unlock, MainCtl::Repair}) m_view.EnableControl(id, false);
}

void GroupOperations::DisableForCardJob()
{
    using namespace MainCtl;
    for (int id : {Open, PausePlay, Snapshot, Save, Slow, Fast, ToolBox, List, Grid}) m_view.EnableControl(id, false);
}

// Nothing started: the window as after a job's end, with no reload.
void GroupOperations::RestoreAfterNoJob()
{
    m_ctl.SetControlState(3);
    for (int id : {MainCtl::Open, MainCtl::ToolBox, MainCtl::List, MainCtl::Grid}) m_view.EnableControl(id, true);
    m_view.HideProgress();
    m_bJobRunning = 0;
    m_bDeleteMode = m_bUnlockMode = m_bRepairJob = m_bKmlMode = 0;
    // Comes after SetControlState, so that the buttons a disk-file source does not offer end up
    // disabled.
    ReDisableForFiles();
}

void GroupOperations::ClearGroupLocks(int row, int first, int count)
{
    // The group's first record decides for the whole group, and first must be a valid index;
    // BuildAndStart has made sure of that by skipping empty groups.
    if (!RecordingGroups::IsLocked(m_ctl.Recordings().Records()[static_cast<size_t>(first)])) return;
    const std::string text = m_view.ListRowText(row);
    // The row text is cut where the locked word begins, so whatever follows the word goes with it.
    const size_t cut = text.find(LoadUiString(GroupText::Locked));
    if (cut != std::string::npos) m_view.SetListRowText(row, text.substr(0, cut));
    m_view.SetListRowImage(row, 0);
    m_ctl.Recordings().ClearLocks(first, count);
}

// ------------------------------------------------------------- commands

void GroupOperations::OnSave() { SaveOrExport(false); }

void GroupOperations::OnExportKml() { SaveOrExport(true); }

void GroupOperations::SaveOrExport(bool kml)
{
    TransportPart& transport = m_ctl.Transport();
    const int pausedBefore = transport.Paused();
    // The window stays disabled while a folder is chosen. Each early return below enables it
    // again, and a new one would have to do the same.
    m_view.SetWindowEnabled(false);
    if (!m_bRepairMode) {
        PauseIfPlaying();
        // Cleared first, so that the test after the dialog tells of this choice and not of an
        // earlier one.
        m_ctl.Sources().ClearFolderChosen();
        m_view.SelectBackupFolder();
        if (!m_ctl.Sources().FolderChosen()) {
            m_view.SetWindowEnabled(true);
            m_view.RepaintWindow(true);
            return;
        }
        m_strBackupFolder = m_settings.GetString(kBackupFolder);
        // A stored path that is no longer a folder counts as none, which makes Get_FolderPath ask
        // again.
        if (!m_services.IsFolder(m_strBackupFolder)) m_strBackupFolder.clear();
        if (m_strBackupFolder.empty() && Get_FolderPath() == 0) {
            // Playback resumes only if this command paused it: it was not paused before and is
            // now.
            if (pausedBefore == 0 && transport.Paused() == 1) transport.OnPause();
            m_view.SetWindowEnabled(true);
            return;
        }
    }
    m_view.SetWindowEnabled(true);
    MapPause();

    // Damaged groups are neither saved nor exported; repair takes only them.
    int count = 0;
    for (int row = 0; row < m_view.ListRowCount(); ++row) {
        if (!m_view.IsListRowChecked(row)) continue;
        const bool damaged = RowHas(row, GroupText::Damaged);
        // For KML a damaged row is counted before it is unchecked. With only damaged rows checked,
        // the export still runs, finds no group and restores the window, and the dialog does not
        // open. Save and repair count only the rows they keep.
        if (kml) ++count;
        if (m_bRepairMode ? !damaged : damaged)
            m_view.SetListRowChecked(row, false);
        else if (!kml)
            ++count;
    }
    if (count != 0) {
        if (kml) {
            ExportKmlGroups();
        } else if (m_bRepairMode) {
            // The repair mode ends as soon as OnSave returns, while the job may still be running.
            // This flag lasts until the finish report, which needs it to reload the records.
            m_bRepairJob = 1;
            RepairGroups();
        } else {
            SaveGroups();
        }
    } else {
        // Tells RunGroupOperation to export, since without a mode it would save.
        if (kml) m_bKmlMode = 1;
        OpenBackupDialog();
    }
    m_view.RepaintWindow(false);
}

void GroupOperations::OpenBackupDialog()
{
    m_view.RunBackupDialog();
    if (m_view.HasMapWindow()) m_view.MapHideAndShow();
}

void GroupOperations::OnRepairVideo()
{
    // Needed here because SaveOrExport skips its own pause in repair mode.
    PauseIfPlaying();
    // The ToolBox's repair command: the save command on the repair road.
    SetRepairMode(true);
    OnSave();
    SetRepairMode(false);
}

void GroupOperations::OnUnlock()
{
    PauseIfPlaying();
    MapPause();
    if (AnyRowChecked()) {
        m_bUnlockMode = 1;
        if (Ask(GroupText::AskUnlock) == MainView::kOk) {
            UnlockGroups();
        } else {
            // A mode left on after a refusal would turn the next job from RunGroupOperation into
            // an unlock.
            m_bUnlockMode = 0;
            UncheckAllRows();
        }
    } else {
        m_bUnlockMode = 1;
        OpenBackupDialog();
    }
    m_view.RepaintWindow(false);
}

void GroupOperations::OnDelete()
{
    PauseIfPlaying();
    MapPause();
    // The file of the grid's focus cell (1-based cell index) becomes the
    // current file.
    const int cell = m_ctl.Recordings().FocusFileCell();
    // Cell 0 is the grid's header, so below 1 there is no file to delete or to return to.
    if (!SourceLoaded() || cell < 1) return;
    if (cell - 1 >= static_cast<int>(m_ctl.Recordings().Records().size())) return;
    m_ctl.Recordings().CheckGridFileIndx(cell);

    // The index the focused file will have once the checked groups before
    // it are gone.
    m_nReturnFileIndx = cell - 1;
    const int focusGroup = m_ctl.Recordings().Records()[static_cast<size_t>(cell - 1)].m_nGroup;
    // With groups of 3, 2 and 4 files and the focus on record 6, checking row 0 gives 6 - 3 = 3.
    // Checking the focused group as well gives 6 - 3 - 4 = -1, which ReloadAfterJob raises to 0.
    for (int row = 0; row < m_view.ListRowCount() && row <= focusGroup; ++row)
        if (m_view.IsListRowChecked(row)) m_nReturnFileIndx -= GroupFileCount(RowToFileIndex(row));

    if (AnyRowChecked()) {
        m_bDeleteMode = 1;
        if (Ask(GroupText::AskDelete) == MainView::kOk) {
            DeleteGroups();
        } else {
            m_bDeleteMode = 0;
            UncheckAllRows();
        }
        m_view.RepaintWindow(false);
        return;
    }
    const int first = FirstRecordOfGroup(m_ctl.Recordings().SelItem());
    bool locked = false;
    // With no row checked the selected group is meant, and one locked record in it is enough to
    // ask. If no group is found, first is -1 and the loop does not run.
    for (int i = first; first >= 0 && i < first + GroupFileCount(first); ++i)
        locked = locked || RecordingGroups::IsLocked(m_ctl.Recordings().Records()[static_cast<size_t>(i)]);
    // Refusing returns before the delete mode is set, so there is nothing to undo.
    if (locked && Ask(GroupText::AskProtected) != MainView::kOk) return;
    m_bDeleteMode = 1;
    OpenBackupDialog();
    m_view.RepaintWindow(false);
}

// -------------------------------------------------------------- workers

bool GroupOperations::SaveGroups() { return BuildAndStart(Kind::Save); }
bool GroupOperations::DeleteGroups() { return BuildAndStart(Kind::Delete); }
bool GroupOperations::UnlockGroups() { return BuildAndStart(Kind::Unlock); }
bool GroupOperations::RepairGroups() { return BuildAndStart(Kind::Repair); }
bool GroupOperations::ExportKmlGroups() { return BuildAndStart(Kind::Kml); }

// Makes one entry for each checked row that has files: a group in records 5 to 8 becomes skip 5,
// take 4. The result tells whether the engine accepted the job.
bool GroupOperations::BuildAndStart(Kind kind)
{
    double length = 0;
    long long takes = 0;
    // Raised before anything can fail; RestoreAfterNoJob and OnPlayerError lower it again when no
    // job starts.
    m_bJobRunning = 1;
    m_strJobPath.clear();
    const int rows = std::max(0, m_view.ListRowCount());
    std::vector<GroupJob>& jobs = m_pGroupJobs;
    // Sized for all rows, while the used entries are packed at the front. Only the first n go to
    // the engine.
    jobs.assign(static_cast<size_t>(rows), GroupJob{});
    int n = 0;
    for (int row = 0; row < rows; ++row) {
        if (!m_view.IsListRowChecked(row)) continue;
        const int s = RowToFileIndex(row);
        const int t = GroupFileCount(s);
        if (t <= 0) continue;
        for (int i = s; i < s + t; ++i) {
            const STRUCT_REC_FILE& rec = m_ctl.Recordings().Records()[static_cast<size_t>(i)];
            // A record without a chain end adds nothing, so the length can stay 0 even with groups
            // to process.
            if (rec.m_tChainEnd > 0) length += static_cast<double>(rec.m_tChainEnd - rec.m_tChainStart);
        }
        // Reached only for a group with files, so a call that finds none leaves the source alone.
        m_engine.StopSource(m_ctl.Sources().Ctrl());
        if (kind == Kind::Save || kind == Kind::Kml)
            m_ctl.SetControlState(7);
        else
            DisableForCardJob();
        if (kind == Kind::Unlock || kind == Kind::Delete) ClearGroupLocks(row, s, t);
        const STRUCT_REC_FILE& head = m_ctl.Recordings().Records()[static_cast<size_t>(s)];
        m_strJobPath = JobPath("G%Y-%m-%d-%H-%M-%S", head.m_tChainStart);
        GroupJob& entry = jobs[static_cast<size_t>(n++)];
        // One refused path gives up the whole job, including entries already filled. Only save and
        // KML can be refused, so no lock has been cleared by then.
        if (!SetEntryPath(entry, m_strJobPath, kind == Kind::Save || kind == Kind::Kml)) {
            UncheckAllRows();
            RestoreAfterNoJob();
            return false;
        }
        entry.m_nSkip = s;
        entry.m_nTake = t;
        entry.m_dwSeq = head.m_bySeq;
        takes += t;
    }
    if (n == 0) {
        UncheckAllRows();
        RestoreAfterNoJob();
        return false;
    }
    // The step is one report's share of the whole. Delete counts files, so 8 files give 0.125, or
    // 12.5 percent a report; the other kinds count recorded time, so a length of 200 gives 0.005.
    // The file total cannot be 0 here, as each entry took at least one.
    if (kind == Kind::Delete)
        m_dJobStep = 1.0 / static_cast<double>(takes);
    else
        m_dJobStep = length > 0 ? 1.0 / length : 0.0;
    m_view.ShowProgress();
    m_engine.StopSource(m_ctl.Sources().Ctrl());
    m_view.RepaintWindow(true);
    m_services.Sleep(500);
    const int option = (kind == Kind::Save || kind == Kind::Kml) ? 3 : 0;
    const bool started = StartJob(kind, n, option);
    // Done whether or not the job started, so the next command begins with no rows checked.
    UncheckAllRows();
    return started;
}

bool GroupOperations::StartJob(Kind kind, int count, int option)
{
    m_dJobProgress = 0;
    // Resizing or releasing the block makes this pointer stale, so it is fetched anew for each
    // start.
    GroupJob* jobs = m_pGroupJobs.data();
    ZTCtrl* ctrl = m_ctl.Sources().Ctrl();
    bool started = false;
    switch (kind) {
    case Kind::Save:
        started = m_engine.RecordByGroup(ctrl, jobs, count, option);
        break;
    case Kind::Delete:
        started = m_engine.DeleteByGroup(ctrl, jobs, count, option);
        break;
    case Kind::Unlock:
        started = m_engine.UnlockByGroup(ctrl, jobs, count, option);
        break;
    case Kind::Repair:
        started = m_engine.RepairByGroup(ctrl, jobs, count, option);
        break;
    case Kind::Kml:
        started = m_engine.KMLByGroup(ctrl, jobs, count, option);
        break;
    }
    if (!started) {
        // The engine posts nothing for a job that never started: recover
        // as from a failed one.
        OnPlayerError(-9);
        // OnPlayerError sets the general control state and does not consider the source kind.
        ReDisableForFiles();
    }
    return started;
}

bool GroupOperations::SetEntryPath(GroupJob& entry, const std::string& path, bool writes)
{
    // The kinds that write no files always succeed here. In a path without a slash, rfind gives
    // npos and adding 1 wraps to 0, so the whole path is kept.
    if (!writes) {
        // Delete, unlock and repair never read the prefix; one too long for
        // the entry keeps the name alone, so that the job still starts.
        if (!entry.SetPath(path)) entry.SetPath(path.substr(path.rfind('/') + 1));
        return true;
    }
    // An empty reason means the path is accepted; the entry must still have room for it.
    const std::string reason = velkor::PathRefusal(path);
    if (reason.empty() && entry.SetPath(path)) return true;
    entry.SetPath(std::string());
    m_view.MessageBox(path + "\n\n" + reason, LoadUiString(MainText::Warning), MainView::Icon::Exclamation,
                      MainView::Buttons::Ok);
    return false;
}

std::vector<GroupJob>& GroupOperations::NewJobBlock(int rows)
{
    // A negative row count gives an empty block. The caller fills the entries, and
    // RunGroupOperation then takes the first n of them.
    m_pGroupJobs.assign(static_cast<size_t>(std::max(0, rows)), GroupJob{});
    return m_pGroupJobs;
}

void GroupOperations::DialogJobBuilt(int before, double total)
{
    // Moves the index that ReloadAfterJob returns to after a delete. The step set next is only
    // provisional, as RunGroupOperation works it out again.
    m_nReturnFileIndx -= before;
    m_dJobStep = total;
}

bool GroupOperations::RunGroupOperation(int hasLocked, int n, double total)
{
    (void)hasLocked;
    m_bJobRunning = 1;
    m_nJobCount = n;
    m_view.ShowProgress();
    const std::vector<GroupJob>& jobs = m_pGroupJobs;
    // The engine gets a bare pointer and a count, so a count beyond the block would let it read
    // past the end.
    const bool valid = n > 0 && static_cast<size_t>(n) <= jobs.size();
    // Repair and KML count two reports a group, so 4 groups give 1 / 8 = 0.125. Delete and unlock
    // use the file count of the first entry, save the given total; a zero divisor gives a step of
    // 0, which leaves the bar still.
    if (!valid)
        m_dJobStep = 0;
    else if (m_bRepairMode || m_bKmlMode)
        m_dJobStep = 1.0 / (2.0 * n);
    else if (m_bDeleteMode || m_bUnlockMode)
        m_dJobStep = jobs[0].m_nTake > 0 ? 1.0 / jobs[0].m_nTake : 0.0;
    else
        m_dJobStep = total > 0 ? 1.0 / total : 0.0;
    m_engine.StopSource(m_ctl.Sources().Ctrl());
    m_view.RepaintWindow(false);
    m_services.Sleep(500);
    m_ctl.SetControlState(7);
    // RestoreAfterNoJob takes back the running flag, the progress bar and the control state set
    // above.
    if (!valid) {
        RestoreAfterNoJob();
        return false;
    }
    // The modes are tested in a fixed order and save is what remains, so a stale flag would change
    // the job.
    if (m_bRepairMode) {
        m_bRepairJob = 1;
        return StartJob(Kind::Repair, n, 0);
    }
    if (m_bDeleteMode) return StartJob(Kind::Delete, n, 0);
    if (m_bUnlockMode) return StartJob(Kind::Unlock, n, 0);
    if (m_bKmlMode) return StartJob(Kind::Kml, n, 0);
    return StartJob(Kind::Save, n, 3);
}

// -------------------------------------------------------------- reports

void GroupOperations::OnOperationProgress()
{
    if (m_view.HasMapWindow()) m_view.MapStatusReady();
    // The sum is kept as a double, so that small steps add up: a step of 0.005 adds 0.5, and the
    // bar moves on every second report.
    if (std::isfinite(m_dJobStep) && m_dJobStep > 0) m_dJobProgress += m_dJobStep * 100;
    // More reports than reckoned push the sum over 100, and the bar then stays where it was.
    if (m_dJobProgress <= 100) m_view.SetProgressPos(static_cast<int>(m_dJobProgress));
    VTRACE("SetPos %f\n", m_dJobProgress);
}

void GroupOperations::OnOperationFinished()
{
    m_engine.StopSource(m_ctl.Sources().Ctrl());
    m_view.RepaintWindow(true);
    m_dJobProgress = 0;
    m_ctl.SetControlState(3);
    for (int id : {MainCtl::Open, MainCtl::ToolBox, MainCtl::List, MainCtl::Grid}) m_view.EnableControl(id, true);
    m_view.HideProgress();
    m_view.SetProgressPos(0);
    m_pGroupJobs.clear();
    ReDisableForFiles();
    // The other three modes must last until the test below has read them; ReloadAfterJob clears
    // them.
    m_bKmlMode = 0;

    if (m_bDeleteMode || m_bUnlockMode || m_bRepairJob) {
        // On failure the source is gone and the running flag is already down, so the map and
        // window steps are skipped.
        if (!ReloadAfterJob(m_bDeleteMode != 0)) return;
    }
    m_bJobRunning = 0;
    if (m_view.HasMapWindow()) m_view.MapHideAndShow();
    m_view.UpdateWindow();
}

// Takes the delete mode as an argument because the flags are cleared before the place to return to
// is chosen.
bool GroupOperations::ReloadAfterJob(bool wasDelete)
{
    MainController& c = m_ctl;
    c.Recordings().FreeRecords();
    c.Sources().ClearStatus();
    c.Recordings().SetSkipFirstPlayNext(false);
    m_view.RepaintWindow(true);
    c.Recordings().ResetCurrentFile();
    m_view.ClearList();
    m_bDeleteMode = m_bUnlockMode = m_bRepairJob = m_bKmlMode = 0;
    m_engine.LoadFileEntry();
    m_engine.Close(c.Transport().Player());
    const int loaded = c.Sources().ReloadFiles();
    if (loaded < 1) {
        // No job runs any more: the stop command must not wait for one.
        m_bJobRunning = 0;
        c.Sources().OnSourceLost();
        return false;
    }
    RecordingsPart& recordings = c.Recordings();
    recordings.FillGroupList();
    recordings.SetGridDate();
    if (wasDelete) {
        // The file that was focused before the delete, at its new index.
        const int index = std::clamp(m_nReturnFileIndx, 0, loaded - 1);
        recordings.UpdateGridScroll(index, true);
        // Grid cells count from 1 after the header, records from 0.
        recordings.CheckGridFileIndx(index + 1);
        m_engine.PlayIndex(c.Transport().Player(), index);
        recordings.SelectGroupOfRecord(index);
        recordings.CheckGridFileIndx(index + 1);
        m_nReturnFileIndx = 0;
    } else {
        m_engine.PlayIndex(c.Transport().Player(), 0);
    }
    return true;
}

void GroupOperations::OnRepairComplete() { Box(GroupText::RepairDone, 0, MainView::Icon::Information); }

void GroupOperations::OnJobNotice(int textId) { Box(textId, 0, MainView::Icon::Information); }

// ---------------------------------------------------------------- folder

void GroupOperations::LoadBackupFolder()
{
    m_strBackupFolder = m_settings.GetString(kBackupFolder);
    // A folder that no longer exists is also erased from the settings, whereas SaveOrExport only
    // drops its own copy.
    if (!m_services.IsFolder(m_strBackupFolder)) {
        m_strBackupFolder.clear();
        m_settings.WriteString(kBackupFolder, "");
    }
}

int GroupOperations::Get_FolderPath()
{
    std::string& folder = m_strBackupFolder;
    folder = m_settings.GetString(kBackupFolder);
    if (folder.empty() || !m_services.IsFolder(folder)) {
        Box(GroupText::ChooseFolder, 0, MainView::Icon::Information);
        m_view.SelectBackupFolder();
        // The choice comes back through the settings, so it is read again. There is one such
        // chance; a second miss ends with 0.
        folder = m_settings.GetString(kBackupFolder);
    }
    if (folder.empty() || !m_services.IsFolder(folder)) {
        folder.clear();
        Box(GroupText::NoFolder, MainText::Warning, MainView::Icon::Exclamation);
        return 0;
    }
    // Even with a good folder the call fails if the settings file is missing or, below, cannot
    // take the value, and the caller then starts no job.
    if (!m_services.FileExists(m_settings.Path())) {
        Box(GroupText::Unlocked, MainText::Warning, MainView::Icon::Exclamation);
        VTRACE("Get_FolderPath() failure GetFileAttributes(APPath) == -1");
        return 0;
    }
    if (!m_settings.WriteString(kBackupFolder, folder)) {
        Box(MainText::SettingFailed, MainText::Warning, MainView::Icon::Exclamation);
        return 0;
    }
    return 1;
}
