#pragma once

#include <cstdint>
#include <string>

namespace quillmoor::storage {

// The game a running emulator has loaded, as it names it.
struct GameIdentity {
    std::string content;  // the game's name: its file name without the extension
    std::uint32_t crc32 = 0;
    std::string system;  // the core's name for its system: "super_nes", "bsnes-mercury"

    friend bool operator==(const GameIdentity&, const GameIdentity&) = default;
};

// A running game's work memory (WRAM, 128 KiB, bank $7E then $7F), read and
// written by its own addresses while the game runs. Every call asks the
// emulator anew; false, with the reason in `error`, when it cannot.
class GameMemory {
public:
    virtual ~GameMemory() = default;
    // Where the game runs, for messages: "retroarch:127.0.0.1:55355".
    virtual std::string where() const = 0;
    // The emulator, as a player names it: "RetroArch".
    virtual std::string emulator() const = 0;
    // The game loaded now, after the checks that it can be edited (loaded,
    // playing or paused, a SNES game whose work memory reads whole).
    virtual bool identify(GameIdentity& game, std::string& error) = 0;
    virtual bool read(std::uint32_t address, std::uint8_t* bytes, std::size_t count, std::string& error) = 0;
    // Each call's bytes reach the game together, between two of its frames.
    virtual bool write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count, std::string& error) = 0;
};

}  // namespace quillmoor::storage
