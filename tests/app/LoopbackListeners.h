// Listening sockets on the loopback interface for the network probe's
// tests: a plain listener (bound; listening once the test says so), and one
// whose queue is full, so that a further connect is never answered and a
// check against it runs to its time limit. Test thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

// A listening socket on 127.0.0.1 and its port.
struct Listener {
    int fd = -1;
    int port = 0;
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

// A listener whose queue is full: a further connect is never answered.
struct SilentListener : Listener {
    std::vector<int> queued;
    SilentListener()
    {
        EXPECT_EQ(::listen(fd, 0), 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        for (int i = 0; i < 2; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            queued.push_back(c);
        }
    }
    ~SilentListener()
    {
        for (int c : queued) ::close(c);
    }
};
