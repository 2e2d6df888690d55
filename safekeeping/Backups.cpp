#include "safekeeping/Backups.h"
#include "safekeeping/BackupTimes.h"

#include "safekeeping/DiskStore.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SafeWrite.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/EmulatorContainer.h"
#include "storage/FileIdentity.h"
#include "storage/FileLock.h"
#include "storage/PosixIo.h"
#include "storage/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <system_error>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FaultInjector;
using storage::FileOperation;
using storage::FileStep;
using storage::kEmulatorPrefix;
using storage::mayBeEmulatorContainer;
namespace posix = storage::posix;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackupExtension = ".bak";
constexpr std::string_view kOriginExtension = ".origin";
constexpr std::size_t kStampLength = 19;  // "yyyy-mm-dd hh-mm-ss"

std::string reasonOf(int error) { return std::strerror(error); }

constexpr const char* kNoHomeFolder = "no folder for backups: HOME and XDG_DATA_HOME are unset or not absolute paths";

// Room a backup's name needs beside the file's own name: " yyyy-mm-dd
// hh-mm-ss", a number " (NNNNNN)", ".bak" and the record's ".origin".
constexpr std::size_t kNameLimit = 255;
constexpr std::size_t kNameRoom = 1 + kStampLength + 9 + kBackupExtension.size() + kOriginExtension.size();
constexpr int kLastNumber = 999999;

// A leftover copy of a save that was cut off is removed once it is this old,
// long after any save still writing it has ended.
constexpr std::time_t kLeftoverAge = 60 * 60;
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

using posix::Handle;
using posix::openRegularFile;
using posix::readAll;

bool writeAll(int handle, const std::uint8_t* bytes, std::size_t count, off_t offset)
{
    return posix::writeAllAt(handle, bytes, count, static_cast<std::uint64_t>(offset));
}

std::optional<std::vector<std::uint8_t>> readFile(const fs::path& path, std::string& error)
{
    Handle handle(openRegularFile(path, O_RDONLY, error));
    if (handle.get() < 0) return std::nullopt;
    auto bytes = readAll(handle.get());
    if (!bytes) error = reasonOf(errno);
    return bytes;
}

void syncFolder(const fs::path& folder) { posix::syncFolder(folder); }

// Writes `bytes` to a new temporary file in `folder`, flushed to disk; its
// path, or the reason it could not be made.
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::vector<std::uint8_t>& bytes,
                                       std::string& error)
{
    std::string name = (folder / ".incomplete-XXXXXX").string();
    Handle handle(::mkostemp(name.data(), O_CLOEXEC));
    if (handle.get() < 0) {
        error = reasonOf(errno);
        return std::nullopt;
    }
    if (!writeAll(handle.get(), bytes.data(), bytes.size(), 0) || !posix::syncHandle(handle.get())) {
        error = reasonOf(errno);
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return fs::path(name);
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The file's name as the start of its backups' names: whole when it leaves
// room for the rest of the name, otherwise cut at a character's start.
std::string namePartOf(const fs::path& original)
{
    std::string name = original.filename().string();
    if (name.size() <= kNameLimit - kNameRoom) return name;
    std::size_t cut = kNameLimit - kNameRoom;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

struct NameParts {
    std::string name;   // the original's name, perhaps shortened
    std::string stamp;  // "yyyy-mm-dd hh-mm-ss"
    int number = 1;     // 1 for the first backup of a second, then 2, 3...
};

// The name and time in a backup's name; nullopt for a name not made here.
std::optional<NameParts> partsOf(std::string name)
{
    if (!endsWith(name, kBackupExtension)) return std::nullopt;
    name.resize(name.size() - kBackupExtension.size());
    int number = 1;
    if (endsWith(name, ")")) {
        const auto open = name.rfind(" (");
        if (open == std::string::npos) return std::nullopt;
        const std::string digits = name.substr(open + 2, name.size() - open - 3);
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        number = std::stoi(digits);
        name.resize(open);
    }
    if (name.size() < kStampLength + 1 || name[name.size() - kStampLength - 1] != ' ') return std::nullopt;
    NameParts parts;
    parts.stamp = name.substr(name.size() - kStampLength);
    parts.name = name.substr(0, name.size() - kStampLength - 1);
    parts.number = number;
    return parts;
}

fs::path originFileOf(const fs::path& backup) { return fs::path(backup.string() + std::string(kOriginExtension)); }

// A path in the record, which is read line by line: as it is when it holds
// no line break, otherwise with every control byte and '%' as %XX, so that
// a name holding a newline still names its file.
bool needsEscapedLine(const std::string& path)
{
    return std::any_of(path.begin(), path.end(), [](char c) { return c == '\n' || c == '\r'; });
}

std::string escapedPath(const std::string& path)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            line += '%';
            line += kDigits[byte >> 4];
            line += kDigits[byte & 0x0F];
        } else {
            line += c;
        }
    }
    return line;
}

std::optional<std::string> unescapedPath(const std::string& line)
{
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            path += line[i];
            continue;
        }
        if (i + 2 >= line.size()) return std::nullopt;
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int high = digit(line[i + 1]);
        const int low = digit(line[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

// What a backup's `.origin` records.
struct Record {
    fs::path original;
    std::optional<std::time_t> created;  // UTC
    std::optional<std::uint64_t> sequence;
};

std::optional<Record> readRecord(const fs::path& backup)
{
    std::string error;
    Handle handle(openRegularFile(originFileOf(backup), O_RDONLY, error));
    if (handle.get() < 0) return std::nullopt;
    std::string text(kMaxRecordBytes, '\0');
    const int got = posix::readAt(handle.get(), 0, reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    if (got <= 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));

    Record record;
    std::size_t at = 0;
    for (bool first = true; at < text.size(); first = false) {
        const auto end = text.find('\n', at);
        if (end == std::string::npos) break;  // a line cut off counts for nothing
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line.empty()) return std::nullopt;
            record.original = line;
        } else if (line.rfind("created ", 0) == 0) {
            record.created = parseUtc(line.substr(8));
        } else if (line.rfind("escaped ", 0) == 0) {
            // The exact path of a name with a line break; the first line
            // then holds only its printable form.
            const auto exact = unescapedPath(line.substr(8));
            if (!exact || exact->empty()) return std::nullopt;
            record.original = *exact;
        } else if (line.rfind("sequence ", 0) == 0) {
            const std::string digits = line.substr(9);
            if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string::npos)
                record.sequence = std::stoull(digits);
        }
    }
    if (record.original.empty()) return std::nullopt;
    return record;
}

struct Found {
    fs::path path;
    NameParts parts;
    bool numbered = false;       // ordered by its sequence number
    std::uint64_t sequence = 0;  // when numbered
    std::time_t created = 0;     // UTC: the record's, else the file's modification time
    std::uint64_t size = 0;
};

// Newest first: numbered backups by number, older records by time; ties by name.
bool newerThan(const Found& a, const Found& b)
{
    if (a.numbered != b.numbered) return a.numbered;
    if (a.numbered && a.sequence != b.sequence) return a.sequence > b.sequence;
    if (a.created != b.created) return a.created > b.created;
    return a.path.filename().string() > b.path.filename().string();
}

// A copy left by a backup that was cut off, removed once surely abandoned.
void removeIfLeftover(const fs::path& folder, std::string_view name, std::time_t now)
{
    if (!name.starts_with(".incomplete-")) return;
    const fs::path path = folder / name;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (now - status.st_mtime > kLeftoverAge) ::unlink(path.c_str());
}

enum class Listing {
    Recorded,        // the backups whose records name the original
    Unrecorded,      // those named after it that record no original at all
    ClearLeftovers,  // Recorded, and the folder swept of abandoned copies in the same walk
};

// The backups of one original, newest first. One walk of the folder: a
// large one costs its listing once per write.
std::vector<Found> backupsOf(const fs::path& original, Listing listing = Listing::Recorded)
{
    std::vector<Found> found;
    const fs::path folder = backupFolder();
    if (folder.empty()) return found;
    const std::string namePart = namePartOf(original);
    const bool unrecorded = listing == Listing::Unrecorded;
    const std::time_t now = std::time(nullptr);
    posix::forEachEntryName(folder, [&](std::string_view name) {
        if (listing == Listing::ClearLeftovers) removeIfLeftover(folder, name, now);
        // A backup's name starts with its original's: the backups of other
        // files are passed over by their names alone, without a look at
        // them or their records (nor a path made for them), so a write
        // costs the same however many other files have backups.
        if (!name.starts_with(namePart)) return;
        const auto named = partsOf(std::string(name));
        if (!named || named->name != namePart) return;
        // Only a regular file so named is a backup (a FIFO or a link so
        // named is passed over).
        const fs::path path = folder / name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
        const NameParts& parts = *named;
        const auto record = readRecord(path);
        Found entry{path, parts, false, 0, status.st_mtime, static_cast<std::uint64_t>(status.st_size)};
        if (unrecorded) {
            std::error_code missing;
            if (record || parts.name != namePart ||
                fs::symlink_status(originFileOf(path), missing).type() != fs::file_type::not_found)
                return;
        } else {
            if (!record || (record->original != original && originalPathOf(record->original) != original)) return;
            if (record->sequence) {
                entry.numbered = true;
                entry.sequence = *record->sequence;
            }
            if (record->created) entry.created = *record->created;
        }
        found.push_back(std::move(entry));
    });
    std::sort(found.begin(), found.end(), newerThan);
    return found;
}

// The local calendar day of a time, as a number that orders days.
long dayOf(std::time_t time)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    return (parts.tm_year + 1900L) * 400 + parts.tm_yday;
}

// Which of an original's backups (newest first) stay: the first one made,
// the newest of each of the last kDaysKept days, the newest kBackupsKept.
std::vector<bool> backupsToKeep(const std::vector<Found>& found, std::time_t now)
{
    std::vector<bool> keep(found.size(), false);
    for (std::size_t i = 0; i < found.size() && i < kBackupsKept; ++i) keep[i] = true;
    if (!found.empty()) keep.back() = true;
    std::set<long> daysSeen;
    const std::time_t window = static_cast<std::time_t>(kDaysKept) * 24 * 60 * 60;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // A backup dated after now (the clock was set back since) is recent too.
        if (now - found[i].created >= window) continue;
        if (daysSeen.insert(dayOf(found[i].created)).second) keep[i] = true;
    }
    return keep;
}

// Prunes the original's backups, `found` newest first with the one just
// made among them (never removed).
void removeOldBackups(const std::vector<Found>& found, const fs::path& made, std::time_t now)
{
    const auto keep = backupsToKeep(found, now);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (keep[i] || found[i].path == made) continue;
        std::error_code ignored;
        fs::remove(found[i].path, ignored);
        fs::remove(originFileOf(found[i].path), ignored);
    }
}

BackupEntry entryOf(const Found& found)
{
    return {found.path, formatTime(found.created, "%Y-%m-%d %H:%M:%S", false), found.size};
}

}  // namespace

fs::path backupFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0' && fs::path(data).is_absolute()) {
        return fs::path(data) / "quillmoor" / "backups";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || !fs::path(home).is_absolute()) return {};
    return fs::path(home) / ".local" / "share" / "quillmoor" / "backups";
}

fs::path originalPathOf(const fs::path& file)
{
    std::error_code error;
    // A link to nothing names the file it would be written through to.
    fs::path path = fs::absolute(file, error);
    if (error) path = file;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    fs::path full = fs::weakly_canonical(path, error);
    if (error) full = path;
    return full.lexically_normal();
}

std::optional<fs::path> originOfBackup(const fs::path& backup)
{
    const auto record = readRecord(backup);
    if (!record) return std::nullopt;
    return record->original;
}

BackupResult createBackup(const fs::path& file) { return createBackup(file, std::time(nullptr)); }

BackupResult createBackup(const fs::path& file, std::time_t now)
{
    BackupResult result;
    const fs::path folder = backupFolder();
    if (folder.empty()) return {{}, kNoHomeFolder};
    const fs::path original = originalPathOf(file);
    const auto bytes = readFile(file, result.error);
    if (!bytes) return result;

    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return {{}, error.message()};
    const auto earlier = backupsOf(original, Listing::ClearLeftovers);
    std::uint64_t sequence = 1;
    for (const auto& found : earlier) sequence = std::max(sequence, found.sequence + 1);

    const auto copy = writeTemporary(folder, *bytes, result.error);
    if (!copy) return result;
    const std::string stamp = formatTime(now, "%Y-%m-%d %H-%M-%S", false);
    const std::string stem = (folder / (namePartOf(original) + " " + stamp)).string();
    // A second backup in the same second takes a number past those of the
    // second, so names read in the order made; link() never replaces a file.
    int first = 1;
    for (const auto& found : earlier) {
        if (found.parts.stamp == stamp) first = std::max(first, found.parts.number + 1);
    }
    for (int number = first;; ++number) {
        const fs::path name =
            stem + (number == 1 ? "" : " (" + std::to_string(number) + ")") + std::string(kBackupExtension);
        if (::link(copy->c_str(), name.c_str()) == 0) {
            result.backup = name;
            break;
        }
        if (errno != EEXIST || number >= kLastNumber) {
            result.error = reasonOf(errno);
            ::unlink(copy->c_str());
            return result;
        }
    }
    ::unlink(copy->c_str());

    const std::string recorded = original.string();
    const std::string record =
        (needsEscapedLine(recorded) ? escapedPath(recorded) + "\nescaped " + escapedPath(recorded) : recorded) +
        "\ncreated " + formatTime(now, "%Y-%m-%dT%H:%M:%SZ", true) + "\nsequence " + std::to_string(sequence) + "\n";
    const auto origin = writeTemporary(folder, std::vector<std::uint8_t>(record.begin(), record.end()), result.error);
    if (!origin || ::rename(origin->c_str(), originFileOf(result.backup).c_str()) != 0) {
        if (origin) {
            result.error = reasonOf(errno);
            ::unlink(origin->c_str());
        }
        ::unlink(result.backup.c_str());
        result.backup.clear();
        return result;
    }
    syncFolder(folder);
    // The folder as listed before, with the new backup: no second walk.
    std::vector<Found> all = earlier;
    const auto madeParts = partsOf(result.backup.filename().string());
    all.push_back({result.backup, madeParts.value_or(NameParts{}), true, sequence, now,
                   static_cast<std::uint64_t>(bytes->size())});
    std::sort(all.begin(), all.end(), newerThan);
    removeOldBackups(all, result.backup, now);
    // Named only when it is surely there to be restored.
    struct stat status {};
    if (::lstat(result.backup.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.error = "the backup was removed as soon as it was made";
        result.backup.clear();
    }
    return result;
}

std::vector<BackupEntry> listBackups(const fs::path& file)
{
    std::vector<BackupEntry> entries;
    for (const auto& found : backupsOf(originalPathOf(file))) entries.push_back(entryOf(found));
    return entries;
}

std::vector<BackupEntry> listUnrecordedBackups(const fs::path& file)
{
    std::vector<BackupEntry> entries;
    for (const auto& found : backupsOf(originalPathOf(file), Listing::Unrecorded)) {
        // No record says when it was made: its name does.
        BackupEntry entry = entryOf(found);
        entry.time = found.parts.stamp;
        entry.time[13] = entry.time[16] = ':';
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// Whether a file's first bytes are those of an emulator's compressed or
// framed save state, written whole at every save. Only a file that is not
// has its fields in place, where the journal's put-back of the whole file,
// made through the file's container, gives back the bytes it recorded.
bool startsCompressed(const std::vector<std::uint8_t>& bytes)
{
    return mayBeEmulatorContainer(std::span(bytes.data(), std::min(bytes.size(), kEmulatorPrefix)));
}

// The restore's writes, a part at a time, so a test can cut it between two;
// the journal records the file as fields of this size (a field's bytes are
// put back in one write, which takes less than 64 KiB).
constexpr std::size_t kRestorePart = 32 * 1024;

// Only the writes of a restore, its flush and its read-back fail when a test
// cuts it, as a kill there would.
class WritesOnly final : public FaultInjector {
public:
    explicit WritesOnly(FaultInjector* faults) : faults_(faults) {}
    bool shouldFail(const FileStep& step) override
    {
        const bool writing = step.operation == FileOperation::Write || step.operation == FileOperation::Flush ||
                             step.operation == FileOperation::ReadBack;
        return faults_ != nullptr && writing && faults_->shouldFail(step);
    }

private:
    FaultInjector* faults_;
};

// The restore's side of the safe write: the backup's bytes over the whole
// file, no questions, and a cut write left to the next command to undo.
class RestoreWrite final : public SafeWriteClient {
public:
    RestoreWrite(const std::vector<std::uint8_t>& bytes, bool whole, bool compressed, RestoreResult& result)
        : bytes_(bytes), whole_(whole), compressed_(compressed), result_(result)
    {
    }

    bool withoutLock() override { return false; }

    // A restore killed halfway would leave a file of two times: journal what
    // it holds now, as a save journals its fields.
    bool check(SaveStateFile& file, Check when, std::vector<JournalField>& fields) override
    {
        fields.clear();
        if (when == Check::BeforeBackup || result_.backupOfCurrent.empty()) return true;
        if (whole_) {
            // A file with other names keeps its place and is written in it,
            // a part at a time: journalled as its own bytes, of either size.
            inPlace_ = !file.replacesByRename();
            if (!inPlace_) return true;
            const auto now = file.wholeFile();
            if (!now) return true;
            sizeBefore_ = now->size();
            const std::size_t longest = std::max(now->size(), bytes_.size());
            for (std::size_t offset = 0; offset < longest; offset += kRestorePart) {
                const std::size_t count = std::min(kRestorePart, longest - offset);
                JournalField field{static_cast<std::uint32_t>(offset), Bytes(count, 0), Bytes(count, 0)};
                for (std::size_t i = 0; i < count; ++i) {
                    if (offset + i < now->size()) field.before[i] = (*now)[offset + i];
                    if (offset + i < bytes_.size()) field.after[i] = bytes_[offset + i];
                }
                fields.push_back(std::move(field));
            }
            return true;
        }
        const auto now = file.wholeFile();
        if (!now || now->size() != bytes_.size() || now->empty() || compressed_ || startsCompressed(*now)) return true;
        for (std::size_t offset = 0; offset < now->size(); offset += kRestorePart) {
            const auto part = now->begin() + static_cast<std::ptrdiff_t>(offset);
            const auto count = static_cast<std::ptrdiff_t>(std::min(kRestorePart, now->size() - offset));
            const auto restored = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
            fields.push_back({static_cast<std::uint32_t>(offset), {part, part + count}, {restored, restored + count}});
        }
        return true;
    }

    void backedUp(const fs::path& backup) override { result_.backupOfCurrent = backup; }

    bool withoutBackup(const std::string& reason) override
    {
        result_ = {RestoreOutcome::BackupFailed, reason, {}};
        return false;
    }

    bool withoutJournal(const std::string& reason, bool) override
    {
        result_ = {RestoreOutcome::BackupFailed, "the save journal could not be written: " + reason,
                   result_.backupOfCurrent};
        return false;
    }

    std::optional<std::uint64_t> wholeFileSize() const override
    {
        if (!inPlace_) return std::nullopt;
        return bytes_.size();
    }

    // A compressed save state, before or after, is not written in place when
    // it can be avoided: one cut halfway would be neither file, and no
    // put-back through its containers gives it back. It is written anew
    // beside the file and renamed over it, as a save writes one; so is a file
    // of another size. A file with other names (hard links) keeps its place:
    // it is written there a part at a time under the journal of its own
    // bytes, which puts the whole file back.
    bool write(SaveStateFile& file) override
    {
        if (whole_ && !inPlace_) return file.replaceWhole(bytes_);
        // In place: a file that grows grows first and one that shrinks
        // shrinks last, so it is always of the size before or after, and a
        // byte past the shorter is a zero or its own.
        if (inPlace_ && bytes_.size() > sizeBefore_ && !file.setLength(bytes_.size())) return false;
        for (std::size_t offset = 0; offset < bytes_.size(); offset += kRestorePart) {
            const std::size_t count = std::min(kRestorePart, bytes_.size() - offset);
            const auto part = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
            if (!file.writeField(static_cast<std::uint32_t>(offset),
                                 {part, part + static_cast<std::ptrdiff_t>(count)})) {
                return false;
            }
        }
        if (inPlace_ && bytes_.size() < sizeBefore_ && !file.setLength(bytes_.size())) return false;
        return true;
    }

    bool pastFailure(WriteStep, const std::string&) override { return false; }
    bool putBackAtOnce() const override { return false; }

private:
    using Bytes = std::vector<std::uint8_t>;

    const std::vector<std::uint8_t>& bytes_;
    bool whole_;
    bool compressed_;
    bool inPlace_ = false;  // a whole file written in its place, journalled
    std::size_t sizeBefore_ = 0;
    RestoreResult& result_;
};

}  // namespace

RestoreResult restoreBackup(const fs::path& target, const fs::path& backup, bool force, FaultInjector* faults)
{
    RestoreResult result;
    std::string reason;
    const auto bytes = readFile(backup, reason);
    if (!bytes) return {RestoreOutcome::NoSuchBackup, reason, {}};

    const fs::path original = originalPathOf(target);
    const auto origin = originOfBackup(backup);
    // A copy in the backup folder whose record was never written is taken by
    // its name: it bears the file's.
    const auto parts = partsOf(backup.filename().string());
    std::error_code error;
    const bool unrecordedOfThis = !origin && parts && parts->name == namePartOf(original) &&
                                  fs::equivalent(backup.parent_path(), backupFolder(), error);
    if (!force && !unrecordedOfThis && (!origin || originalPathOf(*origin) != original)) {
        return {RestoreOutcome::OtherOriginal, origin ? origin->string() : std::string(), {}};
    }
    const bool exists = fs::exists(target, error);
    if (!exists && !force) return {RestoreOutcome::Missing, {}, {}};
    if (!exists) {
        // A link to nothing, when forced, is written through as the shell would.
        const Handle made(openRegularFile(target, O_RDWR | O_CREAT, reason));
        if (made.get() < 0) return {RestoreOutcome::WriteFailed, reason, {}};
    }

    WritesOnly writesOnly(faults);
    SaveStateFile file(&writesOnly, diskStore());
    if (!file.openBytes(target)) return {RestoreOutcome::WriteFailed, file.lastError(), {}};
    // A compressed save state's size changes with what it holds; only a
    // ZSNES one's says that the backup is of another kind of file.
    const std::uint64_t size = file.length().value_or(0);
    const auto current = file.wholeFile();
    const bool compressed = exists && ((current && startsCompressed(*current)) || startsCompressed(*bytes));
    if (exists && !force && !compressed && size != bytes->size()) {
        return {RestoreOutcome::OtherSize,
                "the backup has " + std::to_string(bytes->size()) + " bytes, the file " + std::to_string(size),
                {}};
    }

    RestoreWrite client(*bytes, compressed || size != bytes->size(), compressed, result);
    SafeWrite request;
    request.file = target;
    request.backup = exists;
    const SafeWriteResult written = writeSafely(file, request, client);
    if (written.backupMade) result.backupOfCurrent = written.backup;
    switch (written.outcome) {
    case SafeWriteResult::Outcome::Written:
    case SafeWriteResult::Outcome::ReplacedDuring: return result;
    case SafeWriteResult::Outcome::Busy: return {RestoreOutcome::Busy, {}, {}};
    case SafeWriteResult::Outcome::LockFailed: return {RestoreOutcome::WriteFailed, reasonOf(written.error), {}};
    case SafeWriteResult::Outcome::Refused: return result;
    case SafeWriteResult::Outcome::Stopped: break;
    }
    result.outcome = RestoreOutcome::WriteFailed;
    result.detail = written.failedStep == WriteStep::ReadBack && written.error == 0
                        ? "the file does not hold what was written"
                        : written.reason;
    result.journalLeft = written.journalLeft;
    return result;
}

}  // namespace quillmoor::safekeeping
