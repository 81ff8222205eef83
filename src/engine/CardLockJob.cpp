/*
 * Deletes or unlocks the recordings that the job entries name. Both card jobs first turn every
 * entry into places in the play list and check them, so a mismatch in any entry ends the job
 * before anything is written. They then change the lock map in memory for all entries and write it
 * back as one sector. Delete goes on to overwrite the first sector of each recording, while for
 * disk files Unlock changes file permissions instead.
 */
#include "engine/CardLockJob.h"

#include <sys/stat.h>

#include <vector>

#include "engine/CardJobSession.h"
#include "engine/EngineMessages.h"
#include "engine/GroupEntryWalk.h"
#include "platform/Trace.h"

// Guards against an entry made from a different list than the one held now: its first file must
// have the directory index m_dwSeq, and all its files must share one group key. An entry that
// names no file passes with an empty result.
bool CardLockJob::NamedFiles(const CardJobSession& session, const GroupJob& entry, std::vector<size_t>* out)
{
    // Both counts 0 would name the list's first file alone: not for a write.
    *out = GroupEntryWalk::Named(entry, session.playList.size(), false);
    if (out->empty()) return true;
    const FileEntry& first = session.playList[(*out)[0]];
    if (first.DirectoryIndex() != entry.m_dwSeq) {
        VTRACE("CSourceBoxCtx - entry %u names file %u: lists differ\n", entry.m_dwSeq, first.DirectoryIndex());
        return false;
    }
    for (size_t i : *out) {
        if (session.playList[i].GroupKey() != first.GroupKey()) {
            VTRACE("CSourceBoxCtx - entry %u reaches into another group\n", entry.m_dwSeq);
            return false;
        }
    }
    return true;
}

void CardLockJob::ClearLocks(const CardJobSession& session, const GroupJob& entry, const std::vector<size_t>& named,
                             uint8_t* lockMap)
{
    const uint32_t i = entry.m_dwSeq;
    // The lock byte of file m_dwSeq decides for the whole entry: without bit 1 or bit 3 set,
    // nothing changes. Otherwise the second byte of each named pair is cleared, so directory
    // indexes 3, 4 and 9 clear bytes 7, 9 and 19.
    if (i >= 256 || (lockMap[2 * i + 1] & 0x0A) == 0) return;
    for (size_t k : named) lockMap[2 * size_t(session.playList[k].DirectoryIndex()) + 1] = 0;
}

bool CardLockJob::Delete(CardJobSession& session)
{
    session.WaitThreadStored("FATSaveByGroup Thread is not IsActive\n");
    if (!session.HasDataStart()) {
        VTRACE("CSourceBoxCtx::DeleteByGroup - no data start\n");
        return false;
    }
    std::vector<std::vector<size_t>> named(session.jobs.size());
    for (size_t j = 0; j < session.jobs.size(); ++j)
        if (!NamedFiles(session, session.jobs[j], &named[j])) return false;
    // The volume has to be unmounted before the raw writes, or a mounted file system could go on
    // using the same sectors.
    if (!session.DismountVolume()) return false;
    if (session.playList.empty() && !session.jobs.empty()) return false;

    const uint64_t mapAddress = session.dataStart + CardJobSession::kLockMapOffset;
    uint8_t map[512];
    if (!session.ReadAt(mapAddress, map, 512)) return false;
    for (size_t j = 0; j < session.jobs.size(); ++j) ClearLocks(session, session.jobs[j], named[j], map);
    // The locks go before the recordings, so a stop during the loop below leaves the remaining
    // files present but already unlocked.
    if (!session.WriteAt(mapAddress, map, 512)) {
        session.Post(WM_JOB_FINISHED, 0);
        return false;
    }
    const uint8_t zeros[512] = {};
    for (GroupJob& entry : session.jobs) {
        bool failed = false;
        GroupEntryWalk::Walk(entry, session.playList.size(), false, [&](size_t i) {
            if (!session.running.load()) return false;
            // Zeroing this one sector removes the "RIFF" mark that the scan requires. The
            // directory entry and the rest of the recording stay as they are.
            if (!session.WriteAt(session.playList[i].Address(session.dataStart), zeros, 512)) {
                failed = true;
                return false;
            }
            session.Post(WM_JOB_PROGRESS, 0);
            return true;
        });
        if (failed) return false;
        // The walk ends early both for a failed write and for a stop. A stop only leaves the loop,
        // so what was written is still flushed and the finish is posted.
        if (!session.running.load()) break;
    }
    if (!session.Flush()) return false;
    session.Post(WM_JOB_FINISHED, 0);
    return true;
}

bool CardLockJob::Unlock(CardJobSession& session, int playerSourceType, const std::vector<std::string>* diskFiles)
{
    session.WaitThreadStored("FATSaveByGroup Thread is not IsActive\n");
    if (playerSourceType == 1) {
        if (!diskFiles || diskFiles->empty()) return false;
        // Every entry (not only the first): the owner's write bit is what
        // makes a read-only file writable; hidden dot files stay as they are.
        for (const GroupJob& entry : session.jobs) {
            for (int32_t e = 0; e < entry.m_nTake; ++e) {
                // The sum is made in 64 bits so that it cannot overflow. With a skip of -1 and a
                // take of 3 the indexes are -1, 0 and 1, and the first is passed over.
                const int64_t index = int64_t(entry.m_nSkip) + e;
                if (index < 0 || index >= int64_t(diskFiles->size())) continue;
                const std::string& path = (*diskFiles)[size_t(index)];
                struct stat st {};
                if (::stat(path.c_str(), &st) != 0) continue;
                // The mask drops the file type bits and keeps the permissions, so mode 0444
                // becomes 0644.
                if ((st.st_mode & S_IWUSR) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
            }
        }
        session.Post(WM_JOB_FINISHED, 0);
        return true;
    }
    if (!session.HasDataStart()) {
        VTRACE("CSourceBoxCtx::UnlockByGroup - no data start\n");
        return false;
    }
    std::vector<std::vector<size_t>> named(session.jobs.size());
    for (size_t j = 0; j < session.jobs.size(); ++j)
        if (!NamedFiles(session, session.jobs[j], &named[j])) return false;
    const uint64_t mapAddress = session.dataStart + CardJobSession::kLockMapOffset;
    uint8_t map[512];
    if (!session.ReadAt(mapAddress, map, 512)) return false;
    if (!session.DismountVolume()) return false;
    for (size_t j = 0; j < session.jobs.size(); ++j) ClearLocks(session, session.jobs[j], named[j], map);
    // The flush counts as part of the write: success is returned only once the changed map has
    // reached the card.
    if (!session.WriteAt(mapAddress, map, 512) || !session.Flush()) {
        session.Post(WM_JOB_FINISHED, 0);
        return false;
    }
    session.Post(WM_JOB_FINISHED, 0);
    return true;
}
