#pragma once

#include "retroarch/Channel.h"
#include "retroarch/Replies.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillmoor::retroarch {

// How long a request waits for its reply. RetroArch answers between two
// frames (within about 10 ms while a game is paused).
inline constexpr std::chrono::milliseconds kReplyTimeout{1000};

// The most bytes one WRITE_CORE_RAM carries. RetroArch 1.14 ends itself on a
// command datagram of 2,048 bytes or more; this keeps each under 1,024.
inline constexpr std::size_t kMostBytesPerWrite = 320;
// The most bytes one read asks for: the reply (three characters a byte,
// 49 KB) stays within a datagram, and the whole work memory takes eight
// requests (RetroArch answers one every 10 ms or so while a game is paused).
inline constexpr std::size_t kMostBytesPerRead = 16384;

// The SNES work memory's first byte on the bus, for the *_CORE_MEMORY
// commands, which address the core's memory map.
inline constexpr std::uint32_t kWorkMemoryBusAddress = 0x7E0000;

class CommandFailure : public std::runtime_error {
public:
    enum class Kind {
        NoAnswer,  // nothing came back within the time-out
        BadReply,  // a reply that is not the one asked for
        Refused,   // RetroArch answered that it cannot
        Socket,    // the system could not send or receive
        // A write went out but its reading back failed: it may or may not
        // have arrived.
        Unconfirmed,
    };
    CommandFailure(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The words that tell a user how to let RetroArch answer, for the error of a
// RetroArch that does not.
std::string enableCommandPortHint(const Endpoint& endpoint);

// Requests to RetroArch's command port, one at a time, each waiting for its
// reply. The work memory is read and written by its own addresses (0 to
// 0x1FFFF) with READ_CORE_RAM and WRITE_CORE_RAM; a RetroArch that lacks
// those (it does not answer them) is asked with READ_CORE_MEMORY and
// WRITE_CORE_MEMORY at the work memory's bus address instead.
class CommandClient {
public:
    CommandClient(Channel& channel, Endpoint endpoint, std::chrono::milliseconds timeout = kReplyTimeout);

    const Endpoint& endpoint() const { return endpoint_; }

    Status status();
    // Throws a CommandFailure unless all `count` bytes came back.
    void read(std::uint32_t address, std::uint8_t* bytes, std::size_t count);
    // In datagrams of at most kMostBytesPerWrite bytes, each read back before
    // the next is sent (WRITE_CORE_RAM has no reply of its own); a CommandFailure
    // when one did not arrive.
    void write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count);

    // Which commands reach the work memory, once known.
    enum class Access { Unknown, CoreRam, CoreMemory };
    Access access() const { return access_; }

private:
    std::string request(const std::string& datagram, const char* what);
    void send(const std::string& datagram);
    void readChunk(std::uint32_t address, std::uint8_t* bytes, std::size_t count);
    [[noreturn]] void noAnswer(const char* what, bool refused) const;

    Channel& channel_;
    Endpoint endpoint_;
    std::chrono::milliseconds timeout_;
    Access access_ = Access::Unknown;
};

}  // namespace quillmoor::retroarch
