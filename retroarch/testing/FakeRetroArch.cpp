/*
 * Plays RetroArch's command port over a plain byte vector, in two ways. Used directly as a
 * Channel, send works out the reply at once and queues it for receive. Behind a LoopbackPeer, a
 * thread takes datagrams from a real socket and passes them to the same answer method. Both ways
 * log the request first, and let beforeEach change the state and rewrite change the reply. The
 * server thread uses the fake without a lock, so stop() has to come before a test reads or changes
 * it.
 */
#include "retroarch/testing/FakeRetroArch.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace quillmoor::retroarch::testing {

namespace {

// Where the work memory starts on the console's bus: 7e1f2c there is offset 1f2c in memory.
constexpr std::uint32_t kBus = 0x7E0000;

// Lower case without prefix or leading zeros, so 0x1F2C gives "1f2c".
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

FakeRetroArch::FakeRetroArch() : memory(0x20000, 0) {}

// Goes by the command's start, so both write commands count, as do writes that were refused or not
// applied.
std::size_t FakeRetroArch::writes() const
{
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                  [](const std::string& r) { return r.rfind("WRITE_CORE_", 0) == 0; }));
}

// nullopt stands for silence, which is also the answer to an unknown command or an address that
// cannot be read.
std::optional<std::string> FakeRetroArch::answer(const std::string& request)
{
    std::istringstream words(request);
    std::string command;
    std::string addressText;
    words >> command;
    if (command == "GET_STATUS") return status;
    const bool ram = command == "READ_CORE_RAM" || command == "WRITE_CORE_RAM";
    const bool bus = command == "READ_CORE_MEMORY" || command == "WRITE_CORE_MEMORY";
    if ((!ram && !bus) || (ram && !hasCoreRam)) return std::nullopt;
    if (!(words >> addressText)) return std::nullopt;
    std::uint32_t address = 0;
    try {
        address = static_cast<std::uint32_t>(std::stoul(addressText, nullptr, 16));
    } catch (...) {
        return std::nullopt;
    }
    // Made before the bus base is taken off, because the reply must repeat the address as it was
    // asked.
    const std::string echo = command + " " + hex(address);
    if (bus) {
        // Tested before the subtraction, which would wrap round for an address below the base.
        if (address < kBus || address >= kBus + memory.size()) return echo + " -1 no descriptor for address\n";
        address -= kBus;
    }
    if (command.rfind("READ", 0) == 0) {
        std::size_t count = 0;
        if (!(words >> count)) return std::nullopt;
        // A read is given whole or not at all: one byte at 1ffff is served, two are refused.
        if (address + count > memory.size()) return echo + " -1\n";
        std::string reply = echo;
        char byte[4];
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(byte, sizeof byte, " %02X", memory[address + i]);
            reply += byte;
        }
        return reply + "\n";
    }
    std::size_t written = 0;
    std::string byteText;
    // A write is cut at the end of memory instead: four bytes at 1fffe store two and report 2. The
    // count goes up even when appliesWrites is false, so the reply claims a write that did not
    // happen.
    while (words >> byteText && address + written < memory.size()) {
        if (appliesWrites) memory[address + written] = static_cast<std::uint8_t>(std::stoul(byteText, nullptr, 16));
        ++written;
    }
    if (ram) return std::nullopt;
    return echo + " " + std::to_string(written) + "\n";
}

bool FakeRetroArch::send(std::string_view datagram, std::string&)
{
    const std::string request(datagram);
    requests.push_back(request);
    if (!answers) return true;
    if (beforeEach) beforeEach(request);
    std::optional<std::string> reply = answer(request);
    // Called for silent requests too, so a test can invent a reply as well as alter or drop one.
    if (rewrite) reply = rewrite(request, reply);
    if (reply) replies_.push_back(*reply);
    return true;
}

// Does not wait: replies are queued during send, so an empty queue is reported at once as a
// timeout.
Received FakeRetroArch::receive(std::chrono::milliseconds)
{
    if (replies_.empty()) return {};
    Received received{Received::Kind::Datagram, replies_.front()};
    replies_.pop_front();
    return received;
}

}  // namespace quillmoor::retroarch::testing

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace quillmoor::retroarch::testing {

// The port is left 0 for the system to choose, and getsockname reads the choice back. The thread
// starts last, when the socket and port are set.
LoopbackPeer::LoopbackPeer(FakeRetroArch& fake) : fake_(fake)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the loopback peer has no socket");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackPeer::~LoopbackPeer()
{
    // The thread must be joined before its socket is closed under it.
    stop();
    ::close(socket_);
}

// May be called twice: a thread already joined is passed over.
void LoopbackPeer::stop()
{
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

// Stops first, since assigning to a std::thread that still runs ends the program. Datagrams that
// came in meanwhile wait in the socket and are served now.
void LoopbackPeer::resume()
{
    stop();
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
}

void LoopbackPeer::serve()
{
    std::vector<char> buffer(70000);
    while (!stopping_) {
        pollfd wait{socket_, POLLIN, 0};
        // The short wait lets the loop notice stopping_ within about 20 ms.
        if (::poll(&wait, 1, 20) <= 0) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) continue;
        const std::string request(buffer.data(), static_cast<std::size_t>(got));
        fake_.requests.push_back(request);
        if (fake_.beforeEach) fake_.beforeEach(request);
        // Unlike send, the hooks run here even when answers is false; rewrite is then given
        // nullopt.
        std::optional<std::string> reply = fake_.answers ? fake_.answer(request) : std::nullopt;
        if (fake_.rewrite) reply = fake_.rewrite(request, reply);
        if (reply) {
            ::sendto(socket_, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
}

}  // namespace quillmoor::retroarch::testing
