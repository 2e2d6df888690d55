/*
 * Sends real datagrams over the loopback interface and looks at what arrives, then checks which
 * hosts openUdpChannel turns down. Each accepted host gets a fresh Listener, whose port must be
 * known before the channel to it is opened. The system queues the datagram at the bound socket, so
 * one thread can send first and receive afterwards.
 */
#include "retroarch/Channel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

using namespace quillmoor::retroarch;

namespace {

// A UDP socket bound to a port the system picks on one loopback address,
// standing in for RetroArch's command port.
class Listener {
public:
    explicit Listener(int family) : socket_(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        // The port stays zero, so bind() picks a free one, and getsockname() then writes it back
        // into the same structure.
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* four = reinterpret_cast<sockaddr_in*>(&address);
            four->sin_family = AF_INET;
            four->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *four;
        } else {
            auto* six = reinterpret_cast<sockaddr_in6*>(&address);
            six->sin6_family = AF_INET6;
            six->sin6_addr = in6addr_loopback;
            length = sizeof *six;
        }
        bound_ = socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                 ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (bound_)
            port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    ~Listener()
    {
        if (socket_ >= 0) ::close(socket_);
    }
    // A copy would close the same socket twice.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool bound() const { return bound_; }
    std::uint16_t port() const { return port_; }

    // The next datagram within a second, or "" when none came.
    std::string next()
    {
        // poll() returns 1 for a waiting datagram, 0 after 1000 ms and -1 on an error; the last
        // two both give "".
        pollfd wait{socket_, POLLIN, 0};
        if (::poll(&wait, 1, 1000) != 1) return {};
        char bytes[64];
        const ssize_t got = ::recv(socket_, bytes, sizeof bytes, 0);
        return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
    }

private:
    int socket_;
    bool bound_ = false;
    std::uint16_t port_ = 0;
};

TEST(UdpChannel, ReachesNumericAddressesAndLocalhostWithoutANameService)
{
    struct Case {
        const char* host;
        int family;  // the loopback address the datagram must arrive at
    };
    // localhost must arrive at the IPv4 listener: a datagram sent to ::1 would miss it, and next()
    // would return "".
    for (const Case& c : {Case{"127.0.0.1", AF_INET}, Case{"localhost", AF_INET}, Case{"::1", AF_INET6}}) {
        SCOPED_TRACE(c.host);
        Listener listener(c.family);
        if (!listener.bound()) {
            // Only the IPv6 case may be passed over; without an IPv4 loopback the test fails.
            ASSERT_EQ(c.family, AF_INET6) << "no IPv4 loopback to listen on";
            continue;  // a machine without IPv6 loopback
        }
        std::string error;
        const auto channel = openUdpChannel(Endpoint{c.host, listener.port()}, error);
        ASSERT_NE(channel, nullptr) << error;
        ASSERT_TRUE(channel->send("GET_STATUS", error)) << error;
        EXPECT_EQ(listener.next(), "GET_STATUS");
    }
}

TEST(UdpChannel, RefusesNamesItWouldHaveToLookUp)
{
    for (const char* host : {"retroarch-box", "example.org", "127.1", "localhost.localdomain", "::1%lo"}) {
        SCOPED_TRACE(host);
        std::string error;
        EXPECT_EQ(openUdpChannel(Endpoint{host, 55355}, error), nullptr);
        EXPECT_EQ(error, "the host " + std::string(host) +
                             " cannot be found (names are not looked up: type its IP address, for example "
                             "127.0.0.1 or [::1], or localhost)");
    }
}

}  // namespace
