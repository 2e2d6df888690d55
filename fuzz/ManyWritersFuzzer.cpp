// One save state with many writers, in memory, as a plain ZSNES file, a
// Snes9x gzip file or RetroArch's rzip around RASTATE: a command setting a slot's
// item, the item window saving one, an emulator writing a slot in place or as
// a new file renamed over the path, a writer killed at a write the input
// chooses, a compressed state's save renamed over the path or written in
// place (as for a file with hard links), and the next open's recovery. After the sequence and one recovery
// every slot holds what the last completed writer gave it or, where a writer
// was cut, its old or its new value: no completed write is undone and nothing
// the emulator wrote is lost.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "fuzz/FuzzInput.h"
#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "state/EditPlan.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "storage/FaultInjector.h"
#include "storage/WorkMemory.h"
#include "tests/reliability/Oracle.h"
#include "tests/support/SilentFrontEnd.h"

#include <array>
#include <set>
#include <sstream>

namespace {

using namespace quillmoor;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

constexpr const char* kPath = "state.zst";
constexpr int kSlots = 4;  // a handful of fields keeps the model small

struct Killed {};
constexpr std::size_t kNoKill = static_cast<std::size_t>(-1);

// The writer is killed before its n-th operation on the file (counted from
// 0): before a write, or after one and before its flush or read-back.
class KillAtStep final : public storage::FaultInjector {
public:
    explicit KillAtStep(std::size_t target) : target_(target) {}
    bool shouldFail(const storage::FileStep&) override
    {
        if (seen_++ == target_) throw Killed{};
        return false;
    }

private:
    std::size_t target_;
    std::size_t seen_ = 0;
};

std::uint32_t itemOffset(int slot)
{
    return reliability::InventoryEditor::fields()[static_cast<std::size_t>(slot - 1)].ranges[0].offset;
}
std::uint32_t quantityOffset(int slot)
{
    return reliability::InventoryEditor::fields()[static_cast<std::size_t>(slot - 1)].ranges[1].offset;
}

enum class Kind { Zsnes, Snes9xGzip, RetroArchRzip };

// The work memory a save state holds; for a ZSNES file the file itself, the
// slots at their file offsets.
Bytes workMemory(Kind kind, const Bytes& file)
{
    if (kind == Kind::Zsnes) return file;
    const auto result = formats::decodeSaveState(file);
    const auto* decoded = std::get_if<formats::Decoded>(&result);
    require(decoded != nullptr, "the state no longer decodes");
    const auto wram = decoded->wram();
    Bytes memory(storage::kZsnesWorkMemoryOffset, 0);
    memory.insert(memory.end(), wram.begin(), wram.end());
    return memory;
}

// The file an emulator writes for this work memory (as workMemory gives it).
Bytes emulatorFile(Kind kind, const Bytes& memory)
{
    namespace emu = formats::testing;
    if (kind == Kind::Zsnes) return memory;
    const std::span<const std::uint8_t> wram(memory.data() + storage::kZsnesWorkMemoryOffset, emu::kWramBytes);
    if (kind == Kind::Snes9xGzip) return emu::gzipFile(emu::snes9xStream(wram));
    return emu::rzipFile(emu::rastateFile(emu::snes9xStream(wram)));
}

void commandSet(safekeeping::MemoryFileStore& store, int slot, int value, storage::FaultInjector* faults)
{
    std::ostringstream err;
    state::SaveStateSession session(kPath, err, &store);
    session.open(state::SaveStateSession::Access::Write);
    const std::vector<state::EditRequest> edits{
        {state::EditTarget::slot(slot), *state::findSlotField("item"), std::to_string(value), std::nullopt, ""}};
    const auto outcome = state::applyEdits(edits, session.party(), session.inventory());
    session.save(outcome.changes, {true, faults});
}

// Whether the save was done; a save the window stops promises nothing.
bool windowSave(safekeeping::MemoryFileStore& store, int slot, int value, storage::FaultInjector* faults)
{
    using Editor = reliability::InventoryEditor;
    Editor::Record record;
    Editor::Content content(record);
    testing::SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow(Editor::identity(), ui, content);
    workflow.setFileStore(store);
    workflow.setSafeSaving(true);
    require(workflow.openSaveState(kPath).result == opensave::OpenResult::Loaded, "the window could not open the file");
    record.setItemCode(slot, value);
    workflow.setFaultInjector(faults);
    return workflow.saveChanges().result == opensave::SaveResult::Saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t first = in.byte();
    const auto kind = static_cast<Kind>(first % 3);
    const std::uint8_t seed = in.byte();
    Bytes memory = kind == Kind::Zsnes ? testing::randomSaveState(seed, 275000) : [&] {
        Bytes wram = formats::testing::sampleWram(seed);
        wram.insert(wram.begin(), storage::kZsnesWorkMemoryOffset, 0);
        return wram;
    }();
    // Each slot starts with a known item and one of it.
    std::array<std::set<int>, kSlots + 1> allowed;
    for (int slot = 1; slot <= kSlots; ++slot) {
        memory.at(itemOffset(slot)) = static_cast<std::uint8_t>(slot);
        memory.at(quantityOffset(slot)) = 1;
        allowed[static_cast<std::size_t>(slot)] = {slot};
    }
    safekeeping::MemoryFileStore store;
    // A compressed state is saved as a new file renamed over the path, as a
    // file of one name is on disk (no journal: the rename commits), or, as
    // one with other hard links, written in place under a journal.
    store.renameOnReplace(first / 3 % 2 == 0);
    store.put(kPath, emulatorFile(kind, memory));

    std::size_t killAt = kNoKill;
    for (int step = 0; step < 12 && !in.empty(); ++step) {
        const int action = in.byte() % 6;
        const int slot = 1 + static_cast<int>(in.below(kSlots));
        const int value = 1 + static_cast<int>(in.below(200));
        auto& values = allowed[static_cast<std::size_t>(slot)];
        if (action == 4) {
            killAt = in.below(16);
            continue;
        }
        if (action == 5) {
            safekeeping::recoverInterruptedSave(kPath, store);
            continue;
        }
        if (action == 2 || action == 3) {
            // The emulator writes the whole state it holds, this slot changed.
            // Its value is neither of a cut writer's: a journal cannot tell an
            // emulator's write of the very bytes it holds from its own.
            int fresh = value;
            while (values.count(fresh) > 0) fresh = 1 + fresh % 200;
            Bytes emulated = workMemory(kind, store.bytes(kPath));
            emulated.at(itemOffset(slot)) = static_cast<std::uint8_t>(fresh);
            emulated = emulatorFile(kind, emulated);
            if (action == 2) {
                store.put(kPath, emulated);
            } else {
                store.putNewFile(kPath, emulated);
            }
            values = {fresh};
            continue;
        }
        KillAtStep kill(killAt);
        killAt = kNoKill;
        bool cut = false;
        try {
            if (action == 0) {
                try {
                    commandSet(store, slot, value, &kill);
                } catch (const state::StateError&) {
                    continue;  // refused: nothing promised
                }
            } else {
                if (!windowSave(store, slot, value, &kill)) continue;
            }
        } catch (const Killed&) {
            cut = true;
        }
        if (cut) {
            values.insert(value);
        } else {
            values = {value};
        }
    }

    safekeeping::recoverInterruptedSave(kPath, store);
    const Bytes now = workMemory(kind, store.bytes(kPath));
    for (int slot = 1; slot <= kSlots; ++slot) {
        require(allowed[static_cast<std::size_t>(slot)].count(now.at(itemOffset(slot))) == 1,
                "a slot holds neither the last completed write nor a cut writer's old or new value");
    }
    return 0;
}
