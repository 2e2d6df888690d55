#pragma once

// How the command line writes a save state: only the fields whose bytes
// change, each field in one write (a slot's item and quantity bytes, which
// lie apart, back to back), under the file's write lock taken before the
// file was read, after a backup copy and a rollback journal, and after making
// sure the file is the one read and those bytes still hold what was read;
// then flushed to the disk and read back. Anything else the file holds,
// however it changed since it was read, stays as it is.

#include "safekeeping/DiskStore.h"
#include "safekeeping/SaveStateFile.h"
#include "state/EditPlan.h"
#include "storage/FaultInjector.h"
#include "storage/FileIdentity.h"
#include "storage/FileStore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace quillmoor::state {

// The file as a command read it, taken before its fields were read.
struct ReadSnapshot {
    storage::FileIdentity identity;
    Bytes bytes;
};

// Throws a StateError (bad file) when the file cannot be read.
ReadSnapshot takeSnapshot(const std::filesystem::path& file, storage::FileStore& store = safekeeping::diskStore());

// The fields to write, in the order they are written: those of the changes
// whose bytes differ between what was read and what the save would write
// (overlapping fields, such as two talents of one byte, become one), and any
// other byte the save would change. The fields of one change follow each
// other, so a slot's item byte is followed by its quantity byte.
std::vector<ByteRange> fieldsToWrite(const std::vector<Change>& changes, const Bytes& before, const Bytes& after);

struct WriteOptions {
    bool backup = true;
    storage::FaultInjector* faults = nullptr;  // tests make chosen file operations fail
    // What a byte of the file is to a player ("Slot 3 item"), for reports.
    std::function<std::string(std::uint32_t)> labelOf = {};
};

struct WriteReport {
    std::optional<std::filesystem::path> backup;
    std::size_t fieldsWritten = 0;
};

// Writes `after`'s bytes of each field into the file through `handle`, open
// for saving and holding the write lock since before `read` was taken; the
// file's backups and journal are kept by `store`, the file's. Every failure
// throws a StateError (write failed) naming which fields hold new values and
// which were put back.
WriteReport writeFields(safekeeping::SaveStateFile& handle, const std::filesystem::path& file, const ReadSnapshot& read,
                        const Bytes& after, const std::vector<ByteRange>& fields, const WriteOptions& options,
                        storage::FileStore& store = safekeeping::diskStore());

}  // namespace quillmoor::state
