/*
 * Runs one save state through the shared OpenSaveWorkflow for a terminal command, with a Ui that
 * answers its questions in place of message boxes and a Content that passes each load and save
 * step to both the party and the inventory. Call open() first: it fills the two records the
 * session owns and the length that holdsEveryField() tests. Callers then change the records, and
 * save() hands them back to the same workflow. Failures come out as CommandErrors with an exit
 * code.
 */
#include "cli/SaveStateSession.h"

#include "character/CharacterLayout.h"
#include "cli/CommandError.h"
#include "items/InventoryLayout.h"
#include "savestate/Messages.h"

#include <algorithm>
#include <iostream>

namespace quillmoor::cli {

namespace {

// The highest offset either editor reads and writes, plus one.
constexpr std::uint64_t kBytesASaveReaches =
    std::max(character::techniqueOffset(character::kCharacterCount - 1, character::kTechniqueCount),
             items::quantityByteOffset(items::kSlotCount)) + 1;

}  // namespace

// Message boxes become lines on stderr. The save question is answered Yes (the
// command line asked for the save); an error question is answered No, so a
// failed read or write ends the command.
class SaveStateSession::Ui final : public WorkflowUi {
public:
    explicit Ui(std::string path) : path_(std::move(path)) {}

    // Recognises the version message by comparing it with one built from the same path, so path_
    // must be the text the workflow uses for the file. The flag set here is what the session's
    // otherVersion() returns, so it tells nothing before open().
    void showMessage(const Message& message) override
    {
        if (message == messages::otherVersion(path_)) {
            otherVersion_ = true;
            std::cerr << otherVersionWarning(path_);
        }
        // The other messages are reported by the command from the outcome.
    }

    bool askYesNo(const Message& message) override { return message == messages::saveQuestion(); }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}

    bool otherVersion() const { return otherVersion_; }

private:
    std::string path_;
    bool otherVersion_ = false;
};

// Both editors' fields in one open and one save.
class SaveStateSession::Content final : public SaveStateContent {
public:
    // Holds on to the session's own records; the session declares them before content_, so they
    // are destroyed after it.
    Content(character::PartyRecord& party, items::InventoryRecord& inventory) : party_(party), inventory_(inventory) {}

    void beginLoad() override
    {
        party_.beginLoad();
        inventory_.beginLoad();
    }
    void load(FieldReader& reader) override
    {
        party_.load(reader);
        inventory_.load(reader);
    }
    void fillBlanks() override
    {
        party_.fillBlanks();
        inventory_.fillBlanks();
    }
    void save(FieldWriter& writer) override
    {
        party_.save(writer);
        inventory_.save(writer);
    }

private:
    character::PartyContent party_;
    items::InventoryContent inventory_;
};

std::string otherVersionWarning(const std::string& path)
{
    return "quillmoor-state: warning: " + path +
           ": not the save-state version (V0.6) the editors were tested with; the command goes on, "
           "but some values may not mean the same in the game\n";
}

// Members are initialised in the order the header declares them: file_ is filled before its text
// is taken for the Ui, and the Ui and Content exist before the workflow is given them.
SaveStateSession::SaveStateSession(std::filesystem::path file)
    : file_(std::move(file)),
      ui_(std::make_unique<Ui>(file_.string())),
      content_(std::make_unique<Content>(party_, inventory_)),
      workflow_(std::make_unique<OpenSaveWorkflow>(ProgramIdentity{"quillmoor-state", messages::mainSaveSucceeded()},
                                                   *ui_, *content_))
{
}

// Defined here because the unique_ptrs need the complete Ui and Content, which the header only
// declares.
SaveStateSession::~SaveStateSession() = default;

void SaveStateSession::open()
{
    const std::string path = file_.string();
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    if (!std::filesystem::exists(status)) throw CommandError(kBadFile, path + ": no such file");
    if (!std::filesystem::is_regular_file(status)) throw CommandError(kBadFile, path + ": not a file");
    length_ = std::filesystem::file_size(file_, error);

    switch (workflow_->openSaveState(file_)) {
    case OpenResult::Loaded: return;
    case OpenResult::Empty: throw CommandError(kBadFile, path + ": the file is empty, not a save state");
    case OpenResult::NotASaveState:
        throw CommandError(kBadFile, path + ": not a ZSNES save state (it does not begin with \"ZSNES Save State File\")");
    case OpenResult::Stopped: throw CommandError(kBadFile, path + ": the file could not be read");
    }
}

bool SaveStateSession::otherVersion() const { return ui_->otherVersion(); }

// Offsets count from 0, so a field at offset N needs a length of at least N + 1. Before open() the
// length is 0 and the answer is false.
bool SaveStateSession::holdsEveryField() const { return length_ >= kBytesASaveReaches; }

void SaveStateSession::save()
{
    const std::string path = file_.string();
    if (workflow_->saveChanges() != SaveResult::Saved) {
        throw CommandError(kWriteFailed, path + ": the file could not be written; changes made before the failure "
                                                "may have been written");
    }
}

}  // namespace quillmoor::cli
