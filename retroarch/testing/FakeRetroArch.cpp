#include "retroarch/testing/FakeRetroArch.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace quillmoor::retroarch::testing {

namespace {

constexpr std::uint32_t kBus = 0x7E0000;

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

FakeRetroArch::FakeRetroArch() : memory(0x20000, 0) {}

std::size_t FakeRetroArch::writes() const
{
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                  [](const std::string& r) { return r.rfind("WRITE_CORE_", 0) == 0; }));
}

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
    const std::string echo = command + " " + hex(address);
    if (bus) {
        if (address < kBus || address >= kBus + memory.size()) return echo + " -1 no descriptor for address\n";
        address -= kBus;
    }
    if (command.rfind("READ", 0) == 0) {
        std::size_t count = 0;
        if (!(words >> count)) return std::nullopt;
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
    while (words >> byteText && address + written < memory.size()) {
        memory[address + written] = static_cast<std::uint8_t>(std::stoul(byteText, nullptr, 16));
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
    if (rewrite) reply = rewrite(request, reply);
    if (reply) replies_.push_back(*reply);
    return true;
}

Received FakeRetroArch::receive(std::chrono::milliseconds)
{
    if (replies_.empty()) return {};
    Received received{Received::Kind::Datagram, replies_.front()};
    replies_.pop_front();
    return received;
}

}  // namespace quillmoor::retroarch::testing
