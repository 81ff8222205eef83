// The card-job worker of the engine control. This build carries no card
// jobs yet: the worker remembers the job it was given and refuses to start
// it, so that a job start reports "not started" through the engine control.
#pragma once

#include <string>

struct GroupJob;
class CardJobOwner;

class CSourceBoxCtx {
public:
    explicit CSourceBoxCtx(CardJobOwner* owner) : m_pOwner(owner) {}
    virtual ~CSourceBoxCtx() = default;
    CSourceBoxCtx(const CSourceBoxCtx&) = delete;
    CSourceBoxCtx& operator=(const CSourceBoxCtx&) = delete;

    // Remembers the job block, its entry count and the job code.
    void SetGroupEvent(GroupJob* jobs, int count, int jobCode);
    // Starts the job's thread; false when no job was started.
    bool Start();
    // Stops the job's thread and closes the worker's device.
    void CloseDevice();
    // The card's volume path, which the jobs unmount before writing.
    void SetVolumePath(const std::string& path) { m_volumePath = path; }

    CardJobOwner* Owner() const { return m_pOwner; }
    const std::string& GetVolumePath() const { return m_volumePath; }
    int GetJobCode() const { return m_nJobCode; }
    int GetJobCount() const { return m_nJobCount; }

private:
    CardJobOwner* m_pOwner;
    GroupJob* m_pJobs = nullptr;
    int m_nJobCount = 0;
    int m_nJobCode = 0;
    std::string m_volumePath;
};
