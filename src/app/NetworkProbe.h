// What the map panel asks of the network: whether the machine is connected
// at all (cheap and never blocking, since it is asked on every GPS sample
// while the map window exists), and whether the map service's address can
// be reached (bounded in time; asked only when the map window opens). The
// program's probe is RouteNetworkProbe; tests script their own. UI thread.
#pragma once

#include <string>

class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;

    virtual bool IsConnected() = 0;
    // address: the map service's address (a URL); an empty one is never
    // reachable.
    virtual bool CanReach(const std::string& address) = 0;
};
