#include "safekeeping/Journal.h"

#include "storage/Container.h"
#include "storage/HeldFile.h"

#include "safekeeping/Backups.h"
#include "safekeeping/DiskFile.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/PosixIo.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace quillmoor::safekeeping {

using storage::FaultInjector;
using storage::FileStore;
using storage::HeldFile;
using storage::LockResult;
using storage::openContainer;
using storage::OpenPurpose;

namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstLine = "quillmoor rollback journal 2";
// A journal of the version before, without the bytes each field is written.
constexpr const char* kFirstLineBefore = "quillmoor rollback journal 1";
constexpr const char* kCompleteLine = "complete";
// Before the fields of a write of the whole file's own bytes: the size it makes the file.
constexpr const char* kWholeFileWord = "whole";
constexpr const char* kLastLine = "end";

// FNV-1a: a short, stable file name for a path of any length.
std::string hashOf(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[hash & 0xF];
        hash >>= 4;
    }
    return out;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> bytesOfHex(const std::string& hex)
{
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// A path may hold any byte but NUL, a newline included: it is written as its
// length and its bytes.
void putPath(std::ostringstream& out, const char* key, const fs::path& path)
{
    const std::string text = path.string();
    out << key << ' ' << text.size() << ' ' << text << '\n';
}

std::optional<fs::path> takePath(std::istringstream& in, const char* key)
{
    std::string word;
    std::size_t length = 0;
    if (!(in >> word) || word != key || !(in >> length) || in.get() != ' ') return std::nullopt;
    std::string text(length, '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(length)) || in.get() != '\n') return std::nullopt;
    return fs::path(text);
}

// The bytes the fields held before the save: the backup's, when it is there
// and of the file's size; otherwise the journal's own copy.
std::vector<JournalField> fieldsFromBefore(const Journal& journal, FileStore& store)
{
    // A journal of the whole file's bytes holds all of them itself.
    if (journal.backup.empty() || journal.wholeFileSize) return journal.fields;
    auto backup = store.backupBytes(journal.backup);
    if (!backup || backup->size() != journal.identity.size) return journal.fields;
    // The backup is the file as it was, in its own containers: its fields are
    // read through the same container as the file's (in place for ZSNES).
    auto opening = openContainer(std::make_unique<HeldFile>(std::move(*backup), std::nullopt));
    if (!opening.container) return journal.fields;
    std::vector<JournalField> fields = journal.fields;
    for (auto& field : fields) {
        const int width = static_cast<int>(field.before.size());
        if (opening.container->read(field.offset, field.before.data(), width) != width) return journal.fields;
    }
    return fields;
}

}  // namespace

fs::path journalFolder() { return backupFolder().parent_path() / "journal"; }

fs::path pathKeyedJournalOf(const fs::path& file)
{
    std::error_code error;
    fs::path key = fs::weakly_canonical(originalPathOf(file), error);
    if (error) key = originalPathOf(file);
    return journalFolder() / (hashOf(key.string()) + ".journal");
}

fs::path journalPathOf(const fs::path& file)
{
    const auto identity = storage::identityOf(file);
    if (!identity) return pathKeyedJournalOf(file);
    return journalFolder() /
           ("dev" + std::to_string(identity->device) + "-ino" + std::to_string(identity->inode) + ".journal");
}

fs::path lockPathOf(const fs::path& file)
{
    const fs::path backups = backupFolder();
    if (backups.empty()) return {};
    std::error_code error;
    fs::path key = fs::weakly_canonical(originalPathOf(file), error);
    if (error) key = originalPathOf(file);
    return backups.parent_path() / "locks" / (hashOf(key.string()) + ".lock");
}

namespace {

// The journals kept aside under one journal's name, in the order kept.
std::vector<fs::path> keptAsideOf(const fs::path& journal)
{
    const std::string prefix = journal.filename().string() + ".stale";
    std::vector<std::pair<int, fs::path>> found;
    std::error_code error;
    for (fs::directory_iterator it(journal.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        int number = 1;
        if (!rest.empty()) {
            if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-' ||
                rest.find_first_not_of("0123456789", 1) != std::string::npos) {
                continue;
            }
            number = std::stoi(rest.substr(1));
        }
        found.emplace_back(number, it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> paths;
    for (auto& [number, path] : found) paths.push_back(std::move(path));
    return paths;
}

}  // namespace

std::vector<fs::path> staleJournalsOf(const fs::path& file)
{
    const fs::path byPath = pathKeyedJournalOf(file);
    const fs::path byFile = journalPathOf(file);
    std::vector<fs::path> paths = keptAsideOf(byPath);
    if (byFile != byPath) {
        for (auto& path : keptAsideOf(byFile)) paths.push_back(std::move(path));
    }
    return paths;
}

std::string encodeJournal(const Journal& journal)
{
    std::ostringstream out;
    out << kFirstLine << '\n';
    putPath(out, "file", journal.file);
    out << "device " << journal.identity.device << "\ninode " << journal.identity.inode << "\nsize "
        << journal.identity.size << '\n';
    putPath(out, "backup", journal.backup);
    if (journal.wholeFileSize) out << kWholeFileWord << ' ' << *journal.wholeFileSize << '\n';
    for (const auto& field : journal.fields) {
        out << "field " << field.offset << ' ' << field.before.size() << ' ' << hexOf(field.before) << ' '
            << (field.after.empty() ? std::string("-") : hexOf(field.after)) << '\n';
    }
    if (journal.complete) out << kCompleteLine << '\n';
    out << kLastLine << '\n';
    return out.str();
}

std::optional<Journal> decodeJournal(const std::string& text)
{
    // A whole journal ends with its last line, newline included.
    const std::string ending = std::string("\n") + kLastLine + "\n";
    if (text.size() < ending.size() || text.compare(text.size() - ending.size(), ending.size(), ending) != 0) {
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != kFirstLine && line != kFirstLineBefore)) return std::nullopt;
    const bool withAfter = line == kFirstLine;
    Journal journal;
    auto file = takePath(in, "file");
    if (!file) return std::nullopt;
    journal.file = *file;
    std::string word;
    if (!(in >> word) || word != "device" || !(in >> journal.identity.device)) return std::nullopt;
    if (!(in >> word) || word != "inode" || !(in >> journal.identity.inode)) return std::nullopt;
    if (!(in >> word) || word != "size" || !(in >> journal.identity.size) || in.get() != '\n') return std::nullopt;
    auto backup = takePath(in, "backup");
    if (!backup) return std::nullopt;
    journal.backup = *backup;
    while (in >> word) {
        if (word == kLastLine) return journal;
        if (withAfter && word == kCompleteLine) {
            journal.complete = true;
            continue;
        }
        if (withAfter && word == kWholeFileWord && journal.fields.empty() && !journal.wholeFileSize) {
            std::uint64_t size = 0;
            if (!(in >> size)) return std::nullopt;
            journal.wholeFileSize = size;
            continue;
        }
        std::uint64_t offset = 0;
        std::size_t width = 0;
        std::string hex;
        if (word != "field" || !(in >> offset >> width >> hex) || offset > 0xFFFFFFFFu) return std::nullopt;
        auto bytes = bytesOfHex(hex);
        if (!bytes || bytes->size() != width || width == 0) return std::nullopt;
        std::vector<std::uint8_t> after;
        if (withAfter) {
            std::string afterHex;
            if (!(in >> afterHex)) return std::nullopt;
            if (afterHex != "-") {
                auto written = bytesOfHex(afterHex);
                if (!written || written->size() != width) return std::nullopt;
                after = std::move(*written);
            }
        }
        journal.fields.push_back({static_cast<std::uint32_t>(offset), std::move(*bytes), std::move(after)});
    }
    return std::nullopt;  // no last line: cut short while it was written
}

bool writeJournal(const Journal& journal, FileStore& store, std::string& error)
{
    errno = 0;
    if (store.putJournal(journal.file, encodeJournal(journal))) return true;
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
}

std::optional<std::string> readJournalText(const fs::path& file, FileStore& store) { return store.journalOf(file); }

bool journalPending(const fs::path& file, FileStore& store) { return readJournalText(file, store).has_value(); }

bool removeJournal(const fs::path& file, FileStore& store) { return store.removeJournal(file); }

namespace {

// Whether the file holds, at every byte journalled, what it held before the
// save or what the save wrote there: only then is the journal this file's
// current one. (A run of the journal may cover fields written one after the
// other, so a save cut between them leaves some bytes old and some new.) A
// journal of the version before names no written bytes and is taken as it
// was then.
bool journalIsCurrent(SaveStateFile& handle, const Journal& journal)
{
    if (journal.wholeFileSize) {
        // The file's own bytes, in one read; past its end they read as zeros,
        // as the journal records them there.
        const auto bytes = handle.wholeFile();
        if (!bytes) return false;
        for (const auto& field : journal.fields) {
            if (field.after.size() != field.before.size()) return false;
            for (std::size_t i = 0; i < field.before.size(); ++i) {
                const std::size_t at = field.offset + i;
                const std::uint8_t byte = at < bytes->size() ? (*bytes)[at] : 0;
                if (byte != field.before[i] && byte != field.after[i]) return false;
            }
        }
        return true;
    }
    for (const auto& field : journal.fields) {
        if (field.after.empty()) continue;
        for (std::size_t i = 0; i < field.before.size(); ++i) {
            const auto byte = handle.readU8(field.offset + static_cast<std::uint32_t>(i));
            if (!byte || (*byte != field.before[i] && *byte != field.after[i])) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// Whether the file is of a size the journalled save leaves it at some step:
// the size before, or for a write of the whole file the size it makes.
bool sizeOfTheSave(const FileIdentity& now, const Journal& journal)
{
    return now.size == journal.identity.size || (journal.wholeFileSize && now.size == *journal.wholeFileSize);
}

// Puts back what the fields held. For a write of the whole file the file
// gets its size from before first (a shrunk file grows back, the bytes past
// its old end are dropped after), and only the bytes within that size are
// written.
bool putBackFields(SaveStateFile& handle, const Journal& journal, const std::vector<JournalField>& fields,
                   std::uint64_t sizeNow)
{
    const std::uint64_t size = journal.identity.size;
    if (journal.wholeFileSize && sizeNow < size && !handle.setLength(size)) return false;
    for (const auto& field : fields) {
        if (!journal.wholeFileSize) {
            if (!handle.writeField(field.offset, field.before)) return false;
            continue;
        }
        if (field.offset >= size) continue;
        const auto width =
            static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(field.before.size(), size - field.offset));
        if (!handle.writeField(field.offset, {field.before.begin(), field.before.begin() + width})) return false;
    }
    if (journal.wholeFileSize && sizeNow > size && !handle.setLength(size)) return false;
    return handle.flush() && handle.readBack();
}

}  // namespace

Recovery recoverWithHandle(SaveStateFile& handle, const fs::path& file, FileStore& store)
{
    Recovery recovery;
    const auto text = readJournalText(file, store);
    if (!text) return recovery;
    const auto journal = decodeJournal(*text);
    const auto identity = handle.identity();
    // A journal cut short was written before any field; one of another file
    // (this path names a new file since) has nothing here to undo, nor has
    // one of a save that was done.
    if (!journal || journal->complete || !identity || identity->device != journal->identity.device ||
        identity->inode != journal->identity.inode) {
        removeJournal(file, store);
        recovery.result = Recovery::Result::Discarded;
        return recovery;
    }
    // A journal of the whole file's bytes is read and put back through the
    // bytes themselves: the file may be cut between two of its parts, which
    // no container decodes. The handle keeps the lock; the second one only
    // writes.
    SaveStateFile bytesOnly(nullptr, store);
    SaveStateFile* target = &handle;
    if (journal->wholeFileSize && !handle.holdsFileBytes()) {
        if (!bytesOnly.openBytes(file) || bytesOnly.identity() != identity) {
            recovery.result = Recovery::Result::Failed;
            recovery.error = bytesOnly.isOpen() ? std::string(storage::kChangedSinceRead) : bytesOnly.lastError();
            return recovery;
        }
        target = &bytesOnly;
    }
    // The file changed since the save was cut (an emulator saved in place):
    // putting the fields back would undo what it wrote.
    if (!sizeOfTheSave(*identity, *journal) || !journalIsCurrent(*target, *journal)) {
        recovery.keptAside = store.setJournalAside(file);
        recovery.result = Recovery::Result::Stale;
        return recovery;
    }
    recovery.fields = fieldsFromBefore(*journal, store);
    if (!putBackFields(*target, *journal, recovery.fields, identity->size)) {
        recovery.result = Recovery::Result::Failed;
        recovery.error = target->lastError();
        return recovery;
    }
    if (!removeJournal(file, store)) {
        recovery.result = Recovery::Result::Failed;
        recovery.error = std::strerror(errno);
        return recovery;
    }
    if (target != &handle) {
        // The handle's view of the file is of the bytes before the put-back:
        // it reads the file anew, and takes the lock again.
        bytesOnly.close();
        if (!handle.open(file, OpenPurpose::Save) || handle.lockForWriting() != LockResult::Locked) {
            recovery.result = Recovery::Result::Failed;
            recovery.error = handle.lastError().empty() ? "the file could not be locked" : handle.lastError();
            return recovery;
        }
    }
    recovery.result = Recovery::Result::PutBack;
    return recovery;
}

Recovery recoverInterruptedSave(const fs::path& file, FileStore& store, FaultInjector* faults)
{
    const auto text = readJournalText(file, store);
    if (!text) return {};
    // A write of the whole file's bytes may have left a file that no
    // container decodes: it is opened as bytes.
    const auto journal = decodeJournal(*text);
    const bool wholeFile = journal && journal->wholeFileSize;
    SaveStateFile handle(faults, store);
    if (!(wholeFile ? handle.openBytes(file) : handle.open(file, OpenPurpose::Save))) {
        // The file is gone or cannot be written: nothing to put back into.
        Recovery recovery;
        recovery.result = Recovery::Result::Failed;
        recovery.error = handle.lastError();
        return recovery;
    }
    switch (handle.lockForWriting()) {
    case LockResult::Locked: break;
    case LockResult::Busy: return {Recovery::Result::Busy, {}, {}, {}};
    case LockResult::Failed: return {Recovery::Result::Failed, {}, "the file could not be locked", {}};
    }
    return recoverWithHandle(handle, file, store);
}

}  // namespace quillmoor::safekeeping
