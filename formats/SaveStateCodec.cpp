#include "formats/SaveStateCodec.h"

#include "formats/ByteOrder.h"
#include "formats/Gzip.h"
#include "formats/Limits.h"
#include "formats/Rzip.h"

#include <algorithm>
#include <type_traits>

namespace quillmoor::formats {

namespace {

// bsnes serialises the cartridge's own memories around the work memory, so
// where WRAM lies depends on the cartridge and the core: recognised, never
// guessed at.
bool looksLikeBsnes(std::span<const std::uint8_t> data) { return startsWith(data, "BST1"); }

bool isRetroArch(const Layer& layer) { return !std::holds_alternative<GzipLayer>(layer); }

bool hasLayerLike(const std::vector<Layer>& framing, const Layer& layer)
{
    return std::any_of(framing.begin(), framing.end(), [&](const Layer& l) { return l.index() == layer.index(); });
}

// What to call a file whose innermost data is no Snes9x stream.
DecodeResult refuseInner(const std::vector<Layer>& framing, std::span<const std::uint8_t> inner)
{
    const bool retroArch = std::any_of(framing.begin(), framing.end(), isRetroArch);
    if (looksLikeBsnes(inner))
        return Refused{retroArch ? "a RetroArch save state of a bsnes core" : "a bsnes save state"};
    if (framing.empty()) return NotRecognised{};
    if (retroArch) return Refused{"a RetroArch save state of another core's data"};
    return Refused{"a gzip-compressed file that holds no Snes9x snapshot"};
}

template <class T>
std::optional<DecodeResult> failureOf(const Outcome<T>& outcome)
{
    if (const auto* refused = std::get_if<Refused>(&outcome)) return *refused;
    if (const auto* corrupt = std::get_if<Corrupt>(&outcome)) return *corrupt;
    return std::nullopt;
}

}  // namespace

std::string Decoded::emulator() const
{
    return std::any_of(framing.begin(), framing.end(), isRetroArch) ? "RetroArch" : "Snes9x";
}

bool Decoded::wasGzip() const
{
    return std::any_of(framing.begin(), framing.end(),
                       [](const Layer& layer) { return std::holds_alternative<GzipLayer>(layer); });
}

std::string Decoded::describe() const
{
    std::string text;
    for (const Layer& layer : framing) {
        text += std::holds_alternative<GzipLayer>(layer)   ? "gzip, "
                : std::holds_alternative<RzipLayer>(layer) ? "rzip, "
                                                           : "RASTATE, ";
    }
    return text + "Snes9x snapshot version " + std::to_string(snapshotVersion);
}

bool mayBeContainer(std::span<const std::uint8_t> prefix)
{
    return looksLikeGzip(prefix) || looksLikeRzip(prefix) || looksLikeRastate(prefix) ||
           looksLikeSnes9xStream(prefix) || looksLikeBsnes(prefix);
}

DecodeResult decodeSaveState(std::span<const std::uint8_t> file)
{
    std::vector<Layer> framing;
    Bytes holder;  // the innermost data decoded so far, once a layer is peeled
    std::span<const std::uint8_t> data = file;

    // Each kind at most once, so this ends after three containers.
    for (;;) {
        if (looksLikeGzip(data) && !hasLayerLike(framing, GzipLayer{})) {
            auto result = decodeGzip(data);
            if (auto failed = failureOf(result)) return *failed;
            framing.emplace_back(GzipLayer{});
            holder = std::move(std::get<Bytes>(result));
        } else if (looksLikeRzip(data) && !hasLayerLike(framing, RzipLayer{})) {
            auto result = decodeRzip(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<RzipContent>(result);
            framing.emplace_back(RzipLayer{content.chunkSize});
            holder = std::move(content.data);
        } else if (looksLikeRastate(data) && !hasLayerLike(framing, RastateLayer{})) {
            auto result = decodeRastate(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<RastateContent>(result);
            framing.emplace_back(RastateLayer{std::move(content.framing)});
            holder = std::move(content.mem);
        } else {
            break;
        }
        data = holder;
    }

    if (!looksLikeSnes9xStream(data)) return refuseInner(framing, data);
    const auto layout = readSnes9xLayout(data);
    if (auto failed = failureOf(layout)) return *failed;

    Decoded decoded;
    decoded.framing = std::move(framing);
    decoded.coreData = decoded.framing.empty() ? Bytes(file.begin(), file.end()) : std::move(holder);
    decoded.wramOffset = std::get<Snes9xLayout>(layout).wramOffset;
    decoded.snapshotVersion = std::get<Snes9xLayout>(layout).version;
    return decoded;
}

std::optional<Bytes> encodeSaveState(const Decoded& decoded)
{
    std::optional<Bytes> bytes = decoded.coreData;
    for (auto layer = decoded.framing.rbegin(); layer != decoded.framing.rend() && bytes; ++layer) {
        bytes = std::visit(
            [&](const auto& l) -> std::optional<Bytes> {
                using L = std::decay_t<decltype(l)>;
                if constexpr (std::is_same_v<L, RastateLayer>) {
                    return encodeRastate(l.framing, *bytes);
                } else {
                    // What a decoder would refuse to inflate is not written.
                    if (bytes->size() > kMaxDecodedSize) return std::nullopt;
                    if constexpr (std::is_same_v<L, GzipLayer>)
                        return encodeGzip(*bytes);
                    else
                        return encodeRzip(*bytes, l.chunkSize);
                }
            },
            *layer);
    }
    return bytes;
}

}  // namespace quillmoor::formats
