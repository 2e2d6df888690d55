#pragma once

#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Journal.h"
#include "state/FieldWrites.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace quillmoor::state {

class WholeStateContent;

// One save state for the length of one command: opened through the same
// checks, load and save as the windows, with a terminal in place of message
// boxes. Any failure ends the command with a StateError.
class SaveStateSession {
public:
    // Messages about the file (another version) go to `err`. The file, its
    // backups and its journal are kept by `store`: the disk unless another is
    // named (fuzzing runs whole commands in memory).
    SaveStateSession(std::filesystem::path file, std::ostream& err,
                     storage::FileStore* store = &safekeeping::diskStore());
    ~SaveStateSession();

    // The opening checks and the read of every character, party and inventory
    // field. A missing file is an error here, not created as File > Open would.
    // First, a save of the file that was cut short is undone (said on `err`).
    // A command that will write takes the file's write lock before it reads,
    // and holds it to the end: a second command waits, then reads what the
    // first one wrote.
    enum class Access { Read, Write };
    // A command that has already refused its input still opens the file, so
    // that the file's own errors and warnings come first, but needs none of
    // its values: Values::Skipped leaves party() and inventory() blank.
    enum class Values { Decoded, Skipped };
    void open(Access access = Access::Read, Values values = Values::Decoded);
    // What the open found of an interrupted save.
    const safekeeping::Recovery& recovery() const { return recovery_; }
    bool otherVersion() const { return opened_.otherVersion; }
    // Whose save state the file is ("ZSNES", "Snes9x", "RetroArch") and, for
    // another emulator's, its containers ("rzip, RASTATE, Snes9x snapshot
    // version 12").
    const std::string& emulator() const { return opened_.emulator; }
    const std::string& format() const { return opened_.format; }
    // The kind of file in words: "ZSNES save state V0.6", "RetroArch save
    // state (rzip, RASTATE, Snes9x snapshot version 12)".
    std::string kindOfFile() const;

    character::PartyRecord& party() { return party_; }
    items::InventoryRecord& inventory() { return inventory_; }
    const std::filesystem::path& file() const { return file_; }
    std::uint64_t length() const { return opened_.length; }
    // Whether the file holds every field; past its end fields read as 0 and
    // only a change there needs the bytes, which a save cannot add.
    bool holdsEveryField() const { return !opened_.shortFile; }
    // The warning on `err` about a file too short to hold every field.
    void warnIfShort() const;

    // Writes the fields of these changes whose bytes the values set since the
    // open change; nothing else of the file is written.
    WriteReport save(const std::vector<Change>& changes, const WriteOptions& options = {});

private:
    class Ui;

    std::filesystem::path file_;
    std::ostream& err_;
    storage::FileStore* store_;  // never null
    opensave::OpenOutcome opened_;
    ReadSnapshot read_;
    character::PartyRecord party_;
    items::InventoryRecord inventory_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<WholeStateContent> content_;
    std::unique_ptr<opensave::OpenSaveWorkflow> workflow_;
    std::unique_ptr<safekeeping::SaveStateFile> writer_;  // open and locked from the open of a command that writes
    safekeeping::Recovery recovery_;
    std::string cannotWrite_;  // why a command that writes could not open the file for it
};

// The line every command prints on stderr when it put back an interrupted save.
std::string interruptedSaveWarning(const std::string& path);

// The line every command prints on stderr for a save state of another version.
std::string otherVersionWarning(const std::string& path);

}  // namespace quillmoor::state
