#include "retroarch/Channel.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace quillmoor::retroarch {

std::string toText(const Endpoint& endpoint)
{
    const bool colons = endpoint.host.find(':') != std::string::npos;
    return (colons ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

namespace {

class UdpChannel final : public Channel {
public:
    explicit UdpChannel(int socket) : socket_(socket), buffer_(kLargestDatagram + 1) {}
    ~UdpChannel() override { ::close(socket_); }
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
        const auto deadline = Clock::now() + timeout;
        for (;;) {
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
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                if (errno == ECONNREFUSED) return {Received::Kind::Refused, {}};
                return {Received::Kind::Failed, std::strerror(errno)};
            }
            const auto length = static_cast<std::size_t>(got);
            Received received{Received::Kind::Datagram, std::string(buffer_.data(), std::min(length, buffer_.size())),
                              length > kLargestDatagram};
            return received;
        }
    }

    void discardWaiting() override
    {
        while (::recv(socket_, buffer_.data(), buffer_.size(), MSG_TRUNC | MSG_DONTWAIT) >= 0 || errno == EINTR ||
               errno == ECONNREFUSED) {
        }
    }

private:
    int socket_;
    std::vector<char> buffer_;
};

}  // namespace

std::unique_ptr<Channel> openUdpChannel(const Endpoint& endpoint, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.port);
    if (const int status = ::getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found); status != 0) {
        error = "the host " + endpoint.host + " cannot be found (" + ::gai_strerror(status) + ")";
        return nullptr;
    }
    // The first address the resolver gives is the one contacted; no other
    // host is ever tried.
    const int made = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (made < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        ::freeaddrinfo(found);
        return nullptr;
    }
    if (::connect(made, found->ai_addr, found->ai_addrlen) != 0) {
        error = "cannot reach " + toText(endpoint) + ": " + std::strerror(errno);
        ::close(made);
        ::freeaddrinfo(found);
        return nullptr;
    }
    ::freeaddrinfo(found);
    return std::make_unique<UdpChannel>(made);
}

}  // namespace quillmoor::retroarch
