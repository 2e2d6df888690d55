#pragma once

// The emulators' save-state containers, recognised by their content and
// peeled outside in down to the core's data (a Snes9x snapshot stream, a
// bsnes serialized state, Mesen2's records), whose work memory (WRAM) the
// editors own; and the same containers put back around changed data. Bytes
// in memory only: reading and writing files is the caller's job.

#include "formats/BsnesState.h"
#include "formats/Buffer.h"
#include "formats/MesenState.h"
#include "formats/Outcome.h"
#include "formats/Rastate.h"
#include "formats/Snes9xStream.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quillmoor::formats {

struct GzipLayer {
    bool operator==(const GzipLayer&) const = default;
};
struct RzipLayer {
    std::uint32_t chunkSize = 0;
    bool operator==(const RzipLayer&) const = default;
};
struct RastateLayer {
    RastateFraming framing;
    bool operator==(const RastateLayer&) const = default;
};
// The standalone bsnes program's quick state around a bsnes state.
struct BsnesQuickLayer {
    Bytes preview;
    bool operator==(const BsnesQuickLayer&) const = default;
};
// Mesen2's header and compressed body around its records.
struct MesenLayer {
    MesenFraming framing;
    bool operator==(const MesenLayer&) const = default;
};
using Layer = std::variant<GzipLayer, RzipLayer, RastateLayer, BsnesQuickLayer, MesenLayer>;

// Whose data the innermost layer holds.
enum class CoreData { Snes9x, Bsnes, BsnesMercury, Mesen2 };

// A save state the editors can edit.
struct Decoded {
    // The containers around the core data, outside in; empty for a bare
    // snapshot stream.
    std::vector<Layer> framing;
    // What the innermost compressed container inflated to (a copy of the
    // file when nothing was inflated). The core's data (a Snes9x snapshot
    // stream, a bsnes state, Mesen2's records) lies in it from `coreOffset`,
    // `coreSize` bytes long: RASTATE's "MEM " block is read where it lies,
    // and the rest is what `framing` holds.
    Buffer buffer;
    std::size_t coreOffset = 0;
    std::size_t coreSize = 0;
    // Where WRAM's kWramSize bytes start in the core data.
    std::size_t wramOffset = 0;
    CoreData core = CoreData::Snes9x;
    int snapshotVersion = 0;
    // The core data's own kind and version, for a report ("Snes9x snapshot
    // version 12", "bsnes-mercury Accuracy state version 27").
    std::string coreDescription;

    // The emulator to name beside the file: "RetroArch" when a RetroArch
    // container is around the data, otherwise the one whose data or
    // container it is ("Snes9x", "bsnes", "bsnes-mercury", "Mesen2"). A bare
    // Snes9x stream cannot tell the front end that wrote it; the data is
    // Snes9x's either way.
    std::string emulator() const;
    bool wasGzip() const;
    // The containers outside in, for a report: "rzip, RASTATE, Snes9x
    // snapshot version 12".
    std::string describe() const;

    // The same framing, core data and places in it.
    bool operator==(const Decoded& other) const;

    // The core's data.
    std::span<std::uint8_t> coreData() { return std::span<std::uint8_t>(buffer).subspan(coreOffset, coreSize); }
    std::span<const std::uint8_t> coreData() const
    {
        return std::span<const std::uint8_t>(buffer).subspan(coreOffset, coreSize);
    }
    std::span<std::uint8_t> wram() { return coreData().subspan(wramOffset, kWramSize); }
    std::span<const std::uint8_t> wram() const { return coreData().subspan(wramOffset, kWramSize); }
};

using DecodeResult = std::variant<NotRecognised, Refused, Corrupt, Decoded>;

// How many bytes from a file's start tell whether it may be one of these
// containers.
inline constexpr std::size_t kRecognitionPrefix = 16;

// Whether a file that starts with `prefix` may be one of these containers.
// A ZSNES save state never is, so a caller that gets false need not read
// the rest of the file to know it decodes as NotRecognised.
bool mayBeContainer(std::span<const std::uint8_t> prefix);

// NotRecognised for anything that is none of these containers (a ZSNES save
// state among them); Refused or Corrupt for one that cannot be edited.
DecodeResult decodeSaveState(std::span<const std::uint8_t> file);

// The same framing around `decoded.coreData`: gzip stays gzip, rzip keeps its
// chunk size, RASTATE keeps every other block. Nothing when the data no
// longer fits its containers (past the decoders' size cap) or zlib fails.
std::optional<Bytes> encodeSaveState(const Decoded& decoded);

// The same bytes, made with less work from the file `previous` was decoded
// from, `previousFile`, when both have the same framing: an rzip chunk
// whose data is unchanged keeps its compressed bytes from there instead of
// being deflated again (a change to a few fields touches one chunk of
// seven). Byte for byte what encodeSaveState gives whenever the previous
// file was compressed as it compresses (zlib at its default level).
std::optional<Bytes> encodeSaveState(const Decoded& decoded, const Decoded& previous,
                                     std::span<const std::uint8_t> previousFile);

// The same for `decoded` edited where it lies: it is what `previousFile`
// decodes to but for the bytes at the offsets `changed` into its buffer, so
// the chunks that hold none of them keep their compressed bytes with no
// copy of the previous data to compare with.
std::optional<Bytes> encodeSaveStateEdited(const Decoded& decoded, std::span<const std::size_t> changed,
                                           std::span<const std::uint8_t> previousFile);

}  // namespace quillmoor::formats
