#pragma once

// A rollback journal around every save that writes a save state in place.
// Before the first write, a record of which file is written, which backup
// holds its bytes from before and the bytes each field being written holds
// now is flushed to the user's data folder; it is removed once the writes
// were flushed and read back. A journal found later means a save was cut
// short (the program killed, the system stopped): the fields it names are
// put back as they were, so no field is left half old and half new.

#include "safekeeping/DiskStore.h"
#include "storage/FaultInjector.h"
#include "storage/FileIdentity.h"
#include "storage/FileStore.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::FaultInjector;
using storage::FileIdentity;
using storage::FileStore;

class SaveStateFile;

struct JournalField {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> before;  // what the field held before the save
    // What the save writes there: a recovery acts only on a file that holds
    // one or the other at every field. Empty in a journal of an older
    // version, which recorded none.
    std::vector<std::uint8_t> after;

    friend bool operator==(const JournalField&, const JournalField&) = default;
};

struct Journal {
    std::filesystem::path file;    // as the save named it
    FileIdentity identity;         // device and inode of the file written (and its size)
    std::filesystem::path backup;  // the copy of the whole file from before; empty without one
    std::vector<JournalField> fields;
    // Set for a write of the whole file in place (a restore over a file with
    // other names): the fields are the file's own bytes, not the fields'
    // view of its containers, and the write makes the file this long. Past
    // the shorter of the two sizes a field's bytes read as zeros. Empty for
    // every other write, whose file keeps its size.
    std::optional<std::uint64_t> wholeFileSize = std::nullopt;
    // The save was flushed and read back: nothing is left to undo, even when
    // the journal could not be removed after this record.
    bool complete = false;

    friend bool operator==(const Journal&, const Journal&) = default;
};

// $XDG_DATA_HOME/quillmoor/journal, beside the backups.
std::filesystem::path journalFolder();
// Where the journal of a save of this file lives on disk: named by the
// file's device and inode, so that every name of a file with hard links (and
// every link to it) finds the same one. A path that names no file gets the
// name older builds gave every journal.
std::filesystem::path journalPathOf(const std::filesystem::path& file);
// The name an older build gave the journal of this file: a hash of its
// canonical path. Still looked for, so a journal such a build left behind
// is recovered or kept aside as before.
std::filesystem::path pathKeyedJournalOf(const std::filesystem::path& file);
// The file every writer of this save state locks, beside the journals
// ($XDG_DATA_HOME/quillmoor/locks), keyed by the file's canonical path: the
// lock outlives a save that replaces the file by a rename. Empty without a
// data folder.
std::filesystem::path lockPathOf(const std::filesystem::path& file);

// The journals of earlier saves of this file that were kept aside on disk
// because the file had been written since ("<journal>.stale", ".stale-2"...),
// in the order they were kept: those an older build kept under the path's
// name first, then those under the file's.
std::vector<std::filesystem::path> staleJournalsOf(const std::filesystem::path& file);

std::string encodeJournal(const Journal& journal);
// nullopt for a record that is not a whole journal (one cut short while it
// was written: no field had been written yet).
std::optional<Journal> decodeJournal(const std::string& text);

// The journal is kept by the file's store. A write is flushed (on disk the
// record and its folder); false with the reason in `error`.
bool writeJournal(const Journal& journal, FileStore& store, std::string& error);
// Whether a journal (whole or not) is kept for the file.
bool journalPending(const std::filesystem::path& file, FileStore& store = diskStore());
std::optional<std::string> readJournalText(const std::filesystem::path& file, FileStore& store = diskStore());
bool removeJournal(const std::filesystem::path& file, FileStore& store = diskStore());

struct Recovery {
    enum class Result {
        Nothing,    // no journal for the file
        Discarded,  // a journal cut short, or of a file no longer at the path: removed, nothing written
        PutBack,    // the journalled fields hold what they held before the save
        Busy,       // another program is saving the file now: its journal is its own
        Failed,     // the fields could not be put back; the journal stays for the next try
        // The file holds, at a journalled field, neither what it held before
        // the save nor what the save wrote (another program wrote it since,
        // or its size changed): nothing written, the journal kept aside.
        Stale,
    };
    Result result = Result::Nothing;
    std::vector<JournalField> fields;  // the fields put back
    std::string error;                 // why it failed
    std::filesystem::path keptAside;   // Stale: where the journal was put, when the store names it
};

// Undoes an interrupted save of `file`, if its journal is there. `handle` is
// the file, open for saving and holding the write lock (so no save of
// another program is in the middle of its writes).
Recovery recoverWithHandle(SaveStateFile& handle, const std::filesystem::path& file, FileStore& store);
// The same, opening and locking the file itself (the lock waited on as a
// writer waits).
Recovery recoverInterruptedSave(const std::filesystem::path& file, FileStore& store = diskStore(),
                                FaultInjector* faults = nullptr);

}  // namespace quillmoor::safekeeping
