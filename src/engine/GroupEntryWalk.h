// The walk of the save and delete jobs over the worker's play list for one
// job entry: skip m_nSkip files, then take m_nTake files, counting both down
// in the entry. An entry with both counts 0 names the list's first file
// alone ("record only one file") where that is allowed.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/GroupJob.h"

class GroupEntryWalk {
public:
    // Calls process with the list index of each file to process, in list
    // order; process answers false to end the entry early.
    static void Walk(GroupJob& entry, size_t listSize, bool allowSingle, const std::function<bool(size_t)>& process);
    // The list indexes the walk would process, the entry left unchanged.
    static std::vector<size_t> Named(const GroupJob& entry, size_t listSize, bool allowSingle);
};
