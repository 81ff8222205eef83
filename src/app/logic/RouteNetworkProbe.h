// The program's network probe. Connected means the kernel has a default
// route on an interface other than loopback (/proc/net/route, or
// /proc/net/ipv6_route, not a reject route): a read of two small files that
// never waits on the network. Reachable means a TCP connection to the
// address's host (on its port, 443 when it names none) succeeds within the
// time limit, name lookup included. The lookup and connect run on a worker
// thread; a worker still blocked in the name lookup when the time is up is
// left to finish on its own and touches nothing but its own shared state.
//
// CheckReach waits for that answer on a thread of its own and hands it to
// the poster, which takes it to the UI thread; the probe drops answers that
// come after it is destroyed (its threads, detached, end within the time
// limit and touch only their shared state). CanReach is the same check,
// waited for by the caller.
//
// The route table paths, the time limit and the poster are constructor
// arguments so that tests can point them elsewhere. Called on the UI thread;
// the poster is called on the check's thread and must take the call to the
// UI thread. Without a poster the answer is given on the check's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/logic/NetworkProbe.h"

class RouteNetworkProbe : public NetworkProbe {
public:
    static constexpr int kDefaultTimeoutMs = 3000;

    using Poster = std::function<void(std::function<void()> call)>;

    explicit RouteNetworkProbe(std::string ipv4Routes = "/proc/net/route",
                               std::string ipv6Routes = "/proc/net/ipv6_route", int timeoutMs = kDefaultTimeoutMs,
                               Poster poster = nullptr);
    ~RouteNetworkProbe() override;

    RouteNetworkProbe(const RouteNetworkProbe&) = delete;
    RouteNetworkProbe& operator=(const RouteNetworkProbe&) = delete;

    bool IsConnected() override;
    void CheckReach(const std::string& address, ReachAnswer answer) override;
    // The check, waited for: at most the time limit.
    bool CanReach(const std::string& address);

    // The host and port of a URL ("scheme://[user@]host[:port]/..."); false
    // when it names no host or a port that is not a number.
    static bool SplitAddress(const std::string& address, std::string* host, std::string* port);
    // A default route in the text of either table.
    static bool HasDefaultRouteV4(const std::string& table);
    static bool HasDefaultRouteV6(const std::string& table);

private:
    struct Answers;

    std::string m_ipv4Routes;
    std::string m_ipv6Routes;
    int m_timeoutMs;
    // Shared with the checks' threads.
    std::shared_ptr<Answers> m_answers;
};
