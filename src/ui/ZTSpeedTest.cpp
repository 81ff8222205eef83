// The speed test's run and the catch of its result report.
#include "ui/ZTSpeedTest.h"

#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"

int ZTSpeedTest::Run(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                     int* writeRate)
{
    // Checked first, because the control is dereferenced before the engine call.
    if (!ctrl) return -1;
    ZTSpeedTest capture;
    ctrl->DiskSystem().SetNotifyTarget(&capture);
    const int result = ZT_TestCardSpeed(ctrl, drive, callback, user);
    // The target is a local object, so it must be detached before any return.
    ctrl->DiskSystem().SetNotifyTarget(nullptr);
    // A run that succeeds without a report also fails, and the caller's rates stay untouched.
    if (result != 0 || !capture.m_seen) return -1;
    if (readRate) *readRate = capture.m_read;
    if (writeRate) *writeRate = capture.m_write;
    return 0;
}

void ZTSpeedTest::PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != WM_SPEEDTEST_RESULT) return;
    m_read = static_cast<int>(wParam);
    m_write = static_cast<int>(lParam);
    // Set last, so whoever sees it true also sees both rates.
    m_seen = true;
}
