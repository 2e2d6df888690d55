#pragma once

#include "retroarch/Channel.h"
#include "retroarch/CommandClient.h"
#include "storage/GameMemory.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::retroarch {

// "retroarch:" (this machine, port 55355) or "retroarch:HOST:PORT" (an IPv6
// address in brackets: "retroarch:[::1]:55355"). nullopt for anything that
// does not begin with "retroarch:"; for a place that does but is not one,
// nullopt with the reason in `error`.
std::optional<Endpoint> parsePlace(std::string_view text, std::string& error);
// The place's name as every message and backup record gives it:
// "retroarch:127.0.0.1:55355".
std::string placeName(const Endpoint& endpoint);

// Whether a core's system name (GET_STATUS) is the Super Nintendo's: RetroArch
// gives "super_nes" from the core's information file and, without one, the
// core's own name ("bsnes-mercury", "Snes9x").
bool isSuperNintendo(std::string_view system);

// The game running in RetroArch, through its command port.
class RetroArchGame final : public storage::GameMemory {
public:
    RetroArchGame(std::unique_ptr<Channel> channel, const Endpoint& endpoint,
                  std::chrono::milliseconds timeout = kReplyTimeout);
    // Over a UDP socket to the endpoint; nullptr with the reason in `error`.
    static std::unique_ptr<RetroArchGame> connect(const Endpoint& endpoint, std::string& error,
                                                  std::chrono::milliseconds timeout = kReplyTimeout);

    std::string where() const override { return placeName(client_.endpoint()); }
    std::string emulator() const override { return "RetroArch"; }
    bool identify(storage::GameIdentity& game, std::string& error) override;
    bool read(std::uint32_t address, std::uint8_t* bytes, std::size_t count, std::string& error) override;
    bool write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count, std::string& error) override;

    CommandClient& client() { return client_; }

private:
    std::unique_ptr<Channel> channel_;
    CommandClient client_;
    bool memoryChecked_ = false;
};

}  // namespace quillmoor::retroarch
