// Mesen2's save state: any bytes decode without a crash or a read past them;
// a decoded state encodes to one that decodes to the same header, frame,
// records and work memory place.
#include "formats/MesenState.h"
#include "formats/Snes9xStream.h"
#include "fuzz/FuzzInput.h"

using namespace quillmoor;
using namespace quillmoor::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto result = decodeMesenState(file);
    const auto* content = std::get_if<MesenContent>(&result);
    if (!content) return 0;
    fuzzing::require(content->wramOffset + kWramSize <= content->body.size(), "WRAM lies past the records");
    const auto encoded = encodeMesenState(content->framing, content->body);
    fuzzing::require(encoded.has_value(), "a decoded state does not encode");
    const auto again = decodeMesenState(*encoded);
    const auto* reread = std::get_if<MesenContent>(&again);
    fuzzing::require(reread != nullptr, "an encoded state does not decode");
    fuzzing::require(reread->framing == content->framing, "the header or frame changed");
    fuzzing::require(reread->body == content->body, "the records changed");
    fuzzing::require(reread->wramOffset == content->wramOffset, "the work memory moved");
    return 0;
}
