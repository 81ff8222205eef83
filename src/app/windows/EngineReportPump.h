// Delivery of the engine's posted reports to the window's handler, and the
// drain that handles every report waiting for the window at once while
// dropping WM_PLAY_NEXT (the source-lost clearing and the list and grid
// clicks use it). The drain sets its flag first and then sends the posted
// events, so that a WM_PLAY_NEXT posted in between is dropped too; a drain
// inside a drain does nothing. UI thread only. The receiver is not owned.
#pragma once

#include <cstdint>
#include <functional>

class QEvent;
class QObject;

class EngineReportPump {
public:
    using Handler = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

    EngineReportPump(QObject* receiver, Handler handler);

    // For the receiver's event(): true when the event was an engine report
    // (handled or dropped).
    bool Deliver(QEvent* event);
    void Drain();
    bool Draining() const { return m_draining; }

private:
    QObject* m_receiver;
    Handler m_handler;
    bool m_draining = false;
};
