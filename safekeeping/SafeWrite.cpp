#include "safekeeping/SafeWrite.h"

#include <cerrno>

namespace quillmoor::safekeeping {

using storage::FileIdentity;
using storage::FileStore;
using storage::LockResult;

namespace {

// Writes back what the fields held, flushes and reads back; the journal goes
// once that holds.
bool putBack(SaveStateFile& file, const std::filesystem::path& path, FileStore& store,
             const std::vector<JournalField>& fields)
{
    for (const auto& field : fields) {
        if (!file.writeField(field.offset, field.before)) return false;
    }
    return file.flush() && file.readBack() && removeJournal(path, store);
}

// Marks the journal of a completed save as such, then removes it.
void finish(Journal journal, const std::filesystem::path& path, FileStore& store)
{
    journal.complete = true;
    std::string error;
    writeJournal(journal, store, error);
    removeJournal(path, store);
}

}  // namespace

std::vector<JournalField> fieldsOfRuns(const std::map<std::uint32_t, std::uint8_t>& written,
                                       const std::vector<std::uint8_t>& bytes)
{
    std::vector<JournalField> fields;
    for (const auto& [offset, byte] : written) {
        if (offset >= bytes.size()) continue;
        if (fields.empty() || fields.back().offset + fields.back().before.size() != offset) {
            fields.push_back({offset, {}, {}});
        }
        fields.back().before.push_back(bytes[offset]);
        fields.back().after.push_back(byte);
    }
    return fields;
}

SafeWriteResult writeSafely(SaveStateFile& file, const SafeWrite& request, SafeWriteClient& client)
{
    using Outcome = SafeWriteResult::Outcome;
    SafeWriteResult result;
    FileStore& store = *request.store;
    std::vector<JournalField> fields;
    Journal journal;

    if (request.safe) {
        // The lock first, then the check, then the backup, then the check
        // again right before the journal and the first write: no other
        // writer's save falls between the check and the writes.
        if (file.isOpen()) {
            switch (file.lockForWriting()) {
            case LockResult::Locked: break;
            case LockResult::Busy: result.outcome = Outcome::Busy; return result;
            case LockResult::Failed:
                if (!client.withoutLock()) {
                    result.outcome = Outcome::LockFailed;
                    result.error = errno;
                    return result;
                }
                break;
            }
        }
        if (!client.check(file, SafeWriteClient::Check::BeforeBackup, fields)) {
            result.outcome = Outcome::Refused;
            return result;
        }
        if (request.backup) {
            const auto backup = store.createBackup(request.file);
            result.backupMade = backup.made();
            if (result.backupMade) {
                result.backup = backup.backup;
                client.backedUp(backup.backup);
            }
            if (!result.backupMade && !client.withoutBackup(backup.error)) {
                result.outcome = Outcome::Refused;
                return result;
            }
        }
        if (!client.check(file, SafeWriteClient::Check::AfterBackup, fields)) {
            result.outcome = Outcome::Refused;
            return result;
        }
        // A save that replaces the file by a rename commits in that one step:
        // killed before it, the path names the old file whole; after it, the
        // new one whole, of another identity, which no journal could be put
        // back into. Its journal would cost two files, four syncs and a
        // rename for nothing. Every write in place keeps one.
        result.commitsByRename = !fields.empty() && file.commitsByRename();
        if (!fields.empty() && !result.commitsByRename) {
            const auto identity = file.identity();
            std::string error;
            journal = {store.canonicalPathOf(request.file), identity.value_or(FileIdentity{}), result.backup, fields,
                       client.wholeFileSize()};
            result.journalled = writeJournal(journal, store, error);
            if (!result.journalled && !client.withoutJournal(error, result.backupMade)) {
                result.outcome = Outcome::Refused;
                return result;
            }
        }
    }

    auto stop = [&](WriteStep step, int error, std::string reason) {
        result.outcome = Outcome::Stopped;
        result.failedStep = step;
        result.error = error;
        result.reason = std::move(reason);
        if (step == WriteStep::Flush && file.flushLeftFileAsItWas()) {
            result.fileAsItWas = true;
            result.putBack = true;
            removeJournal(request.file, store);
            return result;
        }
        if (!client.putBackAtOnce()) {
            result.journalLeft = result.journalled;
            return result;
        }
        result.putBackFields = client.writtenSoFar(fields, result.journalled || result.commitsByRename);
        if (result.putBackFields.empty()) {
            removeJournal(request.file, store);
            result.putBack = true;
            return result;
        }
        result.putBack = putBack(file, request.file, store, result.putBackFields);
        result.journalLeft = !result.putBack && result.journalled;
        return result;
    };

    errno = 0;
    if (!client.write(file)) return stop(WriteStep::Write, errno, file.lastError());
    if (request.flush && file.isOpen()) {
        errno = 0;
        if (!file.flush()) {
            const int error = errno;
            if (!client.pastFailure(WriteStep::Flush, file.lastError()))
                return stop(WriteStep::Flush, error, file.lastError());
        }
        errno = 0;
        if (!file.readBack()) {
            const int error = errno;
            if (!client.pastFailure(WriteStep::ReadBack, file.lastError()))
                return stop(WriteStep::ReadBack, error, file.lastError());
        }
        // Flushed and read back, or the user chose to go on past a step that
        // failed: the save is done and nothing is left to undo. The journal
        // says so before it goes, so that one that cannot be removed is
        // never taken for a save cut short and undone.
        if (result.journalled) finish(journal, request.file, store);
        // A compressed save state was written anew under the same name: the
        // path must name the file just written.
        const auto written = file.identity();
        if (written && store.identityOf(request.file) != written) result.outcome = Outcome::ReplacedDuring;
    }
    return result;
}

}  // namespace quillmoor::safekeeping
