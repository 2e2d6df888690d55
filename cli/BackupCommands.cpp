/*
 * Lists the backups of a save state and puts one of them back. Both commands first resolve the
 * name they were given, then pass it to the game routines when the store has a game at that place,
 * and otherwise work on a file. Finding the backups and writing the file are left to safekeeping;
 * the code here picks the backup and turns each outcome into a message and an exit status, results
 * on out and refusals on err. Paths stay raw until they are printed, where printable() escapes
 * them, in fail() or at the output line.
 */
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/CommandHelp.h"
#include "cli/GameRestore.h"
#include "cli/Places.h"
#include "opensave/Messages.h"
#include "safekeeping/Backups.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

namespace quillmoor::cli {

namespace {

constexpr const char* kForceHint = "nothing written (--force restores it anyway)";

// Hands the code back so that a caller can end with "return fail(...)". Callers pass raw text: the
// whole message is escaped here, and escaping a path beforehand would do it twice.
int fail(std::ostream& err, ExitCode code, const std::string& message)
{
    // A name in it may hold control characters: they never reach the terminal.
    err << "quillmoor-state: " << state::printable(message) << "\n";
    return code;
}

// A backup named as the user sees it in the list: its path, or its file name
// in the backup folder.
std::filesystem::path locateBackup(const std::filesystem::path& given)
{
    std::error_code error;
    // A file found from the working directory wins over one of the same name in the backup folder.
    // A name with a directory part is taken as it stands, found or not: old/a.bak is not looked up
    // in the folder. With the error_code overload a failed check counts as not found instead of
    // throwing.
    if (std::filesystem::exists(given, error) || given.has_parent_path()) return given;
    const auto inFolder = safekeeping::backupFolder() / given;
    // When neither place has it, the name goes back unchanged, so a message about it shows what
    // the user typed.
    return std::filesystem::exists(inFolder, error) ? inFolder : given;
}

// Nothing at all at the path (a dangling link is something: restoring would
// write through it).
bool isMissing(const std::filesystem::path& file)
{
    std::error_code error;
    // Other errors, such as a directory that may not be searched, give another type than
    // not_found, so a file that merely cannot be examined does not count as missing.
    return std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found;
}

constexpr const char* kKeptNote =
    "(kept: the first backup, the newest of each of the last 30 days and the newest 20)\n";

void listEntries(std::ostream& out, const std::vector<safekeeping::BackupEntry>& backups)
{
    // The widest size in digits, to line the sizes up on the right. It is the maximum over the
    // same list, so the subtraction below cannot wrap: sizes 900 and 12000 give 5, and 900 gets 2
    // spaces in front.
    std::size_t sizeWidth = 0;
    for (const auto& backup : backups) sizeWidth = std::max(sizeWidth, std::to_string(backup.size).size());
    for (const auto& backup : backups) {
        const std::string size = std::to_string(backup.size);
        out << "  " << backup.time << "  " << std::string(sizeWidth - size.size(), ' ') << size << " bytes  "
            << state::printable(backup.path.string()) << "\n";
    }
}

// Copies a cut-off save left without their record: named after the file, so
// probably of it; restore takes one by its name.
void listUnrecorded(std::ostream& out, const std::filesystem::path& file)
{
    const auto unrecorded = safekeeping::listUnrecordedBackups(file);
    // Without entries the heading is left out too, so runBackups can call this after its own list
    // unconditionally.
    if (unrecorded.empty()) return;
    out << "Named after it but recording no file (restore one by its name: quillmoor-state restore FILE BACKUP):\n";
    listEntries(out, unrecorded);
}

constexpr const char* kBackupsExitStatus =
    "Exit status: 0 listed (also when the file has no backups, or is missing and has some); 2 bad\n"
    "usage; 3 the file is missing and has no backups; 5 the output could not be written.";
constexpr const char* kRestoreExitStatus =
    "Exit status: 0 restored; 2 bad usage; 3 no backup to restore, or one that cannot be read, or\n"
    "(without --force) a backup of another file or size, or a missing file; 5 the file could not\n"
    "be written or backed up first, or another program is writing it (nothing written).";

int runBackups(const std::filesystem::path& file, std::ostream& out, std::ostream& err)
{
    const auto backups = safekeeping::listBackups(file);
    // A name may hold control characters: they never reach the terminal.
    const std::string path = state::printable(safekeeping::originalPathOf(file).string());
    // The backups are found by the path they record, so a file that is gone
    // still has its list: that is when it is wanted most.
    const bool missing = isMissing(file);
    if (backups.empty()) {
        // Copies that record no file are still something to show, so this ends in success even
        // when the file is gone.
        if (!safekeeping::listUnrecordedBackups(file).empty()) {
            out << path << ": no backups that record this file\n";
            listUnrecorded(out, file);
            return kSuccess;
        }
        // An error only when the file is gone and no copy of either kind exists. An existing file
        // that was never backed up is an ordinary answer and ends in success below.
        if (missing) {
            return fail(
                err, kBadFile,
                file.string() + ": no such file, and no backups of it in " + safekeeping::backupFolder().string());
        }
        out << path << ": no backups in " << state::printable(safekeeping::backupFolder().string()) << "\n";
        return kSuccess;
    }
    // For a missing file the hint includes --force, because runRestore refuses to create a file
    // without it.
    out << path << (missing ? ": the file is missing; " : ": ") << backups.size()
        << (backups.size() == 1 ? " backup" : " backups")
        << (missing
                ? ", newest first (recreate the file from one with: quillmoor-state restore FILE [BACKUP] --force):\n"
                : ", newest first (restore one with: quillmoor-state restore FILE [BACKUP]):\n");
    out << kKeptNote;
    listEntries(out, backups);
    listUnrecorded(out, file);
    return kSuccess;
}

struct RestoreOptions {
    std::filesystem::path file;
    // Filled in by RestoreCommand::run, not bound to an option, so that nullopt can stand for no
    // backup named.
    std::optional<std::filesystem::path> backup;  // the newest when not given
    bool force = false;
};

int runRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err)
{
    // Left unescaped for fail(); the lines written straight to out have to call printable()
    // themselves.
    const std::string path = options.file.string();
    // A missing file may be a mistyped name: making a new file needs --force.
    if (isMissing(options.file) && !options.force) {
        return fail(err, kBadFile, path + ": no such file; nothing written (--force recreates it from the backup)");
    }
    std::filesystem::path backup;
    if (options.backup) {
        backup = locateBackup(*options.backup);
    } else {
        // Only backups that record this file can be the default. One that records none has to be
        // named by the user.
        const auto backups = safekeeping::listBackups(options.file);
        if (backups.empty()) {
            return fail(
                err, kBadFile,
                path + ": no backups of this file in " + safekeeping::backupFolder().string() + "; nothing written");
        }
        // The list comes newest first and is not empty here, so front() is the newest.
        backup = backups.front().path;
    }

    // force is passed on because the origin and size of the backup are compared in this call, not
    // before it.
    const safekeeping::RestoreResult result = safekeeping::restoreBackup(options.file, backup, options.force);
    const std::string name = backup.string();
    switch (result.outcome) {
    case safekeeping::RestoreOutcome::Restored:
        out << state::printable(path) << ": restored from " << state::printable(name) << "\n";
        // The path is empty when no copy of the current contents was made, and then there is none
        // to announce.
        if (!result.backupOfCurrent.empty()) {
            out << "backup of the file as it was: " << state::printable(result.backupOfCurrent.string()) << "\n";
        }
        return kSuccess;
    case safekeeping::RestoreOutcome::NoSuchBackup:
        return fail(err, kBadFile, name + ": the backup could not be read (" + result.detail + "); nothing written");
    case safekeeping::RestoreOutcome::OtherOriginal:
        // An empty detail means that the backup names no original; otherwise detail is the path it
        // does name, shown beside the path asked for so that the two can be compared.
        return fail(err, kBadFile,
                    name +
                        (result.detail.empty() ? " records no original file"
                                               : " is a backup of " + result.detail + ", not of " +
                                                     safekeeping::originalPathOf(options.file).string()) +
                        "; " + kForceHint);
    case safekeeping::RestoreOutcome::OtherSize:
        return fail(err, kBadFile, name + " is not the size of " + path + " (" + result.detail + "); " + kForceHint);
    // The check at the top ran earlier, and the file may have gone since, so the restore's own
    // finding needs the same answer.
    case safekeeping::RestoreOutcome::Missing:
        return fail(err, kBadFile, path + ": no such file; nothing written (--force recreates it from the backup)");
    case safekeeping::RestoreOutcome::BackupFailed:
        return fail(err, kWriteFailed,
                    "a backup copy of " + path + " could not be made (" + result.detail + "); nothing written");
    case safekeeping::RestoreOutcome::Busy:
        return fail(err, kWriteFailed, opensave::messages::fileBusy(path).text + " Nothing written.");
    case safekeeping::RestoreOutcome::WriteFailed:
        // The message grows with what is known: the cause, then the copy of the old contents if
        // one was made, then the promise to put the file back if a journal was left.
        return fail(err, kWriteFailed,
                    path + ": the restore failed (" + result.detail + ")" +
                        (result.backupOfCurrent.empty()
                             ? std::string()
                             : "; " + result.backupOfCurrent.string() + " holds the file as it was before") +
                        (result.journalLeft ? "; the next command on the file puts it back as it was" : ""));
    }
    // The switch has no default, so an outcome without a case of its own ends here as an internal
    // error.
    return kInternalError;
}

// The backups of a file, newest first.
class BackupsCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", file_, "The save state (by its full path, as the backups record it)")->required();
        // The exit status and the backup place hold their own line breaks and stay outside
        // wrapped(), which splits at any white space and would run their lines together.
        static const std::string footer =
            wrapped(
                "The backups are found by the full path they record, so a file that is gone still "
                "has its list, which says that the file is missing.") +
            "\n\n" + std::string(kBackupPlace) + "\n\n" + kBackupsExitStatus;
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        file_ = canonicalPlace(file_);
        // The cast gives null when the store is not a PlaceStore; names are then treated as files.
        auto* places = dynamic_cast<PlaceStore*>(streams.files);
        if (places != nullptr && places->gameAt(file_) != nullptr) return runGameBackups(file_, *places, streams);
        return runBackups(file_, streams.out, streams.err);
    }

private:
    std::filesystem::path file_;
};

// Putting a backup back.
class RestoreCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", options_.file, "The save state")->required();
        backupOption_ = app.add_option("BACKUP", backupName_,
                                       "The backup: its path or its name in the backup folder (default: the newest)");
        app.add_flag("--force", options_.force,
                     "Restore a backup of another file, or of another size, all the same, or recreate a "
                     "missing file");
        static const std::string footer =
            wrapped(
                "The file keeps its place (the same file, written in place). Without --force a "
                "backup made of another file, or of another size than the file now, is refused "
                "and nothing is written; so is a file that is missing. What the file holds is "
                "backed up first, and the restored bytes are flushed to the disk and read back.") +
            "\n\n" + std::string(kBackupPlace) + "\n\n" + kRestoreExitStatus;
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        // Needs addOptions() to have run, which sets backupOption_. The count tells whether BACKUP
        // was on the command line; without it options_.backup stays empty and the newest is taken.
        if (backupOption_->count() > 0) options_.backup = backupName_;
        options_.file = canonicalPlace(options_.file);
        auto* places = dynamic_cast<PlaceStore*>(streams.files);
        if (places != nullptr && places->gameAt(options_.file) != nullptr) {
            return runGameRestore(options_.file, options_.backup, options_.force, *places, streams);
        }
        return runRestore(options_, streams.out, streams.err);
    }

private:
    RestoreOptions options_;
    std::string backupName_;
    // Owned by the CLI::App that made it, so it is usable only while that app lives.
    CLI::Option* backupOption_ = nullptr;
};

}  // namespace

// A const at namespace scope is local to its source file unless declared extern, and the table of
// commands has to reach this entry from another one.
extern const CommandEntry backupsCommand{
    "backups", "List the backup copies of a save state, newest first, with their time and size",
    makeCommand<BackupsCommand>};
extern const CommandEntry restoreCommand{
    "restore", "Put a backup copy's bytes back into a save state, after backing up what it holds now",
    makeCommand<RestoreCommand>};

}  // namespace quillmoor::cli
