#pragma once

// RetroArch's replies on its command port, read strictly: a reply is taken
// only when it is exactly what the request asks for (its command and address
// echoed, the byte count asked, every byte two hex digits); anything else is
// an error, never a guess.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmoor::retroarch {

// GET_STATUS: "GET_STATUS PLAYING <system>,<content>,crc32=<hex>" (or PAUSED),
// "GET_STATUS CONTENTLESS" with nothing loaded.
struct Status {
    enum class State { Contentless, Playing, Paused, Other };
    State state = State::Contentless;
    std::string stateWord;  // as RetroArch gave it: "PLAYING"
    std::string system;     // the core's system or library name: "super_nes", "bsnes-mercury"
    std::string content;    // the game's name: its file name without the extension
    std::optional<std::uint32_t> crc32;
};

// Why a reply was not taken.
struct ReplyError {
    enum class Kind {
        Malformed,  // not the reply asked for: garbage, short, long, another address
        Refused,    // RetroArch answered that it cannot ("-1" and its reason)
    };
    Kind kind;
    std::string detail;
};

std::variant<Status, ReplyError> parseStatus(std::string_view reply);

// The request and its reply for `count` bytes from `address`:
// "READ_CORE_RAM 1f2c 4" answered "READ_CORE_RAM 1f2c 0A 00 FF 12".
// `command` is READ_CORE_RAM or READ_CORE_MEMORY.
std::string readRequest(std::string_view command, std::uint32_t address, std::size_t count);
std::variant<std::vector<std::uint8_t>, ReplyError> parseRead(std::string_view reply, std::string_view command,
                                                              std::uint32_t address, std::size_t count);

// "WRITE_CORE_RAM 1f2c 0A 00" (RetroArch sends no reply) or WRITE_CORE_MEMORY,
// answered "WRITE_CORE_MEMORY 7e1f2c 2".
std::string writeRequest(std::string_view command, std::uint32_t address, const std::uint8_t* bytes, std::size_t count);
std::optional<ReplyError> parseWriteMemory(std::string_view reply, std::uint32_t address, std::size_t count);

}  // namespace quillmoor::retroarch
