// The gzip codec: any bytes decode without a crash or a read past them, and
// whatever decodes encodes to a member that decodes to the same data. The
// first byte's low bit chooses: the rest as a gzip file, or the rest as data
// to encode first.
#include "formats/Gzip.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>

using namespace quillmoor;
using namespace quillmoor::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const bool encodeFirst = input.flag();
    const Bytes rest = input.rest();

    if (encodeFirst) {
        const auto encoded = encodeGzip(rest);
        fuzzing::require(encoded.has_value(), "small data does not encode");
        const auto result = decodeGzip(*encoded);
        fuzzing::require(std::holds_alternative<Buffer>(result), "an encoded member does not decode");
        fuzzing::require(sameBytes(std::get<Buffer>(result), rest), "an encoded member decodes to other data");
        return 0;
    }
    const auto result = decodeGzip(rest);
    if (!std::holds_alternative<Buffer>(result)) return 0;
    const auto encoded = encodeGzip(std::get<Buffer>(result));
    fuzzing::require(encoded.has_value(), "decoded data does not encode");
    fuzzing::require(decodeGzip(*encoded) == result, "decode(encode(decode(x))) differs from decode(x)");
    return 0;
}
