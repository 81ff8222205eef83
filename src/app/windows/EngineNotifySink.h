// The main window's NotifyTarget: every engine report is posted to the
// window as an EngineReportEvent (which owns its payload). PostNotify runs
// on engine threads; QCoreApplication::postEvent keeps the posting order.
// The receiver is not owned and must outlive the engine control that
// reports to this sink.
#pragma once

#include "common/NotifyTarget.h"

class QObject;

class EngineNotifySink : public NotifyTarget {
public:
    explicit EngineNotifySink(QObject* receiver) : m_receiver(receiver) {}
    void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    QObject* m_receiver;
};
