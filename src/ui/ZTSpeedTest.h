// One run of the card speed test through the flat interface, with the rates
// it measured. The card tools report the rates to their notify target (not
// to the windows), so for the length of the run this object is that target
// and catches the report. Runs on the caller's thread (a ToolBox worker);
// the control is the caller's and must not run another card tool meanwhile.
#pragma once

#include <atomic>

#include "card/CardToolTypes.h"
#include "common/NotifyTarget.h"

class ZTCtrl;

class ZTSpeedTest : public NotifyTarget {
public:
    // 0 with the rates (kB/sec), or -1 when the test failed, reported
    // nothing or there is no control.
    static int Run(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                   int* writeRate);

    void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    std::atomic<bool> m_seen{false};
    std::atomic<int> m_read{0};
    std::atomic<int> m_write{0};
};
