// The map service behind a loopback port that never answers, for the main
// window's tests on the X display: the program's network probe on a route
// table with a default route (the machine counts as connected, whatever its
// own routes), counting its reach checks and their answers, which come
// through the test's event loop; the window's panels ask it, and its map
// settings name the silent port, so that the Map button's reach check runs
// to the probe's time limit and fails. No traffic leaves the machine. Test
// thread.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "LoopbackListeners.h"
#include "app/logic/RouteNetworkProbe.h"
#include "app/windows/CZTPLAYDlg.h"
#include "ui/widgets/MapPageSettings.h"

// The program's probe, counting its reach checks and their answers.
class CountingProbe : public RouteNetworkProbe {
public:
    CountingProbe(const std::string& routes, QObject* answers, int timeoutMs = kDefaultTimeoutMs)
        : RouteNetworkProbe(routes, routes, timeoutMs, [answers](std::function<void()> call) {
              QMetaObject::invokeMethod(answers, std::move(call), Qt::QueuedConnection);
          })
    {
    }
    void CheckReach(const std::string& address, ReachAnswer answer) override
    {
        ++checks;
        RouteNetworkProbe::CheckReach(address, [this, answer = std::move(answer)](bool reached) {
            ++answered;
            answer(reached);
        });
    }
    int checks = 0;
    int answered = 0;
};

// The map service behind a port that never answers, and the probe the
// window's panels ask (its time limit the program's unless given).
struct SilentMapService {
    explicit SilentMapService(const std::filesystem::path& dir, int timeoutMs = RouteNetworkProbe::kDefaultTimeoutMs)
        : routes((dir / "route").string())
    {
        std::ofstream(routes) << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                              << "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
        probe = std::make_unique<CountingProbe>(routes, &answers, timeoutMs);
    }
    void Attach(CZTPLAYDlg& window)
    {
        window.Panels().SetNetworkProbe(probe.get());
        MapPageSettings map;
        map.googleApiUrl = QStringLiteral("https://127.0.0.1:%1/maps/api/js").arg(silent.port);
        window.Panels().SetMapPageSettings(map);
    }

    std::string routes;
    SilentListener silent;
    QObject answers;
    std::unique_ptr<CountingProbe> probe;
};
