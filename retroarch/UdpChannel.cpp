/*
 * Carries datagrams over a connected UDP socket. openUdpChannel turns the endpoint into a socket
 * address without a resolver, connects a socket to it and hands the descriptor to a UdpChannel,
 * which closes it in the end. A peer's refusal of an earlier datagram surfaces as ECONNREFUSED on
 * whichever call comes next: send tries again, receive reports it and discardWaiting passes over
 * it.
 */
#include "retroarch/Channel.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace quillmoor::retroarch {

// Brackets keep an IPv6 host's colons apart from the port's: host ::1 and port 55355 give
// "[::1]:55355", the form parsePlace reads.
std::string toText(const Endpoint& endpoint)
{
    const bool colons = endpoint.host.find(':') != std::string::npos;
    return (colons ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

namespace {

class UdpChannel final : public Channel {
public:
    // Takes over the descriptor. The buffer has one byte beyond the largest datagram accepted.
    explicit UdpChannel(int socket) : socket_(socket), buffer_(kLargestDatagram + 1) {}
    ~UdpChannel() override { ::close(socket_); }
    // A copy would close the same descriptor a second time.
    UdpChannel(const UdpChannel&) = delete;
    UdpChannel& operator=(const UdpChannel&) = delete;

    bool send(std::string_view datagram, std::string& error) override
    {
        for (;;) {
            const ssize_t sent = ::send(socket_, datagram.data(), datagram.size(), MSG_NOSIGNAL);
            if (sent == static_cast<ssize_t>(datagram.size())) return true;
            if (sent < 0 && errno == EINTR) continue;
            // A refusal reported for an earlier datagram: this one may go.
            if (sent < 0 && errno == ECONNREFUSED) continue;
            error = sent < 0 ? std::strerror(errno) : "the datagram was sent short";
            return false;
        }
    }

    Received receive(std::chrono::milliseconds timeout) override
    {
        using Clock = std::chrono::steady_clock;
        // Fixed once, so that interruptions and false wake-ups do not lengthen the wait.
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            // The cast drops the fraction towards zero: 0.4 ms left, or 0.3 ms overdue, both
            // become 0, and poll looks once more without waiting. A timeout of zero therefore
            // still finds a datagram that is already there.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) return {};
            pollfd wait{socket_, POLLIN, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return {Received::Kind::Failed, std::strerror(errno)};
            if (ready == 0) return {};
            // MSG_TRUNC gives the datagram's whole length, so one too long
            // for the buffer is known to be cut.
            const ssize_t got = ::recv(socket_, buffer_.data(), buffer_.size(), MSG_TRUNC | MSG_DONTWAIT);
            if (got < 0) {
                // poll can announce a datagram that the kernel then drops, for instance for a bad
                // checksum. MSG_DONTWAIT makes that EAGAIN instead of a block past the deadline,
                // and the loop waits out the time left.
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                if (errno == ECONNREFUSED) return {Received::Kind::Refused, {}};
                return {Received::Kind::Failed, std::strerror(errno)};
            }
            const auto length = static_cast<std::size_t>(got);
            // With MSG_TRUNC the length can exceed what was stored, so the copy is held to the
            // buffer's size.
            Received received{Received::Kind::Datagram, std::string(buffer_.data(), std::min(length, buffer_.size())),
                              length > kLargestDatagram};
            return received;
        }
    }

    void discardWaiting() override
    {
        // Runs until recv fails for another reason, normally EAGAIN on an empty queue. An empty
        // datagram gives 0 and must not end the loop, hence >= 0; errno is looked at only after a
        // failure.
        while (::recv(socket_, buffer_.data(), buffer_.size(), MSG_TRUNC | MSG_DONTWAIT) >= 0 || errno == EINTR ||
               errno == ECONNREFUSED) {
        }
    }

private:
    int socket_;
    std::vector<char> buffer_;
};

}  // namespace

namespace {

// The address a host names, without a name service: a numeric IPv4 or IPv6
// address, or localhost as the IPv4 loopback address (where RetroArch
// listens by default). Any other name is refused, so that the tool needs no
// resolver and links without one.
bool addressOf(const Endpoint& endpoint, sockaddr_storage& address, socklen_t& length)
{
    // Zeroed storage is large enough for either family; length then tells connect which of the two
    // structures was filled.
    address = {};
    const std::string& host = endpoint.host;
    auto* four = reinterpret_cast<sockaddr_in*>(&address);
    // inet_pton gives 1 only for a complete numeric address. "localhost" skips it, so its address
    // is set by hand below.
    if (host == "localhost" || ::inet_pton(AF_INET, host.c_str(), &four->sin_addr) == 1) {
        if (host == "localhost") four->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        four->sin_family = AF_INET;
        four->sin_port = htons(endpoint.port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* six = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET6, host.c_str(), &six->sin6_addr) == 1) {
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(endpoint.port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Channel> openUdpChannel(const Endpoint& endpoint, std::string& error)
{
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!addressOf(endpoint, address, length)) {
        error = "the host " + endpoint.host +
                " cannot be found (names are not looked up: type its IP address, for example 127.0.0.1 or [::1], "
                "or localhost)";
        return nullptr;
    }
    const int made = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (made < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // Connecting a UDP socket sends nothing, so success does not show that anyone listens. It
    // fixes the peer: send needs no address, and datagrams from elsewhere are not delivered.
    if (::connect(made, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // The message is built before the socket is closed, since close may change errno.
        error = "cannot reach " + toText(endpoint) + ": " + std::strerror(errno);
        ::close(made);
        return nullptr;
    }
    return std::make_unique<UdpChannel>(made);
}

}  // namespace quillmoor::retroarch
