// Delivers and drains the engine's posted reports.
#include "app/windows/EngineReportPump.h"

#include <QCoreApplication>

#include "app/windows/EngineReportEvent.h"

// Passes engine reports to the handler and leaves other events to the caller; a drain sends the
// queued reports synchronously, with a flag that changes how Deliver treats them.
EngineReportPump::EngineReportPump(QObject* receiver, Handler handler)
    : m_receiver(receiver), m_handler(std::move(handler))
{
}

bool EngineReportPump::Deliver(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != EngineReportEvent::ReportType() && type != EngineReportEvent::PlayNextType()) return false;
    // True marks it consumed without calling the handler; Qt still deletes the event.
    if (type == EngineReportEvent::PlayNextType() && m_draining) return true;
    const auto* report = static_cast<EngineReportEvent*>(event);
    if (m_handler) m_handler(report->Message(), report->WParam(), report->LParam());
    return true;
}

void EngineReportPump::Drain()
{
    if (m_draining) return;
    m_draining = true;
    QCoreApplication::sendPostedEvents(m_receiver, EngineReportEvent::ReportType());
    // Runs second to catch play-next events that handlers posted during the first pass.
    QCoreApplication::sendPostedEvents(m_receiver, EngineReportEvent::PlayNextType());
    m_draining = false;
}
