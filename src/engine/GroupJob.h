// One entry of a card job: the files of one recording group (or one run of
// adjacent files) that the main window hands to the card-job worker.
//
// The main window allocates the block zero-filled, one record per entry,
// and leaves it alone until the job has finished.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct GroupJob {
    // Bytes of the output name prefix, UTF-8 with its terminator (room for
    // 303 characters of any width).
    static constexpr size_t kPathBytes = 304 * 4;

    uint32_t m_dwSeq = 0;            // directory index of the entry's first file
    uint32_t m_dwLastIndex = 0;      // repair from the backup dialog: record index of the group's last file
    int32_t m_nSkip = 0;             // index of the first file in the player's list
    int32_t m_nTake = 0;             // number of files
    char m_szPath[kPathBytes] = {};  // output name prefix (folder and name, '/' separated)

    // Stores a prefix, cut at a character boundary when it is too long.
    void SetPath(const std::string& path)
    {
        size_t n = path.size();
        if (n > kPathBytes - 1) {
            n = kPathBytes - 1;
            while (n > 0 && (static_cast<uint8_t>(path[n]) & 0xC0) == 0x80) --n;
        }
        std::memcpy(m_szPath, path.data(), n);
        m_szPath[n] = '\0';
    }
    std::string Path() const { return std::string(m_szPath, strnlen(m_szPath, kPathBytes)); }
};
