// Name bytes to text and back: decoding never fails, every character it
// shows encodes to a code that shows it again, and what a name field lets
// through survives the round trip.
#include "character/NameCodec.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillmoor::character;
    std::array<std::uint8_t, 8> codes{};
    for (std::size_t i = 0; i < codes.size() && i < size; ++i) codes[i] = data[i];

    const std::string name = decodeName(codes);
    check(name.size() <= codes.size(), "a decoded name is longer than its bytes");
    for (int position = 1; position <= static_cast<int>(name.size()); ++position) {
        const auto code = encodeNameCharacter(name, position);
        check(code.has_value(), "a shown character does not encode");
        check(decodeNameByte(*code) == name.substr(static_cast<std::size_t>(position - 1), 1),
              "a shown character does not read back as itself");
    }
    check(!encodeNameCharacter(name, static_cast<int>(name.size()) + 1).has_value(),
          "encoding past the end of a name succeeded");

    // Arbitrary text: whatever passes the name key rule must round-trip.
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t typed = data[i];
        if (!isNameCharacter(typed)) continue;
        const std::string one(1, static_cast<char>(typed));
        const auto code = encodeNameCharacter(one, 1);
        check(code && decodeNameByte(*code) == one, "a typeable character does not round-trip");
    }
    return 0;
}
