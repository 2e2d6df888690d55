// The save's safety steps: the backup before the first write, and the flush
// and read-back after the last, each able to fail.

#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Backups.h"
#include "storage/FaultInjector.h"
#include "tests/support/DataHome.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

namespace quillmoor::opensave {

using safekeeping::listBackups;
using storage::FailNthOperation;
using storage::FaultInjector;
using storage::FileOperation;
using storage::FileStep;
using storage::stillNames;

namespace {

using testing::Bytes;

// Two fields: a byte and a four-byte number.
class TwoFields final : public SaveStateContent {
public:
    // Nothing to prepare: the tests look at the bytes in the file, not at what the load kept.
    void beginLoad() override {}
    void load(FieldReader& reader) override { reader.u8(0x100); }
    void fillBlanks() override {}
    void save(FieldWriter& writer) override
    {
        // Two writer calls, which the recorder below sees as two Write steps, and the only two
        // places where `saved` differs from `original`.
        writer.u8(0x100, 0x5A);
        writer.s32(0x200, 123456789);
    }
};

// Keeps the steps in the order the save reports them and lets each one go ahead, so the save it
// watches runs as it would without it.
struct Recorder final : FaultInjector {
    std::vector<FileStep> steps;
    bool shouldFail(const FileStep& step) override
    {
        steps.push_back(step);
        return false;
    }
};

class SafeSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is opened while the file still holds `original`; the bytes expected after a
        // save are worked out from that copy, not read back from the workflow.
        ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
        workflow.setSafeSaving(true);
        Bytes bytes = original;
        bytes[0x100] = 0x5A;
        // The number goes in lowest byte first: 123456789 is 0x075BCD15, so 0x200 to 0x203 hold 15
        // CD 5B 07.
        for (int i = 0; i < 4; ++i) bytes[0x200 + i] = static_cast<std::uint8_t>(123456789 >> (8 * i));
        saved = bytes;
        // Forgets what the opening left in the front end, so that the questions and messages a
        // test looks at come from its save.
        ui.clear();
    }

    // The order of these members matters, since they are initialized in it: `home` and `path` need
    // `folder`, `path` needs `original`, and `workflow` takes `ui` and `content`.
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    Bytes original = testing::randomSaveState(11, 0x400);
    Bytes saved;
    std::filesystem::path path = folder.write("game.zs1", original);
    testing::RecordingFrontEnd ui;
    TwoFields content;
    OpenSaveWorkflow workflow{{"Main", messages::mainSaveSucceeded()}, ui, content};
};

TEST_F(SafeSaving, BacksUpBeforeWritingThenFlushesAndReadsBack)
{
    Recorder recorder;
    workflow.setFaultInjector(&recorder);
    // One answer, for the question the save asks first. The tests of a failing step queue a second
    // one for the question about the failure.
    ui.answers = {true};
    ASSERT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    EXPECT_EQ(ui.messages.back(), messages::mainSaveSucceeded());
    EXPECT_TRUE(testing::readFile(path) == saved);

    std::vector<FileOperation> operations;
    for (const auto& step : recorder.steps) operations.push_back(step.operation);
    // The backup adds no step of its own to this list, so it is checked by its file below.
    EXPECT_EQ(operations, (std::vector<FileOperation>{FileOperation::Open, FileOperation::Write, FileOperation::Write,
                                                      FileOperation::Flush, FileOperation::ReadBack}));
    const auto backups = listBackups(path);
    ASSERT_EQ(backups.size(), 1u);
    // The copy holds the old bytes although the file now holds the new ones: it was taken from
    // what was there before the writes.
    EXPECT_TRUE(testing::readFile(backups[0].path) == original);
}

TEST_F(SafeSaving, AFailedFlushOrReadBackIsNeverReportedAsSuccess)
{
    // Steps 3 and 4 of the save: the flush, the read-back.
    for (int n : {3, 4}) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE("step " + std::to_string(n) + (yes ? ", Yes" : ", No"));
            // Opened again, so the save before it is not a change on disk.
            testing::writeFile(path, original);
            workflow.setFaultInjector(nullptr);  // the last round's injector is gone
            ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
            ui.clear();
            ui.answers = {true, yes};
            // Made inside the loop, so each round counts its steps from the start of its own save.
            FailNthOperation failure(n);
            workflow.setFaultInjector(&failure);

            // Yes still ends as Saved, so the result alone does not tell of the failed step; the
            // messages checked below have to.
            EXPECT_EQ(workflow.saveChanges().result, yes ? SaveResult::Saved : SaveResult::Stopped);
            EXPECT_EQ(ui.questions.size(), 2u);
            EXPECT_EQ(ui.questions.back(), messages::saveErrorQuestion());
            EXPECT_EQ(ui.details.back(), n == 3 ? "the flush to disk: Input/output error"
                                                : "the check of the bytes written: Input/output error");
            // The whole list is searched, not just its end, as a success message followed by
            // another would mislead the user too.
            for (const auto& message : ui.messages) EXPECT_NE(message, messages::mainSaveSucceeded());
            if (yes) {
                // Yes goes on to a closing message that names the failed step.
                EXPECT_EQ(ui.messages.back(), messages::saveFinishedWithFailures(
                                                  {n == 3 ? "the flush to disk" : "the check of the bytes written"}));
            }
            EXPECT_FALSE(ui.busy);
            // No stops the save and puts back what it wrote; Yes keeps it.
            EXPECT_TRUE(testing::readFile(path) == (yes ? saved : original));
        }
    }
}

TEST_F(SafeSaving, ABackupThatCannotBeMadeAsksAndNoWritesNothing)
{
    // A plain file stands where a folder is needed, so no data folder can be made below it, and
    // the system's "Not a directory" turns up in the question.
    testing::writeFile(folder.file("plain-file"), {0});
    testing::ScopedDataHome blocked(folder.file("plain-file") / "data");
    // No has to come first: it leaves `original` in the file, which the Yes round can then save
    // over. The other way round, the No round would find the bytes of the Yes round and fail.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ui.clear();
        ui.answers = {true, yes};
        EXPECT_EQ(workflow.saveChanges().result, yes ? SaveResult::Saved : SaveResult::Stopped);
        // Stops the test here when there are fewer questions, since the next check indexes the
        // second one.
        ASSERT_EQ(ui.questions.size(), 2u);
        EXPECT_EQ(ui.questions[1], (Message{"A backup copy of " + path.string() +
                                                " could not be made (Not a directory). Save without a backup?",
                                            "Error", MessageIcon::Warning, MessageButtons::YesNo, DefaultButton::No}));
        EXPECT_TRUE(testing::readFile(path) == (yes ? saved : original));
        EXPECT_FALSE(ui.busy);
    }
}

TEST_F(SafeSaving, ThePathNamingAnotherFileAfterTheWritesIsReportedNotSuccess)
{
    // Taken before the save, and checked once against the untouched path, so that what is reported
    // later comes from the rename and not from an identity that never matched.
    const auto identity = workflow.targetIdentity();
    ASSERT_TRUE(identity.has_value());
    EXPECT_TRUE(stillNames(path, *identity));

    // Another program renames a file over the path just as the save ends.
    struct RenameBeforeReadBack final : FaultInjector {
        const testing::TemporaryFolder& folder;
        std::filesystem::path path;
        RenameBeforeReadBack(const testing::TemporaryFolder& f, std::filesystem::path p) : folder(f), path(std::move(p))
        {
        }
        bool shouldFail(const FileStep& step) override
        {
            // By now the writes and the flush are done. The new file gets the same bytes as the
            // one it replaces, so comparing contents would find no difference; only the identity
            // of the file gives it away.
            if (step.operation == FileOperation::ReadBack) {
                std::filesystem::rename(folder.write("newer.zs1", testing::readFile(path)), path);
            }
            // The step itself does not fail, so the result below is owed to the rename alone.
            return false;
        }
    } renamer(folder, path);
    workflow.setFaultInjector(&renamer);
    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Stopped);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), messages::fileReplacedDuringSave(path.string()));
    EXPECT_EQ(std::count(ui.messages.begin(), ui.messages.end(), messages::mainSaveSucceeded()), 0);
}

}  // namespace
}  // namespace quillmoor::opensave
