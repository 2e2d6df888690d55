#include "state/SaveStateSession.h"

#include "opensave/Messages.h"
#include "safekeeping/SaveStateFile.h"
#include "state/StateError.h"
#include "state/Text.h"
#include "state/WholeStateContent.h"
#include "storage/HeldFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

namespace quillmoor::state {

// Message boxes stay silent: the command reports from the open's outcome.
// The save question is answered Yes (the command line asked for the save); an
// error question is answered No, so a failed read or write ends the command.
class SaveStateSession::Ui final : public opensave::FrontEnd {
public:
    void showMessage(const opensave::Message&) override {}

    // A save asks its question before anything else; every later question is
    // an error question.
    bool askYesNo(const opensave::Message&) override { return std::exchange(saveAsked_, false); }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}

    void expectSaveQuestion() { saveAsked_ = true; }

private:
    bool saveAsked_ = false;
};

std::string otherVersionWarning(const std::string& path)
{
    return "quillmoor-state: warning: " + path +
           ": not the save-state version (V0.6) the editors were tested with; the command goes on, "
           "but some values may not mean the same in the game\n";
}

SaveStateSession::SaveStateSession(std::filesystem::path file, std::ostream& err, storage::FileStore* store)
    : file_(std::move(file)),
      err_(err),
      store_(store),
      ui_(std::make_unique<Ui>()),
      content_(std::make_unique<WholeStateContent>(party_, inventory_)),
      workflow_(std::make_unique<opensave::OpenSaveWorkflow>(
          opensave::ProgramIdentity{"quillmoor-state", opensave::messages::mainSaveSucceeded()}, *ui_, *content_))
{
}

SaveStateSession::~SaveStateSession() = default;

std::string interruptedSaveWarning(const std::string& path)
{
    return "quillmoor-state: " + opensave::messages::interruptedSaveUndone(path).text + "\n";
}

void SaveStateSession::open(Access access, Values values)
{
    // Shown, so a control character of the name never reaches the terminal.
    const std::string path = printable(file_.string());
    switch (store_->kindOf(file_)) {
    case storage::PathKind::Missing: throw StateError(Failure::BadFile, path + ": no such file");
    case storage::PathKind::RegularFile: break;
    case storage::PathKind::Folder:
    case storage::PathKind::NamedPipe:
    case storage::PathKind::Device:
    case storage::PathKind::Socket:
    case storage::PathKind::Unknown: {
        std::error_code error;
        const auto status = std::filesystem::status(file_, error);
        if (!std::filesystem::exists(status)) throw StateError(Failure::BadFile, path + ": no such file");
        throw StateError(Failure::BadFile, path + ": " + kindOfNonRegularFile(status) + ", not a save state file");
    }
    }
    // A restore cut short between two parts of a compressed state leaves a
    // file no container decodes until its journal puts it back: that is
    // done first, then the file is opened for writing again.
    std::optional<safekeeping::Recovery> first;
    if (access == Access::Write) {
        writer_ = std::make_unique<safekeeping::SaveStateFile>(nullptr, *store_);
        errno = 0;
        bool opened = writer_->open(file_, storage::OpenPurpose::Save);
        if (!opened && safekeeping::journalPending(file_, *store_)) {
            first = safekeeping::recoverInterruptedSave(file_, *store_);
            errno = 0;
            opened = first->result == safekeeping::Recovery::Result::PutBack &&
                     writer_->open(file_, storage::OpenPurpose::Save);
        }
        if (!opened) {
            // A file that may only be read still shows and compares: the
            // error waits for a save that has something to write.
            cannotWrite_ = path + ": the file could not be opened for writing" +
                           (errno != 0 ? ": " + std::string(std::strerror(errno)) : "") + "; nothing written";
            writer_.reset();
            access = Access::Read;
        }
    }
    // A writer that waited for the lock may find the path naming another
    // file by then (the one before it saved a compressed state anew): it
    // opens the file at the path again, as a command started then would.
    for (int attempt = 0; access == Access::Write; ++attempt) {
        switch (writer_->lockForWriting()) {
        case storage::LockResult::Locked: break;
        case storage::LockResult::Busy:
            throw StateError(Failure::WriteFailed, opensave::messages::fileBusy(path).text + " Nothing written.");
        case storage::LockResult::Failed:
            throw StateError(Failure::WriteFailed,
                             path + ": the file could not be locked for writing; nothing written");
        }
        const auto held = writer_->identity();
        const auto named = store_->identityOf(file_);
        if (attempt >= 10 || !held || !named || (held->device == named->device && held->inode == named->inode)) {
            break;
        }
        writer_->close();
        if (!writer_->open(file_, storage::OpenPurpose::Save)) {
            throw StateError(Failure::WriteFailed, path + " changed while it was read; nothing written");
        }
    }
    if (access == Access::Write) {
        recovery_ = safekeeping::recoverWithHandle(*writer_, file_, *store_);
    } else if (!first) {
        recovery_ = safekeeping::recoverInterruptedSave(file_, *store_);
    }
    if (first && recovery_.result == safekeeping::Recovery::Result::Nothing) recovery_ = *first;
    switch (recovery_.result) {
    case safekeeping::Recovery::Result::PutBack: err_ << interruptedSaveWarning(path); break;
    case safekeeping::Recovery::Result::Stale:
        err_ << "quillmoor-state: "
             << printable(opensave::messages::interruptedSaveStale(path, recovery_.keptAside.string()).text) << "\n";
        break;
    case safekeeping::Recovery::Result::Failed:
        throw StateError(Failure::WriteFailed, "The last save of " + path +
                                                   " was interrupted, and the values it was writing could not be "
                                                   "put back from the backup (" +
                                                   recovery_.error + "); nothing else done");
    case safekeeping::Recovery::Result::Nothing:
    case safekeeping::Recovery::Result::Discarded:
    case safekeeping::Recovery::Result::Busy: break;
    }
    // One read of the whole file: the values are decoded from it, and a
    // save later checks the file against the fields' bytes in it. A file
    // opened for writing is read under its lock, as the recovery left it.
    ReadSnapshot fileRead = takeSnapshot(file_, *store_);
    if (writer_) {
        const auto held = writer_->identity();
        if (!held || held->device != fileRead.identity.device || held->inode != fileRead.identity.inode) {
            throw StateError(Failure::WriteFailed, path + " changed while it was read; nothing written");
        }
    }
    storage::SnapshotStore snapshot(file_, fileRead.bytes, fileRead.identity);
    workflow_->setFileStore(snapshot);
    content_->decodeValues(values == Values::Decoded);
    opened_ = workflow_->openSaveState(file_, storage::OpenPurpose::Read);
    content_->decodeValues(true);
    if (opened_.result == opensave::OpenResult::Loaded && opened_.emulator != "ZSNES") {
        // Another emulator's file holds the fields inside its containers: keep
        // them as the fields see them, at the offsets of a ZSNES file.
        safekeeping::SaveStateFile view(nullptr, snapshot);
        auto fields = view.open(file_, storage::OpenPurpose::Read) ? view.wholeFile() : std::nullopt;
        if (!fields) throw StateError(Failure::BadFile, path + ": the file could not be read");
        fileRead.bytes = std::move(*fields);
    }
    workflow_->setFileStore(*store_);
    read_ = std::move(fileRead);
    if (opened_.otherVersion) {
        err_ << otherVersionWarning(path);
    }
    switch (opened_.result) {
    case opensave::OpenResult::Loaded: return;
    case opensave::OpenResult::NotFound: throw StateError(Failure::BadFile, path + ": no such file");
    case opensave::OpenResult::NotAFile: throw StateError(Failure::BadFile, path + ": not a file");
    case opensave::OpenResult::Empty:
        throw StateError(Failure::BadFile, path + ": the file is empty, not a save state");
    case opensave::OpenResult::NotASaveState:
        throw StateError(Failure::BadFile,
                         path + ": not a ZSNES save state (it does not begin with \"ZSNES Save State File\")");
    case opensave::OpenResult::Unsupported:
        throw StateError(Failure::BadFile, path + ": " + opened_.refusal + "; the editors open the save states of " +
                                               opensave::messages::supportedEmulators());
    case opensave::OpenResult::Stopped:
    case opensave::OpenResult::Declined:  // this open asks nothing
        throw StateError(Failure::BadFile, path + ": the file could not be read");
    }
}

std::string SaveStateSession::kindOfFile() const
{
    if (auto described = store_->describe(file_)) return *described;
    if (opened_.emulator != "ZSNES") return opened_.emulator + " save state (" + opened_.format + ")";
    return std::string("ZSNES save state") + (opened_.otherVersion ? " of another version than V0.6" : " V0.6");
}

void SaveStateSession::warnIfShort() const
{
    if (holdsEveryField()) return;
    err_ << "quillmoor-state: warning: " << printable(file_.string()) << " is shorter than a save state ("
         << opened_.length << " bytes); values past its end show as 0\n";
}

WriteReport SaveStateSession::save(const std::vector<Change>& changes, const WriteOptions& options)
{
    // The same save as the windows', run on a copy in memory of the file as it
    // was read: what it would write there tells which fields change.
    safekeeping::SaveStateFile image;
    if (!image.openImage(read_.bytes)) throw StateError(Failure::Internal, "no memory for a copy of the file");
    opensave::StepRunner steps([] { return false; });
    opensave::FieldWriter writer(image, steps);
    try {
        content_->fillBlanks();
        content_->save(writer);
    } catch (const opensave::OperationStopped&) {
        throw StateError(Failure::Internal, "a value could not be put into the copy of the file; nothing written");
    }
    const auto after = image.wholeFile();
    if (!after) throw StateError(Failure::Internal, "the copy of the file could not be read; nothing written");
    if (!writer_) {
        if (!cannotWrite_.empty()) throw StateError(Failure::WriteFailed, cannotWrite_);
        throw StateError(Failure::Internal, "the file was opened for reading only; nothing written");
    }
    WriteOptions withLabels = options;
    if (!withLabels.labelOf) withLabels.labelOf = [this](std::uint32_t offset) { return content_->labelOf(offset); };
    return writeFields(*writer_, file_, read_, *after, fieldsToWrite(changes, read_.bytes, *after), withLabels,
                       *store_);
}

}  // namespace quillmoor::state
