// Engine reports as posted events that own their payloads.
#include "app/windows/EngineReportEvent.h"

#include "engine/EngineMessages.h"

// Chooses the event type from the message, so that queued reports can be sent by type, and frees
// the payload on destruction.
EngineReportEvent::EngineReportEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(message == WM_PLAY_NEXT ? PlayNextType() : ReportType()), m_message(message), m_wParam(wParam),
      m_lParam(lParam)
{
}

EngineReportEvent::~EngineReportEvent() { FreeNotifyPayload(m_message, m_lParam); }

QEvent::Type EngineReportEvent::ReportType()
{
    // Registered on the first call only; initialisation of a local static is thread-safe, so
    // racing threads get one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type EngineReportEvent::PlayNextType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
