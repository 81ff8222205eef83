// The program's network probe: default routes read from route tables in a
// temporary folder, the address split, and the bounded reach check against
// a listener on the loopback interface and a port nobody listens on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "fixtures/TestFolder.h"
#include "app/RouteNetworkProbe.h"

namespace {

// Table rows built as text by V4 and V6 go straight into the two static parsers, and the same text
// written to files goes through IsConnected, so parsing and file handling are checked apart. The
// address split is a pure function run over a table of cases. The reach check alone uses real
// sockets: Listener binds a port, and the test decides whether it ever listens.
constexpr const char* kV4Heading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Fields are tab separated in the order of the heading. Addresses and masks are hex with their
// bytes reversed, so the mask 00FFFFFF is a /24. The gateway is fixed, so a row differs only in
// interface, destination, flags and mask.
std::string V4(const char* iface, const char* destination, const char* flags, const char* mask)
{
    return std::string(iface) + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

// The prefix length is hex too: "40" is 64 bits and "00" a default route.
std::string V6(const char* destination, const char* prefix, const char* flags, const char* iface)
{
    return std::string(destination) + " " + prefix + " 00000000000000000000000000000000 00 " +
           "fe800000000000000000000000000001 00000400 00000001 00000000 " + flags + " " + iface + "\n";
}

const std::string kZero6(32, '0');

// A listening socket on 127.0.0.1 and its port.
struct Listener {
    int fd = -1;
    int port = 0;
    // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname then
    // reads back. The socket is only bound here; a connect is refused until the test calls listen.
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), size), 0);
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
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
    for (const auto& c : v4) EXPECT_EQ(RouteNetworkProbe::HasDefaultRouteV4(c.table), c.expected) << c.table;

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
    // Each temporary stream closes at the end of its statement, so the rows are on disk before a
    // probe reads them.
    std::ofstream(dir / "route") << kV4Heading << v4lan;
    std::ofstream(dir / "ipv6_route") << V6(kZero6.c_str(), "00", "00450003", "eth0");
    // The IPv4 table holds only the LAN route, so the IPv6 default alone makes this true. With
    // that file missing the answer turns false: an unreadable table counts as one without routes.
    EXPECT_TRUE(RouteNetworkProbe((dir / "route").string(), (dir / "ipv6_route").string()).IsConnected());
    EXPECT_FALSE(RouteNetworkProbe((dir / "route").string(), (dir / "missing").string()).IsConnected());
    EXPECT_FALSE(RouteNetworkProbe((dir / "missing").string(), (dir / "missing").string()).IsConnected());
}

TEST(RouteNetworkProbeTest, AddressSplit)
{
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
        // What a refused address leaves in host and port is not checked.
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

TEST(RouteNetworkProbeTest, ReachIsAConnectWithinTheLimit)
{
    RouteNetworkProbe probe("/nonexistent", "/nonexistent", 2000);
    Listener open;
    // The kernel completes connections into the backlog by itself, so no accept is needed, and no
    // TLS is spoken despite the https address.
    ASSERT_EQ(::listen(open.fd, 4), 0);
    EXPECT_TRUE(probe.CanReach("https://127.0.0.1:" + std::to_string(open.port) + "/maps/api/js"));

    int closedPort = 0;
    {
        Listener gone;  // bound, never listening, then closed
        closedPort = gone.port;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(probe.CanReach("https://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_FALSE(probe.CanReach(""));
    EXPECT_FALSE(probe.CanReach("https:///nohost"));
    // A refused connect and addresses without a host fail at once; together the three calls must
    // take less than one time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}
