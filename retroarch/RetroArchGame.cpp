/*
 * Turns a "retroarch:" place into an endpoint and serves the running game's memory through a
 * CommandClient. parsePlace yields the Endpoint for which connect opens a UDP channel, and the
 * RetroArchGame owns that channel while its client talks through it. The client reports trouble by
 * throwing CommandFailure; identify, read and write catch it and give false with a message that
 * begins with the place's name. identify also decides whether the game is one the tool can work
 * on, and remembers a memory check that passed.
 */
#include "retroarch/RetroArchGame.h"

#include "storage/WorkMemory.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillmoor::retroarch {

namespace {

constexpr std::string_view kPrefix = "retroarch:";

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace

std::optional<Endpoint> parsePlace(std::string_view text, std::string& error)
{
    // An empty error beside nullopt is how a caller tells some other kind of place from a bad
    // RetroArch one, so an old message must not stay.
    error.clear();
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    std::string_view rest = text.substr(kPrefix.size());
    if (rest.empty()) return Endpoint{};
    const auto bad = [&](const std::string& why) {
        error = std::string(text) + ": " + why + " (give retroarch: or retroarch:HOST:PORT)";
        return std::nullopt;
    };
    std::string_view host;
    std::string_view port;
    // In "[::1]:55355" the bracket closes at index 4 and the colon stands at 5, so the host is
    // "::1" and the port starts at 6. "[::1]" alone ends at the bracket and is refused.
    if (rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return bad("not a host and port");
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        // Split at the last colon: "::1:55355" leaves the host "::1", whose own colons then show
        // that the brackets are absent.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos) return bad("no port");
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) return bad("an IPv6 address goes in brackets");
    }
    if (host.empty()) return bad("no host");
    // A colon can only get this far from the bracketed form; the other branch has already refused
    // it.
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '_')) return bad("not a host name");
    }
    // Five digits at most keep std::stoi from overflowing: the largest it can see is 99999, which
    // the range check below refuses.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return bad("not a port number");
    const int number = std::stoi(std::string(port));
    // Checked before the cast to 16 bits, where 65536 would become 0.
    if (number < 1 || number > 65535) return bad("not a port number");
    return Endpoint{std::string(host), static_cast<std::uint16_t>(number)};
}

std::string placeName(const Endpoint& endpoint) { return std::string(kPrefix) + toText(endpoint); }

bool isSuperNintendo(std::string_view system)
{
    // Compared in lower case and by the start of the name, so "Snes9x" matches snes9x and
    // "bsnes-mercury" matches bsnes.
    const std::string name = lower(system);
    if (name == "super_nes") return true;
    // The SNES cores Debian and RetroArch ship, by their own names.
    constexpr std::array<std::string_view, 4> kCores{"snes9x", "bsnes", "mesen-s", "higan"};
    return std::any_of(kCores.begin(), kCores.end(), [&](std::string_view core) { return name.rfind(core, 0) == 0; });
}

// The channel must not be null. channel_ is declared before client_, so it exists when the client
// takes its reference and outlives the client on destruction; keep that order.
RetroArchGame::RetroArchGame(std::unique_ptr<Channel> channel, const Endpoint& endpoint,
                             std::chrono::milliseconds timeout)
    : channel_(std::move(channel)), client_(*channel_, endpoint, timeout)
{
}

std::unique_ptr<RetroArchGame> RetroArchGame::connect(const Endpoint& endpoint, std::string& error,
                                                      std::chrono::milliseconds timeout)
{
    auto channel = openUdpChannel(endpoint, error);
    if (!channel) {
        error = placeName(endpoint) + ": " + error;
        return nullptr;
    }
    return std::make_unique<RetroArchGame>(std::move(channel), endpoint, timeout);
}

// Fills game only once every check has passed; on false it is left as it was.
bool RetroArchGame::identify(storage::GameIdentity& game, std::string& error)
{
    const std::string where = this->where();
    try {
        const Status status = client_.status();
        switch (status.state) {
        case Status::State::Contentless:
            error = where + ": RetroArch has no game loaded; load the game, then try again";
            return false;
        case Status::State::Other:
            error = where + ": the game is not playing or paused in RetroArch (" + status.stateWord + ")";
            return false;
        case Status::State::Playing:
        case Status::State::Paused: break;
        }
        if (!isSuperNintendo(status.system)) {
            error = where + ": RetroArch runs " + status.system + ", not a Super Nintendo game";
            return false;
        }
        // Asked until it passes once, then not again for this object, so later calls send only the
        // status request.
        if (!memoryChecked_) {
            // The work memory's last byte: a core that gives less than the
            // SNES's 128 KiB is not one the fields can be found in.
            std::uint8_t last = 0;
            try {
                client_.read(storage::kWorkMemorySize - 1, &last, 1);
            } catch (const CommandFailure& failure) {
                // Only a refusal speaks about the core's memory. Other failures, such as a
                // malformed reply, go on to the outer handler and are told as they are.
                if (failure.kind() != CommandFailure::Kind::Refused) throw;
                error = where + ": the core does not give the 128 KiB work memory of a Super Nintendo game (" +
                        failure.what() + ")";
                return false;
            }
            memoryChecked_ = true;
        }
        // A status without a checksum gives 0 here, so 0 means unknown.
        game = {status.content, status.crc32.value_or(0), status.system};
        return true;
    } catch (const CommandFailure& failure) {
        error = where + ": " + failure.what();
        return false;
    }
}

bool RetroArchGame::read(std::uint32_t address, std::uint8_t* bytes, std::size_t count, std::string& error)
{
    try {
        client_.read(address, bytes, count);
        return true;
    } catch (const CommandFailure& failure) {
        error = where() + ": " + failure.what();
        return false;
    }
}

// True does not prove that the bytes were stored: a write without confirmation counts as done
// here, and the caller has to read back.
bool RetroArchGame::write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count, std::string& error)
{
    try {
        client_.write(address, bytes, count);
        return true;
    } catch (const CommandFailure& failure) {
        // Sent, perhaps arrived: the read-back after the last write tells,
        // and the bytes are then put back as for any write that went wrong.
        if (failure.kind() == CommandFailure::Kind::Unconfirmed) return true;
        error = where() + ": " + failure.what();
        return false;
    }
}

}  // namespace quillmoor::retroarch
