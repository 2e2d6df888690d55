#include "savestate/OpenSaveWorkflow.h"

#include "savestate/Messages.h"
#include "savestate/OpeningChecks.h"
#include "savestate/SaveStateFile.h"

namespace quillmoor {

namespace {

std::string readText(FieldReader& reader, std::uint32_t offset, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto byte = reader.u8(offset + static_cast<std::uint32_t>(i))) text += static_cast<char>(*byte);
    }
    return text;
}

}  // namespace

OpenSaveWorkflow::OpenSaveWorkflow(ProgramIdentity program, WorkflowUi& ui, SaveStateContent& content)
    : program_(std::move(program)), ui_(ui), content_(content)
{
}

OpenResult OpenSaveWorkflow::openSaveState(const std::filesystem::path& currentFile)
{
    const std::string path = currentFile.string();
    SaveStateFile file(faults_, store_);
    StepRunner steps([this] {
        ui_.refreshView();
        return ui_.askYesNo(messages::loadErrorQuestion());
    });
    FieldReader reader(file, steps);

    try {
        steps.complete(file.open(currentFile, OpenPurpose::Load));
        auto length = file.length();
        steps.complete(length.has_value());
        if (!length || *length == 0) {
            ui_.showMessage(messages::emptyFile(path));
            return OpenResult::Empty;
        }

        ui_.setBusy(true);
        std::string text = readText(reader, kSignatureOffset, kSignature.size());
        if (!signatureMatches(text)) {
            ui_.showMessage(messages::notASaveState(path));
            ui_.setBusy(false);
            return OpenResult::NotASaveState;
        }
        text += readText(reader, kVersionOffset, kVersionSuffix.size());
        if (!versionMatches(text)) ui_.showMessage(messages::otherVersion(path));

        saveTarget_ = currentFile;
        ui_.enableEditing();
        content_.beginLoad();
        content_.load(reader);
        file.close();
        ui_.refreshView();
        ui_.setCaption(program_.name + " - " + currentFile.filename().string());
        ui_.setBusy(false);
        ui_.showMessage(messages::openSucceeded());
        return OpenResult::Loaded;
    } catch (const OperationStopped&) {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        return OpenResult::Stopped;
    }
}

SaveResult OpenSaveWorkflow::saveChanges()
{
    if (!hasSaveTarget()) return SaveResult::NoSaveTarget;
    if (!ui_.askYesNo(messages::saveQuestion())) return SaveResult::Declined;

    ui_.setBusy(true);
    SaveStateFile file(faults_, store_);
    StepRunner steps([this] {
        ui_.refreshView();
        return ui_.askYesNo(messages::saveErrorQuestion());
    });
    FieldWriter writer(file, steps);

    try {
        steps.complete(file.open(saveTarget_, OpenPurpose::Save));
        content_.fillBlanks();
        ui_.refreshView();
        content_.save(writer);
        file.close();
        ui_.setBusy(false);
        ui_.showMessage(program_.saveSucceeded);
        return SaveResult::Saved;
    } catch (const OperationStopped&) {
        file.close();
        ui_.refreshView();
        ui_.setBusy(false);
        return SaveResult::Stopped;
    }
}

}  // namespace quillmoor
