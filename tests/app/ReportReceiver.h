// A bare QObject standing in for the main window as the receiver of the
// engine's posted reports: its event() hands each one to the pump (when one
// is set) as the window's does. UI thread; the pump is not owned.
#pragma once

#include <QEvent>
#include <QObject>

#include "app/windows/EngineReportPump.h"

class ReportReceiver : public QObject {
public:
    EngineReportPump* pump = nullptr;
    bool event(QEvent* e) override
    {
        if (pump != nullptr && pump->Deliver(e)) return true;
        return QObject::event(e);
    }
};
