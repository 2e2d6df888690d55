// The bsnes quick state and its RLE: any bytes decode without a crash or a
// read past them; a decoded quick state encodes to one that decodes to the
// same body and preview; any data RLE-encodes to runs that decode to itself.
//
// Input: a mode byte, then the rest. Mode bit 0 clear: the rest is a quick
// state file. Set: the rest is data to RLE-encode.
#include "formats/BsnesQuickState.h"
#include "fuzz/FuzzInput.h"

using namespace quillmoor;
using namespace quillmoor::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const bool encodeFirst = input.flag();
    const Bytes rest = input.rest();
    if (encodeFirst) {
        const auto decoded = decodeRle(encodeRle(rest));
        const auto* bytes = std::get_if<Bytes>(&decoded);
        fuzzing::require(bytes != nullptr && *bytes == rest, "RLE-encoded data does not decode to itself");
        return 0;
    }
    const auto result = decodeBsnesQuickState(rest);
    const auto* content = std::get_if<BsnesQuickContent>(&result);
    if (!content) return 0;
    const auto encoded = encodeBsnesQuickState(content->body, content->preview);
    fuzzing::require(encoded.has_value(), "a decoded quick state does not encode");
    const auto again = decodeBsnesQuickState(*encoded);
    const auto* reread = std::get_if<BsnesQuickContent>(&again);
    fuzzing::require(reread != nullptr, "an encoded quick state does not decode");
    fuzzing::require(reread->body == content->body, "the body changed");
    fuzzing::require(reread->preview == content->preview, "the preview changed");
    return 0;
}
