// One entry of a card job: the files of one recording group (or one run of
// adjacent files) that the main window hands to the card-job worker.
//
// The main window allocates the block zero-filled, one record per entry,
// and leaves it alone until the job has finished.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

struct GroupJob {
    // Bytes of the output name prefix, UTF-8 with its terminator: as many
    // as the system takes in a whole path.
    static constexpr size_t kPathBytes = PATH_MAX;

    uint32_t m_dwSeq = 0;            // directory index of the entry's first file
    uint32_t m_dwLastIndex = 0;      // repair from the backup dialog: record index of the group's last file
    int32_t m_nSkip = 0;             // index of the first file in the player's list
    int32_t m_nTake = 0;             // number of files
    char m_szPath[kPathBytes] = {};  // output name prefix (folder and name, '/' separated)

    // Stores a prefix whole. A prefix too long for any path of the system
    // is not cut (a shorter one would name another folder): the prefix is
    // left empty, which no job starts on, and the answer is false.
    bool SetPath(const std::string& path)
    {
        const bool fits = path.size() < kPathBytes;
        const size_t n = fits ? path.size() : 0;
        std::memcpy(m_szPath, path.data(), n);
        m_szPath[n] = '\0';
        return fits;
    }
    std::string Path() const { return std::string(m_szPath, strnlen(m_szPath, kPathBytes)); }
};
