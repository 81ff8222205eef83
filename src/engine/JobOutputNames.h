// The names a card job hands to the files it writes in one run: a name the
// run has handed out before gets "_2", "_3", ... before its extension, so
// that two job entries with the same prefix (two groups that start in the
// same second) keep a file each and nothing the run wrote is overwritten.
// Files that were there before the run are replaced as the jobs always have.
// One object per job run, on the worker's thread.
#pragma once

#include <set>
#include <string>

class JobOutputNames {
public:
    // stem + extension, or stem + "_<k>" + extension with the first k from 2
    // on that this object has not handed out.
    std::string Take(const std::string& stem, const std::string& extension);

private:
    std::set<std::string> m_taken;
};
