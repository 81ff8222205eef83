// The network probe over the kernel's route tables and a bounded connect.
#include "app/logic/RouteNetworkProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Bits of a route's flags field: a route counts only when the first is set and the second is
// clear.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// A file that cannot be opened gives an empty text, which the table readers take as no route.
std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text that is no hex number, or one too large for unsigned long, gives 0 instead of an exception;
// for a flags field that reads as not up.
unsigned long Hex(const std::string& text)
{
    try {
        return std::stoul(text, nullptr, 16);
    } catch (...) {
        return 0;
    }
}

// One connect attempt to an address, given up at the deadline.
bool ConnectBefore(const addrinfo* a, Clock::time_point deadline)
{
    // Non-blocking, so that connect returns at once with EINPROGRESS and the poll below sets how
    // long to wait.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) return false;
    bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        for (;;) {
            // Worked out again each round, so a wait broken by a signal does not extend the limit.
            // Less than one millisecond left rounds down to 0 and ends the attempt.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) {
                // A refused connection wakes the poll as well as an accepted one; only SO_ERROR of
                // 0 means connected. A poll that timed out or failed skips this and leaves ok
                // false.
                int error = 0;
                socklen_t size = sizeof error;
                ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
            }
            break;
        }
    }
    ::close(fd);
    return ok;
}

// What the caller and its worker share; the last of them frees it.
struct Attempt {
    std::mutex mutex;
    std::condition_variable done;
    // Tells an answer of no from no answer yet; both flags are read and written under the mutex.
    bool finished = false;
    bool reached = false;
};

// The lookup and connect on a worker, waited for until the time limit.
bool ReachWithin(const std::string& host, const std::string& port, int timeoutMs)
{
    // One deadline for the lookup and all addresses together: with a limit of 3000 ms, a lookup of
    // 2500 ms leaves 500 ms for the connects.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto attempt = std::make_shared<Attempt>();
    // Everything is captured by value, since the worker may outlive this call and its arguments.
    std::thread([attempt, host, port, deadline] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        bool reached = false;
        if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) == 0) {
            // Addresses are tried one after another until one connects or the time is up.
            for (const addrinfo* a = list; a != nullptr && !reached && Clock::now() < deadline; a = a->ai_next)
                reached = ConnectBefore(a, deadline);
            ::freeaddrinfo(list);
        }
        // Taken only after the network work, so the waiting caller can always get the mutex back
        // at its deadline.
        std::lock_guard<std::mutex> lock(attempt->mutex);
        attempt->reached = reached;
        attempt->finished = true;
        attempt->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(attempt->mutex);
    // The predicate covers a worker that finished before the wait began, and wake-ups without a
    // cause.
    attempt->done.wait_until(lock, deadline, [&] { return attempt->finished; });
    return attempt->finished && attempt->reached;
}

}  // namespace

// What the probe and its checks' threads share: the poster, and whether the
// probe is gone (then no answer is handed on).
struct RouteNetworkProbe::Answers {
    std::mutex mutex;
    bool closed = false;
    Poster poster;
};

RouteNetworkProbe::RouteNetworkProbe(std::string ipv4Routes, std::string ipv6Routes, int timeoutMs, Poster poster)
    : m_ipv4Routes(std::move(ipv4Routes)), m_ipv6Routes(std::move(ipv6Routes)), m_timeoutMs(timeoutMs),
      m_answers(std::make_shared<Answers>())
{
    // Set before any check can start, and not changed afterwards.
    m_answers->poster = std::move(poster);
}

RouteNetworkProbe::~RouteNetworkProbe()
{
    // Waits for a check that is just handing on its answer; once closed is set, later ones find it
    // and drop theirs.
    std::lock_guard<std::mutex> lock(m_answers->mutex);
    m_answers->closed = true;
}

// A row such as "eth0 00000000 0102A8C0 0003 0 0 100 00000000" answers true: destination and mask
// are 0, and flags 3 has the up bit without the reject bit. Rows with fewer than eight fields are
// skipped.
bool RouteNetworkProbe::HasDefaultRouteV4(const std::string& table)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refs, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
        if (iface == "lo" || Hex(destination) != 0 || Hex(mask) != 0) continue;
        const unsigned long f = Hex(flags);
        if ((f & kRouteUp) && !(f & kRouteReject)) return true;
    }
    return false;
}

bool RouteNetworkProbe::HasDefaultRouteV6(const std::string& table)
{
    // destination prefix source prefix next-hop metric refs use flags iface
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, next, metric, refs, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refs >> use >> flags >>
              iface))
            continue;
        // The destination has 32 hex digits, too many for Hex, whose 0 on overflow would make a
        // real network look like the default route. So its digits are compared as text, and only
        // the short prefix length goes through Hex.
        if (iface == "lo" || destination.find_first_not_of('0') != std::string::npos || Hex(prefix) != 0) continue;
        const unsigned long f = Hex(flags);
        if ((f & kRouteUp) && !(f & kRouteReject)) return true;
    }
    return false;
}

bool RouteNetworkProbe::IsConnected()
{
    // The IPv6 table is read only when the IPv4 one has no default route.
    return HasDefaultRouteV4(ReadSmallFile(m_ipv4Routes)) || HasDefaultRouteV6(ReadSmallFile(m_ipv6Routes));
}

bool RouteNetworkProbe::SplitAddress(const std::string& address, std::string* host, std::string* port)
{
    size_t start = address.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const size_t end = address.find_first_of("/?#", start);
    std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last @ is the one that ends the user part, so an earlier one goes with it.
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string h;
    std::string p;
    // In brackets the colons belong to the host: "[a::b]:80" gives "a::b" and "80". After the
    // bracket only a colon or the end is accepted.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        h = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            p = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.rfind(':');
        h = authority.substr(0, colon);
        if (colon != std::string::npos) p = authority.substr(colon + 1);
    }
    if (h.empty()) return false;
    // Also reached by "host:", where the colon has no number after it.
    if (p.empty()) p = "443";
    if (p.find_first_not_of("0123456789") != std::string::npos || p.size() > 5) return false;
    *host = h;
    *port = p;
    return true;
}

bool RouteNetworkProbe::CanReach(const std::string& address)
{
    std::string host;
    std::string port;
    if (!SplitAddress(address, &host, &port)) return false;
    return ReachWithin(host, port, m_timeoutMs);
}

void RouteNetworkProbe::CheckReach(const std::string& address, ReachAnswer answer)
{
    std::string host;
    std::string port;
    // A malformed address goes through the thread too, so its answer of false comes by the same
    // path and not from within this call.
    const bool valid = SplitAddress(address, &host, &port);
    std::thread([answers = m_answers, answer = std::move(answer), valid, host, port, timeoutMs = m_timeoutMs] {
        const bool reached = valid && ReachWithin(host, port, timeoutMs);
        std::lock_guard<std::mutex> lock(answers->mutex);
        if (answers->closed) return;
        // The mutex is held here, so an answer given directly must not destroy the probe, and a
        // poster must queue its call, not run it on the spot: the call takes the same mutex.
        if (!answers->poster) {
            answer(reached);
            return;
        }
        // Posted while the probe lives; run only if it still does then.
        answers->poster([answers, answer, reached] {
            {
                // The probe may have gone between the posting and the run. The lock ends before
                // the answer, which may therefore destroy the probe itself.
                std::lock_guard<std::mutex> again(answers->mutex);
                if (answers->closed) return;
            }
            answer(reached);
        });
    }).detach();
}
