/*
 * Peels a save state's containers from the outside in, noting each as a layer, until the bytes
 * left are core data whose WRAM can be located. The decoding loop keeps one view, `data`, which
 * lies in the caller's file until something is inflated and in `holder` from then on. Encoding
 * walks the noted layers backwards, wrapping the core data from the innermost container out. When
 * the outermost layer is rzip, two shortcuts reuse compressed chunks of the previous file, and
 * both fall back to the full encoding when their conditions do not hold.
 */
#include "formats/SaveStateCodec.h"

#include "formats/BsnesQuickState.h"
#include "formats/ByteOrder.h"
#include "formats/Gzip.h"
#include "formats/Limits.h"
#include "formats/Rzip.h"
#include "formats/SaveStateFormats.h"

#include <algorithm>
#include <optional>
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

// Compares only which kind of layer it is, not its fields, so a default RzipLayer{} matches an
// rzip layer of whatever chunk size.
bool hasLayerLike(const std::vector<Layer>& framing, const Layer& layer)
{
    return std::any_of(framing.begin(), framing.end(), [&](const Layer& l) { return l.index() == layer.index(); });
}

// What to call a file whose innermost data is none the editors read.
DecodeResult refuseInner(const std::vector<Layer>& framing)
{
    const bool retroArch = std::any_of(framing.begin(), framing.end(), isRetroArch);
    // Only a file from which no container was peeled is left unrecognised. Once one was, the
    // answer is a refusal that names what was found, with the bsnes quick state named ahead of
    // RetroArch.
    if (framing.empty()) return NotRecognised{};
    if (hasLayer<BsnesQuickLayer>(framing)) return Refused{"a bsnes quick state that holds no bsnes state"};
    if (retroArch) return Refused{"a RetroArch save state of another core's data"};
    return Refused{"a gzip-compressed file that holds no Snes9x snapshot"};
}

// Carries a decoder's failure over into the DecodeResult type. An empty result means the outcome
// holds its value, so callers may use std::get on it afterwards.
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
    // Tested before the core, so a Snes9x snapshot inside rzip is reported as RetroArch.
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
    // The last branch takes whatever is none of the four kinds named before it, so a new kind of
    // layer needs its own branch here.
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

bool Decoded::operator==(const Decoded& other) const
{
    // The core bytes are compared through their views and coreOffset is left out: equal core data
    // lying at different places in two buffers still counts as equal.
    return framing == other.framing && wramOffset == other.wramOffset && core == other.core &&
           snapshotVersion == other.snapshotVersion && coreDescription == other.coreDescription &&
           sameBytes(coreData(), other.coreData());
}

DecodeResult decodeSaveState(std::span<const std::uint8_t> file)
{
    std::vector<Layer> framing;
    Buffer holder;  // what the innermost compressed layer inflated to
    std::span<const std::uint8_t> data = file;
    // Where `data` starts in `holder`, once a compressed layer is peeled;
    // before that it lies in `file`.
    std::optional<std::size_t> inHolder;

    // Each kind at most once, so this ends after five containers.
    for (;;) {
        // A second container of a kind already peeled fails this test and its like below, so it
        // ends the loop and is judged as core data. This bounds how deep nested compression is
        // followed.
        if (looksLikeGzip(data) && !hasLayerLike(framing, GzipLayer{})) {
            auto result = decodeGzip(data);
            if (auto failed = failureOf(result)) return *failed;
            framing.emplace_back(GzipLayer{});
            // `data` may still view the old holder, so the holder is replaced only after decoding
            // has finished, and `data` is then pointed at the new contents. The other inflating
            // branches keep this order too.
            holder = std::move(std::get<Buffer>(result));
            inHolder = 0;
            data = holder;
        } else if (looksLikeRzip(data) && !hasLayerLike(framing, RzipLayer{})) {
            auto result = decodeRzip(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<RzipContent>(result);
            framing.emplace_back(RzipLayer{content.chunkSize});
            holder = std::move(content.data);
            inHolder = 0;
            data = holder;
        } else if (looksLikeRastate(data) && !hasLayerLike(framing, RastateLayer{})) {
            auto result = readRastateLayout(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& layout = std::get<RastateLayout>(result);
            framing.emplace_back(RastateLayer{std::move(layout.framing)});
            // RASTATE is not copied out; the view just narrows to its payload. If rzip inflated to
            // a RASTATE whose "MEM " block comes first, the payload starts after 8 + 8 bytes, so
            // the offset goes from 0 to 16.
            if (inHolder) *inHolder += layout.memOffset;
            data = data.subspan(layout.memOffset, layout.memLength);
        } else if (looksLikeBsnesQuickState(data) && !hasLayer<BsnesQuickLayer>(framing)) {
            auto result = decodeBsnesQuickState(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<BsnesQuickContent>(result);
            framing.emplace_back(BsnesQuickLayer{std::move(content.preview)});
            holder.assign(content.body);
            inHolder = 0;
            data = holder;
        } else if (looksLikeMesenState(data) && !hasLayer<MesenLayer>(framing)) {
            // Its records are the core's data: nothing is inside them.
            auto result = decodeMesenState(data);
            if (auto failed = failureOf(result)) return *failed;
            auto& content = std::get<MesenContent>(result);
            // Returns from inside the loop, past the core checks below. The body gets a buffer of
            // its own, so coreOffset stays 0 and coreSize is the whole buffer.
            Decoded decoded;
            framing.emplace_back(MesenLayer{std::move(content.framing)});
            decoded.framing = std::move(framing);
            decoded.buffer.assign(content.body);
            decoded.coreSize = decoded.buffer.size();
            decoded.wramOffset = content.wramOffset;
            decoded.core = CoreData::Mesen2;
            decoded.coreDescription = "records of format version " + std::to_string(content.formatVersion);
            return decoded;
        } else {
            break;
        }
    }

    Decoded decoded;
    if (looksLikeSnes9xStream(data)) {
        const auto layout = readSnes9xLayout(data);
        if (auto failed = failureOf(layout)) return *failed;
        // `core` is not set here because Snes9x is its default.
        decoded.wramOffset = std::get<Snes9xLayout>(layout).wramOffset;
        decoded.snapshotVersion = std::get<Snes9xLayout>(layout).version;
        decoded.coreDescription = "Snes9x snapshot version " + std::to_string(decoded.snapshotVersion);
    } else if (looksLikeBsnesState(data)) {
        const auto layout = locateBsnesWram(data);
        // Only a refusal is reworded to mention RetroArch; corrupt data goes through failureOf
        // with its own message.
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
    decoded.coreSize = data.size();
    // The inflated buffer is moved, not copied, and kept whole, including RASTATE's bytes around
    // the payload. encodeSaveStateEdited depends on that to compress the buffer as it lies.
    if (inHolder) {
        decoded.coreOffset = *inHolder;
        decoded.buffer = std::move(holder);
    } else {
        // Nothing was inflated, so `data` still views the caller's file. Only the core's bytes are
        // copied, without a RASTATE's other blocks, and coreOffset stays 0.
        decoded.buffer.assign(data);
    }
    return decoded;
}

namespace {

// `data` in one layer's container; `previous`, when given, lets an rzip
// layer keep the chunks it can.
struct RzipPrevious {
    // What the previous file's rzip layer inflated to, while `file` is that file still compressed.
    // Both are views and must outlive the encoding.
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> file;
};

std::optional<Bytes> encodeLayer(const Layer& layer, std::span<const std::uint8_t> data, const RzipPrevious* previous)
{
    return std::visit(
        [&](const auto& l) -> std::optional<Bytes> {
            using L = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<L, RastateLayer>) {
                return encodeRastate(l.framing, data);
            } else if constexpr (std::is_same_v<L, BsnesQuickLayer>) {
                return encodeBsnesQuickState(data, l.preview);
            } else if constexpr (std::is_same_v<L, MesenLayer>) {
                return encodeMesenState(l.framing, data);
            } else {
                // What a decoder would refuse to inflate is not written.
                if (data.size() > kMaxDecodedSize) return std::nullopt;
                if constexpr (std::is_same_v<L, GzipLayer>)
                    return encodeGzip(data);
                else if (previous != nullptr)
                    return encodeRzip(data, l.chunkSize, previous->data, previous->file);
                else
                    return encodeRzip(data, l.chunkSize);
            }
        },
        layer);
}

// The framing's layers from the innermost out to `outermost`, around the
// core data; nothing when there are none.
std::optional<Bytes> encodeLayers(const Decoded& decoded, std::size_t outermost, const RzipPrevious* previous)
{
    std::optional<Bytes> bytes;
    // The test comes before the decrement, so `i` runs from the last layer down to `outermost`
    // inclusive: two layers and an outermost of 0 give 1, then 0.
    for (std::size_t i = decoded.framing.size(); i-- > outermost;) {
        // The first turn wraps the core data, and later turns wrap what the turn before produced.
        const std::span<const std::uint8_t> data = bytes ? std::span<const std::uint8_t>(*bytes) : decoded.coreData();
        // The previous file is the outermost container as a whole, so its chunks can only stand in
        // for those of layer 0.
        auto next = encodeLayer(decoded.framing[i], data, i == 0 ? previous : nullptr);
        if (!next) return std::nullopt;
        // `data` views `bytes`, so the new layer is built apart and takes its place only once
        // finished.
        bytes = std::move(next);
    }
    return bytes;
}

}  // namespace

std::optional<Bytes> encodeSaveState(const Decoded& decoded)
{
    // encodeLayers gives nothing for an empty framing, which would look like a failure, so bare
    // core data is copied out here.
    if (decoded.framing.empty()) return Bytes(decoded.coreData().begin(), decoded.coreData().end());
    return encodeLayers(decoded, 0, nullptr);
}

std::optional<Bytes> encodeSaveState(const Decoded& decoded, const Decoded& previous,
                                     std::span<const std::uint8_t> previousFile)
{
    // The previous rzip layer's data is what `previous` inflated, when rzip
    // is its outermost and only compressed layer.
    const auto compressed = [](const Layer& layer) { return !std::holds_alternative<RastateLayer>(layer); };
    // Equal framing includes the rzip chunk size and RASTATE's other blocks. Another compressed
    // layer inside would have replaced the buffer with its own contents, and previous.buffer would
    // no longer be the rzip layer's data. The emptiness test must stay ahead of front() and
    // begin() + 1.
    const bool reusable = !decoded.framing.empty() && decoded.framing == previous.framing &&
                          std::holds_alternative<RzipLayer>(decoded.framing.front()) &&
                          std::none_of(decoded.framing.begin() + 1, decoded.framing.end(), compressed);
    if (!reusable) return encodeSaveState(decoded);
    const RzipPrevious rzip{previous.buffer, previousFile};
    // rzip straight around RASTATE: the buffer is RASTATE's encoding already
    // when only its payload was edited, and is compressed as it is.
    if (decoded.framing.size() == 2 && decoded.buffer.size() <= kMaxDecodedSize) {
        const auto& rastate = std::get<RastateLayer>(decoded.framing[1]);
        if (holdsRastate(rastate.framing, decoded.buffer, decoded.coreOffset, decoded.coreSize)) {
            return encodeRzip(decoded.buffer, std::get<RzipLayer>(decoded.framing[0]).chunkSize, rzip.data, rzip.file);
        }
    }
    // RASTATE layers are rebuilt first when there are any, and their output is then compared chunk
    // by chunk with the previous data.
    return encodeLayers(decoded, 0, &rzip);
}

std::optional<Bytes> encodeSaveStateEdited(const Decoded& decoded, std::span<const std::size_t> changed,
                                           std::span<const std::uint8_t> previousFile)
{
    // Where the buffer is the rzip layer's data as it is written: rzip
    // around the core data alone, or around RASTATE whose payload alone was
    // edited. Anything else is encoded whole.
    if (decoded.framing.empty() || !std::holds_alternative<RzipLayer>(decoded.framing.front()) ||
        decoded.buffer.size() > kMaxDecodedSize)
        return encodeSaveState(decoded);
    const auto chunkSize = std::get<RzipLayer>(decoded.framing.front()).chunkSize;
    // The offsets in `changed` count from the buffer's start, so the core data must be the whole
    // buffer for them to be offsets into rzip's data as well.
    const bool bare =
        decoded.framing.size() == 1 && decoded.coreOffset == 0 && decoded.coreSize == decoded.buffer.size();
    // holdsRastate confirms that the buffer still equals what encoding the layer would give. If
    // the framing's blocks were changed since decoding, it fails and the whole state is encoded
    // instead.
    const bool aroundRastate = decoded.framing.size() == 2 &&
                               std::holds_alternative<RastateLayer>(decoded.framing[1]) &&
                               holdsRastate(std::get<RastateLayer>(decoded.framing[1]).framing, decoded.buffer,
                                            decoded.coreOffset, decoded.coreSize);
    if (!bare && !aroundRastate) return encodeSaveState(decoded);
    // The buffer is compressed as it lies, with any RASTATE bytes around the payload, so the
    // offsets need no shifting.
    return encodeRzipEdited(decoded.buffer, chunkSize, changed, previousFile);
}

}  // namespace quillmoor::formats
