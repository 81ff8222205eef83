/*
 * Turns an entry's skip and take counts into list indexes: skip 2 and take 3 give 2, 3 and 4. Walk
 * uses up the counts in the entry itself, so Named runs it on a copy.
 */
#include "engine/GroupEntryWalk.h"

#include "platform/Trace.h"

void GroupEntryWalk::Walk(GroupJob& entry, size_t listSize, bool allowSingle,
                          const std::function<bool(size_t)>& process)
{
    bool first = true;
    for (size_t i = 0; i < listSize; ++i) {
        VTRACE("CSourceBoxCtx: record thread start...\n");
        // Tested for the first file alone, since counts that have run down to 0 later mean the
        // entry is finished.
        if (allowSingle && first && entry.m_nSkip == 0 && entry.m_nTake == 0) {
            VTRACE("CSourceBoxCtx record only one file");
            process(i);
            return;
        }
        first = false;
        if (entry.m_nSkip > 0) {
            --entry.m_nSkip;
            continue;
        }
        if (entry.m_nTake <= 0) return;
        --entry.m_nTake;
        if (!process(i)) return;
    }
}

std::vector<size_t> GroupEntryWalk::Named(const GroupJob& entry, size_t listSize, bool allowSingle)
{
    GroupJob copy = entry;
    std::vector<size_t> out;
    Walk(copy, listSize, allowSingle, [&](size_t i) {
        out.push_back(i);
        return true;
    });
    return out;
}
