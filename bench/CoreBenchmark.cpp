// The load and the save of a whole save state through the core, against a
// floor that reads or writes the same fields with one pread/pwrite each.
#include "character/CharacterLayout.h"
#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "items/InventoryLayout.h"
#include "opensave/OpenSaveWorkflow.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentFrontEnd.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace quillmoor;

// One read or write of the floor: a file offset and a byte count. The width must not exceed the
// eight bytes of the buffer in rawFloor, which every call shares.
struct Field {
    std::uint32_t offset;
    int width;
};

// Every field the main editor reads, as one unit each.
std::vector<Field> partyFields()
{
    using namespace quillmoor::character;
    std::vector<Field> fields;
    for (int c = 0; c < kCharacterCount; ++c) {
        fields.push_back({characterOffset(kNameOffset, c), kNameLength});
        // The width follows the field's encoding, so a number stored in more bytes is still one
        // entry and costs the floor one call, not one per byte.
        for (const auto& layout : kNumberLayouts)
            fields.push_back({numberOffset(layout.field, c), widthOf(layout.encoding)});
        fields.push_back({characterOffset(kStatusOffset, c), 1});
        for (const auto& layout : kEquipmentLayouts) fields.push_back({equipmentCodeByteOffset(layout.place, c), 2});
        fields.push_back({characterOffset(kFirstTalentByteOffset, c), 1});
        fields.push_back({characterOffset(kSecondTalentByteOffset, c), 1});
        // Techniques count from 1 while characters count from 0, hence the inclusive bound.
        for (int k = 1; k <= kTechniqueCount; ++k) fields.push_back({techniqueOffset(c, k), 1});
    }
    // These two belong to the party as a whole, so they are added once, outside the character
    // loop.
    fields.push_back({kFolOffset, 4});
    fields.push_back({kEncountersOffset, 2});
    return fields;
}

// The inventory's counterpart of partyFields: slots count from 1, and each gives two separate
// one-byte entries, its item code and its quantity, so the floor makes 2 * kSlotCount calls.
std::vector<Field> inventoryFields()
{
    std::vector<Field> fields;
    for (int n = 1; n <= items::kSlotCount; ++n) {
        fields.push_back({items::itemByteOffset(n), 1});
        fields.push_back({items::quantityByteOffset(n), 1});
    }
    return fields;
}

// The plainest code that does the same file work: open, check the 26
// signature bytes, one call per field, close.
void rawFloor(const std::string& path, const std::vector<Field>& fields, bool write)
{
    // Opened for reading and writing in both modes, so the load and save floors pay for the same
    // open.
    const int handle = ::open(path.c_str(), O_RDWR);
    struct stat status {};
    ::fstat(handle, &status);
    // Nothing is read into the buffer when writing, so a save floor puts zeros in every field.
    // Only the cost of the calls matters, not the values left in the file.
    std::uint8_t buffer[8] = {};
    // One pread per signature byte, 26 calls in all, which come on top of the field reads; a write
    // skips them.
    if (!write) {
        for (std::uint32_t offset = 0; offset < 26; ++offset) ::pread(handle, buffer, 1, offset);
    }
    for (const auto& field : fields) {
        if (write) {
            // DoNotOptimize keeps the call's result in use, here and in the read below.
            benchmark::DoNotOptimize(::pwrite(handle, buffer, static_cast<size_t>(field.width), field.offset));
        } else {
            benchmark::DoNotOptimize(::pread(handle, buffer, static_cast<size_t>(field.width), field.offset));
        }
    }
    ::close(handle);
}

// Gives each benchmark a state file of its own, so the zeros a save floor writes never reach
// another benchmark's input. The folder must stay declared before the path, because members are
// initialised in declaration order and the path is made by writing into the folder.
struct StateFile {
    testing::TemporaryFolder folder;
    std::filesystem::path path = folder.write("bench.zst", testing::randomSaveState(1));
};

// Times openSaveState alone: the file, record, content and workflow are built before the loop. One
// workflow opens the same path again in every iteration, so from the second iteration on it
// already has that file open.
template <typename Content, typename Record>
void loadThroughCore(benchmark::State& state)
{
    StateFile file;
    Record record;
    Content content(record);
    testing::SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow({"bench", {}}, ui, content);
    for (auto _ : state) benchmark::DoNotOptimize(workflow.openSaveState(file.path));
}

// Opens the file once, untimed, because a save needs an open state to work on, then times
// saveChanges alone. Nothing edits the record between iterations, so each one asks to save the
// values as they were loaded.
template <typename Content, typename Record>
void saveThroughCore(benchmark::State& state)
{
    StateFile file;
    Record record;
    Content content(record);
    testing::SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow({"bench", {}}, ui, content);
    workflow.openSaveState(file.path);
    for (auto _ : state) benchmark::DoNotOptimize(workflow.saveChanges());
}

void PartyLoad(benchmark::State& state) { loadThroughCore<character::PartyContent, character::PartyRecord>(state); }
void PartySave(benchmark::State& state) { saveThroughCore<character::PartyContent, character::PartyRecord>(state); }
void InventoryLoad(benchmark::State& state) { loadThroughCore<items::InventoryContent, items::InventoryRecord>(state); }
void InventorySave(benchmark::State& state) { saveThroughCore<items::InventoryContent, items::InventoryRecord>(state); }

// The floors build their field list before the loop, so only the file work is timed; open and
// close are part of every iteration, as they happen inside rawFloor.
void PartyLoadFloor(benchmark::State& state)
{
    StateFile file;
    const auto fields = partyFields();
    for (auto _ : state) rawFloor(file.path, fields, false);
}
void PartySaveFloor(benchmark::State& state)
{
    StateFile file;
    const auto fields = partyFields();
    for (auto _ : state) rawFloor(file.path, fields, true);
}
void InventoryLoadFloor(benchmark::State& state)
{
    StateFile file;
    const auto fields = inventoryFields();
    for (auto _ : state) rawFloor(file.path, fields, false);
}
void InventorySaveFloor(benchmark::State& state)
{
    StateFile file;
    const auto fields = inventoryFields();
    for (auto _ : state) rawFloor(file.path, fields, true);
}

// Each core benchmark is registered just before its floor and in the same unit, so the two figures
// stand on neighbouring lines of the report.
BENCHMARK(PartyLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(PartyLoadFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(PartySave)->Unit(benchmark::kMicrosecond);
BENCHMARK(PartySaveFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(InventoryLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(InventoryLoadFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(InventorySave)->Unit(benchmark::kMicrosecond);
BENCHMARK(InventorySaveFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
