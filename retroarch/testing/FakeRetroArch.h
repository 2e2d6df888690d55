#pragma once

#include "retroarch/Channel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::retroarch::testing {

// A RetroArch in memory that answers as RetroArch 1.14 does (checked by hand
// against Debian's): GET_STATUS, READ_CORE_RAM / WRITE_CORE_RAM over the
// 128 KiB work memory (no reply to a write, "-1" past its end),
// READ_CORE_MEMORY / WRITE_CORE_MEMORY at $7E0000; an unknown command gets no
// reply. Tests change its answers to play a broken or hostile peer.
class FakeRetroArch final : public Channel {
public:
    FakeRetroArch();

    std::vector<std::uint8_t> memory;  // the work memory
    std::string status = "GET_STATUS PLAYING super_nes,Quillmoor,crc32=1a2b3c4d\n";
    bool hasCoreRam = true;     // false: READ_CORE_RAM and WRITE_CORE_RAM get no reply
    bool answers = true;        // false: nothing is ever answered
    bool appliesWrites = true;  // false: writes are answered but change nothing
    // Replaces the reply to a request (nullopt: none at all).
    std::function<std::optional<std::string>(const std::string& request, const std::optional<std::string>& reply)>
        rewrite;
    // Runs before each request is served: the game changing its memory.
    std::function<void(const std::string& request)> beforeEach;

    std::vector<std::string> requests;  // every datagram received, in order
    std::size_t writes() const;         // datagrams that wrote memory

    bool send(std::string_view datagram, std::string& error) override;
    Received receive(std::chrono::milliseconds timeout) override;
    void discardWaiting() override { replies_.clear(); }

    // The reply RetroArch gives to one datagram, or none.
    std::optional<std::string> answer(const std::string& request);

private:
    std::deque<std::string> replies_;
};

}  // namespace quillmoor::retroarch::testing

#include <atomic>
#include <mutex>
#include <thread>

namespace quillmoor::retroarch::testing {

// The fake on a UDP socket of 127.0.0.1, on a port the system picks: a peer
// the real client talks to over the network. Each datagram is answered on
// the server's thread; stop() before looking at the fake.
class LoopbackPeer {
public:
    explicit LoopbackPeer(FakeRetroArch& fake);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Stops answering (the port stays taken, silent) until resume().
    void stop();
    void resume();

private:
    void serve();

    FakeRetroArch& fake_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quillmoor::retroarch::testing
