#pragma once

#include "savestate/FaultInjector.h"
#include "savestate/FieldAccess.h"
#include "savestate/FileStore.h"
#include "savestate/Message.h"

#include <filesystem>
#include <string>

namespace quillmoor {

// What the workflow asks of a window. Everything else it does itself.
class WorkflowUi {
public:
    virtual ~WorkflowUi() = default;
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
};

struct ProgramIdentity {
    std::string name;         // the caption after an open starts with it
    Message saveSucceeded;    // the two programs report a save differently
};

enum class OpenResult { Empty, NotASaveState, Loaded, Stopped };
enum class SaveResult { NoSaveTarget, Declined, Saved, Stopped };

// File > Open and File > Save of either program: the opening checks, the save
// target, busy pointer, caption, messages and error questions around the
// program's own load and save.
class OpenSaveWorkflow {
public:
    OpenSaveWorkflow(ProgramIdentity program, WorkflowUi& ui, SaveStateContent& content);

    OpenResult openSaveState(const std::filesystem::path& currentFile);
    SaveResult saveChanges();

    const std::filesystem::path& saveTarget() const { return saveTarget_; }
    bool hasSaveTarget() const { return !saveTarget_.empty(); }

    // Tests make chosen file operations fail through this.
    void setFaultInjector(FaultInjector* faults) { faults_ = faults; }
    // Tests and fuzzing keep the save state in memory through this.
    void setFileStore(FileStore* store) { store_ = store; }

private:
    ProgramIdentity program_;
    WorkflowUi& ui_;
    SaveStateContent& content_;
    std::filesystem::path saveTarget_;
    FaultInjector* faults_ = nullptr;
    FileStore* store_ = nullptr;
};

}  // namespace quillmoor
