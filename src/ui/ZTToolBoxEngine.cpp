/*
 * Forwards the card tools to the engine's flat functions, passing strings as C pointers that stay
 * valid for the length of the call. Each method fetches the control anew through Ctrl(), so a
 * control replaced in the source state is picked up by the next call. Results go back unchanged,
 * except for the speed test: its rates arrive as a notification, which a temporary target catches
 * and turns into output values.
 */
#include "ui/ZTToolBoxEngine.h"

#include <atomic>

#include "common/NotifyTarget.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "ui/SourceState.h"

namespace {

// Receives the speed test's result, posted on the worker that runs it.
class SpeedResultCapture : public NotifyTarget {
public:
    // Ignores other messages, so they cannot pass for a result. The flag is set after both rates,
    // so a reader that finds it true gets the complete pair.
    void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != WM_SPEEDTEST_RESULT) return;
        m_read = static_cast<int>(wParam);
        m_write = static_cast<int>(lParam);
        m_seen = true;
    }
    std::atomic<bool> m_seen{false};
    std::atomic<int> m_read{0};
    std::atomic<int> m_write{0};
};

}  // namespace

// May be null; TestCardSpeed checks this itself because it uses the control directly, the other
// methods pass it on.
ZTCtrl* ZTToolBoxEngine::Ctrl() const { return m_source.m_pCtrl[0]; }

bool ZTToolBoxEngine::FormatCard(const std::string& drive, const uint8_t* image, uint32_t length,
                                 CardProgressCallback callback, void* user, int* error)
{
    return ZT_FormatCard(Ctrl(), drive.c_str(), image, length, callback, user, error);
}

bool ZTToolBoxEngine::RemoveCardFormat(const std::string& drive, CardProgressCallback callback, void* user)
{
    return ZT_RemoveCardFormat(Ctrl(), drive.c_str(), callback, user);
}

int ZTToolBoxEngine::UploadFirmware(const std::string& drive, const uint8_t* image, uint32_t length,
                                    uint32_t headerValue, uint32_t checkValue, int slot)
{
    return ZT_UploadFirmware(Ctrl(), drive.c_str(), image, length, headerValue, checkValue, slot);
}

int ZTToolBoxEngine::SetCardPassword(const std::string& drive, const std::string& oldPassword,
                                     const std::string& newPassword)
{
    return ZT_SetCardPassword(Ctrl(), drive.c_str(), oldPassword.c_str(), newPassword.c_str());
}

int ZTToolBoxEngine::CheckCardPassword(const std::string& drive, const std::string& password)
{
    return ZT_CheckCardPassword(Ctrl(), drive.c_str(), password.c_str());
}

int ZTToolBoxEngine::WriteDeviceSetting(const std::string& drive, int s1, int s2, int s3, int s4, int s5, int s6,
                                        int s7)
{
    return ZT_WriteDeviceSetting(Ctrl(), drive.c_str(), s1, s2, s3, s4, s5, s6, s7);
}

int ZTToolBoxEngine::WriteTimeSetting(const std::string& drive, int hours)
{
    return ZT_WriteTimeSetting(Ctrl(), drive.c_str(), hours);
}

int ZTToolBoxEngine::TestCardSpeed(const std::string& drive, CardProgressCallback callback, void* user, int* readRate,
                                   int* writeRate)
{
    // Fetched once, so that the target is set and cleared on the same control even if the source
    // state changes during the test.
    ZTCtrl* ctrl = Ctrl();
    if (!ctrl) return -1;
    SpeedResultCapture capture;
    // Must be in place before the test starts, or the report would be missed.
    ctrl->DiskSystem().SetNotifyTarget(&capture);
    const int result = ZT_TestCardSpeed(ctrl, drive.c_str(), callback, user);
    // Leaves the control without a target, whatever it had before; capture dies at return and must
    // not stay registered.
    ctrl->DiskSystem().SetNotifyTarget(nullptr);
    // Needs both a result of 0 and a caught report; otherwise the output values are not written.
    if (result != 0 || !capture.m_seen) return -1;
    // Either pointer may be null when the caller does not want that rate.
    if (readRate) *readRate = capture.m_read;
    if (writeRate) *writeRate = capture.m_write;
    return 0;
}
