#pragma once

#include "opensave/FieldAccess.h"
#include "opensave/Message.h"
#include "opensave/StepRunner.h"
#include "safekeeping/DiskStore.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/FaultInjector.h"
#include "storage/FileIdentity.h"
#include "storage/FileStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmoor::opensave {

using safekeeping::diskStore;
using safekeeping::JournalField;
using safekeeping::SaveStateFile;
using storage::FaultInjector;
using storage::FileIdentity;
using storage::FileStore;
using storage::OpenPurpose;

// One value a save would write that the file holds otherwise since this
// window read or wrote it, as a player reads it.
struct ChangedValue {
    std::string label;        // "Fol"
    std::string inFile;       // what the file holds now ("555"); empty when it cannot be told
    std::string here;         // what this window shows ("123456"); the same
    bool editedHere = false;  // set here too since the last open or completed save
};

// The question before a save when the file changed where the save writes:
// up to ten values named, those changed here too first, and how many in all.
struct ChangedFile {
    std::string path;
    std::vector<ChangedValue> values;
    std::size_t count = 0;
};

// The four ways out of it. SaveMyChanges writes only the values set here
// since the last open or completed save, onto the file as it is now;
// Overwrite writes every value shown; Reload and Cancel write nothing (the
// window reads the file again after Reload).
enum class ChangedFileChoice { SaveMyChanges, Overwrite, Reload, Cancel };

// The question with the four ways out, as the windows and the page ask it:
// each value as "LABEL: X in the file, Y here", a value changed here too
// marked so (messages::fileChangedChoice).
Message changedFileQuestion(const ChangedFile& changed);

// What the open and the save ask of a front end: a window, the command
// line, the page. Everything else they do themselves.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    virtual void showMessage(const Message& message) = 0;
    virtual bool askYesNo(const Message& message) = 0;  // true for Yes
    virtual void setBusy(bool busy) = 0;
    // The first open that passes the checks makes the editing controls and
    // File > Save available for the rest of the run.
    virtual void enableEditing() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // The data changed under the window: show it. Called before every
    // question, so the window behind it is current, and when an operation ends.
    virtual void refreshView() = 0;
    // A front end without the four ways asks the older Yes/No question: Yes
    // puts every value shown over the file, No writes nothing.
    virtual ChangedFileChoice askChangedFile(const ChangedFile& changed);
};

// What one program reads from and writes to a save state.
class SaveStateContent {
public:
    virtual ~SaveStateContent() = default;
    // Called when an open has passed its checks, before the first read: the
    // values held so far no longer describe the file about to be read.
    virtual void beginLoad() = 0;
    virtual void load(FieldReader& reader) = 0;
    // Empty values become their blank fill before a save writes anything.
    virtual void fillBlanks() = 0;
    virtual void save(FieldWriter& writer) = 0;
    // A save wrote every value it meant to: what is shown is what the file holds.
    virtual void saved() {}
    // The length a file needs to hold every value this program reads; a
    // shorter file opens, and a change past its end cannot be saved.
    virtual std::uint64_t extent() const { return 0; }
    // The value a byte at this offset belongs to, as a player reads it
    // ("Character 5, HP"); empty for a byte the program does not own.
    virtual std::string labelOf(std::uint32_t offset) const
    {
        (void)offset;
        return {};
    }
    // Whether the value holding the byte at this offset was set since the
    // last open or completed save. A content that does not tell counts every
    // value as set, so Save My Changes writes all it shows.
    virtual bool editedAt(std::uint32_t offset) const
    {
        (void)offset;
        return true;
    }
    // Save My Changes: every value set since the last open or completed save
    // keeps what it shows (and is written); every other value is read again
    // through `reader`, from the file as it is now. A content that does not
    // tell its edits apart keeps every value.
    virtual void keepEditsOver(FieldReader& reader) { (void)reader; }
    // Save As into another save state: the bits of a byte this program
    // writes but does not show (kept from the file on a save) are taken
    // from the file `reader` reads, so they stay that file's.
    virtual void keepUnshownBitsOf(FieldReader& reader) { (void)reader; }
    // The value holding the byte at this offset as it reads in `bytes` (a
    // whole file's bytes), as a player reads it ("342"); empty when it cannot
    // be told.
    virtual std::string valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const
    {
        (void)offset;
        (void)bytes;
        return {};
    }
};

struct ProgramIdentity {
    std::string name;       // the caption after an open starts with it
    Message saveSucceeded;  // the two programs report a save differently
};

// NotFound: the path names nothing; NotAFile: a folder, a named pipe, a
// device or a socket. Neither is opened, and nothing is created.
// Unsupported: a save state of an emulator or core the editors do not
// edit, or a damaged one (OpenOutcome::refusal says which).
// Declined: the file's values lie outside what the game writes and the user
// chose not to open it.
enum class OpenResult { NotFound, NotAFile, Empty, NotASaveState, Unsupported, Loaded, Stopped, Declined };
// ChangedOnDisk: another program changed the file since this window read it
// and the user chose not to save over it, or the path no longer names a save
// state the editors read.
enum class SaveResult { NoSaveTarget, Declined, ChangedOnDisk, Saved, Stopped };

// What a look at the save target found, against what this window last read
// or wrote there. Gone: the path no longer names a save state the editors
// read (or names nothing).
enum class DiskChange { Unchanged, Changed, Gone };

// What an open came to, for callers that go on differently: the windows
// show messages as it goes, the command line reports from this.
struct OpenOutcome {
    OpenResult result = OpenResult::Stopped;
    bool otherVersion = false;  // a save state, but not the version the editors know
    bool shortFile = false;     // ends before the last value the program reads
    std::uint64_t length = 0;   // the file's length, when it could be read
    int failedSteps = 0;        // failed steps the user chose to skip
    std::string emulator;       // whose save state it is ("ZSNES", "Snes9x", "RetroArch")
    std::string format;         // its containers, when not a ZSNES save state ("rzip, RASTATE, ...")
    std::string refusal;        // Unsupported: what the file is instead ("a bsnes save state")
};

struct SaveOutcome {
    SaveResult result = SaveResult::Stopped;
    int failedSteps = 0;  // failed steps the user chose to skip
};

// File > Open and File > Save of either program: the opening checks, the save
// target, busy pointer, caption, messages and error questions around the
// program's own load and save.
class OpenSaveWorkflow {
public:
    OpenSaveWorkflow(ProgramIdentity program, FrontEnd& ui, SaveStateContent& content);

    // `purpose` Read opens the file only to look at it (no file is created).
    OpenOutcome openSaveState(const std::filesystem::path& currentFile, OpenPurpose purpose = OpenPurpose::Load);
    SaveOutcome saveChanges();
    // File > Save As: the values shown written into `target` with the same
    // question, checks, backup and journal as a save, after which it is the
    // save target. A path that names nothing gets a copy of the save target's
    // file first (the same containers); an existing save state of any kind
    // the editors read keeps every byte but the values written. Anything
    // else is refused with the open's message, and nothing is written.
    SaveOutcome saveAs(const std::filesystem::path& target);

    // Whether the save target holds other bytes now, at the bytes this
    // window reads, than it last read or wrote there: a look at the file,
    // with no question and nothing written. A file that cannot be read just
    // now counts as unchanged.
    DiskChange checkOnDisk();

    const std::filesystem::path& saveTarget() const { return saveTarget_; }
    bool hasSaveTarget() const { return !saveTarget_.empty(); }
    // The file the save target named when it was last opened or saved
    // (device, inode, size); empty when it could not be taken. Another file
    // at the path since (an emulator's or a compressed save written anew and
    // renamed over it) is a changed file, compared as any other.
    const std::optional<FileIdentity>& targetIdentity() const { return targetIdentity_; }

    // Run after the opening checks, before anything is shown: the question to
    // ask when the file's values do not look like the game's, or nothing.
    // No leaves the window as it was (OpenResult::Declined).
    // It reads the open file as it likes, apart from the open's steps: a
    // value it cannot read asks nothing.
    using PlausibilityCheck = std::function<std::optional<Message>(SaveStateFile& file, const std::string& path)>;
    void setPlausibilityCheck(PlausibilityCheck check) { plausibility_ = std::move(check); }

    // Tests make chosen file operations fail through this.
    void setFaultInjector(FaultInjector* faults) { faults_ = faults; }
    // Where the save state lives (the disk unless set): every step of an
    // open and a save, the safe save's included, goes to the store. Tests and
    // fuzzing keep it in memory.
    void setFileStore(FileStore& store) { store_ = &store; }

    // The steps that make a save safe, around the program's own writes: the
    // file's write lock for the length of the save (another writer holding it
    // past the wait ends the save with the busy message), a backup copy of
    // the whole file before the first write (one that cannot be made asks
    // whether to save without it), and after the last write the file flushed
    // to the disk and read back. A flush or read-back that fails asks the save
    // error question and the save ends without its success message either way.
    void setSafeSaving(bool on) { safeSaving_ = on; }
    bool safeSaving() const { return safeSaving_; }
    // The backup copy the last save made, as its store names it; empty when
    // it made none (safe saving off, or the copy failed).
    const std::filesystem::path& lastBackup() const { return lastBackup_; }

private:
    class WindowSave;

    ProgramIdentity program_;
    FrontEnd& ui_;
    SaveStateContent& content_;
    std::filesystem::path saveTarget_;
    std::optional<FileIdentity> targetIdentity_;
    // Whether the file holds other bytes than `base` (by offset, -1 where
    // nothing is known) at the bytes the coming save writes; asks, and false
    // means do not write. Save My Changes takes the file's values for every
    // value not set here before it returns true. `current` gets the file's
    // bytes as read, and `fields` the runs of bytes the save writes with what
    // they hold now.
    bool fileUnchangedOrAccepted(SaveStateFile& file, StepRunner& steps, const std::vector<std::int16_t>& base,
                                 std::vector<std::uint8_t>& current, std::vector<JournalField>& fields);
    // Before a save opens the save target: false, with the reason shown, when
    // the path no longer names a regular file.
    bool targetStillAFile();
    // Save As's look at its target before anything is written: false, with
    // the open's message shown, when it is not a save state the editors read.
    bool readableSaveState(const std::filesystem::path& target);
    void setCaptionFor(const std::filesystem::path& file, std::string_view emulator);
    // The content's unshown bits from the file at `path` as it is now.
    void keepUnshownBitsOf(const std::filesystem::path& path);
    // Whether `file` is another file than the one last read or written.
    bool replacedSinceRead(const SaveStateFile& file) const;
    // The bytes `content_.save` would leave in `bytes`, and the runs of them
    // it writes with what `bytes` holds there (the journal's).
    std::vector<std::uint8_t> bytesSaved(const std::vector<std::uint8_t>& bytes,
                                         std::map<std::uint32_t, std::uint8_t>& written,
                                         std::vector<JournalField>& fields);

    PlausibilityCheck plausibility_;
    FaultInjector* faults_ = nullptr;
    FileStore* store_ = &diskStore();  // never null
    bool safeSaving_ = false;
    std::filesystem::path lastBackup_;
    // What this window last read (at the open) or wrote (at a save) at each
    // byte of the file, to find bytes another program changed since.
    // By offset, -1 where nothing is known: one allocation, not one a byte.
    std::vector<std::int16_t> known_;
    void remember(const std::vector<SaveStateFile::ByteAt>& bytes);
};

}  // namespace quillmoor::opensave
