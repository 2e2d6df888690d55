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
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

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

}  // namespace
}  // namespace quillmoor::reliability
