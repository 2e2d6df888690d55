// RetroArch's replies as a hostile peer may send them: any bytes parse
// without a crash or a read past them, and a reply that is taken is exactly
// the one asked for, its bytes the ones it spells.
#include "fuzz/FuzzInput.h"
#include "retroarch/Replies.h"

#include <cctype>
#include <string>

using namespace quillmoor;
using namespace quillmoor::retroarch;

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const bool memoryMap = input.flag();
    const std::uint32_t address = input.u32() & 0xFFFFFF;
    const std::size_t count = input.below(64);
    const auto restBytes = input.rest();
    const std::string reply(restBytes.begin(), restBytes.end());
    const std::string command = memoryMap ? "READ_CORE_MEMORY" : "READ_CORE_RAM";

    const auto read = parseRead(reply, command, address, count);
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&read)) {
        fuzzing::require(bytes->size() == count, "a reply taken with another count of bytes");
        std::string spelled = writeRequest(command, address, bytes->data(), bytes->size());
        std::string given = reply;
        if (!given.empty() && given.back() == '\n') given.pop_back();
        // The address may come with leading zeros of up to eight digits.
        const auto prefix = command.size() + 1;
        const auto givenSpace = given.find(' ', prefix);
        const auto spelledSpace = spelled.find(' ', prefix);
        const std::string givenBytes = givenSpace == std::string::npos ? "" : given.substr(givenSpace);
        const std::string spelledBytes = spelledSpace == std::string::npos ? "" : spelled.substr(spelledSpace);
        fuzzing::require(sameIgnoringCase(givenBytes, spelledBytes), "a reply taken that spells other bytes");
        fuzzing::require(given.compare(0, prefix, spelled, 0, prefix) == 0, "a reply taken for another command");
    }
    const auto status = parseStatus(reply);
    if (const auto* game = std::get_if<Status>(&status)) {
        fuzzing::require(reply.rfind("GET_STATUS ", 0) == 0, "a status taken from another reply");
        fuzzing::require(game->state != Status::State::Playing || game->crc32.has_value(),
                         "a playing game without its CRC");
    }
    (void)parseWriteMemory(reply, address, count);
    return 0;
}
