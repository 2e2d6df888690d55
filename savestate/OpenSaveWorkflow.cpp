/*
 * Runs an open or a save from its first check to its closing message. An open checks the file,
 * makes it the save target, and then lets the content load its fields; a save reopens that target,
 * lets the content write, and in safe saving also locks, backs up and verifies. Results of file
 * operations pass through a StepRunner, which counts failures and can ask the user whether to go
 * on; an OperationStopped ends the operation and is turned into a Stopped outcome here. Until an
 * open has passed its checks there is no target, and a save returns at once.
 */
#include "savestate/OpenSaveWorkflow.h"

#include "savestate/Backups.h"
#include "savestate/Messages.h"
#include "savestate/OpeningChecks.h"
#include "savestate/SaveStateFile.h"

namespace quillmoor::savestate {

OpenSaveWorkflow::OpenSaveWorkflow(ProgramIdentity program, WorkflowUi& ui, SaveStateContent& content)
    : program_(std::move(program)), ui_(ui), content_(content)
{
}

OpenOutcome OpenSaveWorkflow::openSaveState(const std::filesystem::path& currentFile, OpenPurpose purpose)
{
    const std::string path = currentFile.string();
    SaveStateFile file(faults_);
    StepRunner steps([this] {
        ui_.refreshView();
        return ui_.askYesNo(messages::loadErrorQuestion());
    });
    FieldReader reader(file, steps);
    OpenOutcome outcome;

    try {
        steps.complete(file.open(currentFile, purpose));
        auto length = file.length();
        steps.complete(length.has_value());
        // A length that could not be had counts as 0, so going on after that failure ends as
        // Empty.
        outcome.length = length.value_or(0);
        outcome.failedSteps = steps.failures();
        if (outcome.length == 0) {
            ui_.showMessage(messages::emptyFile(path));
            outcome.result = OpenResult::Empty;
            return outcome;
        }

        ui_.setBusy(true);
        // The checks take their bytes from the same reader the content loads with, so the failure
        // count is taken again afterwards.
        const OpeningOutcome checked =
            checkOpening(outcome.length, [&](std::uint32_t offset) { return reader.u8(offset); });
        outcome.failedSteps = steps.failures();
        if (checked == OpeningOutcome::NotASaveState) {
            ui_.showMessage(messages::notASaveState(path));
            ui_.setBusy(false);
            outcome.result = OpenResult::NotASaveState;
            return outcome;
        }
        outcome.otherVersion = checked == OpeningOutcome::OtherVersion;
        if (outcome.otherVersion) ui_.showMessage(messages::otherVersion(path));

        // An empty or rejected file has returned by now and leaves the earlier target in place.
        // Because this comes before the load, a load stopped halfway still leaves the new file as
        // the target.
        saveTarget_ = currentFile;
        // Has to be taken while the file is open, since it comes from the handle.
        targetIdentity_ = file.identity();
        ui_.enableEditing();
        content_.beginLoad();
        content_.load(reader);
        file.close();
        // Uses the length saved in the outcome, because close() has reset the file's own. A file
        // of 1000 bytes is short for content that extends to 1200.
        outcome.shortFile = outcome.length < content_.extent();
        outcome.failedSteps = steps.failures();
        ui_.refreshView();
        ui_.setCaption(program_.name + " - " + currentFile.filename().string());
        ui_.setBusy(false);
        ui_.showMessage(messages::openSucceeded());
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

SaveOutcome OpenSaveWorkflow::saveChanges()
{
    if (!hasSaveTarget()) return {SaveResult::NoSaveTarget, 0};
    if (!ui_.askYesNo(messages::saveQuestion())) return {SaveResult::Declined, 0};

    ui_.setBusy(true);
    SaveStateFile file(faults_);
    StepRunner steps([this] {
        ui_.refreshView();
        return ui_.askYesNo(messages::saveErrorQuestion());
    });
    FieldWriter writer(file, steps);

    // Common ending for a declined backup question and a failed verification. The file is closed
    // before the view is refreshed.
    auto stop = [&] {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        return SaveOutcome{SaveResult::Stopped, steps.failures()};
    };
    try {
        steps.complete(file.open(saveTarget_, OpenPurpose::Save));
        if (safeSaving_) {
            // The lock comes before the backup and the first write, so a busy file is left as it
            // was. It is skipped when the open failed and the user went on, as there is no handle
            // to lock.
            if (file.isOpen() && file.lockForWriting() == LockResult::Busy) {
                ui_.refreshView();
                ui_.setBusy(false);
                ui_.showMessage(messages::fileBusy(saveTarget_.string()));
                file.close();
                return SaveOutcome{SaveResult::Stopped, steps.failures()};
            }
            // Made before any field is written, so that the copy holds the old contents.
            const auto backup = createBackup(saveTarget_);
            if (!backup.made()) {
                ui_.refreshView();
                if (!ui_.askYesNo(messages::backupFailedQuestion(saveTarget_.string(), backup.error))) return stop();
            }
        }
        content_.fillBlanks();
        ui_.refreshView();
        content_.save(writer);
        // Nothing to flush when the file could not be opened and every write
        // was skipped.
        if (safeSaving_ && file.isOpen()) {
            // Both steps run before either result is judged, so a failed flush doesn't hide what
            // reading back finds. A false from either ends the save as Stopped, even if the user
            // chose to go on.
            const bool flushed = steps.complete(file.flush());
            const bool readBack = steps.complete(file.readBack());
            if (!flushed || !readBack) return stop();
            // Identifies the file through the handle that was written, then compares it with what
            // the path names now. This has to happen before close(); without an identity the
            // comparison is skipped.
            const auto written = file.identity();
            if (written && !stillNames(saveTarget_, *written)) {
                file.close();
                ui_.refreshView();
                ui_.setBusy(false);
                ui_.showMessage(messages::fileReplacedDuringSave(saveTarget_.string()));
                return SaveOutcome{SaveResult::Stopped, steps.failures()};
            }
            targetIdentity_ = written;
        }
        file.close();
        // After a failure that the user passed over, the outcome is still Saved with its count,
        // but the content isn't told that it was saved.
        if (steps.failures() == 0) content_.saved();
        ui_.setBusy(false);
        ui_.showMessage(program_.saveSucceeded);
        return {SaveResult::Saved, steps.failures()};
    } catch (const OperationStopped&) {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        return {SaveResult::Stopped, steps.failures()};
    }
}

}  // namespace quillmoor::savestate
