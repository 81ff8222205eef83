// Stand-ins for the group operations' tests: an engine that records every
// card job with its entries and option, a main view with a recordings list
// of check boxes (which a fill of the list appends to and a clear empties)
// and a scripted backup dialog, the backup dialog's view as tables, a file
// grid that keeps only its focus cell, and records of groups built from a
// list of group sizes.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "MainFakes.h"
#include "app/logic/BackUpDlgView.h"
#include "app/logic/RecordingsView.h"
#include "app/logic/StructRecFile.h"
#include "engine/GroupJob.h"

class JobFakeEngine : public FakeMainEngine {
public:
    struct Job {
        std::string kind;
        std::vector<GroupJob> entries;
        int option = -1;
    };
    std::vector<Job> jobs;
    bool answer = true;

    bool Record(const char* kind, GroupJob* block, int count, int option)
    {
        Log(std::string(kind) + "ByGroup");
        Job job{kind, {}, option};
        for (int i = 0; i < count; ++i) job.entries.push_back(block[i]);
        jobs.push_back(job);
        return answer;
    }
    bool RecordByGroup(ZTCtrl*, GroupJob* b, int n, int o) override { return Record("Record", b, n, o); }
    bool DeleteByGroup(ZTCtrl*, GroupJob* b, int n, int o) override { return Record("Delete", b, n, o); }
    bool UnlockByGroup(ZTCtrl*, GroupJob* b, int n, int o) override { return Record("Unlock", b, n, o); }
    bool RepairByGroup(ZTCtrl*, GroupJob* b, int n, int o) override { return Record("Repair", b, n, o); }
    bool KMLByGroup(ZTCtrl*, GroupJob* b, int n, int o) override { return Record("KML", b, n, o); }
    int LoadFileEntry() override
    {
        Log("LoadFileEntry");
        return 0;
    }
};

// A row of the recordings list as the group operations see it.
struct CheckRow {
    std::string text;
    bool checked = false;
    int image = 0;
};

// The list as a fill drives it (each row appended with its first column's
// text and its image, unchecked) and the file grid, one file per row: its
// focus cell and nothing more.
class FocusCellGrid : public RecordingsView {
public:
    explicit FocusCellGrid(std::vector<CheckRow>& rows) : m_rows(rows) {}
    CCellID focus;
    void AddListRow(const std::array<std::string, 5>& texts, int image) override
    {
        m_rows.push_back({texts[0], false, image});
    }
    void GridSetFocusCell(int row, int column) override { focus = {row, column}; }
    CCellID GridFocusCell() const override { return focus; }

private:
    std::vector<CheckRow>& m_rows;
};

class GroupFakeView : public FakeMainView {
public:
    using Row = CheckRow;
    std::vector<Row> rows;
    std::vector<int> progress;
    int progressShown = 0;
    int mapPauses = 0;
    int mapHideShows = 0;
    // The browser: the folder it stores (empty: cancelled).
    std::function<void()> onSelectFolder;
    std::function<void()> onBackupDialog;
    // The recordings part's view: tests hand it over with SetView.
    mutable FocusCellGrid grid{rows};

    int ListRowCount() const override { return static_cast<int>(rows.size()); }
    bool IsListRowChecked(int r) const override { return rows.at(static_cast<size_t>(r)).checked; }
    void SetListRowChecked(int r, bool c) override { rows.at(static_cast<size_t>(r)).checked = c; }
    std::string ListRowText(int r) const override { return rows.at(static_cast<size_t>(r)).text; }
    void SetListRowText(int r, const std::string& t) override { rows.at(static_cast<size_t>(r)).text = t; }
    void SetListRowImage(int r, int i) override { rows.at(static_cast<size_t>(r)).image = i; }
    void ShowProgress() override { ++progressShown; }
    void ClearList() override
    {
        rows.clear();
        FakeMainView::ClearList();
    }
    void HideProgress() override
    {
        progressShown = 0;
        FakeMainView::HideProgress();
    }
    void SetProgressPos(int p) override { progress.push_back(p); }
    void SelectBackupFolder() override
    {
        log.push_back("SelectBackupFolder");
        if (onSelectFolder) onSelectFolder();
    }
    void RunBackupDialog() override
    {
        log.push_back("BackupDialog");
        if (onBackupDialog) onBackupDialog();
    }
    void MapStatusPause() override { ++mapPauses; }
    void MapHideAndShow() override { ++mapHideShows; }
    void Check(std::initializer_list<int> which)
    {
        for (int r : which) rows.at(static_cast<size_t>(r)).checked = true;
    }
};

class FakeBackUpView : public BackUpDlgView {
public:
    struct Row {
        std::string id, start, end;
        int image = 0;
        bool checked = false;
    };
    std::string caption;
    std::map<int, std::string> texts;
    std::map<int, bool> hidden;
    std::map<int, bool> checks;
    std::vector<std::pair<std::string, int>> columns;
    std::vector<Row> rows;
    std::vector<std::string> boxes;
    int endResult = 0;

    void SetCaption(const std::string& t) override { caption = t; }
    void SetControlText(int id, const std::string& t) override { texts[id] = t; }
    void ShowControl(int id, bool show) override { hidden[id] = !show; }
    void EnableControl(int, bool) override {}
    void SetChecked(int id, bool c) override { checks[id] = c; }
    bool IsChecked(int id) const override
    {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void SetComboItems(int, const std::vector<std::string>&, int) override {}
    void SetProgressRange(int, int, int, int) override {}
    void AddColumn(const std::string& title, int width) override { columns.push_back({title, width}); }
    int AddRow(const std::string& id, const std::string& start, const std::string& end, int image) override
    {
        rows.push_back({id, start, end, image, false});
        return static_cast<int>(rows.size()) - 1;
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    bool IsRowChecked(int r) const override { return rows.at(static_cast<size_t>(r)).checked; }
    void SetRowChecked(int r, bool c) override { rows.at(static_cast<size_t>(r)).checked = c; }
    void MessageBox(const std::string& text, const std::string&, MainView::Icon) override { boxes.push_back(text); }
    void Invalidate() override {}
    void EndDialog(int result) override { endResult = result; }
};

// Records for groups of the given sizes: file i starts at base + 60 i and
// lasts 50 s, its sequence is 100 + i and its size 10 + i MB.
struct GroupSpec {
    int files = 1;
    bool locked = false;
    bool damaged = false;
};

inline std::vector<STRUCT_REC_FILE> MakeRecords(const std::vector<GroupSpec>& groups, int64_t base = 1700000000)
{
    std::vector<STRUCT_REC_FILE> recs;
    for (size_t g = 0; g < groups.size(); ++g) {
        const int64_t chain = base + 60 * static_cast<int64_t>(recs.size());
        for (int k = 0; k < groups[g].files; ++k) {
            STRUCT_REC_FILE r;
            const int i = static_cast<int>(recs.size());
            r.m_tStart = base + 60 * i;
            r.m_tEnd = r.m_tStart + 50;
            r.m_tChainStart = chain + 50 * k;
            r.m_tChainEnd = r.m_tChainStart + 50;
            r.m_nGroupHead = k == 0 ? i : 0;
            r.m_nGroup = static_cast<int>(g);
            r.m_byLock = groups[g].locked ? 0x02 : 0;
            r.m_bySeq = static_cast<uint8_t>(100 + i);
            r.m_dDuration = 50;
            r.m_byDamaged = groups[g].damaged ? 1 : 0;
            r.m_wSizeMB = static_cast<uint16_t>(10 + i);
            r.m_dwFrames = 1500;
            recs.push_back(r);
        }
    }
    return recs;
}

// The list rows the recordings list shows for the groups.
inline std::vector<GroupFakeView::Row> MakeRows(const std::vector<GroupSpec>& groups)
{
    std::vector<GroupFakeView::Row> rows;
    for (size_t g = 0; g < groups.size(); ++g) {
        char text[32];
        std::snprintf(text, sizeof text, "%03d%s", static_cast<int>(g + 1),
                      groups[g].locked ? " -Locked" : (groups[g].damaged ? " -Damaged" : ""));
        rows.push_back({text, false, groups[g].locked ? 1 : (groups[g].damaged ? 2 : 0)});
    }
    return rows;
}
