// The delete and unlock jobs: clear the lock flags of the files that each
// job entry names in the card's lock map (pair = the file's directory
// index), and for delete wipe the first sector of each of those files so
// that the card scan no longer lists them (their directory entries stay).
//
// Every entry is checked before anything is written: its first named file
// must carry the entry's directory number and all its files the first
// file's group; a failed check writes nothing and fails the job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CardJobSession;
struct GroupJob;

class CardLockJob {
public:
    // The play-list indexes an entry names; false when the entry does not
    // match the list (see above). An entry naming nothing is valid.
    static bool NamedFiles(const CardJobSession& session, const GroupJob& entry, std::vector<size_t>* out);
    // Clears the pairs of the named files in the 512-byte map when the
    // pair of the entry's m_dwSeq is locked.
    static void ClearLocks(const CardJobSession& session, const GroupJob& entry, const std::vector<size_t>& named,
                           uint8_t* lockMap);

    static bool Delete(CardJobSession& session);
    static bool Unlock(CardJobSession& session, int playerSourceType, const std::vector<std::string>* diskFiles);
};
