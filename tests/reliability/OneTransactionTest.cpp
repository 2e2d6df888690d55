// The three writers of a save state (the windows' save, a command, the
// restore of a backup) go through one transaction. A fault at each of its
// steps, for each writer: the file is wholly as it was or wholly as the
// writer makes it, and once the next open has run no journal is left.

#include "formats/tests/EmulatorFiles.h"
#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Backups.h"
#include "safekeeping/Journal.h"
#include "state/EditPlan.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "state/WholeStateContent.h"
#include "tests/reliability/Harness.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace quillmoor::reliability {
namespace {

namespace fs = std::filesystem;
using state::EditRequest;
using state::EditTarget;
using storage::FileOperation;
using testing::Bytes;

std::vector<EditRequest> edits()
{
    auto request = [](const EditTarget& target, state::EditField field, const std::string& value) {
        return EditRequest{target, field, value, std::nullopt, ""};
    };
    return {request(EditTarget::character(4), *state::findCharacterField("name"), "ROWENA"),
            request(EditTarget::character(2), *state::findCharacterField("level"), "50"),
            request(EditTarget::party(), *state::findPartyField("fol"), "123456"),
            request(EditTarget::slot(3), *state::findSlotField("item"), "5"),
            request(EditTarget::slot(3), *state::findSlotField("qty"), "7")};
}

enum class Writer { WindowSave, Command, Restore };
// Where the fault lies: the data folder (no backup can be made), the journal
// folder alone, or the n-th operation of a kind on the file.
enum class Fault { Backup, Journal, Write, Flush, ReadBack };

// Fails the n-th operation of one kind (from 0), and counts them.
class FailNthOf final : public storage::FaultInjector {
public:
    FailNthOf(FileOperation operation, int n) : operation_(operation), target_(n) {}
    bool shouldFail(const storage::FileStep& step) override
    {
        return step.operation == operation_ && seen_++ == target_;
    }
    int seen() const { return seen_; }

private:
    FileOperation operation_;
    int target_;
    int seen_ = 0;
};

class OneTransaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = testing::realisticSaveState();
        for (std::size_t i = 0x0E00; i < 0x9200; ++i) before[i] = static_cast<std::uint8_t>(i * 5 % 11);
        path = folder.write("party.zs1", before);
        FailNthOf none(FileOperation::Write, -1);
        ASSERT_EQ(write(Writer::Command, &none), "");
        after = testing::readFile(path);
        ASSERT_NE(after, before);
        // The restore's backup, kept outside the data folder each case breaks.
        testing::writeFile(path, after);
        const auto made = safekeeping::createBackup(path);
        ASSERT_TRUE(made.made()) << made.error;
        fs::create_directories(folder.file("kept"));
        restoredFrom = folder.file("kept") / made.backup.filename();
        fs::rename(made.backup, restoredFrom);
        fs::rename(made.backup.string() + ".origin", restoredFrom.string() + ".origin");
        fs::remove_all(folder.file("data"));
    }

    // Runs a writer with `faults`; what it reported, empty for success.
    std::string write(Writer writer, storage::FaultInjector* faults)
    {
        testing::writeFile(path, before);
        switch (writer) {
        case Writer::Command: {
            std::ostringstream err;
            state::SaveStateSession session(path, err);
            session.open(state::SaveStateSession::Access::Write);
            const auto outcome = state::applyEdits(edits(), session.party(), session.inventory());
            try {
                session.save(outcome.changes, {true, faults});
            } catch (const state::StateError& error) {
                return error.what();
            }
            return "";
        }
        case Writer::WindowSave: {
            character::PartyRecord party;
            items::InventoryRecord inventory;
            state::WholeStateContent content(party, inventory);
            RecordingUi ui;
            ui.answerErrorQuestions = false;  // every question after a fault: No
            opensave::OpenSaveWorkflow workflow({"test", opensave::messages::mainSaveSucceeded()}, ui, content);
            workflow.setSafeSaving(true);
            if (workflow.openSaveState(path).result != opensave::OpenResult::Loaded) return "not opened";
            state::applyEdits(edits(), party, inventory);
            workflow.setFaultInjector(faults);
            const auto saved = workflow.saveChanges();
            return saved.result == opensave::SaveResult::Saved && saved.failedSteps == 0 ? "" : "stopped";
        }
        case Writer::Restore: {
            // The backup holds the edited file; the restore puts it over the file as it was.
            const auto restored = safekeeping::restoreBackup(path, restoredFrom, false, faults);
            return restored.outcome == safekeeping::RestoreOutcome::Restored ? "" : restored.detail;
        }
        }
        return "no such writer";
    }

    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    Bytes before;
    Bytes after;
    fs::path path;
    fs::path restoredFrom;
};

// A restore writes the file in parts of 32 KiB, each whole or not at all.
bool eachPartOldOrNew(const Bytes& file, const Bytes& before, const Bytes& after)
{
    constexpr std::size_t kPart = 32 * 1024;
    for (std::size_t at = 0; at < file.size(); at += kPart) {
        const std::size_t end = std::min(file.size(), at + kPart);
        if (!std::equal(file.begin() + at, file.begin() + end, before.begin() + at) &&
            !std::equal(file.begin() + at, file.begin() + end, after.begin() + at)) {
            return false;
        }
    }
    return true;
}

TEST_F(OneTransaction, AFaultAtEachStepOfEachWriterLeavesTheFileOldOrNewAndNoJournal)
{
    for (const Writer writer : {Writer::WindowSave, Writer::Command, Writer::Restore}) {
        // How many operations of each kind the writer's transaction runs.
        std::map<FileOperation, int> counts;
        for (const FileOperation operation : {FileOperation::Write, FileOperation::Flush, FileOperation::ReadBack}) {
            FailNthOf none(operation, -1);
            ASSERT_EQ(write(writer, &none), "");
            ASSERT_TRUE(testing::readFile(path) == after);
            counts[operation] = none.seen();
            ASSERT_GE(counts[operation], 1);
        }
        struct Case {
            Fault fault;
            FileOperation operation;
            int n;
        };
        std::vector<Case> cases{{Fault::Backup, FileOperation::Open, -1}, {Fault::Journal, FileOperation::Open, -1}};
        // The first writes, one in the middle and the last.
        const int writes = counts[FileOperation::Write];
        for (const int n : std::set<int>{0, 1, writes / 2, writes - 1}) {
            if (n < writes) cases.push_back({Fault::Write, FileOperation::Write, n});
        }
        cases.push_back({Fault::Flush, FileOperation::Flush, 0});
        cases.push_back({Fault::ReadBack, FileOperation::ReadBack, 0});

        for (const auto& c : cases) {
            SCOPED_TRACE("writer " + std::to_string(static_cast<int>(writer)) + ", fault " +
                         std::to_string(static_cast<int>(c.fault)) + " at " + std::to_string(c.n));
            fs::remove_all(folder.file("data"));
            fs::create_directories(folder.file("data"));
            if (c.fault == Fault::Backup) testing::writeFile(folder.file("data") / "quillmoor", {1});
            if (c.fault == Fault::Journal) {
                fs::create_directories(folder.file("data") / "quillmoor");
                testing::writeFile(folder.file("data") / "quillmoor" / "journal", {1});
            }
            FailNthOf fault(c.operation, c.n);
            EXPECT_NE(write(writer, &fault), "") << "a fault reported as success";
            const Bytes left = testing::readFile(path);
            if (writer == Writer::Restore) {
                EXPECT_TRUE(eachPartOldOrNew(left, before, after)) << "a part of the file is torn";
            } else {
                EXPECT_TRUE(left == before || left == after) << "the file is neither old nor new";
            }
            if (c.fault == Fault::Backup || c.fault == Fault::Journal) {
                EXPECT_TRUE(left == before) << "written without its backup or journal";
            }
            if (writer != Writer::Restore) {
                EXPECT_FALSE(safekeeping::journalPending(path));
            }

            // The next open puts back what a cut restore left to it.
            if (c.fault == Fault::Journal) fs::remove(folder.file("data") / "quillmoor" / "journal");
            const auto recovery = safekeeping::recoverInterruptedSave(path);
            EXPECT_NE(recovery.result, safekeeping::Recovery::Result::Failed) << recovery.error;
            const Bytes recovered = testing::readFile(path);
            EXPECT_TRUE(recovered == before || recovered == after);
            EXPECT_FALSE(safekeeping::journalPending(path));
        }
    }
}

// A compressed save state is written whole, anew, and renamed into place:
// through a link that is the file the link names, and the link stays.
TEST_F(OneTransaction, ACompressedStateSavedThroughALinkKeepsTheLink)
{
    namespace emu = formats::testing;
    const std::vector<std::pair<std::string, Bytes>> kinds{
        {"gzip", emu::gzipFile(emu::snes9xStream(emu::sampleWram(3)))},
        {"rzip", emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(4))))},
    };
    for (const auto& [kind, state] : kinds) {
        for (const Writer writer : {Writer::WindowSave, Writer::Command}) {
            SCOPED_TRACE(kind + ", writer " + std::to_string(static_cast<int>(writer)));
            const fs::path real = folder.write("real-" + kind, state);
            const fs::path link = folder.file("link-" + kind);
            fs::remove(link);
            fs::create_symlink(real.filename(), link);
            path = link;
            before = state;
            ASSERT_EQ(write(writer, nullptr), "");
            EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
            EXPECT_TRUE(testing::readFile(real) != state) << "the file the link names kept its old values";
            EXPECT_FALSE(safekeeping::journalPending(real));
            EXPECT_FALSE(safekeeping::journalPending(link));
            EXPECT_EQ(safekeeping::listBackups(link).size(), safekeeping::listBackups(real).size());
            EXPECT_FALSE(safekeeping::listBackups(real).empty());
            fs::remove_all(folder.file("data"));
        }
    }
}

}  // namespace
}  // namespace quillmoor::reliability
