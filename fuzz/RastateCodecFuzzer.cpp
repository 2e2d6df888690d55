// The RASTATE codec: any bytes decode without a crash or a read past them,
// and whatever decodes encodes to a file that decodes to the same core data
// and the same other blocks, byte for byte.
#include "formats/Rastate.h"
#include "fuzz/FuzzInput.h"

using namespace quillmoor;
using namespace quillmoor::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto result = decodeRastate(file);
    const auto* content = std::get_if<RastateContent>(&result);
    if (!content) return 0;
    const auto encoded = encodeRastate(content->framing, content->mem);
    fuzzing::require(encoded.has_value(), "decoded data does not encode");
    const auto again = decodeRastate(*encoded);
    const auto* reread = std::get_if<RastateContent>(&again);
    fuzzing::require(reread != nullptr, "an encoded file does not decode");
    fuzzing::require(reread->mem == content->mem, "the core data changed");
    fuzzing::require(reread->framing == content->framing, "another block changed");
    return 0;
}
