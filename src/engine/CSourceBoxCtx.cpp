/*
 * Carries a card job from request to thread. SetGroupEvent stores the job, Start scans the card
 * where needed, packs what the job uses into a session and queues it in m_starting, and Run takes
 * that session on the new thread. m_mutex covers the job fields, the play list and the queue; the
 * device, the file list and m_current are used without it and so belong to the thread that calls
 * Start and Stop. A stop that times out cuts the session's owner link, and JobEnded tests that
 * link before it writes anything back.
 */
#include "engine/CSourceBoxCtx.h"

#include <new>

#include "engine/AviEventCodes.h"
#include "engine/CardDirectoryScan.h"
#include "engine/CardJobOwner.h"
#include "engine/CardJobSession.h"
#include "engine/CardLockJob.h"
#include "engine/CardRepairJob.h"
#include "engine/EngineMessages.h"
#include "engine/GroupSaveJob.h"
#include "engine/KmlExportJob.h"
#include "platform/Trace.h"

CSourceBoxCtx::CSourceBoxCtx(CardJobOwner* owner) : CSourceCtx(owner) {}

CSourceBoxCtx::~CSourceBoxCtx()
{
    Stop(kStopWaitMs);
    // Run reads this object's members: every thread ends before they go.
    JoinAll();
    m_device.reset();
}

bool CSourceBoxCtx::SetGroupEvent(GroupJob* jobs, int count, int jobCode)
{
    if (HasThread()) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the pointer is kept, so the caller's array must stay valid until Start has copied the
    // entries.
    m_pJobs = jobs;
    m_nJobCount = count;
    m_nJobCode = jobCode;
    return true;
}

void CSourceBoxCtx::SetVolumePath(const std::string& path) { m_volumePath = path; }

int CSourceBoxCtx::GetJobCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nJobCode;
}

int CSourceBoxCtx::GetJobCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nJobCount;
}

std::vector<FileEntry> CSourceBoxCtx::GetPlayList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playList;
}

bool CSourceBoxCtx::ScanCard(int* code)
{
    *code = 0;
    // An open device is not scanned again; the answer then comes from the lists already held.
    if (IsDeviceOpen()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_playList.empty() || !m_fileList.empty();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stop has emptied the file list by the time the device is closed, so this also empties
        // the play list and a failing scan leaves no files of an earlier card listed.
        m_playList = m_fileList;
    }
    if (!m_device) m_device = std::make_shared<CStoReader>();
    CardDirectoryScan::Result r;
    try {
        r = CardDirectoryScan::Scan(*m_device, m_pOwner && m_pOwner->IsCardSource(),
                                    m_pOwner ? m_pOwner->GetCardDriveNumber() : -1);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into an ordinary result, so it takes the same closing
        // path as the other failures.
        r = {};
        r.code = -6;
        r.closeDevice = true;
    }
    *code = r.code;
    if (r.closeDevice) {
        VTRACE("CSourceBoxCtx::ScanCard - failed (%d)\n", r.code);
        // CloseDevice runs Stop, which also clears the stored job and the file list. After a
        // failed scan SetGroupEvent has to be called again before the next Start.
        CloseDevice();
        return false;
    }
    if (r.files.empty()) return false;
    m_dataStart = r.dataStart;
    m_fileList = std::move(r.files);
    return true;
}

bool CSourceBoxCtx::Start()
{
    // One job on the card at a time, also after a stop that gave up
    // waiting for the last one.
    if (!AllThreadsEnded()) {
        VTRACE("CSourceBoxCtx::Start - the last job is still running\n");
        return false;
    }
    int jobCode;
    std::vector<GroupJob> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        jobCode = m_nJobCode;
        // The entries are copied under the lock; a null block or a count of zero or less gives the
        // session an empty job list.
        if (m_pJobs && m_nJobCount > 0) jobs.assign(m_pJobs, m_pJobs + m_nJobCount);
    }
    const int sourceType = m_pOwner ? m_pOwner->GetPlayerSourceType() : 0;
    if (sourceType != 1 && jobCode != AVI_EVENT_KML_BY_GROUP && !IsDeviceOpen()) {
        int code = 0;
        if (!ScanCard(&code)) return false;
    }
    // Jobs that skip the scan may come here without a reader; the session then gets one that has
    // not been opened here.
    if (!m_device) m_device = std::make_shared<CStoReader>();

    auto session = std::make_shared<CardJobSession>(m_device);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An empty file list, as after a Stop, leaves the earlier play list in place, so a KML
        // export can still work on the last listed files.
        if (!m_fileList.empty()) m_playList = m_fileList;
        session->playList = m_playList;
    }
    session->dataStart = m_dataStart;
    session->jobs = std::move(jobs);
    session->jobCode = jobCode;
    session->volumePath = m_volumePath;
    if (m_pOwner) {
        session->jobOption = m_pOwner->GetJobOption();
        session->playerSourceType = sourceType;
        if (jobCode == AVI_EVENT_UNLOCK_BY_GROUP && sourceType == 1)
            session->playerFiles = m_pOwner->GetPlayerFileList();
    }
    session->SetOwner(m_pOwner);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued before the thread exists, because Run looks here first and returns at once when
        // it finds nothing.
        m_starting.push_back(session);
    }
    if (!CSourceCtx::Start()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken back out, or the next thread would pick up this job instead of its own.
        std::erase(m_starting, session);
        return false;
    }
    m_current = session;
    session->threadStored.store(true);
    return true;
}

std::shared_ptr<CardJobSession> CSourceBoxCtx::TakeStartedSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_starting.empty()) return nullptr;
    std::shared_ptr<CardJobSession> s = std::move(m_starting.front());
    m_starting.pop_front();
    return s;
}

int CSourceBoxCtx::Run()
{
    // This local reference keeps the session and its device alive to the end of Run, even after
    // Stop has reset m_current.
    const std::shared_ptr<CardJobSession> s = TakeStartedSession();
    if (!s) return 0;
    CardJobSession& session = *s;
    VTRACE("CSourceBoxCtx: thread start...%s\n", AviEventName(session.jobCode));
    bool known = true;
    bool ok = false;
    switch (session.jobCode) {
    case AVI_EVENT_RECORD_BY_GROUP:
        ok = GroupSaveJob::Run(session, session.jobOption);
        break;
    case AVI_EVENT_DELETE_BY_GROUP:
        ok = CardLockJob::Delete(session);
        break;
    case AVI_EVENT_UNLOCK_BY_GROUP:
        ok = CardLockJob::Unlock(session, session.playerSourceType, &session.playerFiles);
        break;
    case AVI_EVENT_REPAIR_BY_GROUP:
        ok = CardRepairJob::Run(session);
        break;
    case AVI_EVENT_KML_BY_GROUP:
        ok = KmlExportJob::Run(session);
        break;
    default:
        // An unknown code ends quietly: no error is posted and JobEnded is not called.
        known = false;
        break;
    }
    if (known && !ok) session.Post(WM_PLAYER_ERROR, -9);
    if (ok) JobEnded(s);
    VTRACE("CSourceBoxCtx: thread quit!\n");
    return 0;
}

void CSourceBoxCtx::JobEnded(const std::shared_ptr<CardJobSession>& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A job that a stop gave up on leaves the worker alone: it may have a
    // new job by now.
    if (!session->OwnerLinked()) return;
    m_playList = session->playList;  // the repair's new frame counts
    m_running.store(1);
    m_nJobCode = 0;
    m_nJobCount = 0;
    m_pJobs = nullptr;
}

void CSourceBoxCtx::ResetState()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.store(1);
    m_nJobCode = 0;
    m_nJobCount = 0;
    m_pJobs = nullptr;
}

bool CSourceBoxCtx::Stop(unsigned ms)
{
    m_running.store(0);
    // The session has its own flag, so an abandoned job stays told to stop even if the worker's
    // flag is set to 1 again.
    if (m_current) m_current->running.store(false);
    const bool ended = CSourceCtx::Stop(ms);
    // A thread still running keeps its session; it reports nothing more.
    if (m_current && !ended) m_current->SetOwner(nullptr);
    m_current.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nJobCode = 0;
        m_nJobCount = 0;
        m_pJobs = nullptr;
    }
    m_fileList.clear();
    m_dataStart = 0;
    // Cleared a second time, because a job that finished during the wait has set the flag back to
    // 1 in JobEnded.
    m_running.store(0);
    return ended;
}

void CSourceBoxCtx::CloseDevice()
{
    Stop(kStopWaitMs);
    // The last holder closes the device: this worker when no job thread
    // uses it, else the thread's session when the thread lets it go (never
    // under a running job's feet).
    m_device.reset();
}
