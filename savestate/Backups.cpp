/*
 * Keeps dated copies of files in one per-user folder and puts them back on request. A backup is a
 * pair: the copied bytes, and a small record beside them holding the original's full path. That
 * record, not the backup's name, decides which file a backup belongs to when backups are listed,
 * pruned or restored. Making a backup also prunes older ones of the same original, and restoring
 * over an existing file first makes a backup of what is there. Low-level helpers report failure
 * through errno, which callers turn into text before another call can change it.
 */
#include "savestate/Backups.h"

#include "savestate/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quillmoor::savestate {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackupExtension = ".bak";
constexpr std::string_view kOriginExtension = ".origin";
constexpr std::size_t kStampLength = 19;  // "yyyy-mm-dd hh-mm-ss"

std::string reasonOf(int error) { return std::strerror(error); }

// Closes a handle on every way out.
class Handle {
public:
    explicit Handle(int handle = -1) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int get() const { return handle_; }
    // Closes what is held before taking the new handle. Negative means nothing is held; 0 is a
    // valid descriptor, hence the test for >= 0.
    void reset(int handle = -1)
    {
        if (handle_ >= 0) ::close(handle_);
        handle_ = handle;
    }

private:
    int handle_;
};

// Retries when a signal interrupts the open; other failures come back as a negative handle with
// errno set. The mode matters only when the flags create a file.
int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int handle;
    do {
        handle = ::open(path, flags | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Continues after short writes: if 100 bytes are asked for and 60 taken, the next call writes 40
// at offset + 60. On false errno holds the reason, and part of the data may already be in the
// file.
bool writeAll(int handle, const std::uint8_t* bytes, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(handle, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        // A write that takes nothing sets no errno, and looping on it might not end, so it is
        // turned into an I/O error.
        if (put == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The whole file; nullopt with errno set when it cannot be read.
std::optional<std::vector<std::uint8_t>> readAll(int handle)
{
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> buffer{};
    off_t offset = 0;
    for (;;) {
        // Reading at explicit offsets leaves the handle's own position out of it, so a handle just
        // written through can be read back from the start without seeking.
        const ssize_t got = ::pread(handle, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        offset += got;
    }
}

std::optional<std::vector<std::uint8_t>> readFile(const fs::path& path)
{
    Handle handle(openRetrying(path.c_str(), O_RDONLY));
    if (handle.get() < 0) return std::nullopt;
    return readAll(handle.get());
}

// Flushes the folder's entries, so that names just linked or renamed survive a crash; syncing a
// file does not cover its name. Failure here is not reported.
void syncFolder(const fs::path& folder)
{
    Handle handle(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (handle.get() >= 0) ::fsync(handle.get());
}

// Writes `bytes` to a new temporary file in `folder`, flushed to disk; its
// path, or the reason it could not be made.
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::vector<std::uint8_t>& bytes,
                                       std::string& error)
{
    // mkostemp replaces the six X characters in place, so afterwards the string holds the real
    // name. Lacking the backup extension, a leftover is passed over by partsOf.
    std::string name = (folder / ".incomplete-XXXXXX").string();
    Handle handle(::mkostemp(name.data(), O_CLOEXEC));
    if (handle.get() < 0) {
        error = reasonOf(errno);
        return std::nullopt;
    }
    if (!writeAll(handle.get(), bytes.data(), bytes.size(), 0) || ::fsync(handle.get()) != 0) {
        // The reason is taken before unlink, which may overwrite errno.
        error = reasonOf(errno);
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return fs::path(name);
}

std::string localStamp(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H-%M-%S", &local);
    return text.data();
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct NameParts {
    std::string stamp;  // "yyyy-mm-dd hh-mm-ss"
    int number = 1;     // 1 for the first backup of a second, then 2, 3...
};

// The time and number in a backup's name; nullopt for a name not made here.
std::optional<NameParts> partsOf(std::string name)
{
    if (!endsWith(name, kBackupExtension)) return std::nullopt;
    name.resize(name.size() - kBackupExtension.size());
    NameParts parts;
    if (endsWith(name, ")")) {
        // Searching from the end leaves brackets in the original's own name alone. For "game
        // (1).zst 2024-01-05 10-20-30 (2).bak" the digits are "2": the 3 subtracted covers the
        // space and both brackets.
        const auto open = name.rfind(" (");
        if (open == std::string::npos) return std::nullopt;
        const std::string digits = name.substr(open + 2, name.size() - open - 3);
        // Six digits keep stoi within range and match the width sortKey pads to.
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        parts.number = std::stoi(digits);
        name.resize(open);
    }
    // The length test comes first because the index after it would wrap around on a shorter name.
    if (name.size() < kStampLength + 1 || name[name.size() - kStampLength - 1] != ' ') return std::nullopt;
    parts.stamp = name.substr(name.size() - kStampLength);
    return parts;
}

// Fixed-width fields make text order equal time order within the local clock. Padding puts number
// 10 ("000010") after number 2 ("000002"), which plain digits would not.
std::string sortKey(const NameParts& parts)
{
    std::string number = std::to_string(parts.number);
    return parts.stamp + std::string(6 - std::min<std::size_t>(6, number.size()), '0') + number;
}

// The extension is added after ".bak", so partsOf does not take a record for a backup.
fs::path originFileOf(const fs::path& backup) { return fs::path(backup.string() + std::string(kOriginExtension)); }

struct Found {
    fs::path path;
    std::string key;
    NameParts parts;
};

// The backups of one original, newest first.
std::vector<Found> backupsOf(const fs::path& original)
{
    std::vector<Found> found;
    std::error_code error;
    // A folder that is missing or cannot be read gives an empty list, and an error midway ends the
    // walk with what was found so far.
    for (fs::directory_iterator it(backupFolder(), error), end; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        auto parts = partsOf(path.filename().string());
        if (!parts) continue;
        // A backup without a readable record is skipped, so it is neither listed nor pruned. The
        // comparison is exact, so `original` must come from originalPathOf, as the stored path
        // does.
        const auto origin = originOfBackup(path);
        if (!origin || *origin != original) continue;
        found.push_back({path, sortKey(*parts), *parts});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key > b.key; });
    return found;
}

void removeOldBackups(const fs::path& original)
{
    const auto found = backupsOf(original);
    for (std::size_t i = kBackupsKept; i < found.size(); ++i) {
        std::error_code ignored;
        // The backup goes before its record: if the second removal fails, what remains is a lone
        // record that backupsOf ignores, not a backup that could no longer be matched to its
        // original.
        fs::remove(found[i].path, ignored);
        fs::remove(originFileOf(found[i].path), ignored);
    }
}

}  // namespace

fs::path backupFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data != nullptr && *data != '\0' && fs::path(data).is_absolute()) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "") / ".local" / "share";
    }
    return base / "quillmoor" / "backups";
}

// Gives one spelling per path, so "/a/b/../c" and "/a/c" share backups. It works on the text
// alone: symbolic links are not resolved.
fs::path originalPathOf(const fs::path& file)
{
    std::error_code error;
    fs::path full = fs::absolute(file, error);
    if (error) full = file;
    return full.lexically_normal();
}

std::optional<fs::path> originOfBackup(const fs::path& backup)
{
    std::ifstream in(originFileOf(backup), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing newline marks a complete record. Only that last one is removed, so a path that
    // itself contains newlines survives.
    if (!endsWith(text, "\n")) return std::nullopt;
    text.pop_back();
    if (text.empty()) return std::nullopt;
    return fs::path(text);
}

BackupResult createBackup(const fs::path& file)
{
    BackupResult result;
    const fs::path original = originalPathOf(file);
    const auto bytes = readFile(file);
    if (!bytes) return {{}, reasonOf(errno)};

    const fs::path folder = backupFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return {{}, error.message()};

    // The copy is finished and flushed under a temporary name first, so a backup name appears only
    // on complete data. It lies in the same folder because link and rename do not cross file
    // systems.
    const auto copy = writeTemporary(folder, *bytes, result.error);
    if (!copy) return result;
    const std::string stem = (folder / (original.filename().string() + " " + localStamp(std::time(nullptr)))).string();
    // A second backup in the same second takes the next free number; link()
    // never replaces a file that is there.
    for (int number = 1;; ++number) {
        const fs::path name =
            stem + (number == 1 ? "" : " (" + std::to_string(number) + ")") + std::string(kBackupExtension);
        if (::link(copy->c_str(), name.c_str()) == 0) {
            result.backup = name;
            break;
        }
        // Only a name already taken moves on to the next number; other errors, or reaching the
        // limit, give up and drop the temporary copy.
        if (errno != EEXIST || number >= 100000) {
            result.error = reasonOf(errno);
            ::unlink(copy->c_str());
            return result;
        }
    }
    ::unlink(copy->c_str());

    const std::string record = original.string() + "\n";
    const auto origin = writeTemporary(folder, std::vector<std::uint8_t>(record.begin(), record.end()), result.error);
    // The rename makes the record appear whole. If it fails, the new backup is removed too, since
    // without a record it could not be found again.
    if (!origin || ::rename(origin->c_str(), originFileOf(result.backup).c_str()) != 0) {
        // When the temporary file itself failed, writeTemporary has already filled in the error,
        // so errno is read only for a failed rename.
        if (origin) {
            result.error = reasonOf(errno);
            ::unlink(origin->c_str());
        }
        ::unlink(result.backup.c_str());
        result.backup.clear();
        return result;
    }
    syncFolder(folder);
    // Pruning comes last, so older backups are removed only once the new pair is in place.
    removeOldBackups(original);
    return result;
}

std::vector<BackupEntry> listBackups(const fs::path& file)
{
    std::vector<BackupEntry> entries;
    for (const auto& found : backupsOf(originalPathOf(file))) {
        std::string time = found.parts.stamp;
        // Positions 13 and 16 are the dashes inside the time: "2024-01-05 10-20-30" becomes
        // "2024-01-05 10:20:30".
        time[13] = ':';
        time[16] = ':';
        std::error_code error;
        const auto size = fs::file_size(found.path, error);
        entries.push_back({found.path, time, error ? 0 : static_cast<std::uint64_t>(size)});
    }
    return entries;
}

RestoreResult restoreBackup(const fs::path& target, const fs::path& backup, bool force)
{
    RestoreResult result;
    // Read before anything else: the backup made of the current contents below prunes old ones,
    // possibly including this very file.
    const auto bytes = readFile(backup);
    if (!bytes) return {RestoreOutcome::NoSuchBackup, reasonOf(errno), {}};

    const fs::path original = originalPathOf(target);
    const auto origin = originOfBackup(backup);
    // Both sides are normalised before comparing. `force` skips this check and the size check
    // further down.
    if (!force && (!origin || originalPathOf(*origin) != original)) {
        return {RestoreOutcome::OtherOriginal, origin ? origin->string() : std::string(), {}};
    }
    std::error_code error;
    const bool exists = fs::exists(target, error);
    if (exists) {
        const auto size = fs::file_size(target, error);
        if (error) return {RestoreOutcome::WriteFailed, error.message(), {}};
        if (!force && size != bytes->size()) {
            return {RestoreOutcome::OtherSize,
                    "the backup has " + std::to_string(bytes->size()) + " bytes, the file " + std::to_string(size),
                    {}};
        }
    }

    // Opened without O_TRUNC, because the present contents are still needed for the backup made
    // below.
    Handle handle(openRetrying(target.c_str(), O_RDWR | (exists ? 0 : O_CREAT), 0666));
    if (handle.get() < 0) return {RestoreOutcome::WriteFailed, reasonOf(errno), {}};
    // The lock is asked for before anything is copied or written, so a busy target that already
    // existed keeps its contents.
    switch (lockForWriting(handle.get())) {
    case LockResult::Locked: break;
    case LockResult::Busy: return {RestoreOutcome::Busy, {}, {}};
    case LockResult::Failed: return {RestoreOutcome::WriteFailed, reasonOf(errno), {}};
    }
    if (exists) {
        // If the current contents cannot be backed up, nothing is overwritten. Later failures
        // still carry this backup's path in the result, so the caller can find the former
        // contents.
        const auto current = createBackup(target);
        if (!current.made()) return {RestoreOutcome::BackupFailed, current.error, {}};
        result.backupOfCurrent = current.backup;
    }

    // Writing in place keeps the same file behind its other hard links. The truncation matters
    // when a forced restore shrinks the file: 100 bytes written over 120 would otherwise leave 20
    // old ones at the end.
    if (!writeAll(handle.get(), bytes->data(), bytes->size(), 0) ||
        ::ftruncate(handle.get(), static_cast<off_t>(bytes->size())) != 0 || ::fsync(handle.get()) != 0) {
        result.outcome = RestoreOutcome::WriteFailed;
        result.detail = reasonOf(errno);
        return result;
    }
    // Success needs the file to read back equal to the backup; otherwise the outcome set above is
    // replaced by a write failure.
    const auto readBack = readAll(handle.get());
    if (!readBack || *readBack != *bytes) {
        result.outcome = RestoreOutcome::WriteFailed;
        result.detail = readBack ? "the file does not hold what was written" : reasonOf(errno);
    }
    return result;
}

}  // namespace quillmoor::savestate
