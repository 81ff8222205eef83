// Posts engine reports to the main window.
#include "app/windows/EngineNotifySink.h"

#include <QCoreApplication>

#include "app/windows/EngineReportEvent.h"
#include "engine/EngineMessages.h"

// Moves each report into a heap event that Qt deletes after delivery; with no receiver, no event
// takes the payload, so it is freed here.
void EngineNotifySink::PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_receiver == nullptr) {
        FreeNotifyPayload(message, lParam);
        return;
    }
    QCoreApplication::postEvent(m_receiver, new EngineReportEvent(message, wParam, lParam));
}
