// The main window's group operations without any toolkit: save, delete,
// unlock, repair and KML export of the recording groups checked in the
// recordings list (or of the files picked in the backup dialog), the
// backup-folder check, and the handling of the card jobs' reports
// (progress, end, repair done, notice).
//
// It owns the job block, the job-running flag, the mode flags, the job's
// progress, path and return index (the backup dialog's logic,
// BackUpDlgLogic, builds the block and sets them through the dialog's
// calls) and the backup folder; others read them through the getters. It reads the records, the source
// and the transport state of its MainController's parts and reaches the
// window, the engine, the platform and the settings file through the
// controller's interfaces; the controller owns it. A job's block stays untouched from
// the job's start to its end report (the worker copies the entries when it
// starts, the block lives on until the next job builds its own). UI thread
// only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/logic/MainView.h"
#include "engine/GroupJob.h"

class MainController;
class MainEngine;
class MainServices;
class ProfileFile;

class GroupOperations {
public:
    GroupOperations(MainController& ctl, MainView& view, MainEngine& engine, MainServices& services,
                    ProfileFile& settings);

    GroupOperations(const GroupOperations&) = delete;
    GroupOperations& operator=(const GroupOperations&) = delete;

    // Commands of the window.
    void OnSave();
    void OnExportKml();
    void OnRepairVideo();
    void OnUnlock();
    void OnDelete();
    // The repair road of the ToolBox: set while it runs OnSave.
    void SetRepairMode(bool repair) { m_bRepairMode = repair ? 1 : 0; }

    // Workers: build the job block from the checked list rows and start the
    // job. True when a job started.
    bool SaveGroups();
    bool DeleteGroups();
    bool UnlockGroups();
    bool RepairGroups();
    bool ExportKmlGroups();
    // Starts the job for a block the backup dialog has built (n entries,
    // total length in seconds). The flag is the dialog's locked-row flag.
    bool RunGroupOperation(int hasLocked, int n, double total);
    // The backup dialog's side: the job block it fills (emptied to `rows`
    // entries), the path of the entry it names, the block built (the
    // return index moved back by the `before` files taken up to the focused
    // one, the job's total length until the job starts), and the end of
    // the modes it was opened for when it closes without a job.
    std::vector<GroupJob>& NewJobBlock(int rows);
    // Stores an entry's output name prefix whole. For a job that writes
    // files under it (save, KML) a prefix the system refuses is not stored:
    // a message box names it with the system's reason, nothing is written
    // anywhere, and the answer is false. Other jobs do not read it.
    bool SetEntryPath(GroupJob& entry, const std::string& path, bool writes);
    void SetJobPath(const std::string& path) { m_strJobPath = path; }
    void DialogJobBuilt(int before, double total);
    void EndDialogModes() { m_bDeleteMode = m_bUnlockMode = m_bKmlMode = 0; }

    // The card jobs' reports.
    void OnOperationProgress();
    void OnOperationFinished();
    void OnRepairComplete();
    void OnJobNotice(int textId);
    // WM_PLAYER_ERROR: -9 is a card job that failed (or never started).
    void OnPlayerError(intptr_t code);

    // The job block and the flags. ClearModes ends every mode (a new
    // source), ReleaseJobBlock frees the block (shut-down), ClearJobRunning
    // notes that no job runs any more (a new list), StopRunningJob stops the
    // running job's card source (false when none runs).
    const std::vector<GroupJob>& JobBlock() const { return m_pGroupJobs; }
    bool JobRunning() const { return m_bJobRunning != 0; }
    int DeleteMode() const { return m_bDeleteMode; }
    int UnlockMode() const { return m_bUnlockMode; }
    int RepairJob() const { return m_bRepairJob; }
    int KmlMode() const { return m_bKmlMode; }
    void ClearModes();
    void ReleaseJobBlock();
    void ClearJobRunning() { m_bJobRunning = 0; }
    bool StopRunningJob();

    // The backup folder (with its trailing '/'; empty for none). Set-up
    // loads it from the settings file, where a folder that does not exist
    // is emptied; the ToolBox's browser sets the one it stored.
    const std::string& BackupFolder() const { return m_strBackupFolder; }
    void LoadBackupFolder();
    void SetBackupFolder(const std::string& folder) { m_strBackupFolder = folder; }
    // Makes sure the backup folder is an existing one: 1, else 0.
    int Get_FolderPath();

    // Record helpers over the controller's records 0 .. m_nLastFileIndx.
    // The first record of list row `row` (0 for row 0).
    int RowToFileIndex(int row) const;
    // Files of the group that starts at record `first`.
    int GroupFileCount(int first) const;
    // The first record of group `group`, or -1.
    int FirstRecordOfGroup(int group) const;
    // The backup folder with its trailing '/', followed by `format` applied
    // to the local time of `t`.
    std::string JobPath(const char* format, int64_t t) const;

    MainController& Controller() { return m_ctl; }
    MainView& View() { return m_view; }

    // The progress each report of the running job adds, the progress so
    // far (per cent), the repair road's flag, and the index the focused
    // file has once a delete has run.
    double JobStep() const { return m_dJobStep; }
    double JobProgress() const { return m_dJobProgress; }
    uint8_t RepairMode() const { return m_bRepairMode; }
    int ReturnFileIndx() const { return m_nReturnFileIndx; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    enum class Kind { Save, Delete, Unlock, Repair, Kml };
    void SaveOrExport(bool kml);
    void OpenBackupDialog();
    bool BuildAndStart(Kind kind);
    bool StartJob(Kind kind, int count, int option);
    void RestoreAfterNoJob();
    void DisableForCardJob();
    void ReDisableForFiles();
    void PauseIfPlaying();
    void MapPause();
    void UncheckAllRows();
    bool AnyRowChecked() const;
    bool RowHas(int row, int textId) const;
    void ClearGroupLocks(int row, int first, int count);
    int Ask(int textId);
    void Box(int textId, int caption, MainView::Icon icon);
    bool ReloadAfterJob(bool wasDelete);
    bool SourceLoaded() const;

    MainController& m_ctl;
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;
    ProfileFile& m_settings;

    // The job block stays untouched until the job has finished (the worker
    // copies the entries when it starts).
    std::vector<GroupJob> m_pGroupJobs;
    int m_bJobRunning = 0;
    int m_bDeleteMode = 0;
    int m_bUnlockMode = 0;
    int m_bRepairJob = 0;
    int m_bKmlMode = 0;
    int m_nJobCount = 0;
    std::string m_strJobPath;
    double m_dJobStep = 0;
    double m_dJobProgress = 0;
    uint8_t m_bRepairMode = 0;
    int m_nReturnFileIndx = 0;
    std::string m_strBackupFolder;
};
