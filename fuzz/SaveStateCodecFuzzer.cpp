// The whole decoding of a save state, the Snes9x block walk included: any
// bytes get an answer without a crash or a read past them; a decoded state
// encodes to a file that decodes the same (decode(encode(decode(x))) equals
// decode(x)), and a changed WRAM byte is the only change after a round trip.
//
// Input: a mode byte, a WRAM offset (4 bytes), then the rest. Mode bit 0
// clear: the rest is the file. Set: the rest follows a snapshot header and a
// RAM block of zeros, so that short inputs reach the blocks after WRAM.
#include "formats/SaveStateCodec.h"
#include "fuzz/FuzzInput.h"

#include <string_view>

using namespace quillmoor;
using namespace quillmoor::formats;

namespace {

Bytes afterWram(const Bytes& rest)
{
    constexpr std::string_view kHeader = "#!s9xsnp:0012\nRAM:131072:";
    Bytes file(kHeader.begin(), kHeader.end());
    file.resize(file.size() + kWramSize, 0);
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const bool prefixed = input.flag();
    const std::size_t offset = input.u32() % kWramSize;
    const Bytes rest = input.rest();
    const Bytes file = prefixed ? afterWram(rest) : rest;

    const DecodeResult result = decodeSaveState(file);
    const auto* decoded = std::get_if<Decoded>(&result);
    if (!decoded) return 0;
    fuzzing::require(decoded->wramOffset + kWramSize <= decoded->coreData().size(), "WRAM lies past the core data");

    const auto encoded = encodeSaveState(*decoded);
    fuzzing::require(encoded.has_value(), "a decoded state does not encode");
    fuzzing::require(decodeSaveState(*encoded) == result, "decode(encode(decode(x))) differs from decode(x)");

    Decoded changed = *decoded;
    changed.wram()[offset] ^= 0x5A;
    const auto written = encodeSaveState(changed);
    fuzzing::require(written.has_value(), "a changed state does not encode");
    fuzzing::require(decodeSaveState(*written) == DecodeResult{changed}, "the changed state reads back otherwise");
    return 0;
}
