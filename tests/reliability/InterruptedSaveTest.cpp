// A safe save of either editor cut short at each of its writes (the program
// killed) or failing there and stopped by the user: after the next open
// every field holds what it held before, and the user is told. The file and
// its journal live in a memory store, so every point is tried in moments.

#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "tests/reliability/Harness.h"
#include "tests/support/KillAtWrite.h"

#include <gtest/gtest.h>

namespace quillmoor::reliability {
namespace {

template <typename Editor>
class InterruptedSave : public ::testing::Test {
};

using Editors = ::testing::Types<PartyEditor, InventoryEditor>;
TYPED_TEST_SUITE(InterruptedSave, Editors);

const std::string kPath = "/memory/state.zs3";

using quillmoor::testing::KillAtWrite;
using quillmoor::testing::Killed;

// Opens the store's file in a new session with safe saving and makes the
// same forty edits each time.
template <typename Editor>
void openAndEdit(Session<Editor>& session, safekeeping::MemoryFileStore& store, const Bytes& original)
{
    session.workflow.setFileStore(store);
    session.workflow.setSafeSaving(true);
    ASSERT_EQ(session.open(kPath), opensave::OpenResult::Loaded);
    runWindowRulesAfterOpen<Editor>(session.record);
    EditScript<Editor> script(original, session.record);
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) script.edit(session.record, random() % Editor::fields().size(), random);
}

TYPED_TEST(InterruptedSave, AKillAtAnyWriteIsPutBackAtTheNextOpen)
{
    using Editor = TypeParam;
    const Bytes original = Editor::variedSaveState(31);
    safekeeping::MemoryFileStore store;
    store.put(kPath, original);

    KillAtWrite never(-1);
    {
        Session<Editor> session;
        openAndEdit(session, store, original);
        ASSERT_EQ(session.save(&never), opensave::SaveResult::Saved);
    }
    const Bytes saved = store.bytes(kPath);
    ASSERT_NE(saved, original);
    EXPECT_FALSE(safekeeping::journalPending(kPath, store)) << "a completed save leaves no journal";
    ASSERT_GT(never.writesSeen(), 1);

    for (int k = 0; k <= never.writesSeen(); ++k) {
        SCOPED_TRACE(std::string(Editor::kName) + ", killed at write " + std::to_string(k));
        store.put(kPath, original);
        store.removeJournal(kPath);
        Session<Editor> killed;
        openAndEdit(killed, store, original);
        KillAtWrite kill(k);
        bool died = false;
        try {
            killed.save(&kill);
        } catch (const Killed&) {
            died = true;
        }
        ASSERT_EQ(died, k < never.writesSeen());

        Session<Editor> next;
        next.workflow.setFileStore(store);
        ASSERT_EQ(next.open(kPath), opensave::OpenResult::Loaded);
        const bool told = next.ui.showed(opensave::messages::interruptedSaveUndone(kPath));
        EXPECT_FALSE(safekeeping::journalPending(kPath, store));
        if (died) {
            EXPECT_TRUE(told);
            const auto differing = testing::differingOffsets(original, store.bytes(kPath));
            EXPECT_TRUE(differing.empty()) << "a field the killed save wrote was not put back: " << differing.size()
                                           << " bytes from offset " << (differing.empty() ? 0 : differing[0]);
        } else {
            EXPECT_FALSE(told);
            EXPECT_TRUE(store.bytes(kPath) == saved);
        }
    }
}

TYPED_TEST(InterruptedSave, AFailedStepTheUserStopsAtLeavesTheFileAsItWas)
{
    using Editor = TypeParam;
    const Bytes original = Editor::variedSaveState(32);
    safekeeping::MemoryFileStore store;
    store.put(kPath, original);

    storage::CountOperations counter;
    {
        Session<Editor> session;
        openAndEdit(session, store, original);
        ASSERT_EQ(session.save(&counter), opensave::SaveResult::Saved);
    }
    // Every write, the flush and the read-back (the open is step 0).
    for (int n = 1; n < counter.operationsSeen(); ++n) {
        SCOPED_TRACE(std::string(Editor::kName) + ", step " + std::to_string(n) + " fails, answered No");
        store.put(kPath, original);
        Session<Editor> session;
        openAndEdit(session, store, original);
        session.ui.answerErrorQuestions = false;
        storage::FailNthOperation failure(n);
        EXPECT_EQ(session.save(&failure), opensave::SaveResult::Stopped);
        // Stopping puts back what the save wrote; when that fails too (the
        // failure fell on the put-back), the next open does it.
        if (safekeeping::journalPending(kPath, store)) {
            Session<Editor> next;
            next.workflow.setFileStore(store);
            ASSERT_EQ(next.open(kPath), opensave::OpenResult::Loaded);
        }
        EXPECT_TRUE(store.bytes(kPath) == original);
        EXPECT_FALSE(safekeeping::journalPending(kPath, store));
    }
}

// Fails every write, as a disk that has turned read-only does.
class FailEveryWrite final : public storage::FaultInjector {
public:
    bool shouldFail(const storage::FileStep& step) override { return step.operation == storage::FileOperation::Write; }
};

TYPED_TEST(InterruptedSave, APutBackThatFailsIsSaidAndTriedAgainAtTheNextOpen)
{
    using Editor = TypeParam;
    const Bytes original = Editor::variedSaveState(35);
    safekeeping::MemoryFileStore store;
    store.put(kPath, original);
    // Killed at its last write, when all but one field hold new values.
    KillAtWrite count(-1);
    {
        Session<Editor> whole;
        openAndEdit(whole, store, original);
        ASSERT_EQ(whole.save(&count), opensave::SaveResult::Saved);
        store.put(kPath, original);
    }
    Session<Editor> session;
    openAndEdit(session, store, original);
    KillAtWrite kill(count.writesSeen() - 1);
    EXPECT_THROW(session.save(&kill), Killed);
    const Bytes torn = store.bytes(kPath);
    ASSERT_NE(torn, original);

    Session<Editor> failing;
    failing.workflow.setFileStore(store);
    FailEveryWrite noWrites;
    ASSERT_EQ(failing.open(kPath, &noWrites), opensave::OpenResult::Loaded);
    const auto told = std::find_if(failing.ui.shown.begin(), failing.ui.shown.end(), [](const auto& message) {
        return message.text.starts_with("The last save of " + kPath +
                                        " was interrupted, and the values it was writing could not be put back "
                                        "from the backup (") &&
               message.text.ends_with("). The values shown may be partly from that save.");
    });
    EXPECT_NE(told, failing.ui.shown.end()) << "a failed put-back is said";
    EXPECT_FALSE(failing.ui.showed(opensave::messages::interruptedSaveUndone(kPath)));
    EXPECT_TRUE(safekeeping::journalPending(kPath, store)) << "kept for the next try";

    Session<Editor> next;
    next.workflow.setFileStore(store);
    ASSERT_EQ(next.open(kPath), opensave::OpenResult::Loaded);
    EXPECT_TRUE(next.ui.showed(opensave::messages::interruptedSaveUndone(kPath)));
    EXPECT_TRUE(store.bytes(kPath) == original);
}

TYPED_TEST(InterruptedSave, AJournalOfAnotherFileAtThePathIsDroppedUnused)
{
    using Editor = TypeParam;
    const Bytes original = Editor::variedSaveState(33);
    safekeeping::MemoryFileStore store;
    store.put(kPath, original);
    Session<Editor> session;
    openAndEdit(session, store, original);
    KillAtWrite kill(1);
    EXPECT_THROW(session.save(&kill), Killed);
    ASSERT_TRUE(safekeeping::journalPending(kPath, store));

    // Another file renamed over the path since: its bytes are not the ones
    // the journal remembers, and nothing is written into it.
    const Bytes other = Editor::variedSaveState(34);
    const std::string journal = *store.journalOf(kPath);
    safekeeping::MemoryFileStore elsewhere;
    elsewhere.put("/memory/taken-first", other);  // so the file at the path is another inode
    elsewhere.put(kPath, other);
    elsewhere.putJournal(kPath, journal);
    Session<Editor> next;
    next.workflow.setFileStore(elsewhere);
    ASSERT_EQ(next.open(kPath), opensave::OpenResult::Loaded);
    EXPECT_FALSE(next.ui.showed(opensave::messages::interruptedSaveUndone(kPath)));
    EXPECT_TRUE(elsewhere.bytes(kPath) == other);
    EXPECT_FALSE(safekeeping::journalPending(kPath, elsewhere));
}

}  // namespace
}  // namespace quillmoor::reliability
