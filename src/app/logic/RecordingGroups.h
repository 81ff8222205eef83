// The records pass of the recordings list: turns the file player's list
// entries, one at a time and in the player's order, into STRUCT_REC_FILE
// records with their group breaks and chained start times, and gives the
// list row of each group (number with lock or damage mark, image,
// resolution, start), the per-group totals (length and size), their texts
// and the record index of a row's first file. Plain code without a toolkit;
// it writes into a record vector that its caller owns (the main window's
// m_pRecFile) and keeps no other state than the running group. Times are
// formatted in the process's time zone. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/StructRecFile.h"

struct ZTFileInfo;

class RecordingGroups {
public:
    // One list row: columns 0 to 4 (ID and mark, resolution, start,
    // length, size) and the image of column 0 (0 none, 1 locked, 2 damaged).
    struct Row {
        std::array<std::string, 5> text;
        int image = 0;
    };

    // Fills records from index 0 upwards; the vector grows when the list is
    // longer, and records past the last one added keep what they held.
    explicit RecordingGroups(std::vector<STRUCT_REC_FILE>& records);

    // Adds the next entry as record Count(); true when it opened a group
    // (its row is then HeadRow of it).
    bool Add(const ZTFileInfo& entry);
    int Count() const { return m_count; }
    int GroupCount() const { return m_group + 1; }

    // Columns 0 to 2 of the row of a group's first record.
    static Row HeadRow(const STRUCT_REC_FILE& head);
    // The record of one entry as a group's head would get it (index,
    // group and chain fields aside).
    static STRUCT_REC_FILE FromEntry(const ZTFileInfo& entry);

    // Per list row: durations[i] the last record's end less the group's
    // first non-zero start, sizes[i] the sum of its sizes; both arrays have
    // count entries and records 0 to count - 1 are read. Writes each
    // record's m_dDuration.
    static void ComputeGroupTotals(std::vector<STRUCT_REC_FILE>& records, double* durations, double* sizes, int count);
    // Columns 3 and 4 of a row for a duration and size: "00:00:00" and
    // "1 MB" for 0, both empty for a negative duration.
    static void TotalTexts(double duration, double size, std::string* length, std::string* sizeText);
    // The record index of the first file of the group in a row: 0 for row
    // 0, else the head index of the row-th record with a non-zero head;
    // -1 when records 0 to last hold no such row.
    static int RowToFileIndex(const std::vector<STRUCT_REC_FILE>& records, int last, int row);

    static bool IsLocked(const STRUCT_REC_FILE& r) { return (r.m_byLock & 0x0A) != 0; }
    // A time of seconds since 1970 in local time by a strftime format.
    static std::string FormatTime(int64_t time, const char* format);
    // "HD", "VGA", "NTSC", "PAL", "2CH", "WVGA" for codes 1 to 6, else empty.
    static const char* ResolutionName(int code);

private:
    std::vector<STRUCT_REC_FILE>& m_records;
    int m_count = 0;
    int m_group = -1;
};
