// The backup dialog's logic; see BackUpDlgLogic.h.
#include "app/logic/BackUpDlgLogic.h"

#include <algorithm>
#include <cstdio>

#include "app/logic/BackUpDlgIds.h"
#include "app/logic/BackUpDlgView.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/RecordingGroups.h"
#include "common/UiText.h"

namespace {

// Runs one file-choosing dialog for five jobs: backup, repair, delete, unlock and KML.
// OnInitDialog reads the mode from GroupOperations and lists the matching records; each row adds
// one entry to m_rowRecord and to m_dEstimate, so a row number indexes both. Ticks update the size
// label from the estimates. OnSaveFile turns the checked rows into job entries, hands them to
// GroupOperations and closes the dialog.
std::string LocalTime(int64_t t) { return RecordingGroups::FormatTime(t, "%Y/%m/%d %H:%M:%S"); }

}  // namespace

BackUpDlgLogic::BackUpDlgLogic(GroupOperations& ops, BackUpDlgView& view) : m_ops(ops), m_view(view) {}

// A dialog that started no operation clears the modes it was opened with; after a start they are
// left as they are.
BackUpDlgLogic::~BackUpDlgLogic()
{
    if (m_bStarted) return;
    m_ops.EndDialogModes();
}

// The first flag found set wins, in this order; Backup is simply the case with none set.
BackUpDlgLogic::Mode BackUpDlgLogic::CurrentMode() const
{
    if (m_ops.RepairMode()) return Mode::Repair;
    if (m_ops.DeleteMode()) return Mode::Delete;
    if (m_ops.UnlockMode()) return Mode::Unlock;
    if (m_ops.KmlMode()) return Mode::Kml;
    return Mode::Backup;
}

// With rows checked, 12.0 gives "12  MB", a sum of exactly 0 gives "1  MB" and a negative sum
// gives "?   MB", the same text as for no checked row.
std::string BackUpDlgLogic::SizeLabel(double megabytes, bool anyChecked)
{
    if (anyChecked && megabytes > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%d  MB", static_cast<int>(megabytes));
        return text;
    }
    if (anyChecked && megabytes == 0) return "1  MB";
    return "?   MB";
}

void BackUpDlgLogic::SetTexts()
{
    using namespace BackUpCtl;
    m_view.SetCaption(LoadUiString(BackUpText::Caption));
    m_view.SetControlText(SaveFile, LoadUiString(BackUpText::SaveFile));
    m_view.SetControlText(SaveAll, LoadUiString(BackUpText::SaveAll));
    m_view.SetControlText(ChannelGroup, LoadUiString(BackUpText::Channel));
    m_view.SetControlText(Channel1, LoadUiString(BackUpText::Channel1));
    m_view.SetControlText(Channel2, LoadUiString(BackUpText::Channel2));
    m_view.SetControlText(BothChannels, LoadUiString(BackUpText::BothChannels));
}

bool BackUpDlgLogic::OnInitDialog()
{
    using namespace BackUpCtl;
    const MainController& c = m_ops.Controller();
    m_mode = CurrentMode();
    m_bHasLocked = 0;
    m_view.SetProgressRange(Progress, 0, 100, 0);
    m_view.SetComboItems(Format, {"REC files", "AVI files"}, 0);
    // Sets the backup wording first; the loop below overwrites the caption, button and check box
    // for the other modes. Backup's caption of 0 keeps these texts.
    SetTexts();
    m_view.EnableControl(Select, false);
    m_view.ShowControl(SecondList, false);

    struct Captions {
        Mode mode;
        int caption, all;
        const char* size;  // null: hidden
    };
    static constexpr Captions kCaptions[] = {
        {Mode::Repair, BackUpText::Repair, BackUpText::RepairAll, "?   MB"},
        {Mode::Delete, BackUpText::Delete, BackUpText::DeleteAll, "0   MB"},
        {Mode::Unlock, BackUpText::Unlock, BackUpText::UnlockAll, "0   MB"},
        {Mode::Kml, BackUpText::Kml, BackUpText::KmlAll, nullptr},
        {Mode::Backup, 0, 0, "0   MB"},
    };
    for (const Captions& entry : kCaptions) {
        if (entry.mode != m_mode) continue;
        if (entry.caption != 0) {
            m_view.SetCaption(LoadUiString(entry.caption));
            m_view.SetControlText(SaveFile, LoadUiString(entry.caption));
            m_view.SetControlText(SaveAll, LoadUiString(entry.all));
        }
        if (entry.size != nullptr)
            m_view.SetControlText(SizeText, entry.size);
        else
            m_view.ShowControl(SizeText, false);
    }

    m_view.AddColumn(LoadUiString(BackUpText::ColumnId), 80);
    m_view.AddColumn(LoadUiString(BackUpText::ColumnStart), 120);
    m_view.AddColumn(LoadUiString(BackUpText::ColumnEnd), 130);

    // The selection is a group number, not a record index, and counts only when records are
    // loaded.
    const int selected = c.Recordings().LastFileIndx() >= 0 ? c.Recordings().SelItem() : -1;
    const int first = selected >= 0 ? m_ops.FirstRecordOfGroup(selected) : -1;
    // Repair lists damaged files from all groups and so needs no selection; the other modes have
    // nothing to list without one.
    if (m_mode != Mode::Repair && first < 0) {
        m_view.MessageBox(LoadUiString(BackUpText::SelectFile), LoadUiString(BackUpText::Warning),
                          MainView::Icon::Exclamation);
        m_view.EndDialog(MainView::kOk);
        return false;
    }

    // Takes the smaller bound so that the index stays inside the vector; with no records it is -1
    // and the loop is skipped.
    const int last = std::min(c.Recordings().LastFileIndx(), static_cast<int>(c.Recordings().Records().size()) - 1);
    int place = 0;
    for (int i = 0; i <= last; ++i) {
        const STRUCT_REC_FILE& rec = c.Recordings().Records()[static_cast<size_t>(i)];
        if (m_mode == Mode::Repair) {
            if (rec.m_byDamaged != 1) continue;
            AddFileRow(i, std::to_string(rec.m_nGroup + 1), 0, true);
            continue;
        }
        if (rec.m_nGroup != selected) continue;
        // Counted before the lock test, so a number is the file's place in its group. If only the
        // third file of group index 2 is locked, Unlock shows a single row, "G3-3".
        ++place;
        char id[32];
        std::snprintf(id, sizeof id, "G%d-%d", selected + 1, place);
        const bool locked = RecordingGroups::IsLocked(rec);
        if (m_mode == Mode::Unlock) {
            if (!locked) continue;
            // Set in Unlock mode alone; OnSaveFile later uses it to decide whether to clear locks.
            m_bHasLocked = 1;
            AddFileRow(i, id, 1, false);
        } else {
            AddFileRow(i, id, locked ? 1 : 0, false);
        }
    }

    m_view.SetChecked(BothChannels, true);
    for (int id : {Channel1, Channel2, BothChannels, ChannelGroup}) m_view.ShowControl(id, false);
    return true;
}

void BackUpDlgLogic::AddFileRow(int record, const std::string& id, int image, bool repairRow)
{
    const STRUCT_REC_FILE& rec = m_ops.Controller().Recordings().Records()[static_cast<size_t>(record)];
    m_view.AddRow(id, LocalTime(rec.m_tStart), repairRow ? "??: ??: ??" : LocalTime(rec.m_tEnd), image);
    m_rowRecord.push_back(record);
    // A repair row stores a duration instead of megabytes, which OnItemChanged never shows as a
    // size.
    m_dEstimate.push_back(repairRow ? rec.m_dDuration : static_cast<double>(rec.m_wSizeMB));
}

void BackUpDlgLogic::OnItemChanged()
{
    double total = 0;
    bool any = false;
    bool allChecked = true;
    const int rows = m_view.RowCount();
    for (int row = 0; row < rows; ++row) {
        if (!m_view.IsRowChecked(row)) {
            allChecked = false;
            continue;
        }
        any = true;
        // AddFileRow adds the row to the view before it pushes the estimate, so a row may briefly
        // have none.
        if (static_cast<size_t>(row) < m_dEstimate.size()) total += m_dEstimate[static_cast<size_t>(row)];
    }
    // Forces the "?" label, since repair estimates are not sizes.
    if (m_mode == Mode::Repair && any) total = -1;
    // Unticking one row also unticks the "all" box, but only if that box had completed its pass
    // over the rows.
    if (m_bAllChecked && !allChecked) {
        m_view.SetChecked(BackUpCtl::SaveAll, false);
        m_bAllChecked = 0;
    }
    m_view.SetControlText(BackUpCtl::SizeText, SizeLabel(total, any));
    m_view.Invalidate();
}

void BackUpDlgLogic::OnSaveAll()
{
    const bool checked = m_view.IsChecked(BackUpCtl::SaveAll);
    for (int row = 0; row < m_view.RowCount(); ++row) m_view.SetRowChecked(row, checked);
    // Set after the loop: if the view reports each tick, OnItemChanged sees rows still unchecked,
    // and an earlier flag would make it untick the box halfway.
    if (checked) m_bAllChecked = 1;
}

void BackUpDlgLogic::OnSaveFile()
{
    MainController& c = m_ops.Controller();
    const int rows = m_view.RowCount();
    // One slot per row is enough, as each checked row makes at most one entry.
    std::vector<GroupJob>& jobs = m_ops.NewJobBlock(rows);
    double total = 0;
    int n = 0;
    int before = 0;
    const bool repair = m_mode == Mode::Repair;
    const int last = std::min(c.Recordings().LastFileIndx(), static_cast<int>(c.Recordings().Records().size()) - 1);
    for (int row = 0; row < rows && static_cast<size_t>(row) < m_rowRecord.size(); ++row) {
        if (!m_view.IsRowChecked(row)) continue;
        const int f = m_rowRecord[static_cast<size_t>(row)];
        // Drops a row whose record index no longer fits the present list.
        if (f < 0 || f > last) continue;
        if (f <= m_ops.ReturnFileIndx()) ++before;
        const STRUCT_REC_FILE& rec = c.Recordings().Records()[static_cast<size_t>(f)];
        GroupJob& entry = jobs[static_cast<size_t>(n)];
        // Each row names its own record: the damaged file itself is the one
        // to repair, its group's last record bounds the repair.
        entry.m_dwSeq = rec.m_bySeq;
        if (repair) {
            const int first = m_ops.FirstRecordOfGroup(rec.m_nGroup);
            // A group that starts at record 10 and has 4 files ends at 10 + 4 - 1 = 13.
            entry.m_dwLastIndex = static_cast<uint32_t>(first + m_ops.GroupFileCount(first) - 1);
        }
        entry.m_nSkip = f;
        entry.m_nTake = 1;
        const std::string path = m_ops.JobPath("F%Y-%m-%d-%H-%M-%S", rec.m_tStart);
        m_ops.SetJobPath(path);
        if (!m_ops.SetEntryPath(entry, path, m_mode == Mode::Backup || m_mode == Mode::Kml)) {
            // A path that cannot be set ends the dialog before any operation is started.
            m_view.EndDialog(MainView::kOk);
            return;
        }
        if (m_bHasLocked) c.Recordings().ClearLocks(f, 1);
        // Records without a chain end add nothing, which keeps a zero end time from making the
        // total negative.
        if (rec.m_tChainEnd > 0) total += static_cast<double>(rec.m_tChainEnd - rec.m_tChainStart);
        // Runs of adjacent files make one entry.
        if (!repair && n > 0 &&
            jobs[static_cast<size_t>(n - 1)].m_nSkip + jobs[static_cast<size_t>(n - 1)].m_nTake == f) {
            // Checked records 5, 6, 7 and 9 give two entries: skip 5 take 3, then skip 9 take 1.
            // The merged slot is blanked and n stays put, so the next row reuses it and the run
            // keeps its first file's path.
            entry = GroupJob{};
            ++jobs[static_cast<size_t>(n - 1)].m_nTake;
        } else {
            ++n;
        }
    }
    m_ops.DialogJobBuilt(before, total);
    // With nothing checked no operation starts, m_bStarted stays clear and the destructor ends the
    // modes.
    if (n > 0) {
        m_ops.RunGroupOperation(m_bHasLocked, n, total);
        m_bStarted = 1;
    }
    m_view.EndDialog(MainView::kOk);
}

void BackUpDlgLogic::OnClose() { m_view.EndDialog(MainView::kOk); }
