// Engine reports as posted events that own their payloads.
#include "app/EngineReportEvent.h"

#include "engine/EngineMessages.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsValEntry.h"
#include "media/GSensorHeader.h"

// Carries an engine message through Qt's event queue and frees its heap payload when the event is
// destroyed, whether it was delivered or discarded. The message number alone decides which type
// lParam is deleted as, so the two must match.
EngineReportEvent::EngineReportEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(message == WM_PLAY_NEXT ? PlayNextType() : ReportType()), m_message(message), m_wParam(wParam),
      m_lParam(lParam)
{
}

EngineReportEvent::~EngineReportEvent() { FreePayload(m_message, m_lParam); }

QEvent::Type EngineReportEvent::ReportType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type EngineReportEvent::PlayNextType()
{
    // Registered once, on first use; a type of its own lets play-next events be told apart from
    // other reports by type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void EngineReportEvent::FreePayload(uint32_t message, intptr_t lParam)
{
    if (lParam == 0) return;
    switch (message) {
    case WM_GPS_SAMPLE:
        delete reinterpret_cast<_GpsValEntry*>(lParam);
        break;
    case WM_GSENSOR_HEADER:
        delete reinterpret_cast<GSensorHeader*>(lParam);
        break;
    case WM_GSENSOR_DATA:
        delete reinterpret_cast<GSensorSampleArray*>(lParam);
        break;
    // For other messages lParam is not treated as an owned pointer and is left alone.
    default:
        break;
    }
}
