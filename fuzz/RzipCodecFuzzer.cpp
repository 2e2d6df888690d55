// The rzip codec: any bytes decode without a crash or a read past them or an
// allocation beyond the caps, and whatever decodes encodes, with its chunk
// size, to a file that decodes the same. The first byte's low bit chooses:
// the rest as an rzip file, or a chunk size (2 bytes) and data to encode.
#include "formats/Rzip.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>

using namespace quillmoor;
using namespace quillmoor::formats;

namespace {

bool same(const Outcome<RzipContent>& a, const Outcome<RzipContent>& b)
{
    const auto* x = std::get_if<RzipContent>(&a);
    const auto* y = std::get_if<RzipContent>(&b);
    return x && y && x->chunkSize == y->chunkSize && x->data == y->data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    if (input.flag()) {
        const std::uint32_t chunkSize = input.u16() + 1u;
        const Bytes rest = input.rest();
        const auto encoded = encodeRzip(rest, chunkSize);
        fuzzing::require(encoded.has_value() == !rest.empty(), "only empty data has no rzip form");
        if (!encoded) return 0;
        const auto result = decodeRzip(*encoded);
        fuzzing::require(same(result, RzipContent{chunkSize, Buffer(rest)}), "an encoded file decodes to other data");
        return 0;
    }
    const auto result = decodeRzip(input.rest());
    const auto* content = std::get_if<RzipContent>(&result);
    if (!content) return 0;
    const auto encoded = encodeRzip(content->data, content->chunkSize);
    fuzzing::require(encoded.has_value(), "decoded data does not encode");
    fuzzing::require(same(decodeRzip(*encoded), result), "decode(encode(decode(x))) differs from decode(x)");
    return 0;
}
