#include "safekeeping/DiskStore.h"

#include "safekeeping/Backups.h"
#include "safekeeping/DiskFile.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/FileIdentity.h"
#include "storage/PosixIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::FileStore;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;
using storage::WholeFile;
namespace posix = storage::posix;

namespace fs = std::filesystem;

namespace {

// The system's reason for the last open of this thread that failed, in
// words the system call's errno alone may not give ("not a regular file").
thread_local std::string lastOpenFailure;

// The journal of the file there is: the one named by the file's identity,
// else one an older build named by its path; empty when there is none.
fs::path foundJournalOf(const fs::path& file)
{
    const fs::path byFile = journalPathOf(file);
    struct stat status {};
    if (::lstat(byFile.c_str(), &status) == 0) return byFile;
    const fs::path byPath = pathKeyedJournalOf(file);
    if (byPath != byFile && ::lstat(byPath.c_str(), &status) == 0) return byPath;
    return {};
}

}  // namespace

std::unique_ptr<StoredFile> DiskFileStore::open(const fs::path& path, OpenPurpose purpose, bool& readOnly)
{
    std::string error;
    auto file = openDiskFile(path, purpose, readOnly, error);
    if (!file) lastOpenFailure = std::move(error);
    return file;
}

std::string DiskFileStore::openFailure(int) const { return lastOpenFailure; }

std::optional<WholeFile> DiskFileStore::readWhole(const fs::path& path)
{
    std::string error;
    return readWholeFile(path, error);
}

fs::path DiskFileStore::canonicalPathOf(const fs::path& path) const { return originalPathOf(path); }

PathKind DiskFileStore::kindOf(const fs::path& path) const { return pathKind(path); }

std::optional<FileIdentity> DiskFileStore::identityOf(const fs::path& path) const { return storage::identityOf(path); }

BackupResult DiskFileStore::createBackup(const fs::path& path) { return safekeeping::createBackup(path); }

bool DiskFileStore::putJournal(const fs::path& file, const std::string& text)
{
    const fs::path path = journalPathOf(file);
    std::error_code made;
    fs::create_directories(path.parent_path(), made);
    if (made) {
        errno = made.value();
        return false;
    }
    // Written whole under another name and renamed into place, so a journal
    // under its own name is never half written.
    const fs::path temporary = path.string() + ".new";
    posix::Handle handle(posix::openRetrying(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600));
    if (handle.get() < 0) return false;
    const bool written = posix::writeAll(handle.get(), text.data(), text.size()) && posix::syncHandle(handle.get());
    const int reason = errno;
    handle.reset();
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = written ? errno : reason;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    posix::syncFolder(path.parent_path());
    return true;
}

std::optional<std::string> DiskFileStore::journalOf(const fs::path& file) const
{
    // Non-blocking, and only a regular file: a FIFO named like a journal
    // must not hold up an open.
    std::string error;
    const fs::path found = foundJournalOf(file);
    if (found.empty()) return std::nullopt;
    const posix::Handle handle(posix::openRegularFile(found, O_RDONLY | O_NOFOLLOW, error));
    if (handle.get() < 0) return std::nullopt;
    const auto bytes = posix::readAll(handle.get(), (std::size_t{64} << 20) + 1);
    if (!bytes) return std::string();
    return std::string(bytes->begin(), bytes->end());
}

bool DiskFileStore::removeJournal(const fs::path& file)
{
    const fs::path path = foundJournalOf(file);
    if (path.empty()) return true;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    posix::syncFolder(path.parent_path());
    return true;
}

fs::path DiskFileStore::setJournalAside(const fs::path& file)
{
    // Beside the journals, under a name no journal has: "<name>.stale",
    // then "<name>.stale-2"..., never over an earlier one. The name is the
    // file's, also for a journal an older build named by the path.
    const fs::path path = foundJournalOf(file);
    if (path.empty()) return {};
    const fs::path name = journalPathOf(file);
    for (int number = 1; number < 1000; ++number) {
        const fs::path aside = name.string() + ".stale" + (number == 1 ? "" : "-" + std::to_string(number));
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            posix::syncFolder(path.parent_path());
            return aside;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> DiskFileStore::backupBytes(const fs::path& backup) const
{
    std::string error;
    auto whole = readWholeFile(backup, error);
    if (!whole) return std::nullopt;
    return std::move(whole->bytes);
}

FileStore& diskStore()
{
    static DiskFileStore store;
    return store;
}

}  // namespace quillmoor::safekeeping
