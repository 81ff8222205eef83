// The program's network probe. Connected means the kernel has a default
// route on an interface other than loopback (/proc/net/route, or
// /proc/net/ipv6_route, not a reject route): a read of two small files that
// never waits on the network. Reachable means a TCP connection to the
// address's host (on its port, 443 when it names none) succeeds within the
// time limit, name lookup included. The lookup and connect run on a worker
// thread that the caller waits for without an event loop; a worker still
// blocked in the name lookup when the time is up is left to finish on its
// own and touches nothing but its own shared state.
//
// The route table paths and the time limit are constructor arguments so
// that tests can point them elsewhere. Called on the UI thread.
#pragma once

#include <string>

#include "app/NetworkProbe.h"

class RouteNetworkProbe : public NetworkProbe {
public:
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit RouteNetworkProbe(std::string ipv4Routes = "/proc/net/route",
                               std::string ipv6Routes = "/proc/net/ipv6_route", int timeoutMs = kDefaultTimeoutMs);

    bool IsConnected() override;
    bool CanReach(const std::string& address) override;

    // The host and port of a URL ("scheme://[user@]host[:port]/..."); false
    // when it names no host or a port that is not a number.
    static bool SplitAddress(const std::string& address, std::string* host, std::string* port);
    // A default route in the text of either table.
    static bool HasDefaultRouteV4(const std::string& table);
    static bool HasDefaultRouteV6(const std::string& table);

private:
    std::string m_ipv4Routes;
    std::string m_ipv6Routes;
    int m_timeoutMs;
};
