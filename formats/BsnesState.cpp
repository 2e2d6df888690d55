#include "formats/BsnesState.h"

#include "formats/ByteOrder.h"
#include "formats/Snes9xStream.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmoor::formats {

namespace {

// The CPU thread's clock, which both families serialize right after the
// processor's registers: the NTSC and PAL master clocks.
constexpr std::uint32_t kNtscClock = 21477272;
constexpr std::uint32_t kPalClock = 21281370;

// Every size of save memory a cartridge header can declare (1 KiB << n, up
// to 128 KiB), and none.
constexpr std::array<std::size_t, 9> kSaveRamSizes = {0, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072};

bool isClock(std::uint32_t value) { return value == kNtscClock || value == kPalClock; }

// The text of a fixed-size, NUL-padded field; nullopt when it is not
// printable or fills the field without a terminator.
std::optional<std::string> fieldText(std::span<const std::uint8_t> data, std::size_t at, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[at + i];
        if (c == 0) return text;
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    return std::nullopt;
}

struct Fit {
    std::size_t saveRamSize;
    std::size_t wramOffset;
};

// Each save-memory size at which `fits` holds, for a layout whose WRAM starts
// at `wramBase` + the size.
template <class Check>
std::vector<Fit> fits(std::span<const std::uint8_t> data, std::size_t wramBase, Check fitsAt)
{
    std::vector<Fit> found;
    for (const std::size_t size : kSaveRamSizes) {
        const std::size_t wram = wramBase + size;
        if (wram + kWramSize > data.size()) break;
        if (fitsAt(size)) found.push_back({size, wram});
    }
    return found;
}

Outcome<BsnesLayout> chooseFit(const std::vector<Fit>& found, BsnesLayout layout, const std::string& what)
{
    if (found.empty()) {
        return Refused{what + " whose work memory cannot be found (no cartridge save-memory size fits the state)"};
    }
    if (found.size() > 1) {
        return Refused{what + " whose work memory cannot be found (" + std::to_string(found.size()) +
                       " cartridge save-memory sizes fit the state)"};
    }
    layout.saveRamSize = found.front().saveRamSize;
    layout.wramOffset = found.front().wramOffset;
    return layout;
}

// bsnes-mercury: the header is 600 bytes; after the save memory come the
// system's region (0 NTSC, 1 PAL) and expansion port, the random generator's
// 4 bytes, the registers, and the CPU thread's clock at 653; WRAM follows
// the PPU counter and its history at 10915.
constexpr std::size_t kMercuryHeader = 600;
constexpr std::size_t kMercuryClock = 653;
constexpr std::size_t kMercuryWram = 10915;
constexpr std::uint32_t kMercuryVersion = 27;
constexpr std::array<std::string_view, 3> kMercuryProfiles = {"Accuracy", "Balanced", "Performance"};

Outcome<BsnesLayout> locateMercury(std::span<const std::uint8_t> data)
{
    const std::uint32_t version = readU32LittleEndian(data, 4);
    if (version != kMercuryVersion) {
        return Refused{"a bsnes-mercury save state of serializer version " + std::to_string(version) +
                       " (the editors read version " + std::to_string(kMercuryVersion) + ")"};
    }
    const auto profile = fieldText(data, 8 + 64 + 512, 16);
    bool known = false;
    for (const auto name : kMercuryProfiles) known = known || (profile && *profile == name);
    if (!known) {
        return Refused{"a bsnes-mercury save state of an unknown profile" +
                       (profile ? " (\"" + *profile + "\")" : std::string())};
    }
    BsnesLayout layout{BsnesFamily::Mercury, *profile, version, 0, 0};
    const auto found = fits(data, kMercuryWram, [&](std::size_t size) {
        const std::uint32_t region = readU32LittleEndian(data, kMercuryHeader + size);
        const std::uint32_t expansion = readU32LittleEndian(data, kMercuryHeader + size + 4);
        return region <= 1 && expansion <= 0xFF && isClock(readU32LittleEndian(data, kMercuryClock + size));
    });
    return chooseFit(found, layout, "a bsnes-mercury " + *profile + " save state");
}

// bsnes: the header is 538 bytes (with the synchronize and fast-PPU flags),
// the random generator's entropy setting (0 to 2), state and increment
// follow; after the save memory the registers, the CPU thread's clock at 606
// and the PPU counter, whose interlace and field flags are at 618; WRAM at
// 644.
constexpr std::size_t kBsnesFlags = 536;
constexpr std::size_t kBsnesEntropy = 538;
constexpr std::size_t kBsnesClock = 606;
constexpr std::size_t kBsnesCounterFlags = 618;
constexpr std::size_t kBsnesWram = 644;
constexpr std::array<std::string_view, 2> kBsnesVersions = {"115", "115.1"};

Outcome<BsnesLayout> locateBsnes(std::span<const std::uint8_t> data)
{
    const auto version = fieldText(data, 8, 16);
    bool known = false;
    for (const auto name : kBsnesVersions) known = known || (version && *version == name);
    if (!known) {
        // ares and bsnes releases other than these frame their states alike
        // but move what lies before WRAM from release to release.
        return Refused{"an ares or bsnes save state of serializer version \"" + version.value_or("?") +
                       "\" (the editors read bsnes 115 and 115.1)"};
    }
    const std::uint32_t size = readU32LittleEndian(data, 4);
    if (size != data.size()) {
        return Corrupt{"the bsnes save state says it holds " + std::to_string(size) + " bytes, but holds " +
                       std::to_string(data.size())};
    }
    const std::string what = "a bsnes " + *version + " save state";
    if (data[kBsnesFlags] > 1 || data[kBsnesFlags + 1] > 1 || readU32LittleEndian(data, kBsnesEntropy) > 2) {
        return Refused{what + " whose work memory cannot be found (its header's flags are not bsnes's)"};
    }
    BsnesLayout layout{BsnesFamily::Bsnes, *version, 0, 0, 0};
    const auto found = fits(data, kBsnesWram, [&](std::size_t s) {
        return isClock(readU32LittleEndian(data, kBsnesClock + s)) && data[kBsnesCounterFlags + s] <= 1 &&
               data[kBsnesCounterFlags + s + 1] <= 1;
    });
    return chooseFit(found, layout, what);
}

bool isHexDigits(std::span<const std::uint8_t> data, std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t c = data[at + i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

bool looksLikeBsnesState(std::span<const std::uint8_t> data) { return startsWith(data, "BST1"); }

Outcome<BsnesLayout> locateBsnesWram(std::span<const std::uint8_t> data)
{
    if (data.size() < kMercuryWram + kWramSize && data.size() < kBsnesWram + kWramSize) {
        return Corrupt{"the bsnes save state ends after " + std::to_string(data.size()) +
                       " bytes, before its work memory"};
    }
    // bsnes-mercury's hash is 64 hex digits where bsnes keeps its version text.
    if (isHexDigits(data, 8, 64)) return locateMercury(data);
    return locateBsnes(data);
}

std::string describeBsnes(const BsnesLayout& layout)
{
    if (layout.family == BsnesFamily::Mercury) {
        return "bsnes-mercury " + layout.variant + " state version " + std::to_string(layout.serializerVersion);
    }
    return "bsnes state version " + layout.variant;
}

}  // namespace quillmoor::formats
