#include "state/FieldWrites.h"

#include "savestate/Backups.h"
#include "savestate/DiskFile.h"
#include "savestate/Messages.h"
#include "savestate/SaveStateFile.h"
#include "state/StateError.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace quillmoor::state {

namespace {

bool sameBytes(const Bytes& a, const Bytes& b, const ByteRange& range)
{
    return std::equal(a.begin() + range.offset, a.begin() + range.offset + range.width, b.begin() + range.offset);
}

std::string countOf(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ReadSnapshot takeSnapshot(const std::filesystem::path& file)
{
    std::string error;
    auto whole = savestate::readWholeFile(file, error);
    if (whole && whole->bytes.size() == whole->identity.size) return {whole->identity, std::move(whole->bytes)};
    throw StateError(Failure::BadFile, file.string() + ": the file could not be read");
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
            if (before[i] == after[i]) {
                ++i;
                continue;
            }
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
    return result;
}

namespace {

// ": No space left on device" when the system gave a reason for the last
// failed call (errno cleared before it), empty otherwise.
std::string systemReason()
{
    const int error = errno;
    return error != 0 ? ": " + std::generic_category().message(error) : std::string();
}

}  // namespace

WriteReport writeFields(const std::filesystem::path& file, const ReadSnapshot& read, const Bytes& after,
                        const std::vector<ByteRange>& fields, const WriteOptions& options)
{
    const std::string path = file.string();
    const std::string changedSinceRead = path + " changed since it was read; nothing written";
    WriteReport report;
    if (fields.empty()) return report;

    savestate::SaveStateFile handle(options.faults);
    errno = 0;
    if (!handle.open(file, savestate::OpenPurpose::Save)) {
        throw StateError(Failure::WriteFailed,
                         path + ": the file could not be opened for writing" + systemReason() + "; nothing written");
    }
    switch (handle.lockForWriting()) {
    case savestate::LockResult::Locked: break;
    case savestate::LockResult::Busy:
        throw StateError(Failure::WriteFailed, savestate::messages::fileBusy(path).text + " Nothing written.");
    case savestate::LockResult::Failed:
        throw StateError(Failure::WriteFailed, path + ": the file could not be locked for writing; nothing written");
    }
    // Another file renamed over the path, or the file cut short or grown,
    // is not the file that was read.
    if (handle.identity() != std::optional(read.identity)) throw StateError(Failure::WriteFailed, changedSinceRead);
    for (const auto& field : fields) {
        for (std::uint32_t i = 0; i < field.width; ++i) {
            const auto byte = handle.readU8(field.offset + i);
            if (!byte)
                throw StateError(Failure::WriteFailed,
                                 path + ": the file could not be read before writing; nothing written");
            if (*byte != read.bytes[field.offset + i]) throw StateError(Failure::WriteFailed, changedSinceRead);
        }
    }

    if (options.backup) {
        const auto backup = savestate::createBackup(file);
        if (!backup.made()) {
            throw StateError(Failure::WriteFailed, "A backup copy of " + path + " could not be made (" + backup.error +
                                                       "); nothing written (--no-backup writes without one)");
        }
        report.backup = backup.backup;
    }

    for (const auto& field : fields) {
        const Bytes bytes(after.begin() + field.offset, after.begin() + field.offset + field.width);
        errno = 0;
        if (!handle.writeField(field.offset, bytes)) {
            throw StateError(Failure::WriteFailed, path + ": a write failed" + systemReason() + " after " +
                                                       countOf(report.fieldsWritten, "field was", "fields were") +
                                                       " written; the others hold what they held before");
        }
        ++report.fieldsWritten;
    }
    if (!handle.flush()) {
        throw StateError(Failure::WriteFailed, path +
                                                   ": the changes were written but could not be flushed to the disk; "
                                                   "they may be lost if the system stops now");
    }
    if (!handle.readBack()) {
        throw StateError(Failure::WriteFailed, path + ": reading the changes back did not give what was written");
    }
    if (!savestate::stillNames(file, read.identity)) {
        throw StateError(Failure::WriteFailed, path +
                                                   " was replaced by another file while it was written; the changes "
                                                   "went into the file that was read, which is no longer at that path");
    }
    return report;
}

}  // namespace quillmoor::state
