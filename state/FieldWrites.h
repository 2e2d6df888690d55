#pragma once

// How the command line writes a save state: only the fields whose bytes
// change, each field in one write, under the file's write lock, after making
// sure those bytes still hold what was read and after a backup copy; then
// flushed to the disk and read back. Anything else the file holds, however
// it changed since it was read, stays as it is.

#include "savestate/FaultInjector.h"
#include "savestate/FileIdentity.h"
#include "state/EditPlan.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace quillmoor::state {

// The file as a command read it, taken before its fields were read.
struct ReadSnapshot {
    savestate::FileIdentity identity;
    Bytes bytes;
};

// Throws a StateError (bad file) when the file cannot be read.
ReadSnapshot takeSnapshot(const std::filesystem::path& file);

// The fields to write: those of the changes whose bytes differ between what
// was read and what the save would write (overlapping fields, such as two
// talents of one byte, become one), and any other byte the save would change.
std::vector<ByteRange> fieldsToWrite(const std::vector<Change>& changes, const Bytes& before, const Bytes& after);

struct WriteOptions {
    bool backup = true;
    savestate::FaultInjector* faults = nullptr;  // tests make chosen file operations fail
};

struct WriteReport {
    std::optional<std::filesystem::path> backup;
    std::size_t fieldsWritten = 0;
};

// Writes `after`'s bytes of each field into the file. Every failure throws a
// StateError (write failed) saying what was and was not written.
WriteReport writeFields(const std::filesystem::path& file, const ReadSnapshot& read, const Bytes& after,
                        const std::vector<ByteRange>& fields, const WriteOptions& options);

}  // namespace quillmoor::state
