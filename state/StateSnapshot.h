#pragma once

// A save state read for looking only: the same opening checks and field
// reads as the windows' open, on a file opened read-only, never created and
// never written; with the file's bytes and which of them the fields own.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/Text.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillmoor::state {

struct StateSnapshot {
    std::filesystem::path file;
    bool otherVersion = false;
    // Another emulator's save state: `bytes` is its work memory at the
    // offsets of a ZSNES file, the bytes before it none of the file's.
    bool workMemoryOnly = false;
    character::PartyRecord party;
    items::InventoryRecord inventory;
    Bytes bytes;  // the whole file
    // The bytes some field reads, as spans [begin, end) in offset order, none
    // touching the next (they may reach past the file's end).
    struct Span {
        std::uint64_t begin;
        std::uint64_t end;
    };
    std::vector<Span> owned;

    std::uint64_t length() const { return bytes.size(); }
};

// Throws a StateError (bad file) when the file is missing, not a file,
// empty, not a save state or cannot be read; another version only warns on
// `err`, as every command does.
StateSnapshot readSnapshot(const std::filesystem::path& file, std::ostream& err);
// The same look at a save state held in memory; `name` stands for its path.
StateSnapshot readSnapshot(const Bytes& bytes, const std::string& name, std::ostream& err);

}  // namespace quillmoor::state
