#pragma once

// The one way every writer of a save state changes it: the windows' save,
// each command that writes and the restore of a backup. The steps and their
// order are the same for all of them; a writer says only which bytes it
// writes and how it asks (SafeWriteClient).
//
//   lock -> check (the file is the one read, and holds what the writer
//   expects at the bytes about to be replaced) -> backup -> check again ->
//   journal -> writes -> flush -> read back -> journal removed -> the path
//   still names the file written.
//
// A failure after the first write puts back what the writes replaced (from
// the journal's record of it), or leaves the journal for the next open to
// do so, as the writer chooses.

#include "safekeeping/Journal.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/FileStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::FileStore;

// The steps of the transaction that can fail once the writes have begun.
enum class WriteStep { Write, Flush, ReadBack };

// What differs between the writers.
class SafeWriteClient {
public:
    virtual ~SafeWriteClient() = default;

    // The write lock could not be taken for another reason than another
    // writer holding it: true writes without it.
    virtual bool withoutLock() { return true; }

    // Checked twice: before the backup (a question may be asked there, and
    // nothing is made yet) and right after it, just before the journal.
    enum class Check { BeforeBackup, AfterBackup };
    // Whether the file is the one read and holds, at the bytes about to be
    // replaced, what the writer expects there (or the user accepts what it
    // holds); `fields` gets the runs of bytes about to be written, with
    // what they hold now: the journal's record. False stops with nothing
    // written; the client has said why.
    virtual bool check(SaveStateFile& file, Check when, std::vector<JournalField>& fields) = 0;

    // For a writer of the whole file's own bytes in place (a restore over a
    // file with other names): the size the writes give the file, which the
    // journal records with them. Empty for a writer of fields.
    virtual std::optional<std::uint64_t> wholeFileSize() const { return std::nullopt; }

    // The backup was made, under this name.
    virtual void backedUp(const std::filesystem::path& backup) { (void)backup; }
    // The backup could not be made: true writes without one.
    virtual bool withoutBackup(const std::string& reason) = 0;
    // The journal could not be written: true writes without one.
    virtual bool withoutJournal(const std::string& reason, bool backupMade) = 0;

    // The writes. False when one failed and the writer stops there (it
    // keeps errno and its own reason).
    virtual bool write(SaveStateFile& file) = 0;
    // A flush or read-back failed: true goes on as if it had not (the user
    // chose so), false stops.
    virtual bool pastFailure(WriteStep step, const std::string& reason) = 0;

    // After a stop once the writes had begun: the fields to put back now
    // (by default every field journalled; empty when nothing was written),
    // or, when `putBackAtOnce` is false, none: the journal stays for the
    // next open, as a kill there would leave it.
    virtual bool putBackAtOnce() const { return true; }
    virtual std::vector<JournalField> writtenSoFar(const std::vector<JournalField>& fields, bool journalled) const
    {
        (void)journalled;
        return fields;
    }
};

struct SafeWrite {
    std::filesystem::path file;
    FileStore* store = &diskStore();
    // Off: the writes alone (with a flush and read-back when `flush`), as
    // the windows save with safe saving off.
    bool safe = true;
    bool backup = true;
    // Whether the writes are flushed and read back; a compressed save state
    // reaches the disk only at its flush.
    bool flush = true;
};

struct SafeWriteResult {
    enum class Outcome {
        Written,
        Busy,            // another writer holds the lock: nothing written
        LockFailed,      // the lock could not be taken and the writer would not go on: nothing written
        Refused,         // a check, the backup or the journal stopped it: nothing written
        Stopped,         // a write, flush or read-back failed and the writer stopped
        ReplacedDuring,  // written, but the path names another file now
    };
    Outcome outcome = Outcome::Written;
    // Stopped: the step, the system's errno then and the handle's reason.
    WriteStep failedStep = WriteStep::Write;
    int error = 0;
    std::string reason;
    // Stopped: whether what was written was put back (or nothing had been),
    // and whether the journal stays for the next open.
    bool putBack = false;
    bool journalLeft = false;
    std::vector<JournalField> putBackFields;  // what a put back wrote
    // Stopped at the flush of a file written whole that never took the new
    // bytes: it is as it was, and nothing needed putting back.
    bool fileAsItWas = false;

    bool backupMade = false;
    std::filesystem::path backup;  // the copy made before the first write
    bool journalled = false;
    // The save commits in one rename (SaveStateFile::commitsByRename) and so
    // kept no journal: it is as safe as one that did.
    bool commitsByRename = false;
};

// Runs the transaction over `file`, open for saving.
SafeWriteResult writeSafely(SaveStateFile& file, const SafeWrite& request, SafeWriteClient& client);

// The runs of bytes a save writes (by offset, in order), with what `bytes`
// holds there and what the save writes: the journal's fields.
std::vector<JournalField> fieldsOfRuns(const std::map<std::uint32_t, std::uint8_t>& written,
                                       const std::vector<std::uint8_t>& bytes);

}  // namespace quillmoor::safekeeping
