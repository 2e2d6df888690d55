#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmoor::retroarch {

// Where RetroArch's command port is: the host the user named and its port.
struct Endpoint {
    std::string host = "127.0.0.1";
    std::uint16_t port = 55355;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// "127.0.0.1:55355", or "[::1]:55355" for a host with colons in it.
std::string toText(const Endpoint& endpoint);

// One datagram from the peer, or why none came.
struct Received {
    enum class Kind {
        Datagram,
        TimedOut,  // nothing within the time-out
        Refused,   // the host said nothing listens on the port
        Failed,    // the socket failed; `bytes` holds the system's reason
    };
    Kind kind = Kind::TimedOut;
    std::string bytes;
    // The datagram was larger than any reply can be and was cut: never parsed.
    bool truncated = false;
};

// Datagrams to and from one peer: all the client needs of a socket, so that
// tests put a scripted peer in its place.
class Channel {
public:
    virtual ~Channel() = default;
    // False, with the system's reason in `error`, when it could not be sent.
    virtual bool send(std::string_view datagram, std::string& error) = 0;
    // The next datagram of the peer, waiting at most `timeout`.
    virtual Received receive(std::chrono::milliseconds timeout) = 0;
    // Drops what already waits: a late reply to an earlier request must not
    // be taken for the reply to the next one.
    virtual void discardWaiting() = 0;
};

// The most a reply can hold: a UDP datagram's payload over IPv4.
inline constexpr std::size_t kLargestDatagram = 65507;

// A UDP socket connected to the endpoint: it sends there only, and the system
// hands it datagrams from that address and port only. The host is a numeric
// IPv4 or IPv6 address or localhost (127.0.0.1); names are not looked up.
// nullptr, with the reason in `error`, for any other host or when no socket
// can be made.
std::unique_ptr<Channel> openUdpChannel(const Endpoint& endpoint, std::string& error);

}  // namespace quillmoor::retroarch
