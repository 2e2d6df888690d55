#include "opensave/OpenSaveWorkflow.h"

#include "opensave/Messages.h"
#include "safekeeping/Backups.h"
#include "safekeeping/SafeWrite.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/OpeningChecks.h"
#include "storage/ReplaceFile.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace quillmoor::opensave {

using safekeeping::fieldsOfRuns;
using safekeeping::JournalField;
using safekeeping::recoverInterruptedSave;
using safekeeping::Recovery;
using safekeeping::SafeWrite;
using safekeeping::SafeWriteClient;
using safekeeping::SafeWriteResult;
using safekeeping::SaveStateFile;
using safekeeping::writeSafely;
using safekeeping::WriteStep;
using storage::checkOpening;
using storage::FileIdentity;
using storage::OpeningOutcome;
using storage::OpenPurpose;
using storage::PathKind;
using storage::replaceFileWith;

namespace {

std::string describeKind(PathKind kind)
{
    switch (kind) {
    case PathKind::Folder: return "a folder";
    case PathKind::NamedPipe: return "a named pipe (FIFO)";
    case PathKind::Device: return "a device";
    case PathKind::Socket: return "a socket";
    case PathKind::Missing:
    case PathKind::RegularFile:
    case PathKind::Unknown: break;
    }
    return "not a regular file";
}

// What the closing message names: the failed values, or, when only steps
// that hold no single value failed, that the operation had a failed step.
std::vector<std::string> failedValues(const StepRunner& steps)
{
    if (!steps.failedValues().empty()) return steps.failedValues();
    return {"a step that holds no single value (see the error shown before)"};
}

// One value of the changed-file question, as a player reads it.
std::string lineOf(const ChangedValue& value)
{
    return value.inFile.empty() || value.here.empty()
               ? value.label
               : value.label + ": " + value.inFile + " in the file, " + value.here + " here";
}

}  // namespace

OpenSaveWorkflow::OpenSaveWorkflow(ProgramIdentity program, FrontEnd& ui, SaveStateContent& content)
    : program_(std::move(program)), ui_(ui), content_(content)
{
}

OpenOutcome OpenSaveWorkflow::openSaveState(const std::filesystem::path& currentFile, OpenPurpose purpose)
{
    const std::string path = currentFile.string();
    SaveStateFile file(faults_, *store_);
    StepRunner steps([this](const StepFailure& failure) {
        ui_.refreshView();
        return ui_.askYesNo(messages::withDetails(messages::loadErrorQuestion(), failure));
    });
    steps.nameValuesWith([this](std::uint32_t offset) { return content_.labelOf(offset); });
    FieldReader reader(file, steps);
    OpenOutcome outcome;

    // Looked at before the open, so a missing path is never created and a
    // named pipe never waited on. A path that cannot be looked at goes on to
    // the open, whose failure is the usual error question.
    const PathKind kind = store_->kindOf(currentFile);
    if (kind == PathKind::Missing) {
        ui_.showMessage(messages::fileNotFound(path));
        outcome.result = OpenResult::NotFound;
        return outcome;
    }
    if (kind != PathKind::RegularFile && kind != PathKind::Unknown) {
        ui_.showMessage(messages::notARegularFile(path, describeKind(kind)));
        outcome.result = OpenResult::NotAFile;
        return outcome;
    }

    // A save of this file that was cut short is undone before anything is
    // read, so the values shown are all from before it.
    // One that cannot be undone now is said, not passed over: the values
    // shown may be torn, and the journal stays for the next open.
    const Recovery recovery = recoverInterruptedSave(currentFile, *store_, faults_);
    if (recovery.result == Recovery::Result::PutBack) ui_.showMessage(messages::interruptedSaveUndone(path));
    if (recovery.result == Recovery::Result::Stale) {
        ui_.showMessage(messages::interruptedSaveStale(path, recovery.keptAside.string()));
    }
    if (recovery.result == Recovery::Result::Failed) {
        ui_.showMessage(
            messages::interruptedSaveNotUndone(path, recovery.error.empty() ? "no reason given" : recovery.error));
    }

    try {
        const bool opened = file.open(currentFile, purpose);
        if (!opened && !file.refusal().empty()) {
            ui_.showMessage(messages::unsupportedSaveState(path, file.refusal()));
            outcome.result = OpenResult::Unsupported;
            outcome.refusal = file.refusal();
            return outcome;
        }
        steps.complete(opened, {"", file.lastError()});
        auto length = file.length();
        steps.complete(length.has_value(), {"", file.lastError()});
        outcome.length = length.value_or(0);
        outcome.failedSteps = steps.failures();
        if (outcome.length == 0) {
            ui_.showMessage(messages::emptyFile(path));
            outcome.result = OpenResult::Empty;
            return outcome;
        }

        ui_.setBusy(true);
        // Another emulator's save state was recognised by its containers;
        // the signature and version are a ZSNES file's.
        const OpeningOutcome checked =
            file.hasZsnesHeader()
                ? checkOpening(outcome.length, [&](std::uint32_t offset) { return reader.u8(offset); })
                : OpeningOutcome::Valid;
        outcome.failedSteps = steps.failures();
        if (checked == OpeningOutcome::NotASaveState) {
            ui_.showMessage(messages::notASaveState(path));
            ui_.setBusy(false);
            outcome.result = OpenResult::NotASaveState;
            return outcome;
        }
        outcome.otherVersion = checked == OpeningOutcome::OtherVersion;
        if (outcome.otherVersion) ui_.showMessage(messages::otherVersion(path));
        outcome.shortFile = outcome.length < content_.extent();
        if (outcome.shortFile) ui_.showMessage(messages::shortFile(path, outcome.length));

        if (plausibility_) {
            const std::optional<Message> question = plausibility_(file, path);
            if (question) {
                ui_.setBusy(false);
                if (!ui_.askYesNo(*question)) {
                    file.close();
                    outcome.result = OpenResult::Declined;
                    return outcome;
                }
                ui_.setBusy(true);
            }
        }

        saveTarget_ = currentFile;
        targetIdentity_ = file.identity();
        outcome.emulator = std::string(file.emulator());
        outcome.format = file.describe();
        ui_.enableEditing();
        known_.clear();
        content_.beginLoad();
        content_.load(reader);
        // A look (the command line's reading) is never saved through this
        // open, so it keeps nothing to compare a save with.
        if (purpose != OpenPurpose::Read) remember(file.bytesReadInOrder());
        file.close();
        outcome.failedSteps = steps.failures();
        ui_.refreshView();
        setCaptionFor(currentFile, outcome.emulator);
        ui_.setBusy(false);
        ui_.showMessage(steps.failures() == 0 ? messages::openSucceeded()
                                              : messages::openFinishedWithFailures(failedValues(steps)));
        outcome.result = OpenResult::Loaded;
        return outcome;
    } catch (const OperationStopped&) {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        outcome.failedSteps = steps.failures();
        outcome.result = OpenResult::Stopped;
        return outcome;
    }
}

// The windows' side of the safe write: the bytes are the program's own save,
// and every doubt is a question.
class OpenSaveWorkflow::WindowSave final : public SafeWriteClient {
public:
    WindowSave(OpenSaveWorkflow& workflow, StepRunner& steps, FieldWriter& writer)
        : workflow_(workflow), steps_(steps), writer_(writer)
    {
    }

    bool check(SaveStateFile& file, Check when, std::vector<JournalField>& fields) override
    {
        if (when == Check::BeforeBackup) {
            // Against what this window last read or wrote.
            return asked(
                [&] { return workflow_.fileUnchangedOrAccepted(file, steps_, workflow_.known_, read_, fields); },
                SaveResult::ChangedOnDisk);
        }
        // Against what the first check read, just before the journal: a
        // save of another program during the backup is asked about too.
        if (!file.isOpen() || read_.empty()) {
            fields.clear();
            return true;
        }
        const std::vector<std::int16_t> asRead(read_.begin(), read_.end());
        std::vector<std::uint8_t> now;
        if (!asked([&] { return workflow_.fileUnchangedOrAccepted(file, steps_, asRead, now, fields); },
                   SaveResult::ChangedOnDisk)) {
            return false;
        }
        if (now.empty()) fields.clear();
        return true;
    }

    bool withoutBackup(const std::string& reason) override
    {
        workflow_.ui_.refreshView();
        return asked(
            [&] {
                return workflow_.ui_.askYesNo(messages::backupFailedQuestion(workflow_.saveTarget_.string(), reason));
            },
            SaveResult::Stopped);
    }

    // Saving without a backup was already accepted: without the data folder,
    // no journal either, and no second question.
    bool withoutJournal(const std::string& reason, bool backupMade) override
    {
        if (!backupMade) return true;
        return asked(
            [&] {
                steps_.complete(false, {"the save journal", reason});
                return true;
            },
            SaveResult::Stopped);
    }

    bool write(SaveStateFile&) override
    {
        workflow_.ui_.refreshView();
        return asked(
            [&] {
                workflow_.content_.save(writer_);
                return true;
            },
            SaveResult::Stopped);
    }

    // Yes goes on to the closing message, which names the step.
    bool pastFailure(WriteStep step, const std::string& reason) override
    {
        const char* what = step == WriteStep::Flush ? "the flush to disk" : "the check of the bytes written";
        return asked(
            [&] {
                steps_.complete(false, {what, reason});
                return true;
            },
            SaveResult::Stopped);
    }

    // The user stopped the save part way: the fields written so far go back
    // to what they held, so the file is as it was before the save.
    std::vector<JournalField> writtenSoFar(const std::vector<JournalField>& fields, bool journalled) const override
    {
        return journalled ? fields : std::vector<JournalField>{};
    }

    // Why the save ended without writing (or part way).
    SaveResult refusal() const { return refusal_; }

private:
    // A question answered No (OperationStopped) or a check that failed.
    template <typename Step>
    bool asked(Step step, SaveResult ifRefused)
    {
        try {
            if (step()) return true;
        } catch (const OperationStopped&) {
            refusal_ = SaveResult::Stopped;
            return false;
        }
        refusal_ = ifRefused;
        return false;
    }

    OpenSaveWorkflow& workflow_;
    StepRunner& steps_;
    FieldWriter& writer_;
    std::vector<std::uint8_t> read_;  // the file as the first check read it
    SaveResult refusal_ = SaveResult::Stopped;
};

SaveOutcome OpenSaveWorkflow::saveChanges()
{
    if (!hasSaveTarget()) return {SaveResult::NoSaveTarget, 0};
    if (!ui_.askYesNo(messages::saveQuestion())) return {SaveResult::Declined, 0};

    lastBackup_.clear();
    ui_.setBusy(true);
    SaveStateFile file(faults_, *store_);
    StepRunner steps([this](const StepFailure& failure) {
        ui_.refreshView();
        return ui_.askYesNo(messages::withDetails(messages::saveErrorQuestion(), failure));
    });
    steps.nameValuesWith([this](std::uint32_t offset) { return content_.labelOf(offset); });
    FieldWriter writer(file, steps);

    auto end = [&](SaveResult result) {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        return SaveOutcome{result, steps.failures()};
    };
    // Blanks get their fill first: the comparison and the journal must see
    // the very bytes the save writes.
    content_.fillBlanks();
    try {
        if (!targetStillAFile()) return SaveOutcome{SaveResult::ChangedOnDisk, 0};
        const bool opened = file.open(saveTarget_, OpenPurpose::Save);
        if (!opened && !file.refusal().empty()) {
            // Another kind of file is at the path now: none of the values
            // shown belong to it.
            ui_.setBusy(false);
            ui_.showMessage(messages::saveTargetNoLongerASaveState(saveTarget_.string(), file.refusal()));
            return SaveOutcome{SaveResult::ChangedOnDisk, 0};
        }
        steps.complete(opened, {"", file.lastError()});
        if (opened && replacedSinceRead(file) && file.hasZsnesHeader()) {
            FieldReader signature(file, steps);
            const auto length = file.length();
            if (length && checkOpening(*length, [&](std::uint32_t offset) { return signature.u8(offset); }) ==
                              OpeningOutcome::NotASaveState) {
                const auto outcome = end(SaveResult::ChangedOnDisk);
                ui_.showMessage(
                    messages::saveTargetNoLongerASaveState(saveTarget_.string(), "a file that is not a save state"));
                return outcome;
            }
        }
    } catch (const OperationStopped&) {
        return end(SaveResult::Stopped);
    }

    WindowSave client(*this, steps, writer);
    SafeWrite request;
    request.file = saveTarget_;
    request.store = store_;
    request.safe = safeSaving_;
    // Nothing to flush when the file could not be opened and every write
    // was skipped. A compressed save state is written whole at the flush,
    // so it is flushed and read back whether or not the safe steps are on.
    request.flush = safeSaving_ || file.writesWhole();
    const SafeWriteResult result = writeSafely(file, request, client);
    if (result.backupMade) lastBackup_ = result.backup;
    switch (result.outcome) {
    case SafeWriteResult::Outcome::Busy: {
        const auto outcome = end(SaveResult::Stopped);
        ui_.showMessage(messages::fileBusy(saveTarget_.string()));
        return outcome;
    }
    case SafeWriteResult::Outcome::LockFailed:
    case SafeWriteResult::Outcome::Stopped: return end(SaveResult::Stopped);
    case SafeWriteResult::Outcome::Refused: return end(client.refusal());
    case SafeWriteResult::Outcome::ReplacedDuring: {
        const auto outcome = end(SaveResult::Stopped);
        ui_.showMessage(messages::fileReplacedDuringSave(saveTarget_.string()));
        return outcome;
    }
    case SafeWriteResult::Outcome::Written: break;
    }
    if (request.flush && file.isOpen()) targetIdentity_ = file.identity();
    remember(file.bytesWrittenInOrder());
    file.close();
    if (steps.failures() == 0) content_.saved();
    ui_.setBusy(false);
    ui_.showMessage(steps.failures() == 0 ? program_.saveSucceeded
                                          : messages::saveFinishedWithFailures(failedValues(steps)));
    return {SaveResult::Saved, steps.failures()};
}

void OpenSaveWorkflow::setCaptionFor(const std::filesystem::path& file, std::string_view emulator)
{
    // Another emulator's save state is named beside the file.
    const std::string named = emulator == "ZSNES" ? "" : " (" + std::string(emulator) + ")";
    ui_.setCaption(program_.name + " - " + file.filename().string() + named);
}

void OpenSaveWorkflow::keepUnshownBitsOf(const std::filesystem::path& path)
{
    SaveStateFile file(faults_, *store_);
    if (!file.open(path, OpenPurpose::Read)) return;
    const auto bytes = file.wholeFile();
    file.close();
    if (!bytes) return;
    SaveStateFile image;
    image.openImage(*bytes);
    StepRunner quiet([] { return true; });
    FieldReader reader(image, quiet);
    content_.keepUnshownBitsOf(reader);
}

bool OpenSaveWorkflow::readableSaveState(const std::filesystem::path& target)
{
    const std::string path = target.string();
    const PathKind kind = store_->kindOf(target);
    if (kind != PathKind::RegularFile && kind != PathKind::Unknown) {
        ui_.showMessage(messages::notARegularFile(path, describeKind(kind)));
        return false;
    }
    SaveStateFile look(faults_, *store_);
    StepRunner steps([this](const StepFailure& failure) {
        ui_.refreshView();
        return ui_.askYesNo(messages::withDetails(messages::loadErrorQuestion(), failure));
    });
    FieldReader reader(look, steps);
    try {
        const bool opened = look.open(target, OpenPurpose::Read);
        if (!opened && !look.refusal().empty()) {
            ui_.showMessage(messages::unsupportedSaveState(path, look.refusal()));
            return false;
        }
        // Nothing is written into a file that could not be looked at.
        if (!steps.complete(opened, {"", look.lastError()})) return false;
        const auto length = look.length();
        if (!length || *length == 0) {
            ui_.showMessage(messages::emptyFile(path));
            return false;
        }
        if (look.hasZsnesHeader() && checkOpening(*length, [&](std::uint32_t offset) { return reader.u8(offset); }) ==
                                         OpeningOutcome::NotASaveState) {
            ui_.showMessage(messages::notASaveState(path));
            return false;
        }
        return true;
    } catch (const OperationStopped&) {
        return false;
    }
}

SaveOutcome OpenSaveWorkflow::saveAs(const std::filesystem::path& target)
{
    if (!hasSaveTarget()) return {SaveResult::NoSaveTarget, 0};
    if (store_->canonicalPathOf(target) == store_->canonicalPathOf(saveTarget_)) return saveChanges();

    // A new file starts as a copy of the open one, so it is a save state of
    // the same kind with every other byte; a save that does not happen
    // (declined, stopped) takes the copy away again.
    const bool created = store_->kindOf(target) == PathKind::Missing;
    if (!created && !readableSaveState(target)) return {SaveResult::ChangedOnDisk, 0};

    const std::filesystem::path previousTarget = saveTarget_;
    const std::optional<FileIdentity> previousIdentity = targetIdentity_;
    std::vector<std::int16_t> previousKnown = std::move(known_);
    known_.clear();
    auto giveBack = [&] {
        saveTarget_ = previousTarget;
        targetIdentity_ = previousIdentity;
        known_ = std::move(previousKnown);
    };

    if (created) {
        const auto source = store_->readWhole(saveTarget_);
        const std::optional<std::string> failed =
            source ? replaceFileWith(target, std::string(source->bytes.begin(), source->bytes.end()))
                   : std::optional<std::string>("the open file could not be read");
        if (failed) {
            ui_.showMessage(messages::saveAsFailed(target.string(), *failed));
            giveBack();
            return {SaveResult::Stopped, 0};
        }
    }
    saveTarget_ = target;
    targetIdentity_ = store_->identityOf(target);
    if (!created) keepUnshownBitsOf(target);
    const SaveOutcome saved = saveChanges();
    if (saved.result != SaveResult::Saved) {
        if (!created) keepUnshownBitsOf(previousTarget);
        // The copy made for a save that did not happen goes again.
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        }
        giveBack();
        return saved;
    }
    SaveStateFile look(faults_, *store_);
    const bool opened = look.open(target, OpenPurpose::Read);
    setCaptionFor(target, opened ? look.emulator() : std::string_view("ZSNES"));
    return saved;
}

DiskChange OpenSaveWorkflow::checkOnDisk()
{
    if (!hasSaveTarget()) return DiskChange::Unchanged;
    const PathKind kind = store_->kindOf(saveTarget_);
    if (kind != PathKind::RegularFile && kind != PathKind::Unknown) return DiskChange::Gone;
    SaveStateFile file(faults_, *store_);
    if (!file.open(saveTarget_, OpenPurpose::Read)) {
        return file.refusal().empty() ? DiskChange::Unchanged : DiskChange::Gone;
    }
    const auto bytes = file.wholeFile();
    file.close();
    if (!bytes) return DiskChange::Unchanged;
    for (std::size_t offset = 0; offset < known_.size(); ++offset) {
        if (known_[offset] < 0) continue;
        if (offset >= bytes->size() || (*bytes)[offset] != known_[offset]) return DiskChange::Changed;
    }
    return DiskChange::Unchanged;
}

bool OpenSaveWorkflow::targetStillAFile()
{
    const PathKind kind = store_->kindOf(saveTarget_);
    if (kind == PathKind::RegularFile || kind == PathKind::Unknown) return true;
    ui_.setBusy(false);
    ui_.showMessage(messages::saveTargetNoLongerASaveState(
        saveTarget_.string(), kind == PathKind::Missing ? "nothing: the file is gone" : describeKind(kind)));
    return false;
}

bool OpenSaveWorkflow::replacedSinceRead(const SaveStateFile& file) const
{
    const auto now = file.identity();
    return targetIdentity_ && now && (now->device != targetIdentity_->device || now->inode != targetIdentity_->inode);
}

void OpenSaveWorkflow::remember(const std::vector<SaveStateFile::ByteAt>& bytes)
{
    std::uint32_t end = 0;
    for (const auto& byte : bytes) end = std::max(end, byte.offset + 1);
    if (end > known_.size()) known_.resize(end, -1);
    for (const auto& byte : bytes) known_[byte.offset] = byte.value;
}

std::vector<std::uint8_t> OpenSaveWorkflow::bytesSaved(const std::vector<std::uint8_t>& bytes,
                                                       std::map<std::uint32_t, std::uint8_t>& written,
                                                       std::vector<JournalField>& fields)
{
    // The save run on a copy of the file in memory. Bytes only the other
    // editor writes never count.
    SaveStateFile image;
    image.openImage(bytes);
    StepRunner quiet([] { return true; });
    FieldWriter writer(image, quiet);
    content_.save(writer);

    // The runs of bytes it writes, with what they hold now: the journal's.
    written = image.bytesWritten();
    fields = fieldsOfRuns(written, bytes);
    return image.wholeFile().value_or(bytes);
}

bool OpenSaveWorkflow::fileUnchangedOrAccepted(SaveStateFile& file, StepRunner& steps,
                                               const std::vector<std::int16_t>& base,
                                               std::vector<std::uint8_t>& current, std::vector<JournalField>& fields)
{
    current.clear();
    fields.clear();
    if (!file.isOpen()) return true;  // nothing will be written
    // Another file at the path, or this one cut short or grown, is compared
    // as the file is now, byte by byte: an emulator that writes its state
    // anew and renames it over the old one changed the file, no more.
    const auto bytes = file.wholeFile();
    const std::string reason = file.lastError();
    if (!steps.complete(bytes.has_value(), {"the comparison with the file", reason})) return true;
    current = *bytes;

    std::map<std::uint32_t, std::uint8_t> written;
    const auto here = bytesSaved(*bytes, written, fields);

    // The values changed here too come first, so the ten named include them.
    ChangedFile question{saveTarget_.string(), {}, 0};
    std::vector<ChangedValue> fileOnly;
    std::set<std::string> seen;
    for (const auto& [offset, byte] : written) {
        (void)byte;
        if (offset >= base.size() || base[offset] < 0 || offset >= bytes->size() || (*bytes)[offset] == base[offset]) {
            continue;
        }
        std::string label = content_.labelOf(offset);
        if (label.empty()) label = "the byte at offset " + std::to_string(offset);
        if (!seen.insert(label).second) continue;
        ChangedValue value{label, content_.valueAt(offset, *bytes), content_.valueAt(offset, here),
                           content_.editedAt(offset)};
        (value.editedHere ? question.values : fileOnly).push_back(std::move(value));
    }
    if (seen.empty()) return true;
    question.count = seen.size();
    question.values.insert(question.values.end(), fileOnly.begin(), fileOnly.end());
    if (question.values.size() > 10) question.values.resize(10);
    ui_.refreshView();
    switch (ui_.askChangedFile(question)) {
    case ChangedFileChoice::Overwrite: return true;
    case ChangedFileChoice::Reload:
    case ChangedFileChoice::Cancel: return false;
    case ChangedFileChoice::SaveMyChanges: break;
    }
    // Every value not set here takes what the file holds now, so the save
    // writes them back unchanged; the window shows the file with the edits.
    SaveStateFile image;
    image.openImage(*bytes);
    StepRunner quiet([] { return true; });
    FieldReader reader(image, quiet);
    content_.keepEditsOver(reader);
    ui_.refreshView();
    bytesSaved(*bytes, written, fields);
    return true;
}

Message changedFileQuestion(const ChangedFile& changed)
{
    std::vector<std::string> lines;
    for (const auto& value : changed.values) {
        lines.push_back(value.editedHere ? messages::changedHereToo(lineOf(value)) : lineOf(value));
    }
    return messages::fileChangedChoice(changed.path, lines, changed.count);
}

ChangedFileChoice FrontEnd::askChangedFile(const ChangedFile& changed)
{
    std::vector<std::string> lines;
    for (const auto& value : changed.values) lines.push_back(lineOf(value));
    return askYesNo(messages::fileChanged(changed.path, lines, changed.count)) ? ChangedFileChoice::Overwrite
                                                                               : ChangedFileChoice::Cancel;
}

}  // namespace quillmoor::opensave
