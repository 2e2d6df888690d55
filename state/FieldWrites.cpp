#include "state/FieldWrites.h"

#include "opensave/Messages.h"
#include "safekeeping/Backups.h"
#include "safekeeping/DiskFile.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SafeWrite.h"
#include "safekeeping/SaveStateFile.h"
#include "state/StateError.h"
#include "state/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillmoor::state {

namespace {

bool sameBytes(const Bytes& a, const Bytes& b, const ByteRange& range)
{
    return std::equal(a.begin() + range.offset, a.begin() + range.offset + range.width, b.begin() + range.offset);
}

// The ranges in file order, except that the ranges of one change (a slot's
// item and quantity bytes) follow the first of them: a write cut short
// between them is then the only way to tear the change, and the journal
// covers that.
std::vector<ByteRange> inWritingOrder(const std::vector<ByteRange>& ranges, const std::vector<Change>& changes)
{
    auto overlaps = [](const ByteRange& a, const ByteRange& b) {
        return a.offset < b.offset + b.width && b.offset < a.offset + a.width;
    };
    std::vector<bool> placed(ranges.size(), false);
    std::vector<ByteRange> ordered;
    ordered.reserve(ranges.size());
    auto place = [&](std::size_t i) {
        if (placed[i]) return;
        placed[i] = true;
        ordered.push_back(ranges[i]);
    };
    // Which changes own each range, found once: slots run to hundreds.
    std::vector<std::vector<std::size_t>> owners(ranges.size());
    for (std::size_t c = 0; c < changes.size(); ++c) {
        for (const auto& field : changes[c].fields) {
            auto first =
                std::lower_bound(ranges.begin(), ranges.end(), field,
                                 [](const ByteRange& r, const ByteRange& f) { return r.offset + r.width <= f.offset; });
            for (auto it = first; it != ranges.end() && it->offset < field.offset + field.width; ++it) {
                if (overlaps(*it, field)) owners[static_cast<std::size_t>(it - ranges.begin())].push_back(c);
            }
        }
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (placed[i]) continue;
        place(i);
        for (const std::size_t c : owners[i]) {
            for (const auto& field : changes[c].fields) {
                for (std::size_t j = i + 1; j < ranges.size(); ++j) {
                    if (overlaps(ranges[j], field)) place(j);
                }
            }
        }
    }
    return ordered;
}

}  // namespace

ReadSnapshot takeSnapshot(const std::filesystem::path& file, storage::FileStore& store)
{
    auto whole = store.readWhole(file);
    if (whole && whole->bytes.size() == whole->identity.size) return {whole->identity, std::move(whole->bytes)};
    throw StateError(Failure::BadFile, printable(file.string()) + ": the file could not be read");
}

std::vector<ByteRange> fieldsToWrite(const std::vector<Change>& changes, const Bytes& before, const Bytes& after)
{
    std::vector<ByteRange> fields;
    for (const auto& change : changes) {
        for (const auto& range : change.fields) {
            if (range.width > 0 && std::uint64_t{range.offset} + range.width <= before.size()) fields.push_back(range);
        }
    }
    std::sort(fields.begin(), fields.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    for (const auto& field : fields) {
        if (!merged.empty() && field.offset < merged.back().offset + merged.back().width) {
            auto& last = merged.back();
            last.width = std::max(last.offset + last.width, field.offset + field.width) - last.offset;
        } else {
            merged.push_back(field);
        }
    }
    // Bytes the save changes outside the fields named: each run of them is
    // written as it is, so nothing the save would write is lost.
    const std::size_t size = std::min(before.size(), after.size());
    std::vector<ByteRange> result;
    std::size_t next = 0;
    auto addStray = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to;) {
            // Most of a file stays: skip equal bytes a block at a time.
            constexpr std::size_t kBlock = 64;
            while (i + kBlock <= to && std::memcmp(before.data() + i, after.data() + i, kBlock) == 0) i += kBlock;
            while (i < to && before[i] == after[i]) ++i;
            if (i == to) break;
            std::size_t end = i;
            while (end < to && before[end] != after[end]) ++end;
            result.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)});
            i = end;
        }
    };
    for (const auto& field : merged) {
        addStray(next, field.offset);
        if (!sameBytes(before, after, field)) result.push_back(field);
        next = field.offset + field.width;
    }
    addStray(next, size);
    return inWritingOrder(result, changes);
}

namespace {

// "Slot 1 item, Slot 1 quantity and 3 more": each field once, in the order written.
std::string fieldNames(const std::vector<ByteRange>& fields, const WriteOptions& options)
{
    std::vector<std::string> names;
    for (const auto& field : fields) {
        for (std::uint32_t i = 0; i < field.width; ++i) {
            std::string name = options.labelOf ? options.labelOf(field.offset + i) : std::string();
            if (name.empty()) name = "the byte at offset " + std::to_string(field.offset + i);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        }
    }
    std::string text;
    const std::size_t shown = std::min<std::size_t>(names.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// The command line's side of the safe write: the fields it changes, the
// file as it was read to check them against, and no questions (a refusal
// ends the command).
class CommandWrite final : public safekeeping::SafeWriteClient {
public:
    CommandWrite(const std::filesystem::path& file, const ReadSnapshot& read, const Bytes& after,
                 const std::vector<ByteRange>& fields, const WriteOptions& options, storage::FileStore& store,
                 WriteReport& report)
        : path_(printable(file.string())),
          changedSinceRead_(path_ + " changed since it was read; nothing written"),
          file_(file),
          read_(read),
          after_(after),
          fields_(fields),
          options_(options),
          store_(store),
          report_(report)
    {
    }

    bool withoutBackup(const std::string& reason) override
    {
        throw StateError(Failure::WriteFailed, "a backup copy of " + path_ + " could not be made (" + reason +
                                                   "); nothing written (--no-backup writes without one)");
    }

    // Checked after the backup, the slow step, and right before the first
    // write: another file renamed over the path, the file cut short or grown,
    // or another program's write into a field about to be written (one that
    // ignores the lock) is not the file that was read.
    bool check(safekeeping::SaveStateFile& handle, Check when, std::vector<safekeeping::JournalField>& journal) override
    {
        if (when == Check::BeforeBackup) return true;
        if (handle.identity() != std::optional(read_.identity) ||
            store_.identityOf(file_) != std::optional(read_.identity)) {
            throw StateError(Failure::WriteFailed, changedSinceRead_);
        }
        journal.clear();
        for (const auto& field : fields_) {
            if (!handle.contains(field.offset, static_cast<int>(field.width)))
                throw StateError(Failure::WriteFailed, changedSinceRead_);
            Bytes now(field.width);
            for (std::uint32_t i = 0; i < field.width; ++i) {
                const auto byte = handle.readU8(field.offset + i);
                if (!byte)
                    throw StateError(Failure::WriteFailed,
                                     path_ + ": the file could not be read before writing; nothing written");
                if (*byte != read_.bytes[field.offset + i]) throw StateError(Failure::WriteFailed, changedSinceRead_);
                now[i] = *byte;
            }
            journal.push_back({field.offset, std::move(now),
                               Bytes(after_.begin() + field.offset, after_.begin() + field.offset + field.width)});
        }
        return true;
    }

    // Without a backup (--no-backup) the user chose to save without the data
    // folder's help: a journal that cannot be written there does not stop it.
    bool withoutJournal(const std::string& reason, bool) override
    {
        if (!options_.backup) return true;
        throw StateError(Failure::WriteFailed,
                         "The save journal of " + path_ + " could not be written (" + reason + "); nothing written");
    }

    bool write(safekeeping::SaveStateFile& handle) override
    {
        for (const auto& field : fields_) {
            const Bytes bytes(after_.begin() + field.offset, after_.begin() + field.offset + field.width);
            errno = 0;
            if (!handle.writeField(field.offset, bytes)) return false;
            written_.push_back(field);
            ++report_.fieldsWritten;
        }
        return true;
    }

    bool pastFailure(safekeeping::WriteStep, const std::string&) override { return false; }

    // What the fields held when they were read: the fields written so far.
    std::vector<safekeeping::JournalField> writtenSoFar(const std::vector<safekeeping::JournalField>&,
                                                        bool) const override
    {
        std::vector<safekeeping::JournalField> fields;
        for (const auto& field : written_) {
            fields.push_back(
                {field.offset,
                 Bytes(read_.bytes.begin() + field.offset, read_.bytes.begin() + field.offset + field.width),
                 {}});
        }
        return fields;
    }

    // What a failure left: the fields written so far put back at once, or,
    // when even that failed, named, with the journal left for the next command.
    StateError failure(const safekeeping::SafeWriteResult& result) const
    {
        const std::string what = result.failedStep == safekeeping::WriteStep::Write ? "a write failed"
                                 : result.failedStep == safekeeping::WriteStep::Flush
                                     ? "the changes could not be flushed to the disk"
                                     : "reading the changes back did not give what was written";
        const std::string reason =
            result.error != 0 ? ": " + std::generic_category().message(result.error) : std::string();
        // A compressed state whose new bytes never took its place holds
        // every value it held: another program wrote it since it was read,
        // or the new file could not be made (a full disk).
        if (result.fileAsItWas && result.reason == storage::kChangedSinceRead) {
            return StateError(Failure::WriteFailed, changedSinceRead_);
        }
        if (written_.empty() || result.fileAsItWas) {
            return StateError(Failure::WriteFailed, path_ + ": " + what + reason + "; nothing written");
        }
        if (result.putBack) {
            return StateError(Failure::WriteFailed, path_ + ": " + what + reason +
                                                        "; no field holds a new value: the fields written (" +
                                                        fieldNames(written_, options_) + ") were put back");
        }
        return StateError(Failure::WriteFailed,
                          path_ + ": " + what + reason +
                              "; these fields hold new values: " + fieldNames(written_, options_) +
                              "; the others hold what they held before. The next command on the file puts them back.");
    }

private:
    std::string path_;
    std::string changedSinceRead_;
    const std::filesystem::path& file_;
    const ReadSnapshot& read_;
    const Bytes& after_;
    const std::vector<ByteRange>& fields_;
    const WriteOptions& options_;
    storage::FileStore& store_;
    WriteReport& report_;
    std::vector<ByteRange> written_;
};

}  // namespace

WriteReport writeFields(safekeeping::SaveStateFile& handle, const std::filesystem::path& file, const ReadSnapshot& read,
                        const Bytes& after, const std::vector<ByteRange>& fields, const WriteOptions& options,
                        storage::FileStore& store)
{
    WriteReport report;
    if (fields.empty()) return report;
    handle.setFaultInjector(options.faults);
    CommandWrite client(file, read, after, fields, options, store, report);
    safekeeping::SafeWrite request;
    request.file = file;
    request.store = &store;
    request.backup = options.backup;
    const auto result = safekeeping::writeSafely(handle, request, client);
    if (result.backupMade) report.backup = result.backup;
    switch (result.outcome) {
    case safekeeping::SafeWriteResult::Outcome::Written: return report;
    case safekeeping::SafeWriteResult::Outcome::Stopped: throw client.failure(result);
    case safekeeping::SafeWriteResult::Outcome::ReplacedDuring:
        throw StateError(Failure::WriteFailed, printable(file.string()) +
                                                   " was replaced by another file while it was written; the changes "
                                                   "went into the file that was read, which is no longer at that path");
    case safekeeping::SafeWriteResult::Outcome::Busy:
    case safekeeping::SafeWriteResult::Outcome::LockFailed:
    case safekeeping::SafeWriteResult::Outcome::Refused: break;
    }
    throw StateError(Failure::WriteFailed,
                     printable(file.string()) + ": the file could not be locked for writing; nothing written");
}

}  // namespace quillmoor::state
