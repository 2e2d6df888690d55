#pragma once

// Every kind of save-state file the editors open, with the facts the front
// ends need of each: the emulator's name as a player knows it, how its files
// are recognised by their first bytes, the names its files take. The open
// dialog's filters, the file types installed for the desktop and the list of
// emulators in the messages are all made from this table, so a new format is
// one more row (and its codec).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::formats {

// What every ZSNES save state starts with (its version follows).
inline constexpr std::string_view kZsnesSignature = "ZSNES Save State File";

// Bytes a file of the format starts with.
struct Magic {
    std::string_view bytes;
    // Whether the desktop's file-type database may know the format by them:
    // not gzip's, which every gzip file starts with.
    bool forDesktop = true;
};

struct SaveStateFormat {
    // As the list of emulators in the messages names it: "RetroArch (its
    // Snes9x, bsnes and bsnes-mercury cores)".
    std::string_view emulator;
    // The open dialog's entry, its names as shown and the patterns that
    // select the files: "Snes9x Save States", "*.000-*.009, *.frz", "*.000
    // *.001 ... *.frz".
    std::string_view filterName;
    std::string_view shownPatterns;
    std::string_view filterPatterns;
    // The desktop's file type: its name, description, how sure its first
    // bytes make it (0 to 100) and the names its files take.
    std::string_view mimeType;
    std::string_view mimeComment;
    int magicPriority = 50;
    std::vector<Magic> magic;
    std::vector<std::string_view> globs;
};

// In the order the dialog lists them; ZSNES's first.
const std::vector<SaveStateFormat>& saveStateFormats();

// "ZSNES, Snes9x, ... and Mesen2".
std::string supportedEmulators();

// The open dialog's first entry, every format's files at once.
std::string allFormatsFilterName();      // "All Save State Files (*.zs, ..., *.mss)"
std::string allFormatsFilterPatterns();  // "*.zs* *.000 ... *.mss"

// The file-type database for the desktop, in the shared-mime-info format.
std::string mimeDatabase();

// Whether `prefix` starts with the magic of a format other than ZSNES's,
// whose files the codecs decode whole.
bool startsLikeEmulatorContainer(std::span<const std::uint8_t> prefix);

}  // namespace quillmoor::formats
