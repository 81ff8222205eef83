// One engine report as a posted Qt event: the message with its two values.
// The event owns the heap payloads the engine hands over (WM_GPS_SAMPLE,
// WM_GSENSOR_HEADER, WM_GSENSOR_DATA) and deletes them with itself
// (FreeNotifyPayload), so that a report handled, dropped or never delivered
// frees its payload alike; handlers only borrow it. WM_EVENT_MARK's value points into the player's
// marks and is never freed. WM_PLAY_NEXT has an event type of its own.
// Made on any engine thread, delivered and destroyed on the UI thread.
#pragma once

#include <QEvent>

#include <cstdint>

class EngineReportEvent : public QEvent {
public:
    EngineReportEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);
    ~EngineReportEvent() override;

    EngineReportEvent(const EngineReportEvent&) = delete;
    EngineReportEvent& operator=(const EngineReportEvent&) = delete;

    static QEvent::Type ReportType();
    static QEvent::Type PlayNextType();

    uint32_t Message() const { return m_message; }
    uintptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }

private:
    uint32_t m_message;
    uintptr_t m_wParam;
    intptr_t m_lParam;
};
