/*
 * Drives opens and saves of small files in temporary folders and checks, for the different ways
 * out, the result, the messages and questions in order, the busy pointer, the save target and the
 * bytes left on disk. A recording front end answers questions from a queue that must be filled
 * before the call that asks them, and a three-byte content logs the calls the workflow makes to
 * it. Failures come from an injector that fails one file operation by its position, counted from
 * 0, so those tests depend on how many operations run before the content's own. Saves follow an
 * open on the same workflow, which sets their target.
 */
#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Backups.h"
#include "storage/FaultInjector.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::opensave {

using safekeeping::backupFolder;
using storage::FailNthOperation;

namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// Handed to the workflow and expected back at the start of the caption, as in "Quillmoor Save
// State Editor - Main - game.zs1".
const std::string kProgram = "Quillmoor Save State Editor - Main";

// A program's content reduced to three bytes: what it read, and the order in
// which the workflow called it.
class ProbeContent final : public SaveStateContent {
public:
    // The three bytes lie at 256, 257 and 258. This content gives them no labels, so a failure at
    // the second one is reported as "the byte at offset 257".
    static constexpr std::uint32_t kOffset = 0x100;
    // None of these equals a byte the tests put in the file at the same place, so each write shows
    // as a difference.
    static constexpr std::array<std::uint8_t, 3> kWritten{0xA1, 0xA2, 0xA3};

    // An empty entry stands for a read that failed and was skipped. A stopped open leaves the list
    // short instead.
    std::vector<std::optional<std::uint8_t>> read;
    std::vector<std::string> calls;

    // Clears the bytes of an earlier open but not the call log, which runs on over several opens
    // and saves.
    void beginLoad() override
    {
        calls.push_back("begin");
        read.clear();
    }
    void load(FieldReader& reader) override
    {
        calls.push_back("load");
        // Each byte is a step of its own. A skipped one yields an empty optional and the loop goes
        // on; a No leaves the loop by exception, so the later bytes are never asked for.
        for (std::uint32_t i = 0; i < 3; ++i) read.push_back(reader.u8(kOffset + i));
    }
    void fillBlanks() override { calls.push_back("fill"); }
    void save(FieldWriter& writer) override
    {
        calls.push_back("save");
        // Writes the fixed bytes whatever was read, one step for each byte, so a single one of
        // them can be made to fail.
        for (std::uint32_t i = 0; i < 3; ++i) writer.u8(kOffset + i, kWritten[i]);
    }
};

// File operations of an open before the content's reads: open, length, the
// 21 signature bytes and the 5 version bytes.
constexpr int kFirstContentRead = 28;
// A save opens the file, then the content writes.
constexpr int kFirstContentWrite = 1;

// A valid save state of 0x400 bytes with the three probe bytes set to known values. Tests that
// need a bad file start from this one and spoil a single byte.
Bytes stateWithProbe(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    Bytes bytes = testing::randomSaveState(5, 0x400);
    bytes[ProbeContent::kOffset] = a;
    bytes[ProbeContent::kOffset + 1] = b;
    bytes[ProbeContent::kOffset + 2] = c;
    return bytes;
}

// The workflow is declared last because it is built on the other two; they exist before it and
// outlive it.
struct Harness {
    testing::RecordingFrontEnd ui;
    ProbeContent content;
    OpenSaveWorkflow workflow{{kProgram, messages::mainSaveSucceeded()}, ui, content};
};

// Compares every text character by character, down to the two spaces before "is empty", so a
// rewording has to be made both here and where the messages are built.
TEST(Messages, TextsTitlesIconsAndButtonsAreExact)
{
    using enum MessageIcon;
    using enum MessageButtons;
    const std::string p = "/saves/game.zs1";
    const std::vector<std::pair<Message, Message>> cases{
        {messages::emptyFile(p), {"The file, /saves/game.zs1  is empty.", "Error", Error, Ok}},
        {messages::notASaveState(p),
         {"The file, /saves/game.zs1 is not a valid ZSNES Save State File.", "Error", Error, Ok}},
        {messages::otherVersion(p),
         {"The file, /saves/game.zs1 isn't the same version of the save states in ZSNES that this editor was "
          "tested in. You can still continue and edit the file if you want, but some things might mess up in the "
          "loading and saving and some things can mess up in the game.",
          "Error", Warning, Ok}},
        {messages::openSucceeded(), {"Opening the file was successful!", "Success", Information, Ok}},
        {messages::loadErrorQuestion(),
         {"An error has occured when recieving the data off of the save state. Do you want to continue on?", "Error",
          Error, YesNo}},
        {messages::saveQuestion(), {"Are you sure you want to save changes?", "Save Changes?", Question, YesNo}},
        {messages::saveErrorQuestion(),
         {"An error has occured while saving changes. Do you want to continue on?", "Error", Error, YesNo}},
        {messages::mainSaveSucceeded(), {"Saving was successful.", "Success", Information, Ok}},
        {messages::itemSaveSucceeded(), {"Saving the data into the file was successful.", "Success", Information, Ok}},
        {messages::saveFinishedWithFailures({"Character 5, HP", "Fol"}),
         {"Saving finished, but 2 value(s) could not be written: Character 5, HP; Fol.", "Warning", Warning, Ok}},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected) << expected.text;

    // Ten values are named; the rest are counted.
    std::vector<std::string> many;
    // Twelve is two more than the ten that are named, which gives the "and 2 more" at the end.
    for (int n = 1; n <= 12; ++n) many.push_back("Slot " + std::to_string(n) + " item");
    EXPECT_EQ(messages::openFinishedWithFailures(many).text,
              "Opening finished, but 12 value(s) could not be read: Slot 1 item; Slot 2 item; Slot 3 item; Slot 4 "
              "item; Slot 5 item; Slot 6 item; Slot 7 item; Slot 8 item; Slot 9 item; Slot 10 item; and 2 more.");
}

TEST(OpenSaveWorkflow, EachOpeningOutcomeEndsAsItShould)
{
    const Bytes valid = stateWithProbe(1, 2, 3);
    Bytes wrongCase = valid;
    // Index 6 is the capital S of "Save", right after "ZSNES " and its space. The signature must
    // match in case too.
    wrongCase[6] = 's';  // "ZSNES save State File"
    Bytes otherVersion = valid;
    // The signature fills bytes 0 to 20 and the version bytes 21 to 25, so this changes the last
    // version byte and leaves the signature whole. Such a file gets a warning but still opens.
    otherVersion[25] = '7';

    struct Case {
        const char* name;
        Bytes bytes;
        OpenResult result;
        // Functions rather than finished messages, because the path is not known until the loop
        // has made the folder.
        std::vector<Message (*)(const std::string&)> messages;
        // Stays empty for the empty file, which is turned away before the pointer is made busy.
        // The other files get as far as the signature, so they show busy and then not busy.
        std::vector<bool> busyChanges;
    };
    // Takes a path it does not use, so that the success message fits the same function type as the
    // others.
    const auto opened = [](const std::string&) { return messages::openSucceeded(); };
    const std::vector<Case> cases{
        {"empty", {}, OpenResult::Empty, {messages::emptyFile}, {}},
        {"twenty bytes",
         Bytes(valid.begin(), valid.begin() + 20),
         OpenResult::NotASaveState,
         {messages::notASaveState},
         {true, false}},
        {"wrong case", wrongCase, OpenResult::NotASaveState, {messages::notASaveState}, {true, false}},
        {"other version", otherVersion, OpenResult::Loaded, {messages::otherVersion, opened}, {true, false}},
        {"valid", valid, OpenResult::Loaded, {opened}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder folder;
        const auto path = folder.write("game.zs1", c.bytes);
        Harness h;
        EXPECT_EQ(h.workflow.openSaveState(path).result, c.result);

        std::vector<Message> expected;
        for (auto message : c.messages) expected.push_back(message(path.string()));
        EXPECT_EQ(h.ui.messages, expected);
        EXPECT_TRUE(h.ui.questions.empty());
        EXPECT_EQ(h.ui.busyChanges, c.busyChanges);
        // An open never changes the file, whichever way it ends.
        EXPECT_EQ(testing::readFile(path), c.bytes);
        if (c.result == OpenResult::Loaded) {
            EXPECT_EQ(h.workflow.saveTarget(), path);
            EXPECT_EQ(h.ui.captions, std::vector<std::string>{kProgram + " - game.zs1"});
            EXPECT_EQ(h.ui.enableCount, 1);
            EXPECT_EQ(h.content.calls, (std::vector<std::string>{"begin", "load"}));
            EXPECT_EQ(h.content.read, (std::vector<std::optional<std::uint8_t>>{1, 2, 3}));
            EXPECT_FALSE(h.ui.busyDuringLastMessage);  // the success message comes after the pointer is back
        } else {
            // A refused file must leave no trace in the window: no target, no caption, no editing,
            // and the content is not even told that a load begins.
            EXPECT_FALSE(h.workflow.hasSaveTarget());
            EXPECT_TRUE(h.ui.captions.empty());
            EXPECT_EQ(h.ui.enableCount, 0);
            EXPECT_TRUE(h.content.calls.empty());
        }
    }
}

// Paths that name no regular file: each says what it names, nothing is
// created, nothing is opened (a named pipe nobody writes would block a read).
TEST(OpenSaveWorkflow, PathsThatNameNoRegularFileAreRefusedAndNothingAppears)
{
    // The path is made by a function because each case needs something different in the folder,
    // or, for the device, nothing at all.
    struct Case {
        const char* name;
        std::function<fs::path(testing::TemporaryFolder&)> make;
        OpenResult result;
        std::string text;  // after "The file, <path>"
    };
    const std::vector<Case> cases{
        {"missing", [](auto& f) { return f.file("new.zs1"); }, OpenResult::NotFound, " couldn't be found."},
        {"folder",
         [](auto& f) {
             fs::create_directory(f.file("saves.zs1"));
             return f.file("saves.zs1");
         },
         OpenResult::NotAFile, " is a folder, not a save state file."},
        {"named pipe",
         [](auto& f) {
             EXPECT_EQ(::mkfifo(f.file("pipe.zs1").c_str(), 0400), 0);
             return f.file("pipe.zs1");
         },
         OpenResult::NotAFile, " is a named pipe (FIFO), not a save state file."},
        {"device", [](auto&) { return fs::path("/dev/null"); }, OpenResult::NotAFile,
         " is a device, not a save state file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder folder;
        const fs::path path = c.make(folder);
        // A missing path has a type of its own, not_found, so the comparison at the end also
        // catches a file created by the attempt.
        const auto before = fs::status(path).type();
        Harness h;
        EXPECT_EQ(h.workflow.openSaveState(path).result, c.result);
        const Message expected{"The file, " + path.string() + c.text, "Error", MessageIcon::Error, MessageButtons::Ok};
        EXPECT_EQ(h.ui.messages, std::vector<Message>{expected});
        EXPECT_TRUE(h.ui.questions.empty());
        // The refusal comes before any reading, so the pointer never turns busy.
        EXPECT_TRUE(h.ui.busyChanges.empty());
        EXPECT_FALSE(h.workflow.hasSaveTarget());
        EXPECT_TRUE(h.content.calls.empty());
        EXPECT_EQ(fs::status(path).type(), before);  // nothing created or replaced
    }
}

// A content that reads up to 0x300 opens a file of 0x200 bytes with a warning
// before the values, then goes on as with any file.
TEST(OpenSaveWorkflow, AShortFileWarnsBeforeTheValuesAndOpens)
{
    // Claims to reach 0x300 but reads just the byte at 0x100, which both files have. The warning
    // can therefore come only from comparing the extent with the file's length, not from a failed
    // read.
    struct LongContent final : public SaveStateContent {
        void beginLoad() override {}
        void load(FieldReader& reader) override { reader.u8(0x100); }
        void fillBlanks() override {}
        void save(FieldWriter&) override {}
        std::uint64_t extent() const override { return 0x300; }
    };
    // 0x200 is short and is named in the warning as 512 bytes. 0x300 equals the extent exactly,
    // which is long enough, so no warning comes.
    for (std::size_t length : {std::size_t{0x200}, std::size_t{0x300}}) {
        SCOPED_TRACE(length);
        testing::TemporaryFolder folder;
        const auto path = folder.write("game.zs1", testing::randomSaveState(5, length));
        testing::RecordingFrontEnd ui;
        LongContent content;
        OpenSaveWorkflow workflow{{kProgram, messages::mainSaveSucceeded()}, ui, content};
        const OpenOutcome outcome = workflow.openSaveState(path);
        EXPECT_EQ(outcome.result, OpenResult::Loaded);
        EXPECT_EQ(outcome.shortFile, length < 0x300);
        std::vector<Message> expected;
        if (length < 0x300) {
            expected.push_back({"The file, " + path.string() +
                                    " is shorter than a save state (512 bytes). Values past its end show as 0 and "
                                    "cannot be saved.",
                                "Warning", MessageIcon::Warning, MessageButtons::Ok});
        }
        // The success message follows in both rounds: a short file is no failed read.
        expected.push_back(messages::openSucceeded());
        EXPECT_EQ(ui.messages, expected);
    }
}

TEST(OpenSaveWorkflow, YesAtAFailedReadSkipsItAndTheOpenFinishes)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", stateWithProbe(1, 2, 3));
    Harness h;
    // Operations 0 to 27 are the open's own checks and 28 reads the byte at 0x100, so number 29
    // fails the read at 0x101, which is 257.
    FailNthOperation faults(kFirstContentRead + 1);
    h.workflow.setFaultInjector(&faults);
    h.ui.answers = {true};

    EXPECT_EQ(h.workflow.openSaveState(path).result, OpenResult::Loaded);
    // The question names the value and the system's reason under its text.
    ASSERT_EQ(h.ui.questions.size(), 1u);
    EXPECT_EQ(h.ui.questions[0].text, messages::loadErrorQuestion().text);
    EXPECT_EQ(h.ui.details, std::vector<std::string>{"the byte at offset 257: Input/output error"});
    // The skipped byte keeps its place as an empty entry, so the third byte is still read from its
    // own offset.
    EXPECT_EQ(h.content.read, (std::vector<std::optional<std::uint8_t>>{1, std::nullopt, 3}));
    // A skipped read is never followed by the success message.
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text, "Opening finished, but 1 value(s) could not be read: the byte at offset 257.");
    EXPECT_EQ(h.ui.messages[0].icon, MessageIcon::Warning);
    // The file counts as opened despite the skipped value, so the caption is set.
    EXPECT_EQ(h.ui.captions.size(), 1u);
}

TEST(OpenSaveWorkflow, NoAtAFailedReadStopsWithoutSuccessAndRestoresThePointer)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", stateWithProbe(1, 2, 3));
    Harness h;
    // Fails the same read as in the test above; only the answer differs.
    FailNthOperation faults(kFirstContentRead + 1);
    h.workflow.setFaultInjector(&faults);
    h.ui.answers = {false};

    EXPECT_EQ(h.workflow.openSaveState(path).result, OpenResult::Stopped);
    EXPECT_EQ(h.ui.questions, std::vector<Message>{messages::loadErrorQuestion()});
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_FALSE(h.ui.busy);
    EXPECT_TRUE(h.ui.captions.empty());
    // The first byte had arrived before the stop and stays: stopping undoes nothing.
    EXPECT_EQ(h.content.read, (std::vector<std::optional<std::uint8_t>>{1}));
    // The checks had passed: the file is the save target and editing is on.
    EXPECT_EQ(h.workflow.saveTarget(), path);
    EXPECT_EQ(h.ui.enableCount, 1);
    // Nothing stops after the last read it asked about.
    EXPECT_EQ(faults.operationsSeen(), kFirstContentRead + 2);
}

TEST(OpenSaveWorkflow, AFileThatCannotBeOpenedAsksAndEndsEmptyOrStops)
{
    const Bytes bytes = stateWithProbe(1, 2, 3);
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        testing::TemporaryFolder folder;
        const auto path = folder.write("locked.zs1", bytes);
        Harness h;
        // Operation 0 is the opening of the file itself, so not a byte has been read when the
        // question comes.
        FailNthOperation faults(0);
        h.workflow.setFaultInjector(&faults);
        // Going on takes two answers, one for the failed opening and one for the length that then
        // cannot be had. A No ends it at the first question.
        h.ui.answers = goOn ? std::deque<bool>{true, true} : std::deque<bool>{false};

        if (goOn) {
            // The length cannot be found either, and going on from there is the empty file.
            EXPECT_EQ(h.workflow.openSaveState(path).result, OpenResult::Empty);
            EXPECT_EQ(h.ui.questions.size(), 2u);
            EXPECT_EQ(h.ui.messages, std::vector<Message>{messages::emptyFile(path.string())});
            EXPECT_TRUE(h.ui.busyChanges.empty());
        } else {
            EXPECT_EQ(h.workflow.openSaveState(path).result, OpenResult::Stopped);
            EXPECT_EQ(h.ui.questions.size(), 1u);
            EXPECT_TRUE(h.ui.messages.empty());
            EXPECT_FALSE(h.ui.busy);
        }
        for (const auto& question : h.ui.questions) EXPECT_EQ(question, messages::loadErrorQuestion());
        // The checks never passed, so the file does not become the save target. A stop during the
        // content's reads is different: by then the target is set.
        EXPECT_FALSE(h.workflow.hasSaveTarget());
        EXPECT_TRUE(h.content.calls.empty());
        EXPECT_EQ(h.ui.enableCount, 0);
        EXPECT_EQ(testing::readFile(path), bytes);
    }
}

TEST(OpenSaveWorkflow, ARejectedOpenLeavesTheSaveTargetOnTheFileOpenedBefore)
{
    testing::TemporaryFolder folder;
    const Bytes good = stateWithProbe(1, 2, 3);
    const auto first = folder.write("good.zs1", good);
    Bytes foreign = good;
    // One wrong signature byte is enough for a refusal; the rest of the file is as good as the
    // first.
    foreign[0] = 'X';
    const auto second = folder.write("foreign.zs1", foreign);
    const auto third = folder.write("empty.zs1", {});

    Harness h;
    ASSERT_EQ(h.workflow.openSaveState(first).result, OpenResult::Loaded);
    EXPECT_EQ(h.workflow.openSaveState(second).result, OpenResult::NotASaveState);
    EXPECT_EQ(h.workflow.openSaveState(third).result, OpenResult::Empty);
    EXPECT_EQ(h.workflow.saveTarget(), first);
    EXPECT_EQ(h.ui.captions.size(), 1u);
    // Neither refused file reached the content, so the values shown are still those of the first
    // file and belong to the target that is kept.
    EXPECT_EQ(h.content.calls, (std::vector<std::string>{"begin", "load"}));

    h.ui.answers = {true};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::Saved);
    EXPECT_EQ(testing::readFile(second), foreign);
    EXPECT_EQ(testing::readFile(third), Bytes{});
    // The first file with just the three probe bytes replaced. Together with the two checks above,
    // this shows that the save went to the file that was opened, not to the one tried last.
    Bytes expected = good;
    std::copy(ProbeContent::kWritten.begin(), ProbeContent::kWritten.end(), expected.begin() + ProbeContent::kOffset);
    EXPECT_EQ(testing::readFile(first), expected);
}

TEST(OpenSaveWorkflow, NoWayOutOfAnOpenOrASaveLeavesTheFileOpen)
{
    testing::TemporaryFolder folder;
    const auto good = folder.write("good.zs1", stateWithProbe(1, 2, 3));
    // Forty bytes are more than the 21 of the signature, so this file is refused for what it holds
    // and not for being too short.
    const auto foreign = folder.write("foreign.zs1", Bytes(40, 'x'));
    const auto empty = folder.write("empty.zs1", {});
    Harness h;

    EXPECT_EQ(h.workflow.openSaveState(empty).result, OpenResult::Empty);
    EXPECT_EQ(h.workflow.openSaveState(foreign).result, OpenResult::NotASaveState);
    EXPECT_EQ(h.workflow.openSaveState(good).result, OpenResult::Loaded);
    h.ui.answers = {true};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::Saved);

    // Fails operation 28, the first read of the content, so the stop happens while the file is
    // open for reading.
    FailNthOperation failedRead(kFirstContentRead);
    h.workflow.setFaultInjector(&failedRead);
    h.ui.answers = {false};
    EXPECT_EQ(h.workflow.openSaveState(good).result, OpenResult::Stopped);

    // For a save, operation 0 opens the file and 1 is the first content write, so the stop happens
    // while the file is open for writing.
    FailNthOperation failedWrite(kFirstContentWrite);
    h.workflow.setFaultInjector(&failedWrite);
    // Yes to saving, then No at the failed write. The stopped open before this had already passed
    // its checks, so there is a target to save to.
    h.ui.answers = {true, false};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::Stopped);

    // The save states, their backups and the journal: nothing else of the
    // process counts, as other code may hold descriptors of its own.
    EXPECT_EQ(testing::descriptorsInto({folder.path(), backupFolder().parent_path()}), std::vector<std::string>{});
}

TEST(OpenSaveWorkflow, SaveWithoutASaveTargetDoesNothing)
{
    Harness h;
    // Returns before the save question: without a target there is nothing to confirm, so no answer
    // is queued.
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::NoSaveTarget);
    EXPECT_TRUE(h.ui.questions.empty());
    EXPECT_TRUE(h.ui.busyChanges.empty());
    EXPECT_TRUE(h.content.calls.empty());
}

TEST(OpenSaveWorkflow, NoToTheSaveQuestionWritesNothingAndNeverShowsBusy)
{
    testing::TemporaryFolder folder;
    const Bytes bytes = stateWithProbe(1, 2, 3);
    const auto path = folder.write("game.zs1", bytes);
    Harness h;
    ASSERT_EQ(h.workflow.openSaveState(path).result, OpenResult::Loaded);
    // The time is kept as well as the bytes, because writing the same bytes back would leave the
    // content equal and still count as a write.
    const auto modified = fs::last_write_time(path);
    h.ui.clear();

    h.ui.answers = {false};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::Declined);
    EXPECT_EQ(h.ui.questions, std::vector<Message>{messages::saveQuestion()});
    EXPECT_TRUE(h.ui.busyChanges.empty());
    EXPECT_TRUE(h.ui.messages.empty());
    // The log ends with the open: the blanks are not filled either, so the values in the window
    // stay as the user left them.
    EXPECT_EQ(h.content.calls, (std::vector<std::string>{"begin", "load"}));
    EXPECT_EQ(testing::readFile(path), bytes);
    EXPECT_EQ(fs::last_write_time(path), modified);
}

TEST(OpenSaveWorkflow, SaveFillsBlanksWritesAndReportsWithTheProgramsMessage)
{
    testing::TemporaryFolder folder;
    const Bytes bytes = stateWithProbe(1, 2, 3);
    const auto path = folder.write("game.zs1", bytes);
    testing::RecordingFrontEnd ui;
    ProbeContent content;
    // Uses the item program's success message, which is worded differently from the main
    // program's, so the check below shows that the workflow reports with the text it was given.
    OpenSaveWorkflow workflow({"Quillmoor Save State Editor - Item", messages::itemSaveSucceeded()}, ui, content);
    ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
    ui.clear();

    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    // Blanks are filled before anything is written, so the save writes values that are already
    // complete.
    EXPECT_EQ(content.calls, (std::vector<std::string>{"begin", "load", "fill", "save"}));
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.messages, std::vector<Message>{messages::itemSaveSucceeded()});
    EXPECT_FALSE(ui.busyDuringLastMessage);
    // The record was cleared after the open, so this says that a save sets no caption.
    EXPECT_TRUE(ui.captions.empty());
    EXPECT_EQ(testing::differingOffsets(bytes, testing::readFile(path)),
              (std::vector<std::uint32_t>{0x100, 0x101, 0x102}));
}

TEST(OpenSaveWorkflow, AFailedWriteAsksAndYesKeepsItsBytesWhileNoStopsThere)
{
    const Bytes bytes = stateWithProbe(1, 2, 3);
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        testing::TemporaryFolder folder;
        const auto path = folder.write("game.zs1", bytes);
        Harness h;
        ASSERT_EQ(h.workflow.openSaveState(path).result, OpenResult::Loaded);
        h.ui.clear();
        // Operation 0 opens the file, 1 writes 0x100 and 2 writes 0x101, so the middle one of the
        // three bytes fails.
        FailNthOperation faults(kFirstContentWrite + 1);
        h.workflow.setFaultInjector(&faults);

        // The first answer is for the save question, the second for the failed write.
        h.ui.answers = {true, goOn};
        EXPECT_EQ(h.workflow.saveChanges().result, goOn ? SaveResult::Saved : SaveResult::Stopped);
        EXPECT_EQ(h.ui.questions, (std::vector<Message>{messages::saveQuestion(), messages::saveErrorQuestion()}));
        EXPECT_EQ(h.ui.details.back(), "the byte at offset 257: Input/output error");
        EXPECT_FALSE(h.ui.busy);
        Bytes expected = bytes;
        // The byte written before the failure stays in the file in both rounds. 0x101 keeps its
        // old 2, and 0x102 is written only when the user goes on.
        expected[0x100] = 0xA1;
        if (goOn) expected[0x102] = 0xA3;
        EXPECT_EQ(testing::readFile(path), expected);
        if (goOn) {
            // Going on still ends as Saved, but a warning that names the value takes the place of
            // the success message.
            EXPECT_EQ(h.ui.messages,
                      std::vector<Message>{messages::saveFinishedWithFailures({"the byte at offset 257"})});
            EXPECT_EQ(h.ui.messages[0].text,
                      "Saving finished, but 1 value(s) could not be written: the byte at offset 257.");
        } else {
            EXPECT_TRUE(h.ui.messages.empty());
        }
    }
}

TEST(OpenSaveWorkflow, ASaveTargetThatIsGoneIsNeverCreated)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", stateWithProbe(1, 2, 3));
    Harness h;
    ASSERT_EQ(h.workflow.openSaveState(path).result, OpenResult::Loaded);
    // The file goes after the open, so the workflow still holds a target whose path names nothing.
    fs::remove(path);
    h.ui.clear();

    // Refused, saying so, before anything is opened or created.
    h.ui.answers = {true};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::ChangedOnDisk);
    EXPECT_EQ(h.ui.questions, std::vector<Message>{messages::saveQuestion()});
    EXPECT_EQ(h.ui.messages,
              std::vector<Message>{messages::saveTargetNoLongerASaveState(path.string(), "nothing: the file is gone")});
    // Opening for writing in a mode that creates files would leave a new one here, without the
    // signature or the rest of the state.
    EXPECT_FALSE(fs::exists(path));
}

TEST(OpenSaveWorkflow, AReadOnlySaveStateOpensForViewingAndItsSaveFailsAtTheOpen)
{
    testing::TemporaryFolder folder;
    const Bytes bytes = stateWithProbe(7, 8, 9);
    const auto path = folder.write("locked.zs1", bytes);
    testing::makeReadOnly(path);
    // The superuser may write to a read-only file, so the test gives up those rights to make the
    // save fail as it does for an ordinary user. Where they cannot be dropped, the test is
    // skipped.
    testing::OrdinaryUser user(folder.path());
    if (user.failed()) GTEST_SKIP() << "cannot drop the superuser's rights here";

    Harness h;
    ASSERT_EQ(h.workflow.openSaveState(path).result, OpenResult::Loaded);
    // Reading needs no right to write, so the open asks nothing and shows the values.
    EXPECT_TRUE(h.ui.questions.empty());
    EXPECT_EQ(h.content.read, (std::vector<std::optional<std::uint8_t>>{7, 8, 9}));

    // Yes to saving, then No when the file cannot be opened for writing. No fault injector is used
    // here: the system itself refuses.
    h.ui.answers = {true, false};
    EXPECT_EQ(h.workflow.saveChanges().result, SaveResult::Stopped);
    EXPECT_EQ(h.ui.questions, (std::vector<Message>{messages::saveQuestion(), messages::saveErrorQuestion()}));
    EXPECT_FALSE(h.ui.busy);
    EXPECT_EQ(testing::readFile(path), bytes);
}

}  // namespace
}  // namespace quillmoor::opensave
