/*
 * Checks that a save state kept in a MemoryFileStore behaves like one on disk. The first test runs
 * a table of scripts through SaveStateFile twice, once on a store and once in a temporary folder,
 * and compares what each run saw. The second limits how much a write may take and checks that a
 * failed write leaves no trace. The last drives a whole open, edit and save through
 * OpenSaveWorkflow both ways and compares the step counts and the saved bytes.
 */
#include "character/PartyContent.h"
#include "savestate/MemoryFileStore.h"
#include "savestate/OpenSaveWorkflow.h"
#include "savestate/SaveStateFile.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentWorkflowUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

namespace quillmoor {
namespace {

using testing::Bytes;

// What one script of file operations saw, to compare a file on disk with one
// in memory.
struct Seen {
    bool opened = false;
    bool readOnly = false;
    std::optional<std::uint64_t> length;
    std::optional<std::int32_t> read;
    bool wrote = false;
    std::optional<Bytes> after;  // the file afterwards; nullopt when there is none
};

struct Script {
    const char* name;
    std::optional<Bytes> file;  // nullopt: no such file
    bool readOnly;
    OpenPurpose purpose;
    std::uint32_t offset;       // of one s32 read and one s32 write
};

// Goes through every operation even when open() failed, so the answers of a handle that is not
// open are compared too. The read comes before the write and so sees the original bytes, and the
// contents are fetched after close().
Seen run(const Script& s, SaveStateFile& file, const std::filesystem::path& path,
         const std::function<std::optional<Bytes>()>& contents)
{
    Seen seen;
    seen.opened = file.open(path, s.purpose);
    seen.readOnly = file.isReadOnly();
    seen.length = file.length();
    seen.read = file.readS32(s.offset);
    // Four different byte values, so a store that wrote them in another order would end with other
    // bytes than the disk.
    seen.wrote = file.writeS32(s.offset, 0x01020304);
    file.close();
    seen.after = contents();
    return seen;
}

TEST(MemoryFileStore, OpensReadsAndWritesAsTheFileSystemDoes)
{
    const Bytes state = testing::randomSaveState(4, 0x100);
    // The file has 0x100 bytes. A four-byte write at 0xFC ends exactly at 0x100 and fits; one at
    // 0xFE would end at 0x102, so it fails and must not leave the two bytes that would have
    // fitted. A read at 0x400 lies wholly beyond the end and gives 0, not a failure.
    const std::vector<Script> scripts{
        {"load reads and writes", state, false, OpenPurpose::Load, 0x20},
        {"save reads and writes", state, false, OpenPurpose::Save, 0xFC},
        {"a write across the end fails", state, false, OpenPurpose::Save, 0xFE},
        {"reads past the end give zeros", state, false, OpenPurpose::Load, 0x400},
        {"load of a missing file makes it empty", std::nullopt, false, OpenPurpose::Load, 0},
        {"save of a missing file fails", std::nullopt, false, OpenPurpose::Save, 0},
        {"load of a read-only file reads only", state, true, OpenPurpose::Load, 0x20},
        {"save of a read-only file fails", state, true, OpenPurpose::Save, 0x20},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.name);
        MemoryFileStore store;
        if (s.file) store.put("state.zst", *s.file);
        store.setReadOnly("state.zst", s.readOnly);
        SaveStateFile inMemory(nullptr, &store);
        const Seen memory = run(s, inMemory, "state.zst", [&]() -> std::optional<Bytes> {
            if (!store.exists("state.zst")) return std::nullopt;
            return store.bytes("state.zst");
        });
        if (s.readOnly && ::geteuid() == 0) {
            // Root may write a read-only file on disk: compare with what a user gets.
            EXPECT_EQ(memory.opened, s.purpose == OpenPurpose::Load);
            // A Load falls back to reading only. A Save is refused outright, and its handle then
            // reports isReadOnly() as false.
            EXPECT_EQ(memory.readOnly, s.purpose == OpenPurpose::Load);
            EXPECT_FALSE(memory.wrote);
            EXPECT_TRUE(memory.after == s.file);
            continue;
        }

        // A new folder for each script, so a script for a missing file cannot find the one an
        // earlier script wrote.
        testing::TemporaryFolder folder;
        const auto path = folder.file("state.zst");
        if (s.file) testing::writeFile(path, *s.file);
        // permissions() replaces all the bits by default, which leaves the owner reading and
        // nobody writing. It has to follow writeFile(), which could not write the file afterwards.
        if (s.readOnly) std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        SaveStateFile onDisk;
        const Seen disk = run(s, onDisk, path, [&]() -> std::optional<Bytes> {
            if (!std::filesystem::exists(path)) return std::nullopt;
            return testing::readFile(path);
        });
        EXPECT_EQ(memory.opened, disk.opened);
        EXPECT_EQ(memory.length, disk.length);
        EXPECT_EQ(memory.readOnly, disk.readOnly);
        EXPECT_EQ(memory.read, disk.read);
        EXPECT_EQ(memory.wrote, disk.wrote);
        EXPECT_TRUE(memory.after == disk.after);
    }
}

TEST(MemoryFileStore, AWriteTakenInPartPutsBackWhatGotThrough)
{
    const Bytes state = testing::randomSaveState(9, 0x100);
    MemoryFileStore store;
    store.put("state.zst", state);
    // With one byte taken per write, the four-byte and two-byte writes below get their first byte
    // through and then fail, so that byte must be put back. The one-byte write fits and succeeds.
    store.limitBytesPerWrite(1);
    SaveStateFile file(nullptr, &store);
    ASSERT_TRUE(file.open("state.zst", OpenPurpose::Save));
    EXPECT_FALSE(file.writeS32(0x40, 0x01020304));
    EXPECT_FALSE(file.writeU16(0x50, 0xFFFF));
    EXPECT_TRUE(file.writeU8(0x60, 0xAA));
    // Only offset 0x60 may differ from the start: a byte left behind at 0x40 or 0x50 would show up
    // here.
    Bytes expected = state;
    expected[0x60] = 0xAA;
    EXPECT_EQ(store.bytes("state.zst"), expected);
}

// The same open and save on disk and in memory: the same steps for a fault
// injector to fail, the same bytes written.
TEST(MemoryFileStore, TakesAWorkflowThroughTheSameSteps)
{
    const Bytes state = testing::randomSaveState(12);
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zst", state);
    MemoryFileStore store;
    // Stored under the very path used on disk, so the workflow can be given the same path in both
    // runs.
    store.put(path.string(), state);

    struct Run {
        int openSteps = 0;
        int saveSteps = 0;
        Bytes saved;
    };
    auto openEditSave = [&](FileStore* where) {
        character::PartyRecord party;
        character::PartyContent content(party);
        testing::SilentWorkflowUi ui;
        OpenSaveWorkflow workflow({"test", {}}, ui, content);
        workflow.setFileStore(where);
        CountOperations opening;
        workflow.setFaultInjector(&opening);
        EXPECT_EQ(workflow.openSaveState(path), OpenResult::Loaded);
        // The edits have to follow the open: Tracked::load() clears the changed mark that edit()
        // sets, and a save writes the shown value only while that mark is set.
        party.fol.edit("1234567");
        party.characters[2].name.edit("Ida");
        // A second counter, so that the steps of the save are not added to those of the open.
        CountOperations saving;
        workflow.setFaultInjector(&saving);
        EXPECT_EQ(workflow.saveChanges(), SaveResult::Saved);
        return Run{opening.operationsSeen(), saving.operationsSeen(),
                   where ? store.bytes(path.string()) : testing::readFile(path)};
    };
    const Run disk = openEditSave(nullptr);
    const Run memory = openEditSave(&store);
    // Guards the comparisons below, which would also hold if neither run had counted a step. The
    // check that the saved bytes differ from the start does the same for the contents.
    EXPECT_GT(disk.openSteps, 100);
    EXPECT_EQ(memory.openSteps, disk.openSteps);
    EXPECT_EQ(memory.saveSteps, disk.saveSteps);
    EXPECT_NE(disk.saved, state);
    EXPECT_TRUE(memory.saved == disk.saved);
}

}  // namespace
}  // namespace quillmoor
