// A safe save of either editor, with edits chosen by the fuzzer, cut short at
// a write the fuzzer chooses (the program killed there), then the file opened
// again: the open finds the save's journal and puts back every field it was
// writing, so the file is byte for byte as before the save; a save that
// completed leaves no journal and the file as saved. Also any text read as a
// journal never breaks the recovery. In memory.
#include "fuzz/FuzzInput.h"
#include "opensave/Messages.h"
#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "storage/FaultInjector.h"
#include "tests/reliability/Oracle.h"

#include <random>

namespace {

using namespace quillmoor;
using namespace quillmoor::storage;
using namespace quillmoor::safekeeping;
using namespace quillmoor::opensave;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

constexpr const char* kPath = "state.zst";

struct Killed {};

class KillAtWrite final : public FaultInjector {
public:
    explicit KillAtWrite(std::size_t target) : target_(target) {}
    bool shouldFail(const FileStep& step) override
    {
        if (step.operation == FileOperation::Write && seen_++ == target_) throw Killed{};
        return false;
    }
    std::size_t writesSeen() const { return seen_; }

private:
    std::size_t target_;
    std::size_t seen_ = 0;
};

class QuietUi final : public FrontEnd {
public:
    void showMessage(const Message& message) override { toldOfRecovery = toldOfRecovery || message == told; }
    bool askYesNo(const Message&) override { return true; }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}
    Message told = messages::interruptedSaveUndone(kPath);
    bool toldOfRecovery = false;
};

// Opens the file in a safe-saving workflow, edits it as the seed says and
// saves; Killed escapes when the injector kills the save.
template <typename Editor>
void editAndSave(MemoryFileStore& store, std::uint32_t seed, int edits, FaultInjector& faults)
{
    typename Editor::Record record;
    typename Editor::Content content(record);
    QuietUi ui;
    OpenSaveWorkflow workflow(Editor::identity(), ui, content);
    workflow.setFileStore(store);
    workflow.setSafeSaving(true);
    require(workflow.openSaveState(kPath).result == OpenResult::Loaded, "the file did not open");
    std::mt19937 random(seed);
    const auto& fields = Editor::fields();
    for (int i = 0; i < edits; ++i) {
        const auto& field = fields[random() % fields.size()];
        field.set(record, field.randomEdit(random, field.shown(record)));
    }
    workflow.setFaultInjector(&faults);
    workflow.saveChanges();
}

template <typename Editor>
void run(FuzzInput& in)
{
    const Bytes original = Editor::variedSaveState(in.byte());
    const std::uint32_t seed = in.u16();
    const int edits = 1 + static_cast<int>(in.below(40));

    MemoryFileStore store;
    store.put(kPath, original);
    KillAtWrite never(static_cast<std::size_t>(-1));
    editAndSave<Editor>(store, seed, edits, never);
    const Bytes saved = store.bytes(kPath);
    require(!journalPending(kPath, store), "a completed save left its journal");

    store.put(kPath, original);
    const std::size_t cut = in.below(never.writesSeen() + 1);
    KillAtWrite kill(cut);
    bool died = false;
    try {
        editAndSave<Editor>(store, seed, edits, kill);
    } catch (const Killed&) {
        died = true;
    }
    require(died == (cut < never.writesSeen()), "the save took another number of writes");

    typename Editor::Record record;
    typename Editor::Content content(record);
    QuietUi ui;
    OpenSaveWorkflow next(Editor::identity(), ui, content);
    next.setFileStore(store);
    require(next.openSaveState(kPath).result == OpenResult::Loaded, "the file did not open again");
    require(!journalPending(kPath, store), "the journal outlived the open");
    if (died) {
        require(store.bytes(kPath) == original, "a field the cut save wrote was not put back");
        require(ui.toldOfRecovery, "the user was not told of the interrupted save");
    } else {
        require(store.bytes(kPath) == saved, "a completed save was undone");
        require(!ui.toldOfRecovery, "a completed save was reported as interrupted");
    }
}

// Any text as the journal of the file: the recovery refuses it or puts back
// bytes within the file, and never leaves the journal behind unless it failed.
void journalText(FuzzInput& in)
{
    MemoryFileStore store;
    const Bytes original = testing::randomSaveState(in.byte(), 0x400);
    store.put(kPath, original);
    store.putJournal(kPath, in.text(4096));
    const auto recovery = recoverInterruptedSave(kPath, store);
    require(store.bytes(kPath).size() == original.size(), "a recovery changed the file's length");
    if (recovery.result != Recovery::Result::Failed) {
        require(!journalPending(kPath, store), "a recovery left the journal");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
    case 0: run<reliability::PartyEditor>(in); break;
    case 1: run<reliability::InventoryEditor>(in); break;
    default: journalText(in); break;
    }
    return 0;
}
