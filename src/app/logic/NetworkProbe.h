// What the map panel asks of the network: whether the machine is connected
// at all (cheap and never blocking, since it is asked on every GPS sample
// while the map window exists), and whether the map service's address can
// be reached (bounded in time; asked only when the map window opens). The
// reach check must not hold up the UI thread: it starts and returns, and
// its answer comes later. The program's probe is RouteNetworkProbe; tests
// script their own. Called on the UI thread.
#pragma once

#include <functional>
#include <string>

class NetworkProbe {
public:
    using ReachAnswer = std::function<void(bool reached)>;

    virtual ~NetworkProbe() = default;

    virtual bool IsConnected() = 0;
    // address: the map service's address (a URL); an empty one is never
    // reachable. The answer is given on the UI thread, once, and never after
    // the probe is gone; a scripted probe may give it inside the call.
    virtual void CheckReach(const std::string& address, ReachAnswer answer) = 0;
};
