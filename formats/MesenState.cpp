/*
 * Splits a Mesen2 state into framing kept byte for byte and an inflated body, finds the work
 * memory inside that body, and joins the two again. decodeMesenState steps through the header with
 * a Cursor, inflates or copies the body, then has findWorkRam walk the records. encodeMesenState
 * takes the same framing and a body, and works out only the sizes and the stream afresh. Header
 * fields must be read in file order, since their positions follow from the lengths before them.
 */
#include "formats/MesenState.h"

#include "formats/ByteOrder.h"
#include "formats/Limits.h"
#include "formats/Snes9xStream.h"
#include "formats/ZlibStreams.h"

#include <string_view>

namespace quillmoor::formats {

namespace {

constexpr std::string_view kWorkRamKey = "memoryManager.workRam";
constexpr std::uint32_t kSnesConsole = 0;
constexpr std::uint32_t kOldestFormat = 3;

// Reads u32 values from a position, failing once the data runs out.
struct Cursor {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    bool ok = true;

    // Once a read fails, ok stays false and later calls do nothing, so a caller can chain reads
    // and test ok once. The 0 returned then is not a value from the file.
    std::uint32_t u32()
    {
        if (!ok || at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        const std::uint32_t value = readU32LittleEndian(data, at);
        at += 4;
        return value;
    }
    void skip(std::uint64_t count)
    {
        // Subtracting keeps a huge count from overflowing a sum. It relies on at not being past
        // the end, which holds once a u32() call has come first: if that one failed, the test
        // stops at !ok.
        if (!ok || count > data.size() - at) {
            ok = false;
            return;
        }
        at += static_cast<std::size_t>(count);
    }
};

// Where the work memory record's value lies, after walking every record.
Outcome<std::size_t> findWorkRam(std::span<const std::uint8_t> body)
{
    std::optional<std::size_t> found;
    std::size_t at = 0;
    // The walk goes on after the record is found, so a duplicate or a damaged record behind it is
    // still reported.
    while (at < body.size()) {
        const std::size_t keyStart = at;
        while (at < body.size() && body[at] != 0) {
            if (body[at] <= ' ' || body[at] >= 127) return Corrupt{"a Mesen2 record's key has a character no key has"};
            ++at;
        }
        if (at == body.size() || at == keyStart) return Corrupt{"a Mesen2 record's key is empty or unterminated"};
        const std::string_view key(reinterpret_cast<const char*>(body.data()) + keyStart, at - keyStart);
        // Steps over the NUL. Were the work memory the first record, its 21-character key would
        // put the length at 22 and the value at 26.
        ++at;
        if (at + 4 > body.size()) return Corrupt{"the Mesen2 record \"" + std::string(key) + "\" ends in its length"};
        const std::uint32_t length = readU32LittleEndian(body, at);
        at += 4;
        if (length > body.size() - at) {
            return Corrupt{"the Mesen2 record \"" + std::string(key) + "\" runs past the end of the state"};
        }
        if (key == kWorkRamKey) {
            if (found) return Corrupt{"the Mesen2 state holds its work memory twice"};
            // Holding the length to the exact size means the returned offset has kWramSize bytes
            // behind it in the body.
            if (length != kWramSize) {
                return Refused{"a Mesen2 save state whose work memory record holds " + std::to_string(length) +
                               " bytes, not " + std::to_string(kWramSize)};
            }
            found = at;
        }
        at += length;
    }
    if (!found) return Refused{"a Mesen2 save state without the work memory record (" + std::string(kWorkRamKey) + ")"};
    return *found;
}

}  // namespace

bool looksLikeMesenState(std::span<const std::uint8_t> file) { return startsWith(file, "MSS"); }

Outcome<MesenContent> decodeMesenState(std::span<const std::uint8_t> file)
{
    Cursor in{file, 3};
    in.u32();  // the emulator's version: a newer one writes the same records
    const std::uint32_t formatVersion = in.u32();
    // A failed read also gives 0; testing ok keeps a truncated file from being refused as version
    // 0 and leaves it to the Corrupt check below.
    if (in.ok && formatVersion < kOldestFormat) {
        return Refused{"a Mesen2 save state of format version " + std::to_string(formatVersion)};
    }
    // After the check above this is version 3 exactly, or a failed read, for which skip does
    // nothing.
    if (formatVersion <= 3) in.skip(40);
    const std::uint32_t console = in.u32();
    if (in.ok && console != kSnesConsole) return Refused{"a Mesen2 save state of another console than the SNES"};
    in.skip(16);  // the frame's size, width, height and scale
    in.skip(in.u32());
    in.skip(in.u32());  // the ROM's name
    // At least one byte must remain, since the body's flag is read straight from file[in.at].
    if (!in.ok || in.at >= file.size()) return Corrupt{"the Mesen2 save state ends inside its header"};

    MesenContent content;
    content.formatVersion = formatVersion;
    content.framing.header.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(in.at));
    content.framing.compressed = file[in.at] == 1;
    in.skip(1);
    if (content.framing.compressed) {
        const std::uint32_t rawSize = in.u32();
        const std::uint32_t compressedSize = in.u32();
        const std::size_t streamStart = in.at;
        in.skip(compressedSize);
        if (!in.ok) return Corrupt{"the Mesen2 save state's body runs past the end of the file"};
        // Checked before inflating, because rawSize is handed to inflateStream as both the limit
        // and the size hint.
        if (rawSize > kMaxDecodedSize) return Corrupt{"the Mesen2 save state's body declares more than a state holds"};
        const auto stream = file.subspan(streamStart, compressedSize);
        const auto report = inflateStream(stream, ZlibWrapper::Zlib, rawSize, rawSize, content.body);
        // The limit is there for a stream that yields too much; the size comparison catches one
        // that completes too short.
        if (report.status != InflateReport::Status::Complete || content.body.size() != rawSize) {
            return Corrupt{report.status == InflateReport::Status::Truncated
                               ? "the Mesen2 save state's compressed body ends early"
                               : "the Mesen2 save state's compressed body does not inflate to its size"};
        }
        content.framing.tail.assign(file.begin() + static_cast<std::ptrdiff_t>(in.at), file.end());
    } else {
        content.body.assign(file.begin() + static_cast<std::ptrdiff_t>(in.at), file.end());
    }
    // The two Outcome types are different variants, so an error has to be carried over one
    // alternative at a time.
    auto wram = findWorkRam(content.body);
    if (auto* refused = std::get_if<Refused>(&wram)) return *refused;
    if (auto* corrupt = std::get_if<Corrupt>(&wram)) return *corrupt;
    content.wramOffset = std::get<std::size_t>(wram);
    return content;
}

std::optional<Bytes> encodeMesenState(const MesenFraming& framing, std::span<const std::uint8_t> body)
{
    // The cap also guarantees that the body's size fits the u32 written below.
    if (body.size() > kMaxDecodedSize) return std::nullopt;
    Bytes out = framing.header;
    out.push_back(framing.compressed ? 1 : 0);
    // Decoding a raw body takes everything to the end of the file, which leaves no tail to write
    // in this case.
    if (!framing.compressed) {
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    const auto stream = deflateStream(body, ZlibWrapper::Zlib);
    if (!stream) return std::nullopt;
    appendU32LittleEndian(out, static_cast<std::uint32_t>(body.size()));
    appendU32LittleEndian(out, static_cast<std::uint32_t>(stream->size()));
    out.insert(out.end(), stream->begin(), stream->end());
    out.insert(out.end(), framing.tail.begin(), framing.tail.end());
    return out;
}

}  // namespace quillmoor::formats
