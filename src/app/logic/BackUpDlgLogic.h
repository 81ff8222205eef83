// The backup dialog (CBackUpDlg) without its widgets: the files of the
// selected group (or the damaged files of every group, for a repair) with
// check boxes, the size of the checked ones, and the job the checked files
// make. The mode comes from the main window's flags when the dialog opens:
// repair, delete, unlock, KML or (none set) backup.
//
// It builds the main window's job block and starts the job through the
// group operations. Unless a job started, its destruction clears the delete,
// unlock and KML modes. Owns nothing: the group operations (and through them
// the main window's logic) and the view are the caller's and outlive it. UI
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BackUpDlgView;
class GroupOperations;

class BackUpDlgLogic {
public:
    enum class Mode { Repair, Delete, Unlock, Kml, Backup };

    BackUpDlgLogic(GroupOperations& ops, BackUpDlgView& view);
    ~BackUpDlgLogic();
    BackUpDlgLogic(const BackUpDlgLogic&) = delete;
    BackUpDlgLogic& operator=(const BackUpDlgLogic&) = delete;

    // The mode the main window's flags give now.
    Mode CurrentMode() const;

    // False when the dialog ended at once (no group selected).
    bool OnInitDialog();
    void SetTexts();
    void OnItemChanged();
    void OnSaveAll();
    void OnSaveFile();
    void OnClose();

    // The size text for a total of `megabytes` (negative: unknown) with or
    // without a checked row.
    static std::string SizeLabel(double megabytes, bool anyChecked);

    Mode GetMode() const { return m_mode; }
    // Record index of each row.
    const std::vector<int>& RowRecords() const { return m_rowRecord; }

    // Members, with the dialog's names.
    std::vector<double> m_dEstimate;  // per row, MB (repair: length)
    uint8_t m_bAllChecked = 0;
    uint8_t m_bStarted = 0;
    uint8_t m_bHasLocked = 0;

private:
    void AddFileRow(int record, const std::string& id, int image, bool repairRow);

    GroupOperations& m_ops;
    BackUpDlgView& m_view;
    Mode m_mode = Mode::Backup;
    std::vector<int> m_rowRecord;
};
