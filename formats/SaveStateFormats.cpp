/*
 * Holds one table of save-state formats and derives from it the emulator list for messages, the
 * open dialog's combined filter, the desktop's file-type XML and a test of a file's first bytes.
 * Each of these walks the table that saveStateFormats returns, so row order is also the order of
 * the generated text. The first row has a role of its own: startsLikeEmulatorContainer skips it by
 * position.
 */
#include "formats/SaveStateFormats.h"

#include <algorithm>
#include <cstdio>

namespace quillmoor::formats {

using namespace std::string_view_literals;

const std::vector<SaveStateFormat>& saveStateFormats()
{
    // Built once, on the first call, and shared by reference from then on. The views point at
    // string literals, so they stay valid for the life of the program. A magic that holds a zero
    // byte needs the sv suffix: built from a plain char pointer, its view would end before that
    // byte.
    static const std::vector<SaveStateFormat> formats = {
        {"ZSNES",
         "ZSNES Save State Files",
         "*.zs",
         "*.zs*",
         "application/x-quillmoor-save-state",
         "ZSNES save state",
         80,
         {{kZsnesSignature}},
         {"*.zst", "*.zs1", "*.zs2", "*.zs3", "*.zs4", "*.zs5", "*.zs6", "*.zs7", "*.zs8", "*.zs9"}},
        {"Snes9x",
         "Snes9x Save States",
         "*.000-*.009, *.frz",
         "*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009 *.frz",
         "application/x-snes9x-save-state",
         "Snes9x save state",
         50,
         {{"#!s9xsnp"}, {"\x1f\x8b"sv, false}},
         {"*.000", "*.001", "*.002", "*.003", "*.004", "*.005", "*.006", "*.007", "*.008", "*.009", "*.frz"}},
        {"RetroArch (its Snes9x, bsnes and bsnes-mercury cores)",
         "RetroArch Save States",
         "*.state",
         "*.state*",
         "application/x-retroarch-save-state",
         "RetroArch save state",
         50,
         {{"#RZIPv"}, {"RASTATE"}},
         {"*.state", "*.state1", "*.state2", "*.state3", "*.state4", "*.state5", "*.state6", "*.state7", "*.state8",
          "*.state9", "*.state.auto"}},
        // A serialized state on its own ("BST1") is what the libretro cores
        // hand RetroArch; the standalone program keeps its quick states in
        // ".bst" files behind their own signature.
        {"bsnes",
         "bsnes Quick States",
         "*.bst",
         "*.bst",
         "application/x-bsnes-save-state",
         "bsnes save state",
         50,
         {{"BST1"}, {"\x00\x00\x22\x5a"sv}},
         {"*.bst"}},
        {"Mesen2",
         "Mesen2 Save States",
         "*.mss",
         "*.mss",
         "application/x-mesen2-save-state",
         "Mesen2 save state",
         50,
         {{"MSS"}},
         {"*.mss"}},
    };
    return formats;
}

std::string supportedEmulators()
{
    const auto& formats = saveStateFormats();
    std::string text;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The last name is joined with " and ", those between with a comma, and the first with
        // nothing: A, B and C give "A, B and C", while a single name stands bare.
        if (i > 0) text += i + 1 == formats.size() ? " and " : ", ";
        text += formats[i].emulator;
    }
    return text;
}

std::string allFormatsFilterName()
{
    std::string shown;
    for (const auto& format : saveStateFormats())
        shown += (shown.empty() ? "" : ", ") + std::string(format.shownPatterns);
    return "All Save State Files (" + shown + ")";
}

std::string allFormatsFilterPatterns()
{
    std::string patterns;
    for (const auto& format : saveStateFormats()) {
        patterns += (patterns.empty() ? "" : " ") + std::string(format.filterPatterns);
    }
    return patterns;
}

namespace {

// A match value as shared-mime-info reads it: printable characters as they
// are, the rest as \xNN escapes, XML's own characters as entities.
std::string matchValue(std::string_view bytes)
{
    std::string value;
    for (const char c : bytes) {
        // As a signed char, 0x8B would widen to a negative int and print as ffffff8b instead of
        // 8b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            value += "&amp;";
        } else if (c == '<') {
            value += "&lt;";
        } else if (c == '"') {
            value += "&quot;";
        } else if (c == '\\') {
            value += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            // Room for the backslash, the x, two hex digits and the closing zero.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            value += escape;
        } else {
            value += c;
        }
    }
    return value;
}

}  // namespace

std::string mimeDatabase()
{
    // This raw string is written out as it stands: the XML declaration has to be its very first
    // characters, and the text inside the XML comment must not contain two hyphens in a row.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- The save states both editors open, so that a file manager opens them with
     the editors and shows them by kind. A ".zst" file may also be a Zstandard
     archive: the signature at the start tells the two apart, and its high
     priority lets it win over the shared name in tools that try strong
     signatures before names.
     The other emulators' save states the editors open are offered in "Open
     With" only: their own emulator stays the application a double-click
     starts, so no default is set for them. -->
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
)";
    for (const auto& format : saveStateFormats()) {
        // The type name and description go in unescaped, unlike the magic bytes, so their table
        // text must hold no XML special characters.
        xml += "  <mime-type type=\"" + std::string(format.mimeType) + "\">\n";
        xml += "    <comment>" + std::string(format.mimeComment) + "</comment>\n";
        xml += "    <magic priority=\"" + std::to_string(format.magicPriority) + "\">\n";
        for (const auto& magic : format.magic) {
            // Sibling match elements are alternatives, so Snes9x is still known by its text
            // signature when its two-byte one is skipped. A row needs at least one magic with
            // forDesktop set, or its magic element would be empty.
            if (!magic.forDesktop) continue;
            xml += "      <match type=\"string\" offset=\"0\" value=\"" + matchValue(magic.bytes) + "\"/>\n";
        }
        xml += "    </magic>\n";
        for (const auto glob : format.globs) xml += "    <glob pattern=\"" + std::string(glob) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

bool startsLikeEmulatorContainer(std::span<const std::uint8_t> prefix)
{
    const auto& formats = saveStateFormats();
    // Starts at the second row, which leaves ZSNES out as long as it is the first. forDesktop
    // plays no part here, so the start of any gzip file counts as a match.
    return std::any_of(formats.begin() + 1, formats.end(), [&](const SaveStateFormat& format) {
        return std::any_of(format.magic.begin(), format.magic.end(), [&](const Magic& magic) {
            // The length test has to come first, since std::equal reads as many bytes of the
            // prefix as the magic has. The two bytes "MS" are thus no match for "MSS".
            return prefix.size() >= magic.bytes.size() &&
                   std::equal(magic.bytes.begin(), magic.bytes.end(), prefix.begin(),
                              [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
        });
    });
}

}  // namespace quillmoor::formats
