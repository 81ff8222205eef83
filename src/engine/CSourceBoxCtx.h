// The card-job worker of the engine control: runs one card job per start
// on a thread of its own (save groups to AVI files, delete, unlock, repair,
// KML export). Before a job it scans the recorder card through its own raw
// device handle and lists the card files in the order the windows show.
//
// Everything a job uses (the device, the read buffer, the play list, a copy
// of the job block) lives in a CardJobSession that the job's thread holds
// in shared ownership: a stop that gives up waiting forgets the thread but
// never closes a device or frees data that the thread still uses, and cuts
// the thread's link to the owner so that a late job reports nothing more.
// The destructor waits for every thread the worker started.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "card/CStoReader.h"
#include "engine/CSourceCtx.h"
#include "engine/FileEntry.h"
#include "engine/GroupJob.h"

class CardJobOwner;
class CardJobSession;

class CSourceBoxCtx : public CSourceCtx {
public:
    static constexpr unsigned kStopWaitMs = 10000;

    explicit CSourceBoxCtx(CardJobOwner* owner);
    ~CSourceBoxCtx() override;
    CSourceBoxCtx(const CSourceBoxCtx&) = delete;
    CSourceBoxCtx& operator=(const CSourceBoxCtx&) = delete;

    // Stores the job block (owned by the caller, read at Start), its entry
    // count and the job code, unless a thread is held (then the earlier
    // job stays). Answers true either way.
    bool SetGroupEvent(GroupJob* jobs, int count, int jobCode);
    // Scans the card (unless the player plays disk files, the job is the KML
    // export or the device is open already), then starts the job's thread.
    // False when the scan lists no file or the thread did not start; also
    // while an earlier job's thread is still running (even one that a stop
    // gave up waiting for).
    bool Start() override;
    // Clears the running flag, waits up to ms for the thread, forgets the
    // job, the file list and the data start (the play list stays).
    bool Stop(unsigned ms) override;
    // The thread body: runs the job and posts WM_PLAYER_ERROR (-9) when it
    // answers false.
    int Run() override;
    // Stop (10 s), then the device goes: closed at once when the thread has
    // ended, else when the thread lets it go.
    void CloseDevice();
    // Running flag 1, the job code and the job parameters cleared.
    void ResetState();
    // The card's volume path, which the write jobs take away before writing.
    void SetVolumePath(const std::string& path);

    // The scan on its own (step 1 of Start): 0, or -1 read or open failure,
    // -6 no memory, -7 not a recorder card. Answers whether a file is listed.
    bool ScanCard(int* code);

    const std::string& GetVolumePath() const { return m_volumePath; }
    int GetJobCode() const;
    int GetJobCount() const;
    bool IsDeviceOpen() const { return m_device && m_device->IsOpen(); }
    uint64_t GetDataStart() const { return m_dataStart; }
    const std::vector<FileEntry>& GetFileList() const { return m_fileList; }
    std::vector<FileEntry> GetPlayList() const;

private:
    std::shared_ptr<CardJobSession> TakeStartedSession();
    void JobEnded(const std::shared_ptr<CardJobSession>& session);

    std::string m_volumePath;
    // UI thread only.
    std::shared_ptr<CStoReader> m_device;
    std::vector<FileEntry> m_fileList;
    uint64_t m_dataStart = 0;
    std::shared_ptr<CardJobSession> m_current;  // the job of the held thread

    // Shared with the job's thread.
    mutable std::mutex m_mutex;
    GroupJob* m_pJobs = nullptr;
    int m_nJobCount = 0;
    int m_nJobCode = 0;
    std::vector<FileEntry> m_playList;
    std::deque<std::shared_ptr<CardJobSession>> m_starting;  // started, not yet taken by a thread
};
