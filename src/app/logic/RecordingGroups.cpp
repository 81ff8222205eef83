// The records pass, the group totals and their texts.
#include "app/logic/RecordingGroups.h"

#include <cstdio>
#include <ctime>

#include "card/CardTime.h"
#include "common/UiText.h"
#include "engine/ZTFileInfo.h"
#include "platform/Trace.h"

namespace {

// Splits the player's flat run of files into groups by comparing each file with the one added just
// before it, so entries have to arrive in playing order. Add converts an entry, decides from the
// previous record whether it heads a group or follows, and stores the result; the running group
// number and count live in the object. The static functions then work on finished records: the
// totals rely on the group numbers Add assigned, the row lookup on its head indexes. A file
// without a length keeps an end of 0, which later surfaces as a negative group duration and blank
// texts.
constexpr const char* kTimeFormat = "%Y/%m/%d %H:%M:%S";
constexpr int kTextLocked = 174;
constexpr int kTextDamaged = 175;

// Whole seconds of frames / rate, or -1 when a frame count or rate of 0
// leaves the file without a length (its ends are then 0).
int64_t WholeSeconds(uint32_t frames, uint8_t rate)
{
    if (frames == 0 || rate == 0) return -1;
    return static_cast<int64_t>(frames / rate);
}

}  // namespace

RecordingGroups::RecordingGroups(std::vector<STRUCT_REC_FILE>& records) : m_records(records) {}

std::string RecordingGroups::FormatTime(int64_t time, const char* format)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::string();
    char text[80];
    // A result too long for the buffer makes strftime return 0, so the text comes back empty
    // instead of cut off.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

const char* RecordingGroups::ResolutionName(int code)
{
    static const char* const kNames[] = {"HD", "VGA", "NTSC", "PAL", "2CH", "WVGA"};
    return code >= 1 && code <= 6 ? kNames[code - 1] : "";
}

STRUCT_REC_FILE RecordingGroups::FromEntry(const ZTFileInfo& entry)
{
    STRUCT_REC_FILE r;
    r.m_tStart = ZtTimeToTime64(entry.startTime);
    const int64_t seconds = WholeSeconds(entry.totalFrames, entry.frameRate);
    if (seconds >= 0) {
        r.m_tEnd = r.m_tStart + seconds;
        // Keeps what the whole-second end drops: 1810 frames at rate 30 give 60 seconds and a
        // fraction of about 0.33.
        r.m_dFraction = static_cast<double>(entry.totalFrames) / entry.frameRate - static_cast<double>(seconds);
    }
    r.m_byLock = entry.lockFlags;
    r.m_bySeq = entry.sequence;
    r.m_byDamaged = entry.emptyFlag;
    r.m_byResolution = entry.resolution;
    r.m_wSizeMB = entry.sizeMiB;
    r.m_byGroupKey = static_cast<uint8_t>(entry.group & 0xFF);
    r.m_dwFrames = entry.totalFrames;
    return r;
}

bool RecordingGroups::Add(const ZTFileInfo& entry)
{
    const int index = m_count;
    // Grown before prev is taken below, since a resize may move the records and leave an earlier
    // reference dangling.
    if (m_records.size() <= static_cast<size_t>(index)) m_records.resize(static_cast<size_t>(index) + 1);
    STRUCT_REC_FILE r = FromEntry(entry);
    const int64_t seconds = WholeSeconds(entry.totalFrames, entry.frameRate);
    const bool first = index == 0;
    VTRACE(first ? "FW start time:%s\n" : "FW start-1 time:%s\n", FormatTime(r.m_tStart, kTimeFormat).c_str());
    VTRACE(first ? "FW end time:%s\n" : "FW end-1 time:%s\n", FormatTime(r.m_tEnd, kTimeFormat).c_str());

    bool head = first;
    if (!first) {
        const STRUCT_REC_FILE& prev = m_records[static_cast<size_t>(index - 1)];
        // A file that starts before the previous one ends never opens a
        // group by its gap (the difference is signed).
        const int64_t gap = r.m_tStart - prev.m_tEnd - (prev.m_dFraction > 0 ? 1 : 0);
        // A started second of the previous file counts as used. If that file ended at 1060 with a
        // fraction, a start at 1063 leaves a gap of 2 and stays in the group, while 1064 leaves 3
        // and opens a new one. A damaged file opens a group whatever its gap.
        head = gap > 2 || r.m_byDamaged != 0 || r.m_byGroupKey != prev.m_byGroupKey || IsLocked(r) != IsLocked(prev);
        if (!head) {
            // The extra second comes from this file's own fraction: after a chain end of 1060,
            // 1805 frames at rate 30 (60.17 s) run from 1061 to 1121.
            r.m_tChainStart = prev.m_tChainEnd + (r.m_dFraction >= 0.1 ? 1 : 0);
            r.m_tChainEnd = seconds < 0 ? 0 : r.m_tChainStart + seconds;
            r.m_nGroupHead = 0;
            r.m_nGroup = m_group;
        }
    }
    if (head) {
        ++m_group;
        r.m_tChainStart = r.m_tStart;
        r.m_tChainEnd = seconds < 0 ? 0 : r.m_tStart + seconds;
        // Followers store 0 here, and so does record 0 although it is a head; RowToFileIndex
        // therefore treats row 0 separately.
        r.m_nGroupHead = index;
        r.m_nGroup = m_group;
    }
    m_records[static_cast<size_t>(index)] = r;
    ++m_count;
    return head;
}

RecordingGroups::Row RecordingGroups::HeadRow(const STRUCT_REC_FILE& head)
{
    Row row;
    char text[32];
    std::snprintf(text, sizeof text, "%03d", head.m_nGroup + 1);
    row.text[0] = text;
    if (IsLocked(head)) {
        row.text[0] += LoadUiString(kTextLocked);
        row.image = 1;
    } else if (head.m_byDamaged != 0) {
        row.text[0] += LoadUiString(kTextDamaged);
        row.image = 2;
    }
    row.text[1] = ResolutionName(head.m_byResolution);
    row.text[2] = FormatTime(head.m_tChainStart, kTimeFormat);
    return row;
}

void RecordingGroups::ComputeGroupTotals(std::vector<STRUCT_REC_FILE>& records, double* durations, double* sizes,
                                         int count)
{
    for (int i = 0; i < count; ++i) durations[i] = sizes[i] = 0;
    // Records of a group lie together, so one walk finds each group's
    // first non-zero start before its later records.
    int group = -1;
    int64_t firstStart = 0;
    for (int r = 0; r < count && r < static_cast<int>(records.size()); ++r) {
        STRUCT_REC_FILE& rec = records[static_cast<size_t>(r)];
        const int g = rec.m_nGroup;
        if (g < 0 || g >= count) continue;
        if (g != group) {
            group = g;
            firstStart = 0;
        }
        if (firstStart == 0 && rec.m_tStart != 0) firstStart = rec.m_tStart;
        rec.m_dDuration = static_cast<double>(rec.m_tEnd - rec.m_tStart);
        // Overwritten by each later record of the group, so the last one decides. If its end is 0,
        // the result is negative and TotalTexts leaves both columns blank.
        durations[g] = static_cast<double>(rec.m_tEnd - firstStart);
        sizes[g] += rec.m_wSizeMB;
    }
}

void RecordingGroups::TotalTexts(double duration, double size, std::string* length, std::string* sizeText)
{
    char text[64];
    if (duration > 0) {
        // 3725 seconds give h 1 with a rest of 125, then m 2 and s 5: "01:02:05".
        const int h = static_cast<int>(duration / 3600);
        const double rest = duration - h * 3600.0;
        const int m = static_cast<int>(rest) / 60;
        const int s = static_cast<int>(rest - m * 60) % 60;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
        *length = text;
        std::snprintf(text, sizeof text, "%d MB", static_cast<int>(size));
        *sizeText = text;
    } else if (duration == 0) {
        *length = "00:00:00";
        *sizeText = "1 MB";
    } else {
        length->clear();
        sizeText->clear();
    }
}

int RecordingGroups::RowToFileIndex(const std::vector<STRUCT_REC_FILE>& records, int last, int row)
{
    if (row == 0) return 0;
    if (row < 0) return -1;
    int seen = 0;
    for (int r = 0; r <= last && r < static_cast<int>(records.size()); ++r) {
        if (records[static_cast<size_t>(r)].m_nGroupHead == 0) continue;
        // With stored heads 0, 0, 0, 3, 0, row 1 meets its first non-zero head at record 3 and
        // answers 3.
        if (++seen == row) return records[static_cast<size_t>(r)].m_nGroupHead;
    }
    return -1;
}
