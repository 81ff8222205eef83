#include "engine/CSourceBoxCtx.h"

void CSourceBoxCtx::SetGroupEvent(GroupJob* jobs, int count, int jobCode)
{
    m_pJobs = jobs;
    m_nJobCount = count;
    m_nJobCode = jobCode;
}

bool CSourceBoxCtx::Start() { return false; }

void CSourceBoxCtx::CloseDevice() {}
