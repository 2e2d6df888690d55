// The file has other writers than this program: an emulator saving in place,
// a second command. A journal left by a save cut short acts only on the file
// it describes, and one of a save that was done is never undone.

#include "formats/tests/EmulatorFiles.h"
#include "opensave/Messages.h"
#include "safekeeping/Backups.h"
#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "safekeeping/SaveStateFile.h"
#include "state/EditPlan.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "storage/ReplaceFile.h"
#include "tests/reliability/Oracle.h"
#include "tests/support/DataHome.h"
#include "tests/support/KillAtWrite.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentFrontEnd.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmoor::reliability {
namespace {

namespace fs = std::filesystem;
using state::EditRequest;
using state::EditTarget;
using testing::Bytes;

constexpr const char* kPath = "/saves/party.zs1";

std::vector<EditRequest> slotEdits()
{
    std::vector<EditRequest> edits;
    for (int slot = 1; slot <= 12; ++slot) {
        edits.push_back({EditTarget::slot(slot), *state::findSlotField("item"), "300", std::nullopt, ""});
    }
    return edits;
}

// A command's set of twelve slots, in `store` (the disk when null).
std::string setSlots(const fs::path& path, storage::FileStore& store, storage::FaultInjector* faults = nullptr)
{
    std::ostringstream err;
    state::SaveStateSession session(path, err, &store);
    session.open(state::SaveStateSession::Access::Write);
    const auto outcome = state::applyEdits(slotEdits(), session.party(), session.inventory());
    try {
        session.save(outcome.changes, {true, faults});
    } catch (const state::StateError& error) {
        return error.what();
    }
    return err.str();
}

// The n-th write of the file fails, and so does every write after it, as a
// disk that went away; the journal stays, as a kill would leave it.
struct DiskGone final : storage::FaultInjector {
    explicit DiskGone(int n) : from(n) {}
    bool shouldFail(const storage::FileStep& step) override
    {
        return step.operation == storage::FileOperation::Write && seen++ >= from;
    }
    int from;
    int seen = 0;
};

// A byte that is neither of two.
std::uint8_t neither(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t c = static_cast<std::uint8_t>(a + 1);
    while (c == a || c == b) ++c;
    return c;
}

TEST(ManyWriters, AJournalOfAFileWrittenSinceIsKeptAsideAndNothingIsPutBack)
{
    const Bytes original = testing::randomSaveState(12, 275000);
    // The emulator writes a journalled byte, or grows the file.
    for (const auto& [restore, grown] : {std::pair{false, false}, {true, false}, {false, true}}) {
        SCOPED_TRACE(std::string(restore ? "a restore cut short" : "a set cut short") +
                     (grown ? ", the file grown" : ", a byte written"));
        testing::TemporaryFolder folder;
        testing::ScopedDataHome home{folder.file("data")};
        const fs::path path = folder.write("party.zs1", original);
        if (restore) {
            testing::writeFile(path, testing::randomSaveState(13, 275000));
            const auto backup = safekeeping::createBackup(path).backup;
            testing::writeFile(path, original);
            DiskGone gone(3);
            ASSERT_EQ(safekeeping::restoreBackup(path, backup, false, &gone).outcome,
                      safekeeping::RestoreOutcome::WriteFailed);
        } else {
            DiskGone gone(3);
            ASSERT_NE(setSlots(path, safekeeping::diskStore(), &gone), "");
        }
        const auto journal = safekeeping::decodeJournal(*safekeeping::readJournalText(path));
        ASSERT_TRUE(journal.has_value()) << "the cut save left its journal";

        // The emulator saves in place: a journalled byte now holds neither
        // what the save found nor what it wrote.
        Bytes emulated = testing::readFile(path);
        const auto& field = journal->fields.back();
        const std::size_t at = field.before.size() - 1;
        if (grown) {
            emulated.resize(emulated.size() + 16, 0);
        } else {
            emulated[field.offset + at] = neither(field.before[at], field.after[at]);
        }
        testing::writeFile(path, emulated);

        std::ostringstream err;
        state::SaveStateSession next(path, err);
        next.open();
        EXPECT_EQ(next.recovery().result, safekeeping::Recovery::Result::Stale);
        EXPECT_TRUE(testing::readFile(path) == emulated) << "the emulator's save was undone";
        EXPECT_FALSE(safekeeping::journalPending(path));
        EXPECT_TRUE(fs::is_regular_file(next.recovery().keptAside)) << next.recovery().keptAside;
        EXPECT_NE(err.str().find("another program has written the file since: nothing was put back"), std::string::npos)
            << err.str();
    }
}

TEST(ManyWriters, ASaveWhoseJournalCannotBeRemovedIsNeverUndone)
{
    safekeeping::MemoryFileStore store;
    const Bytes original = testing::randomSaveState(14, 275000);
    store.put(kPath, original);
    store.failJournalRemoval(true);
    EXPECT_EQ(setSlots(kPath, store), "");
    const Bytes saved = store.bytes(kPath);
    ASSERT_NE(saved, original);
    ASSERT_TRUE(safekeeping::journalPending(kPath, store)) << "the journal was removed after all";

    // The next command finds the journal of a save that was done.
    store.failJournalRemoval(false);
    std::ostringstream err;
    state::SaveStateSession next(kPath, err, &store);
    next.open();
    EXPECT_EQ(next.recovery().result, safekeeping::Recovery::Result::Discarded);
    EXPECT_TRUE(store.bytes(kPath) == saved) << "a completed save was undone";
    EXPECT_FALSE(safekeeping::journalPending(kPath, store));
}

// A writer that opened the file before another one renamed a new file over
// it must not take the lock while that save is still running.
TEST(ManyWriters, TheWriteLockOutlivesARenameOverTheFile)
{
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    const Bytes original = testing::randomSaveState(15, 4000);
    const fs::path path = folder.write("party.zs1", original);
    safekeeping::SaveStateFile waiting;
    ASSERT_TRUE(waiting.openBytes(path));
    safekeeping::SaveStateFile saving;
    ASSERT_TRUE(saving.openBytes(path));
    ASSERT_EQ(saving.lockForWriting(std::chrono::milliseconds(0)), storage::LockResult::Locked);
    ASSERT_TRUE(saving.replaceWhole(testing::randomSaveState(16, 4000)));
    EXPECT_NE(storage::identityOf(path), waiting.identity()) << "not renamed over";
    EXPECT_EQ(waiting.lockForWriting(std::chrono::milliseconds(0)), storage::LockResult::Busy);
    saving.close();
    EXPECT_EQ(waiting.lockForWriting(std::chrono::milliseconds(0)), storage::LockResult::Locked);
}

// Another program's save between the read a whole file is made from and the
// rename that puts it in place: in place, or a new file renamed over.
TEST(ManyWriters, AFileChangedJustBeforeTheRenameIsNotReplaced)
{
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed over" : "written in place");
        testing::TemporaryFolder folder;
        testing::ScopedDataHome home{folder.file("data")};
        const fs::path path = folder.write("game.state", testing::randomSaveState(17, 4000));
        safekeeping::SaveStateFile file;
        ASSERT_TRUE(file.openBytes(path));
        ASSERT_TRUE(file.wholeFile().has_value());
        const Bytes emulator = testing::randomSaveState(18, 4100);
        if (renamed) {
            testing::writeFile(folder.file("new"), emulator);
            fs::rename(folder.file("new"), path);
        } else {
            testing::writeFile(path, emulator);
        }
        EXPECT_FALSE(file.replaceWhole(testing::randomSaveState(19, 4000)));
        EXPECT_EQ(file.lastError(), storage::kChangedSinceRead);
        EXPECT_TRUE(testing::readFile(path) == emulator) << "the emulator's save was replaced";
    }
}

// A compressed state whose new file cannot be made (a full disk) is left as
// it was, and the command says exactly that.
TEST(ManyWriters, AFullDiskOnACompressedStateReportsNothingWritten)
{
    namespace emu = formats::testing;
    safekeeping::MemoryFileStore store;
    // A file of one name: its new file is made beside it and renamed over.
    store.renameOnReplace(true);
    const Bytes state = emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(8))));
    store.put(kPath, state);
    store.limitBytesPerWrite(64);
    const std::string said = setSlots(kPath, store);
    EXPECT_NE(said.find("; nothing written"), std::string::npos) << said;
    EXPECT_EQ(said.find("hold new values"), std::string::npos) << said;
    EXPECT_TRUE(store.bytes(kPath) == state);
    EXPECT_FALSE(safekeeping::journalPending(kPath, store));
    // Space again: the next command writes, and nothing is put back first.
    store.limitBytesPerWrite(std::nullopt);
    EXPECT_EQ(setSlots(kPath, store), "");
    EXPECT_TRUE(store.bytes(kPath) != state);
}

// Copies left beside a state by saves that were killed are removed by the
// next whole replacement, once surely abandoned.
TEST(ManyWriters, AbandonedCopiesBesideTheFileAreRemoved)
{
    testing::TemporaryFolder folder;
    const fs::path path = folder.write("game.state", testing::randomSaveState(20, 4000));
    const fs::path old = folder.write(".game.state.4242.0.tmp", {1, 2, 3});
    const fs::path fresh = folder.write(".game.state.4243.0.tmp", {1, 2, 3});
    const fs::path other = folder.write(".other.state.4242.0.tmp", {1, 2, 3});
    const fs::path named = folder.write(".game.state.notes.tmp", {1, 2, 3});
    const auto hoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& file : {old, other, named}) fs::last_write_time(file, hoursAgo);
    storage::removeAbandonedCopies(path);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)) << "a save may still be writing it";
    EXPECT_TRUE(fs::exists(other)) << "another file's copy";
    EXPECT_TRUE(fs::exists(named)) << "not a name a save gives";
}

// The save states of the tests on disk below: a ZSNES file written in
// place, and compressed ones written whole.
formats::testing::Snes9xStreamOptions quietIf(bool quiet)
{
    formats::testing::Snes9xStreamOptions options;
    options.zeroFilled = quiet;
    return options;
}

struct Kind {
    const char* name;
    // A file of this kind; `quiet` makes a compressed one small (its other
    // blocks zeros).
    Bytes (*make)(std::uint32_t seed, bool quiet);
};
const std::vector<Kind> kKinds{
    {"ZSNES", [](std::uint32_t seed, bool) { return testing::randomSaveState(seed, 275000); }},
    {"rzip",
     [](std::uint32_t seed, bool quiet) {
         namespace emu = formats::testing;
         return emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(seed), quietIf(quiet))));
     }},
    {"gzip",
     [](std::uint32_t seed, bool quiet) {
         namespace emu = formats::testing;
         return emu::gzipFile(emu::snes9xStream(emu::sampleWram(seed), quietIf(quiet)));
     }},
};

// A command's set of twelve slots on disk, killed as its `kill`-th write is
// about to run (never, when it has fewer).
void setSlotsKilledAt(const fs::path& path, int kill)
{
    testing::KillAtWrite killer(kill);
    try {
        setSlots(path, safekeeping::diskStore(), &killer);
    } catch (const testing::Killed&) {
    }
}

// The next command on the file, by `path`: what it found of a save cut short.
safekeeping::Recovery::Result nextCommand(const fs::path& path)
{
    std::ostringstream err;
    state::SaveStateSession next(path, err);
    next.open();
    return next.recovery().result;
}

// Every name of a file with hard links finds the one journal of a save cut
// short through another name, and so does a journal an older build named by
// the path.
TEST(ManyWriters, EveryNameOfAHardLinkedFileFindsTheJournalOfACutSave)
{
    for (const auto& kind : kKinds) {
        for (const bool olderBuild : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (olderBuild ? ", journal of an older build" : ""));
            testing::TemporaryFolder folder;
            testing::ScopedDataHome home{folder.file("data")};
            const Bytes original = kind.make(31, false);
            const fs::path a = folder.write("a.state", original);
            const fs::path b = folder.file("b.state");
            fs::create_hard_link(a, b);
            // Cut after the first slot's item and quantity; a compressed
            // state, whose fields reach the file only at the flush, at the
            // last write of its new bytes.
            int cut = 2;
            if (std::string(kind.name) != "ZSNES") {
                testing::KillAtWrite counting(1 << 30);
                ASSERT_EQ(setSlots(a, safekeeping::diskStore(), &counting), "");
                testing::writeFile(a, original);
                cut = counting.writesSeen() - 1;
            }
            setSlotsKilledAt(a, cut);
            ASSERT_TRUE(safekeeping::journalPending(a)) << "the cut save left no journal";
            if (olderBuild) {
                fs::rename(safekeeping::journalPathOf(a), safekeeping::pathKeyedJournalOf(a));
                EXPECT_EQ(nextCommand(a), safekeeping::Recovery::Result::PutBack);
            } else {
                EXPECT_TRUE(safekeeping::journalPending(b)) << "the other name finds no journal";
                EXPECT_EQ(nextCommand(b), safekeeping::Recovery::Result::PutBack);
            }
            EXPECT_TRUE(testing::readFile(a) == original);
            EXPECT_FALSE(safekeeping::journalPending(a));
            EXPECT_FALSE(safekeeping::journalPending(b));
            EXPECT_TRUE(fs::equivalent(a, b)) << "the links were broken";
        }
    }
}

// A save that replaces the file by a rename commits in that one step and
// keeps no journal; every write in place keeps one until it is done.
TEST(ManyWriters, OnlyAWriteInPlaceIsJournalled)
{
    // Notes, at the flush of the save and at every write of the file's own
    // bytes that follows it (a compressed state's in place), whether its
    // journal is there.
    struct AtFlush final : storage::FaultInjector {
        explicit AtFlush(fs::path path) : path(std::move(path)) {}
        bool shouldFail(const storage::FileStep& step) override
        {
            const bool flushing = step.operation == storage::FileOperation::Flush;
            if (flushing || (journalled && step.operation == storage::FileOperation::Write)) {
                journalled = (flushing ? false : *journalled) || safekeeping::journalPending(path);
            }
            return false;
        }
        fs::path path;
        std::optional<bool> journalled;
    };
    for (const auto& kind : kKinds) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (linked ? ", hard-linked" : ""));
            testing::TemporaryFolder folder;
            testing::ScopedDataHome home{folder.file("data")};
            const Bytes original = kind.make(32, false);
            const fs::path path = folder.write("game.state", original);
            if (linked) fs::create_hard_link(path, folder.file("other.state"));
            const auto before = storage::identityOf(path);
            AtFlush seen(path);
            EXPECT_EQ(setSlots(path, safekeeping::diskStore(), &seen), "");
            EXPECT_TRUE(testing::readFile(path) != original);
            const auto after = storage::identityOf(path);
            const bool renamed = after->device != before->device || after->inode != before->inode;
            EXPECT_EQ(renamed, !linked && std::string(kind.name) != "ZSNES");
            ASSERT_TRUE(seen.journalled.has_value());
            EXPECT_EQ(*seen.journalled, !renamed);
            EXPECT_FALSE(safekeeping::journalPending(path));
        }
    }
}

// A restore over a compressed state with other names is written in place a
// part at a time; cut at any of its writes, the next command through either
// name puts the whole file back as it was, never a mix that decodes as
// neither.
TEST(ManyWriters, ARestoreOfAHardLinkedCompressedStateCutAtAnyWriteIsPutBackWhole)
{
    for (const auto& kind : kKinds) {
        if (std::string(kind.name) == "ZSNES") continue;
        // The backup longer than the file, and shorter.
        for (const bool grows : {true, false}) {
            const Bytes small = kind.make(33, true);
            const Bytes large = kind.make(34, false);
            ASSERT_GT(large.size(), small.size() + 2 * 32 * 1024);
            const Bytes& restored = grows ? large : small;
            const Bytes& current = grows ? small : large;
            SCOPED_TRACE(std::string(kind.name) + (grows ? ", growing" : ", shrinking"));
            testing::TemporaryFolder folder;
            testing::ScopedDataHome home{folder.file("data")};
            const fs::path a = folder.write("a.state", restored);
            const fs::path b = folder.file("b.state");
            fs::create_hard_link(a, b);
            const fs::path backup = safekeeping::createBackup(a).backup;
            ASSERT_FALSE(backup.empty());

            testing::KillAtWrite counting(1 << 30);
            testing::writeFile(a, current);
            ASSERT_EQ(safekeeping::restoreBackup(a, backup, false, &counting).outcome,
                      safekeeping::RestoreOutcome::Restored);
            ASSERT_TRUE(testing::readFile(b) == restored);
            // Parts, and the change of length last (shrinking) or first.
            ASSERT_GE(counting.writesSeen(), grows ? 4 : 2);

            for (int cut = 0; cut < counting.writesSeen(); ++cut) {
                SCOPED_TRACE("cut at write " + std::to_string(cut));
                testing::writeFile(a, current);
                testing::KillAtWrite killer(cut);
                EXPECT_THROW(safekeeping::restoreBackup(a, backup, false, &killer), testing::Killed);
                const fs::path& name = cut % 2 == 0 ? a : b;
                if (cut % 3 == 2) {
                    // A command that writes puts the file back, then writes.
                    const std::string said = setSlots(name, safekeeping::diskStore());
                    EXPECT_NE(said.find("put back from the backup"), std::string::npos) << said;
                    EXPECT_EQ(said.find("nothing written"), std::string::npos) << said;
                    EXPECT_TRUE(testing::readFile(a) != current);
                    EXPECT_EQ(nextCommand(a), safekeeping::Recovery::Result::Nothing);
                } else {
                    EXPECT_EQ(nextCommand(name), safekeeping::Recovery::Result::PutBack);
                    EXPECT_TRUE(testing::readFile(a) == current);
                }
                EXPECT_TRUE(fs::equivalent(a, b)) << "the links were broken";
                EXPECT_FALSE(safekeeping::journalPending(a));
            }
        }
    }
}

// The items of the first 24 slots: all one item, or each its own.
using SlotItems = std::vector<std::pair<int, int>>;
SlotItems slotItems(bool alike)
{
    SlotItems items;
    for (int slot = 1; slot <= 24; ++slot) items.emplace_back(slot, alike ? 300 : 1 + (slot * 97) % 400);
    return items;
}

// A save of these items by a command or by the item window, through `path`.
enum class Writer { Command, Window };
void saveItems(Writer writer, const fs::path& path, const SlotItems& items, storage::FaultInjector* faults)
{
    if (writer == Writer::Command) {
        std::vector<EditRequest> edits;
        for (const auto& [slot, item] : items) {
            edits.push_back(
                {EditTarget::slot(slot), *state::findSlotField("item"), std::to_string(item), std::nullopt, ""});
        }
        std::ostringstream err;
        state::SaveStateSession session(path, err);
        session.open(state::SaveStateSession::Access::Write);
        session.save(state::applyEdits(edits, session.party(), session.inventory()).changes, {true, faults});
        return;
    }
    using Editor = reliability::InventoryEditor;
    Editor::Record record;
    Editor::Content content(record);
    testing::SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow(Editor::identity(), ui, content);
    workflow.setSafeSaving(true);
    ASSERT_EQ(workflow.openSaveState(path).result, opensave::OpenResult::Loaded);
    for (const auto& [slot, item] : items) record.setItemCode(slot, item);
    workflow.setFaultInjector(faults);
    ASSERT_EQ(workflow.saveChanges().result, opensave::SaveResult::Saved);
}

// Counts a save's writes, and those before its flush.
struct WritesAroundTheFlush final : storage::FaultInjector {
    bool shouldFail(const storage::FileStep& step) override
    {
        if (step.operation == storage::FileOperation::Flush && atFlush < 0) atFlush = writes;
        if (step.operation == storage::FileOperation::Write) ++writes;
        return false;
    }
    int writes = 0;
    int atFlush = -1;
};

// A save of a compressed state with other names keeps its place and is
// written there a part at a time: cut at any of its writes, the next command
// through either name finds the old file whole or puts it back whole, or
// finds the new one whole, never a mix that decodes as neither.
TEST(ManyWriters, ASaveOfAHardLinkedCompressedStateCutAtAnyWriteLeavesTheOldOrTheNewFileWhole)
{
    for (const auto& kind : kKinds) {
        if (std::string(kind.name) == "ZSNES") continue;
        for (const Writer writer : {Writer::Command, Writer::Window}) {
            // Items alike compress better than items each their own.
            for (const bool grows : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + (writer == Writer::Command ? ", set" : ", window's save") +
                             (grows ? ", growing" : ", shrinking"));
                testing::TemporaryFolder folder;
                testing::ScopedDataHome home{folder.file("data")};
                const fs::path a = folder.write("a.state", kind.make(35, false));
                saveItems(Writer::Command, a, slotItems(grows), nullptr);
                const Bytes old = testing::readFile(a);
                const fs::path b = folder.file("b.state");
                fs::create_hard_link(a, b);

                WritesAroundTheFlush counting;
                saveItems(writer, b, slotItems(!grows), &counting);
                const Bytes saved = testing::readFile(a);
                ASSERT_TRUE(fs::equivalent(a, b)) << "the links were broken";
                // The bytes a file of one name gets, renamed over, from the same save.
                const fs::path alone = folder.write("alone.state", old);
                saveItems(writer, alone, slotItems(!grows), nullptr);
                ASSERT_TRUE(testing::readFile(alone) == saved) << "not the bytes of the same save renamed over";
                ASSERT_GT(saved.size(), 2 * safekeeping::kWholeFilePart);
                if (grows) {
                    ASSERT_GT(saved.size(), old.size());
                } else {
                    ASSERT_LT(saved.size(), old.size());
                }

                // The fields' writes reach only memory: the first and the
                // last of them, then every write of the file's own bytes.
                ASSERT_GT(counting.atFlush, 1);
                std::vector<int> cuts{0, counting.atFlush - 1};
                for (int cut = counting.atFlush; cut < counting.writes; ++cut) cuts.push_back(cut);
                int mixed = 0;  // cuts that left a file of both
                for (const int cut : cuts) {
                    SCOPED_TRACE("cut at write " + std::to_string(cut));
                    testing::writeFile(a, old);
                    testing::KillAtWrite killer(cut);
                    EXPECT_THROW(saveItems(writer, cut % 2 == 0 ? a : b, slotItems(!grows), &killer), testing::Killed);
                    const Bytes cutAt = testing::readFile(a);
                    if (cutAt != old && cutAt != saved) ++mixed;
                    EXPECT_NO_THROW(nextCommand(cut % 3 == 0 ? a : b));
                    const Bytes now = testing::readFile(a);
                    EXPECT_TRUE(now == (cutAt == saved ? saved : old)) << now.size() << " bytes";
                    EXPECT_TRUE(fs::equivalent(a, b)) << "the links were broken";
                    EXPECT_FALSE(safekeeping::journalPending(a));
                }
                EXPECT_GT(mixed, 1) << "no cut fell between the parts of the new file";
            }
        }
    }
}

// A write of the new file's parts that fails (the disk gone) puts the whole
// old file back at once, and the command says that nothing holds a new value.
TEST(ManyWriters, AFailedPartOfAHardLinkedCompressedSaveIsPutBackAtOnce)
{
    for (const auto& kind : kKinds) {
        if (std::string(kind.name) == "ZSNES") continue;
        SCOPED_TRACE(kind.name);
        testing::TemporaryFolder folder;
        testing::ScopedDataHome home{folder.file("data")};
        const Bytes original = kind.make(36, false);
        const fs::path a = folder.write("a.state", original);
        fs::create_hard_link(a, folder.file("b.state"));
        testing::KillAtWrite counting(1 << 30);
        ASSERT_EQ(setSlots(a, safekeeping::diskStore(), &counting), "");
        testing::writeFile(a, original);

        // The last part fails, and so would any write after it.
        DiskGone gone(counting.writesSeen() - 1);
        const std::string said = setSlots(a, safekeeping::diskStore(), &gone);
        EXPECT_NE(said.find("no field holds a new value"), std::string::npos) << said;
        EXPECT_TRUE(testing::readFile(a) == original);
        EXPECT_FALSE(safekeeping::journalPending(a));
    }
}

// The disk, where an emulator saves the state in place while the journal of
// the whole file is written, just before the file's own writes.
class EmulatorSavesDuringTheJournal final : public storage::FileStore {
public:
    EmulatorSavesDuringTheJournal(fs::path file, Bytes emulator)
        : file_(std::move(file)), emulator_(std::move(emulator))
    {
    }
    std::unique_ptr<storage::StoredFile> open(const fs::path& path, storage::OpenPurpose purpose,
                                              bool& readOnly) override
    {
        return disk_.open(path, purpose, readOnly);
    }
    std::string openFailure(int error) const override { return disk_.openFailure(error); }
    std::optional<storage::WholeFile> readWhole(const fs::path& path) override { return disk_.readWhole(path); }
    fs::path canonicalPathOf(const fs::path& path) const override { return disk_.canonicalPathOf(path); }
    storage::PathKind kindOf(const fs::path& path) const override { return disk_.kindOf(path); }
    std::optional<storage::FileIdentity> identityOf(const fs::path& path) const override
    {
        return disk_.identityOf(path);
    }
    storage::BackupResult createBackup(const fs::path& path) override { return disk_.createBackup(path); }
    bool putJournal(const fs::path& path, const std::string& text) override
    {
        if (text.find("\nwhole ") != std::string::npos && !saved) {
            testing::writeFile(file_, emulator_);
            saved = true;
        }
        return disk_.putJournal(path, text);
    }
    std::optional<std::string> journalOf(const fs::path& path) const override { return disk_.journalOf(path); }
    bool removeJournal(const fs::path& path) override { return disk_.removeJournal(path); }
    fs::path setJournalAside(const fs::path& path) override { return disk_.setJournalAside(path); }

    bool saved = false;

private:
    storage::FileStore& disk_ = safekeeping::diskStore();
    fs::path file_;
    Bytes emulator_;
};

// An emulator's save between the read the new file is made from and its
// first write in place is never written over.
TEST(ManyWriters, AHardLinkedCompressedStateSavedByTheEmulatorDuringTheSaveKeepsTheEmulatorsSave)
{
    for (const auto& kind : kKinds) {
        if (std::string(kind.name) == "ZSNES") continue;
        SCOPED_TRACE(kind.name);
        testing::TemporaryFolder folder;
        testing::ScopedDataHome home{folder.file("data")};
        const fs::path a = folder.write("a.state", kind.make(37, false));
        fs::create_hard_link(a, folder.file("b.state"));
        const Bytes emulator = kind.make(38, false);
        EmulatorSavesDuringTheJournal store(a, emulator);
        const std::string said = setSlots(a, store);
        ASSERT_TRUE(store.saved) << "no journal of the whole file was written";
        EXPECT_NE(said.find("changed since it was read; nothing written"), std::string::npos) << said;
        EXPECT_TRUE(testing::readFile(a) == emulator) << "the emulator's save was written over";
        EXPECT_FALSE(safekeeping::journalPending(a));
    }
}

}  // namespace
}  // namespace quillmoor::reliability
