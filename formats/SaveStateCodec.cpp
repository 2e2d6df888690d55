#include "formats/SaveStateCodec.h"

#include "formats/BsnesQuickState.h"
#include "formats/ByteOrder.h"
#include "formats/Gzip.h"
#include "formats/Limits.h"
#include "formats/Rzip.h"
#include "formats/SaveStateFormats.h"

#include <algorithm>
#include <type_traits>

namespace quillmoor::formats {

namespace {

bool isRetroArch(const Layer& layer)
{
    return std::holds_alternative<RzipLayer>(layer) || std::holds_alternative<RastateLayer>(layer);
}

template <class L>
bool hasLayer(const std::vector<Layer>& framing)
{
    return std::any_of(framing.begin(), framing.end(), [](const Layer& l) { return std::holds_alternative<L>(l); });
}

bool hasLayerLike(const std::vector<Layer>& framing, const Layer& layer)
{
    return std::any_of(framing.begin(), framing.end(), [&](const Layer& l) { return l.index() == layer.index(); });
}

// What to call a file whose innermost data is no Snes9x stream.
DecodeResult refuseInner(const std::vector<Layer>& framing)
{
    const bool retroArch = std::any_of(framing.begin(), framing.end(), isRetroArch);
    if (framing.empty()) return NotRecognised{};
    if (hasLayer<BsnesQuickLayer>(framing)) return Refused{"a bsnes quick state that holds no bsnes state"};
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
    if (std::any_of(framing.begin(), framing.end(), isRetroArch)) return "RetroArch";
    switch (core) {
    case CoreData::Snes9x: return "Snes9x";
    case CoreData::Bsnes: return "bsnes";
    case CoreData::BsnesMercury: return "bsnes-mercury";
    case CoreData::Mesen2: return "Mesen2";
    }
    return {};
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
        text += std::holds_alternative<GzipLayer>(layer)         ? "gzip, "
                : std::holds_alternative<RzipLayer>(layer)       ? "rzip, "
                : std::holds_alternative<RastateLayer>(layer)    ? "RASTATE, "
                : std::holds_alternative<BsnesQuickLayer>(layer) ? "bsnes quick state, "
                                                                 : "Mesen2 save state, ";
    }
    return text + coreDescription;
}

bool mayBeContainer(std::span<const std::uint8_t> prefix) { return startsLikeEmulatorContainer(prefix); }

DecodeResult decodeSaveState(std::span<const std::uint8_t> file)
{
    std::vector<Layer> framing;
    Bytes holder;  // the innermost data decoded so far, once a layer is peeled
    std::span<const std::uint8_t> data = file;

    // Each kind at most once, so this ends after five containers.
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
        } else if (looksLikeBsnesQuickState(data) && !hasLayer<BsnesQuickLayer>(framing)) {
            auto result = decodeBsnesQuickState(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<BsnesQuickContent>(result);
            framing.emplace_back(BsnesQuickLayer{std::move(content.preview)});
            holder = std::move(content.body);
        } else if (looksLikeMesenState(data) && !hasLayer<MesenLayer>(framing)) {
            // Its records are the core's data: nothing is inside them.
            auto result = decodeMesenState(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<MesenContent>(result);
            Decoded decoded;
            framing.emplace_back(MesenLayer{std::move(content.framing)});
            decoded.framing = std::move(framing);
            decoded.coreData = std::move(content.body);
            decoded.wramOffset = content.wramOffset;
            decoded.core = CoreData::Mesen2;
            decoded.coreDescription = "records of format version " + std::to_string(content.formatVersion);
            return decoded;
        } else {
            break;
        }
        data = holder;
    }

    Decoded decoded;
    if (looksLikeSnes9xStream(data)) {
        const auto layout = readSnes9xLayout(data);
        if (auto failed = failureOf(layout)) return *failed;
        decoded.wramOffset = std::get<Snes9xLayout>(layout).wramOffset;
        decoded.snapshotVersion = std::get<Snes9xLayout>(layout).version;
        decoded.coreDescription = "Snes9x snapshot version " + std::to_string(decoded.snapshotVersion);
    } else if (looksLikeBsnesState(data)) {
        const auto layout = locateBsnesWram(data);
        if (const auto* refused = std::get_if<Refused>(&layout);
            refused && std::any_of(framing.begin(), framing.end(), isRetroArch)) {
            return Refused{"a RetroArch save state holding " + refused->what};
        }
        if (auto failed = failureOf(layout)) return *failed;
        const auto& found = std::get<BsnesLayout>(layout);
        decoded.wramOffset = found.wramOffset;
        decoded.core = found.family == BsnesFamily::Mercury ? CoreData::BsnesMercury : CoreData::Bsnes;
        decoded.coreDescription = describeBsnes(found);
    } else {
        return refuseInner(framing);
    }
    decoded.framing = std::move(framing);
    decoded.coreData = decoded.framing.empty() ? Bytes(file.begin(), file.end()) : std::move(holder);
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
                } else if constexpr (std::is_same_v<L, BsnesQuickLayer>) {
                    return encodeBsnesQuickState(*bytes, l.preview);
                } else if constexpr (std::is_same_v<L, MesenLayer>) {
                    return encodeMesenState(l.framing, *bytes);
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
