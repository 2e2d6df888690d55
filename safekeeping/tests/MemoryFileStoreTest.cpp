/*
 * Holds the in-memory file store to the behaviour of the real file system. The same script of
 * calls, or the same open-and-save workflow, runs once against the store and once against a
 * temporary folder, and the results are compared field by field. Other tests use what only the
 * store offers: writes cut short, a lock held by someone else and backups that fail. A handle or
 * workflow uses the store only when given it; otherwise it works on disk.
 */
#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Backups.h"
#include "safekeeping/MemoryFileStore.h"
#include "safekeeping/SaveStateFile.h"
#include "tests/support/DataHome.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <optional>

namespace quillmoor::safekeeping {

using opensave::FieldReader;
using opensave::FieldWriter;
using opensave::OpenResult;
using opensave::OpenSaveWorkflow;
using opensave::SaveResult;
using opensave::SaveStateContent;
using storage::CountOperations;
using storage::FileStore;
using storage::LockResult;
using storage::OpenPurpose;
namespace messages = opensave::messages;

namespace {

using testing::Bytes;

// What one script of file operations saw, to compare a file on disk with one
// in memory.
struct Seen {
    bool opened = false;
    bool readOnly = false;
    // Empty when the file did not open, which differs from a length of 0.
    std::optional<std::uint64_t> length;
    std::optional<std::int32_t> read;
    bool wrote = false;
    bool flushed = false;
    bool readBack = false;
    std::optional<Bytes> after;  // the file afterwards; nullopt when there is none
};

struct Script {
    const char* name;
    std::optional<Bytes> file;  // nullopt: no such file
    bool readOnly;
    OpenPurpose purpose;
    std::uint32_t offset;  // of one s32 read and one s32 write
};

// Goes through every call even when the open failed, so what an unopened handle answers is
// compared too. The read comes before the write and sees the original bytes. The handle is closed
// before contents() fetches the file, and that callback is the one part that differs between disk
// and memory.
Seen run(const Script& s, SaveStateFile& file, const std::filesystem::path& path,
         const std::function<std::optional<Bytes>()>& contents)
{
    Seen seen;
    seen.opened = file.open(path, s.purpose);
    seen.readOnly = file.isReadOnly();
    seen.length = file.length();
    seen.read = file.readS32(s.offset);
    seen.wrote = file.writeS32(s.offset, 0x01020304);
    seen.flushed = file.flush();
    seen.readBack = file.readBack();
    file.close();
    seen.after = contents();
    return seen;
}

TEST(MemoryFileStore, OpensReadsAndWritesAsTheFileSystemDoes)
{
    // The file is 0x100 bytes long, which sets the edges in the scripts: four bytes at 0xFC end
    // exactly at 0x100 and fit, four at 0xFE would need 0x102, and 0x400 lies wholly outside.
    const Bytes state = testing::randomSaveState(4, 0x100);
    const std::vector<Script> scripts{
        {"load reads and writes", state, false, OpenPurpose::Load, 0x20},
        {"save reads and writes", state, false, OpenPurpose::Save, 0xFC},
        {"a write across the end fails", state, false, OpenPurpose::Save, 0xFE},
        {"reads past the end give zeros", state, false, OpenPurpose::Load, 0x400},
        {"load of a missing file fails", std::nullopt, false, OpenPurpose::Load, 0},
        {"save of a missing file fails", std::nullopt, false, OpenPurpose::Save, 0},
        {"read of a missing file fails", std::nullopt, false, OpenPurpose::Read, 0},
        {"read of a file reads only", state, false, OpenPurpose::Read, 0x20},
        {"load of a read-only file reads only", state, true, OpenPurpose::Load, 0x20},
        {"save of a read-only file fails", state, true, OpenPurpose::Save, 0x20},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.name);
        MemoryFileStore store;
        if (s.file) store.put("state.zst", *s.file);
        store.setReadOnly("state.zst", s.readOnly);
        SaveStateFile inMemory(nullptr, store);
        // Asks exists() first, so a missing file comes back as nullopt and not as an empty one.
        // This also shows whether a failed open created the file.
        const Seen memory = run(s, inMemory, "state.zst", [&]() -> std::optional<Bytes> {
            if (!store.exists("state.zst")) return std::nullopt;
            return store.bytes("state.zst");
        });
        if (s.readOnly && ::geteuid() == 0) {
            // Root may write a read-only file on disk: compare with what a user gets.
            EXPECT_EQ(memory.opened, s.purpose == OpenPurpose::Load);
            // A handle that failed to open does not count as read-only, so Save expects false here
            // as well as for opened.
            EXPECT_EQ(memory.readOnly, s.purpose == OpenPurpose::Load);
            EXPECT_FALSE(memory.wrote);
            EXPECT_TRUE(memory.after == s.file);
            continue;
        }

        testing::TemporaryFolder folder;
        const auto path = folder.file("state.zst");
        if (s.file) testing::writeFile(path, *s.file);
        // Replaces all permission bits with the owner's read bit. It has to follow writeFile,
        // which an ordinary user could not do on a read-only file.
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
        EXPECT_EQ(memory.flushed, disk.flushed);
        EXPECT_EQ(memory.readBack, disk.readBack);
        EXPECT_TRUE(memory.after == disk.after);
    }
}

TEST(MemoryFileStore, AWriteTakenInPartPutsBackWhatGotThrough)
{
    const Bytes state = testing::randomSaveState(9, 0x100);
    MemoryFileStore store;
    store.put("state.zst", state);
    // With one byte taken per write, the writes of four, eight and two bytes each fall short and
    // must fail, while the single byte at 0x60 goes through whole.
    store.limitBytesPerWrite(1);
    SaveStateFile file(nullptr, store);
    ASSERT_TRUE(file.open("state.zst", OpenPurpose::Save));
    EXPECT_FALSE(file.writeS32(0x40, 0x01020304));
    EXPECT_FALSE(file.writeField(0x48, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(file.writeU16(0x50, 0xFFFF));
    EXPECT_TRUE(file.writeU8(0x60, 0xAA));
    // The refused writes must not stay among the bytes the handle expects to find, or this would
    // fail although the file is as it should be.
    EXPECT_TRUE(file.readBack());
    Bytes expected = state;
    expected[0x60] = 0xAA;
    EXPECT_EQ(store.bytes("state.zst"), expected);
}

TEST(MemoryFileStore, LocksAndIdentitiesBehaveAsOnDisk)
{
    MemoryFileStore store;
    store.put("a.zst", Bytes(64, 1));
    store.put("b.zst", Bytes(32, 2));
    SaveStateFile first(nullptr, store);
    SaveStateFile second(nullptr, store);
    ASSERT_TRUE(first.open("a.zst", OpenPurpose::Save));
    ASSERT_TRUE(second.open("a.zst", OpenPurpose::Save));

    EXPECT_EQ(first.lockForWriting(), LockResult::Locked);
    // A wait of zero makes one attempt and gives the answer at once, so the test does not sit out
    // the default wait.
    EXPECT_EQ(second.lockForWriting(std::chrono::milliseconds(0)), LockResult::Busy);
    first.close();
    EXPECT_EQ(second.lockForWriting(std::chrono::milliseconds(0)), LockResult::Locked);

    const auto identity = second.identity();
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->size, 64u);
    EXPECT_EQ(store.identityOf("a.zst"), identity);
    EXPECT_NE(store.identityOf("b.zst"), identity);
    // The new bytes have the same length, 64, because the identity carries the size and another
    // length would change it.
    store.put("a.zst", Bytes(64, 3));  // written in place: still the same file
    EXPECT_EQ(store.identityOf("a.zst"), identity);
    EXPECT_EQ(store.identityOf("none.zst"), std::nullopt);
}

// Two fields of a program: a byte and a four-byte number.
class TwoFields final : public SaveStateContent {
public:
    void beginLoad() override {}
    // The values read are dropped: only the steps that the two reads take matter to the test.
    void load(FieldReader& reader) override
    {
        reader.u8(0x100);
        reader.s32(0x180);
    }
    void fillBlanks() override {}
    // Both offsets lie inside the 0x400 bytes used below. The number -2 is stored as FE FF FF FF.
    void save(FieldWriter& writer) override
    {
        writer.u8(0x100, 0x5A);
        writer.s32(0x180, -2);
    }
};

// The same open and save, safe or not, on disk and in memory: the same steps
// for a fault injector to fail, the same bytes written, a backup of the same
// bytes.
TEST(MemoryFileStore, TakesAWorkflowThroughTheSameSteps)
{
    const Bytes state = testing::randomSaveState(12, 0x400);
    for (const bool safe : {false, true}) {
        SCOPED_TRACE(safe ? "safe saving" : "plain saving");
        testing::TemporaryFolder folder;
        // Each pass gets its own data home inside its temporary folder, so the backups listed
        // later come from this pass alone.
        testing::ScopedDataHome home{folder.file("data")};
        const auto path = folder.write("state.zst", state);
        MemoryFileStore store;
        // The store is keyed by the very path string of the file on disk, since the workflow opens
        // the same path in both runs.
        store.put(path.string(), state);

        struct Run {
            int openSteps = 0;
            int saveSteps = 0;
            Bytes saved;
            std::vector<Bytes> backups;
        };
        // Runs one open and one save. A null pointer selects the disk, and the saved bytes and
        // backups are then fetched from wherever the run wrote them.
        auto openAndSave = [&](FileStore* where) {
            TwoFields content;
            testing::RecordingFrontEnd ui;
            OpenSaveWorkflow workflow({"test", messages::mainSaveSucceeded()}, ui, content);
            workflow.setFileStore(where ? *where : diskStore());
            workflow.setSafeSaving(safe);
            CountOperations opening;
            workflow.setFaultInjector(&opening);
            EXPECT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
            // A second counter takes over before the save, so open steps and save steps are
            // compared apart. One total could hide an extra step in one half and a lacking one in
            // the other.
            CountOperations saving;
            workflow.setFaultInjector(&saving);
            ui.answers = {true};
            EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
            EXPECT_EQ(ui.messages.back(), messages::mainSaveSucceeded());
            Run run{opening.operationsSeen(), saving.operationsSeen(), {}, {}};
            if (where) {
                run.saved = store.bytes(path.string());
                run.backups = store.backups(path.string());
            } else {
                run.saved = testing::readFile(path);
                for (const auto& backup : listBackups(path)) run.backups.push_back(testing::readFile(backup.path));
            }
            return run;
        };
        const Run disk = openAndSave(nullptr);
        store.put(path.string(), state);
        const Run memory = openAndSave(&store);
        EXPECT_EQ(memory.openSteps, disk.openSteps);
        EXPECT_EQ(memory.saveSteps, disk.saveSteps);
        // Without this check, two runs that both wrote nothing would agree and pass.
        EXPECT_NE(disk.saved, state);
        EXPECT_TRUE(memory.saved == disk.saved);
        // Only safe saving makes a backup, one for each save; the plain pass must leave none in
        // either place.
        EXPECT_EQ(disk.backups.size(), safe ? 1u : 0u);
        EXPECT_TRUE(memory.backups == disk.backups);
    }
}

TEST(MemoryFileStore, KeepsTheFirstBackupAndTheNewest)
{
    MemoryFileStore store;
    // Each round fills the file with its own number, so a backup's bytes tell which save it came
    // from. Rounds 0 to kBackupsKept + 4 make kBackupsKept + 5 backups.
    for (std::uint8_t save = 0; save < kBackupsKept + 5; ++save) {
        store.put("game.zs1", Bytes(16, save));
        ASSERT_TRUE(store.createBackup("game.zs1").made());
    }
    const auto kept = store.backups("game.zs1");
    // The first backup is kept on top of the newest kBackupsKept. Four therefore drop out, numbers
    // 1 to 4, and the entry after the first is number 5.
    ASSERT_EQ(kept.size(), kBackupsKept + 1);
    EXPECT_EQ(kept.front(), Bytes(16, 0)) << "the file as it was before the first save";
    EXPECT_EQ(kept[1], Bytes(16, 5));
    EXPECT_EQ(kept.back(), Bytes(16, kBackupsKept + 4));
}

// The safe save's refusals, each simulated by the store.
TEST(MemoryFileStore, SimulatesABusyFileAndAFailedBackup)
{
    const Bytes state = testing::randomSaveState(13, 0x400);
    MemoryFileStore store;
    store.put("game.zs1", state);
    TwoFields content;
    testing::RecordingFrontEnd ui;
    OpenSaveWorkflow workflow({"test", messages::mainSaveSucceeded()}, ui, content);
    workflow.setFileStore(store);
    workflow.setSafeSaving(true);
    ASSERT_EQ(workflow.openSaveState("game.zs1").result, OpenResult::Loaded);

    // Stands for another program holding the file. The save must stop with the busy message even
    // though the user's answer was yes.
    store.holdLock("game.zs1", true);
    ui.clear();
    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Stopped);
    EXPECT_EQ(ui.messages.back(), messages::fileBusy("game.zs1"));
    // Left held, the lock would make the next save end as busy again, and the failing backup could
    // not be seen by itself.
    store.holdLock("game.zs1", false);

    store.failBackups(true);
    ui.clear();
    // Yes to the save itself, then no to going on without a backup. That second answer is what
    // stops the save.
    ui.answers = {true, false};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Stopped);
    // Has to be an assertion that ends the test, because the next line indexes the second
    // question.
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[1], messages::backupFailedQuestion("game.zs1", "No space left on device"));
    // Neither refusal may have touched the file: the bytes are still those put in at the start.
    EXPECT_TRUE(store.bytes("game.zs1") == state);
    EXPECT_TRUE(store.backups("game.zs1").empty());
}

}  // namespace
}  // namespace quillmoor::safekeeping
