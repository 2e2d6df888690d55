#pragma once

#include "opensave/Message.h"
#include "opensave/StepRunner.h"

#include <cstddef>
#include <string>
#include <vector>

// Every message of the open and save workflow, word for word.
namespace quillmoor::opensave::messages {

Message emptyFile(const std::string& path);
// Opening a path that names nothing: nothing is created.
Message fileNotFound(const std::string& path);
// Opening a path that names a folder, a named pipe, a device or a socket.
Message notARegularFile(const std::string& path, const std::string& whatItIs);
// The opening checks passed but the file ends before the last value the
// program reads; `length` is the file's length in bytes.
Message shortFile(const std::string& path, unsigned long long length);
Message notASaveState(const std::string& path);
// The emulators whose save states the editors open, for messages and help,
// as the formats' table lists them.
std::string supportedEmulators();
// A save state of another emulator or core, or a damaged one: `whatItIs`
// names it ("a bsnes save state").
Message unsupportedSaveState(const std::string& path, const std::string& whatItIs);
Message otherVersion(const std::string& path);
Message openSucceeded();
Message loadErrorQuestion();
Message saveQuestion();
Message saveErrorQuestion();
Message mainSaveSucceeded();
Message itemSaveSucceeded();
// Asked before a backup is put back into the open file; Yes/No, No the default.
Message restoreQuestion(const std::string& time, const std::string& file);
// A restore that did not happen (or did not complete); the detail is why.
Message restoreFailed(const std::string& file, const std::string& detail);
// File > Open Running Game: the question for the host and port, its title
// and prompt.
inline constexpr const char* kRunningGameTitle = "Open Running Game";
inline constexpr const char* kRunningGamePrompt =
    "RetroArch's network commands on this host and port (HOST:PORT), with a Super Nintendo game loaded:";
// What was typed is not a host and port; `why` says what is wrong.
Message notAPlace(const std::string& typed, const std::string& why);
// The running game could not be reached or is not one to edit (`why`, the
// command port's words); nothing was read or written, and the window keeps
// what it shows.
Message runningGameNotReached(const std::string& why);
// File > Backups... of a running game: its kept work memories, newest first
// ("2026-12-19 19:14:21  /home/.../RetroArch Quest 2026-12-19 19-14-21.wram").
Message runningGameBackups(const std::string& game, const std::string& place, const std::vector<std::string>& kept);
// A save's success message with a second line naming the backup copy the
// save made of the file as it was.
Message withBackupLine(Message succeeded, const std::string& backup);

// Asked before the first write of a save when the backup copy could not be
// made; the reason is the system's ("No space left on device"). Yes/No,
// default No: No writes nothing.
Message backupFailedQuestion(const std::string& file, const std::string& reason);
// Another program held the file's write lock for the whole wait.
Message fileBusy(const std::string& file);
// An open or a command found the journal of a save of the file that never
// ended, and put back what the fields held before it.
Message interruptedSaveUndone(const std::string& file);
// The same save, whose fields could not be put back (`reason`, the system's):
// the file opens as it is, and the next open tries again.
Message interruptedSaveNotUndone(const std::string& file, const std::string& reason);
// The same save, but the file has changed since (another program saved it):
// nothing was put back, and the save's journal was kept aside (`keptAside`,
// empty when it has no path of its own).
Message interruptedSaveStale(const std::string& file, const std::string& keptAside);
// After its writes a save found another file at the path than the one it wrote.
Message fileReplacedDuringSave(const std::string& file);

// Before the first write of a save: values this window writes were changed
// in the file by another program since this window read or wrote them.
// `changed` names up to ten of them as a player reads them. Yes/No, default No.
Message fileChanged(const std::string& file, const std::vector<std::string>& changed, std::size_t count);
// The windows' form of it, with four ways out (MessageButtons::
// SaveMineOverwriteReload): `changed` as above, a value changed here too
// marked so. Save My Changes is the default.
Message fileChangedChoice(const std::string& file, const std::vector<std::string>& changed, std::size_t count);
// One line of that list for a value changed in the file and here.
std::string changedHereToo(const std::string& line);
// Before a save: the path no longer names a save state the editors read;
// `what` says what it names instead ("a folder", "a bsnes save state").
// Nothing is written.
Message saveTargetNoLongerASaveState(const std::string& file, const std::string& what);
// File > Save As could not make the new file (`reason`, the system's).
Message saveAsFailed(const std::string& file, const std::string& reason);

// After the opening checks, before the values are shown: `count` values of
// the file lie outside what the game writes, `examples` the first few of
// them ("Character 1 (index 4) Max HP: -6228"). Yes opens it, No does not;
// default No.
Message implausibleValues(const std::string& file, int count, const std::vector<std::string>& examples);

// The closing message of an open or a save in which steps failed and the user
// went on: never the success message. `values` names what failed, as a player
// reads it; ten are named, the rest counted.
Message openFinishedWithFailures(const std::vector<std::string>& values);
Message saveFinishedWithFailures(const std::vector<std::string>& values);
// An error question with which value failed and the system's reason under it
// ("Character 5, HP: No space left on device").
Message withDetails(Message question, const StepFailure& failure);

}  // namespace quillmoor::opensave::messages
