// The program's network probe: default routes read from route tables in a
// temporary folder, the address split, the bounded reach check against a
// listener on the loopback interface, a port nobody listens on and one that
// never answers, and the check that answers later through its poster.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackListeners.h"
#include "app/logic/RouteNetworkProbe.h"
#include "fixtures/TestFolder.h"

namespace {

constexpr const char* kV4Heading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string V4(const char* iface, const char* destination, const char* flags, const char* mask)
{
    return std::string(iface) + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

// One space-separated row of the IPv6 table, which has no heading. The prefix length is hex, so
// "40" means 64 bits and "00" with an all-zero destination is the default route.
std::string V6(const char* destination, const char* prefix, const char* flags, const char* iface)
{
    return std::string(destination) + " " + prefix + " 00000000000000000000000000000000 00 " +
           "fe800000000000000000000000000001 00000400 00000001 00000000 " + flags + " " + iface + "\n";
}

const std::string kZero6(32, '0');

// The UI thread's queue as the poster sees it: calls handed over from the
// checks' threads, run when the test says.
struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> calls;
    std::vector<std::thread::id> posters;

    // The returned function keeps a pointer to this queue, so the queue must outlive the checks
    // that post to it. The tests declare it before the probe, which is therefore destroyed first.
    RouteNetworkProbe::Poster Poster()
    {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(std::move(call));
            posters.push_back(std::this_thread::get_id());
            posted.notify_all();
        };
    }
    // Counts the calls still waiting, not those ever posted: once RunAll has emptied the queue,
    // WaitFor(1) sees only a new post. Answers false when the limit passes first.
    bool WaitFor(size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return posted.wait_for(lock, limit, [&] { return calls.size() >= count; });
    }
    void RunAll()
    {
        // The calls are taken out under the lock and run after its release, so one that posts
        // again would not lock the mutex twice, and a second RunAll repeats none of them.
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(calls);
        }
        for (auto& call : taken) call();
    }
};

}  // namespace

TEST(RouteNetworkProbeTest, DefaultRoutesInEitherTable)
{
    const std::string v4lan = V4("eth0", "0001A8C0", "0001", "00FFFFFF");
    const struct {
        std::string table;
        bool expected;
    } v4[] = {
        {kV4Heading, false},
        {kV4Heading + v4lan, false},
        {kV4Heading + v4lan + V4("eth0", "00000000", "0003", "00000000"), true},
        {kV4Heading + V4("wlan0", "00000000", "0000", "00000000"), false},  // down
        {kV4Heading + V4("lo", "00000000", "0003", "00000000"), false},
        {kV4Heading + V4("eth0", "00000000", "0203", "00000000"), false},  // reject
        {"garbage\nmore garbage\n", false},
    };
    // In the flags 0001 is up, 0002 gateway and 0200 reject. The row with 0203 is up and still
    // gives no route, and neither does an up default on lo.
    for (const auto& c : v4) EXPECT_EQ(RouteNetworkProbe::HasDefaultRouteV4(c.table), c.expected) << c.table;

    // 00450003 has the up and gateway bits, while 00200200 has the reject bit and not the up bit.
    // The last row is up with a gateway and is refused for its interface.
    const struct {
        std::string table;
        bool expected;
    } v6[] = {
        {"", false},
        {V6(kZero6.c_str(), "00", "00200200", "lo"), false},  // the kernel's unreachable default
        {V6("fe800000000000000000000000000000", "40", "00000001", "eth0"), false},
        {V6(kZero6.c_str(), "00", "00450003", "eth0"), true},
        {V6(kZero6.c_str(), "00", "00000003", "lo"), false},
    };
    for (const auto& c : v6) EXPECT_EQ(RouteNetworkProbe::HasDefaultRouteV6(c.table), c.expected) << c.table;

    const TestFolder dir("routes");
    std::ofstream(dir / "route") << kV4Heading << v4lan;
    std::ofstream(dir / "ipv6_route") << V6(kZero6.c_str(), "00", "00450003", "eth0");
    // One default route in either table is enough: here the IPv4 file has only the local network.
    // A file that cannot be opened counts as a table without a default, not as an error.
    EXPECT_TRUE(RouteNetworkProbe((dir / "route").string(), (dir / "ipv6_route").string()).IsConnected());
    EXPECT_FALSE(RouteNetworkProbe((dir / "route").string(), (dir / "missing").string()).IsConnected());
    EXPECT_FALSE(RouteNetworkProbe((dir / "missing").string(), (dir / "missing").string()).IsConnected());
}

TEST(RouteNetworkProbeTest, AddressSplit)
{
    // Without a port the answer is 443, a user name before @ is dropped and the brackets come off
    // an IPv6 host. An empty host, a port that is no number and an unclosed bracket are refused.
    const struct {
        const char* address;
        bool ok;
        const char* host;
        const char* port;
    } cases[] = {
        {"https://maps.googleapis.com/maps/api/js?v=3", true, "maps.googleapis.com", "443"},
        {"https://user@example.test:8443/x", true, "example.test", "8443"},
        {"https://[::1]:9000/", true, "::1", "9000"},
        {"https://[::1]/", true, "::1", "443"},
        {"example.test", true, "example.test", "443"},
        {"", false, "", ""},
        {"https://", false, "", ""},
        {"https:///path", false, "", ""},
        {"https://host:port/", false, "", ""},
        {"https://[::1/", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string host = "unset";
        std::string port = "unset";
        EXPECT_EQ(RouteNetworkProbe::SplitAddress(c.address, &host, &port), c.ok) << c.address;
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

TEST(RouteNetworkProbeTest, ReachIsAConnectWithinTheLimit)
{
    // Neither route table exists, yet the open port below is reached: the reach check does not
    // depend on a default route.
    RouteNetworkProbe probe("/nonexistent", "/nonexistent", 2000);
    Listener open;
    // The kernel completes connections into the backlog by itself, so no thread has to accept.
    ASSERT_EQ(::listen(open.fd, 4), 0);
    EXPECT_TRUE(probe.CanReach("https://127.0.0.1:" + std::to_string(open.port) + "/maps/api/js"));

    int closedPort = 0;
    {
        Listener gone;  // bound, never listening, then closed
        closedPort = gone.port;
    }
    // The three calls share one measurement, so none of them can have waited out its own limit of
    // 2000 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(probe.CanReach("https://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_FALSE(probe.CanReach(""));
    EXPECT_FALSE(probe.CanReach("https:///nohost"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

// The check returns at once; the answer comes through the poster from the
// check's own thread and is given where the poster runs it.
TEST(RouteNetworkProbeTest, CheckAnswersLaterThroughThePoster)
{
    Queue queue;
    const int limitMs = 1500;
    RouteNetworkProbe probe("/nonexistent", "/nonexistent", limitMs, queue.Poster());
    Listener open;
    ASSERT_EQ(::listen(open.fd, 4), 0);
    SilentListener silent;
    std::vector<std::pair<std::string, bool>> answers;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [address, name] : {std::pair{"https://127.0.0.1:" + std::to_string(open.port) + "/", "open"},
                                        std::pair{"https://127.0.0.1:" + std::to_string(silent.port) + "/", "silent"},
                                        std::pair{std::string("https:///nohost"), "no host"}}) {
        const std::string n = name;
        probe.CheckReach(address, [&answers, n](bool reached) { answers.emplace_back(n, reached); });
    }
    EXPECT_TRUE(answers.empty()) << "an answer inside the call";
    ASSERT_TRUE(queue.WaitFor(3, std::chrono::milliseconds(limitMs + 5000)));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The third post cannot come before the silent check gives up at 1500 ms, so a wait under 1400
    // ms means that it ended early.
    EXPECT_GE(waited, std::chrono::milliseconds(limitMs - 100)) << "the silent port answered";
    EXPECT_TRUE(answers.empty()) << "answered off the poster";
    // Even the address without a host is answered from another thread. With all three posts in,
    // nothing writes to posters any more, so it is read without the lock.
    for (std::thread::id id : queue.posters) EXPECT_NE(id, std::this_thread::get_id());
    queue.RunAll();
    // The checks run side by side and may post in any order; sorting by name makes the comparison
    // fixed.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers,
              (std::vector<std::pair<std::string, bool>>{{"no host", false}, {"open", true}, {"silent", false}}));
}

// A probe destroyed while its check runs gives no answer, neither from the
// check's thread nor from a call it had posted before.
TEST(RouteNetworkProbeTest, NoAnswerAfterTheProbeIsGone)
{
    Queue queue;
    Listener open;
    ASSERT_EQ(::listen(open.fd, 4), 0);
    SilentListener silent;
    int answers = 0;
    {
        RouteNetworkProbe probe("/nonexistent", "/nonexistent", 3000, queue.Poster());
        probe.CheckReach("https://127.0.0.1:" + std::to_string(open.port) + "/", [&](bool) { ++answers; });
        // Waiting for the first post leaves that call in the queue when the probe is destroyed,
        // while the second check is still held up by the silent port.
        ASSERT_TRUE(queue.WaitFor(1, std::chrono::seconds(5)));
        probe.CheckReach("https://127.0.0.1:" + std::to_string(silent.port) + "/", [&](bool) { ++answers; });
    }
    queue.RunAll();  // posted while the probe lived
    // The queue is empty again, so a single call here would be a new post. 3500 ms outlast the
    // check's limit of 3000 ms, by which it would have given its result.
    EXPECT_FALSE(queue.WaitFor(1, std::chrono::milliseconds(3500))) << "the silent check posted after the end";
    queue.RunAll();
    EXPECT_EQ(answers, 0);
}
