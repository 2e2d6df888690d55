// The command line's writes under trouble: a failure or a kill at every step
// of a save, the file changed or replaced between the read and the write, a
// backup that cannot be made, and two programs writing one file at once.

#include "formats/tests/EmulatorFiles.h"
#include "items/InventoryLayout.h"
#include "safekeeping/Backups.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SaveStateFile.h"
#include "state/EditPlan.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <functional>

extern char** environ;

namespace quillmoor::reliability {
namespace {

namespace fs = std::filesystem;
using state::EditRequest;
using state::EditTarget;
using testing::Bytes;

EditRequest request(const EditTarget& target, const std::string& field, const std::string& value)
{
    state::EditField which = state::PartyField::Fol;
    switch (target.kind) {
    case EditTarget::Kind::Character: which = *state::findCharacterField(field); break;
    case EditTarget::Kind::Party: which = *state::findPartyField(field); break;
    case EditTarget::Kind::Slot: which = *state::findSlotField(field); break;
    }
    return {target, which, value, std::nullopt, field};
}

// A name (eight bytes in one field), numbers of each width, and an inventory
// slot, whose item and quantity bytes lie apart.
const std::vector<EditRequest>& edits()
{
    static const std::vector<EditRequest> list{
        request(EditTarget::character(4), "name", "ROWENA"), request(EditTarget::character(4), "hp", "321"),
        request(EditTarget::character(2), "level", "50"),    request(EditTarget::party(), "fol", "123456"),
        request(EditTarget::slot(3), "item", "5"),           request(EditTarget::slot(3), "qty", "7"),
    };
    return list;
}

// Opens the file, sets the edits and saves; `between` runs after the read and
// before the save, as another program would.
state::WriteReport setAndSave(const fs::path& path, const state::WriteOptions& options,
                              const std::function<void()>& between = {})
{
    std::ostringstream err;
    state::SaveStateSession session(path, err);
    session.open(state::SaveStateSession::Access::Write);
    const auto outcome = state::applyEdits(edits(), session.party(), session.inventory());
    EXPECT_TRUE(outcome.problems.empty());
    if (between) between();
    return session.save(outcome.changes, options);
}

// Records every file operation and fails none.
struct StepRecorder final : storage::FaultInjector {
    std::vector<storage::FileStep> steps;
    bool shouldFail(const storage::FileStep& step) override
    {
        steps.push_back(step);
        return false;
    }
};

class CliSafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = testing::realisticSaveState();
        for (std::size_t i = 0x0E00; i < 0x9200; ++i) original[i] = static_cast<std::uint8_t>(i * 7 % 13);
        path = folder.write("party.zs1", original);
        // What a save that went through holds.
        const auto copy = folder.write("reference.zs1", original);
        setAndSave(copy, {false, nullptr});
        saved = testing::readFile(copy);
        fs::remove(copy);
        ASSERT_NE(saved, original);
    }

    // Every byte as it was or as the save makes it, each field whole: the
    // fields a save writes are the runs of bytes its write steps cover.
    void expectEachFieldOldOrNew(const Bytes& actual, const std::vector<storage::FileStep>& writes)
    {
        Bytes rest = actual;
        for (const auto& write : writes) {
            const auto from = actual.begin() + write.offset;
            const Bytes field(from, from + write.width);
            const Bytes before(original.begin() + write.offset, original.begin() + write.offset + write.width);
            const Bytes after(saved.begin() + write.offset, saved.begin() + write.offset + write.width);
            EXPECT_TRUE(field == before || field == after) << "field at " << write.offset << " is torn";
            std::copy(before.begin(), before.end(), rest.begin() + write.offset);
        }
        EXPECT_TRUE(rest == original) << "bytes outside the fields written changed";
    }

    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    Bytes original;
    Bytes saved;
    fs::path path;
};

std::vector<storage::FileStep> recordedSteps(const fs::path& path, const Bytes& original)
{
    testing::writeFile(path, original);
    StepRecorder recorder;
    setAndSave(path, {false, &recorder});
    return recorder.steps;
}

std::vector<storage::FileStep> writesOf(const std::vector<storage::FileStep>& steps)
{
    std::vector<storage::FileStep> writes;
    for (const auto& step : steps) {
        if (step.operation == storage::FileOperation::Write) writes.push_back(step);
    }
    return writes;
}

TEST_F(CliSafeSave, WritesEachChangedFieldOnceAndWhole)
{
    const auto writes = writesOf(recordedSteps(path, original));
    // name, HP, level, Fol, the slot's item byte and quantity byte
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[0].offset, 0x0E86u);  // Fol, four bytes at once
    EXPECT_EQ(writes[0].width, 4);
    const auto name =
        std::find_if(writes.begin(), writes.end(), [](const storage::FileStep& s) { return s.width == 8; });
    EXPECT_NE(name, writes.end()) << "a name is written in one write";
    // The slot's item byte and its quantity byte, which lie apart, one right after the other.
    const auto item = std::find_if(writes.begin(), writes.end(),
                                   [](const storage::FileStep& s) { return s.offset == items::itemByteOffset(3); });
    ASSERT_NE(item, writes.end());
    ASSERT_NE(item + 1, writes.end());
    EXPECT_EQ((item + 1)->offset, items::quantityByteOffset(3));
    EXPECT_EQ(testing::readFile(path), saved);
}

TEST_F(CliSafeSave, AFailureAtAnyStepIsNeverReportedAsSuccess)
{
    const auto steps = recordedSteps(path, original);
    const auto firstWrite =
        std::find_if(steps.begin(), steps.end(),
                     [](const storage::FileStep& s) { return s.operation == storage::FileOperation::Write; }) -
        steps.begin();
    ASSERT_EQ(steps[steps.size() - 2].operation, storage::FileOperation::Flush);
    ASSERT_EQ(steps.back().operation, storage::FileOperation::ReadBack);

    for (int n = 0; n < static_cast<int>(steps.size()); ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        testing::writeFile(path, original);
        storage::FailNthOperation failure(n);
        std::string message;
        try {
            setAndSave(path, {false, &failure});
            ADD_FAILURE() << "reported success";
        } catch (const state::StateError& error) {
            EXPECT_EQ(error.failure(), state::Failure::WriteFailed) << error.what();
            message = error.what();
        }
        // Before the first write nothing is written; a write, flush or
        // read-back that fails after it puts back what was written, and says so.
        EXPECT_TRUE(testing::readFile(path) == original);
        EXPECT_FALSE(safekeeping::journalPending(path));
        if (n > firstWrite) {
            EXPECT_NE(message.find("; no field holds a new value: the fields written ("), std::string::npos) << message;
            EXPECT_NE(message.find(") were put back"), std::string::npos) << message;
        }
    }
}

TEST_F(CliSafeSave, AKillAtEachWriteLeavesEveryFieldOldOrNew)
{
    const auto writes = writesOf(recordedSteps(path, original));
    for (std::size_t k = 0; k <= writes.size(); ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        testing::writeFile(path, original);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process dies by SIGKILL as its k-th write is about to run.
            struct KillAtWrite final : storage::FaultInjector {
                std::size_t target;
                std::size_t seen = 0;
                explicit KillAtWrite(std::size_t k) : target(k) {}
                bool shouldFail(const storage::FileStep& step) override
                {
                    if (step.operation == storage::FileOperation::Write && seen++ == target) ::raise(SIGKILL);
                    return false;
                }
            } killer(k);
            try {
                setAndSave(path, {false, &killer});
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const Bytes actual = testing::readFile(path);
        if (k < writes.size()) {
            EXPECT_TRUE(WIFSIGNALED(status));
            expectEachFieldOldOrNew(actual, writes);
            for (std::size_t i = 0; i < writes.size(); ++i) {
                const auto at = writes[i].offset;
                EXPECT_EQ(actual[at], (i < k ? saved : original)[at]) << "write " << i;
            }
            // The next command on the file finds the journal and puts back
            // every field the killed save wrote.
            std::ostringstream err;
            state::SaveStateSession next(path, err);
            next.open();
            EXPECT_EQ(next.recovery().result, safekeeping::Recovery::Result::PutBack);
            EXPECT_EQ(err.str(), state::interruptedSaveWarning(path.string()));
            EXPECT_TRUE(testing::readFile(path) == original);
            EXPECT_FALSE(safekeeping::journalPending(path));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_TRUE(actual == saved);
        }
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& path, const testing::TemporaryFolder& folder)> between;
    bool refused;
};

TEST_F(CliSafeSave, TheFileChangedOrReplacedBetweenTheReadAndTheSave)
{
    const std::vector<ChangeCase> cases{
        {"a field being set changed (Fol)",
         [](const fs::path& p, const testing::TemporaryFolder&) {
             Bytes b = testing::readFile(p);
             b[0x0E87] ^= 0xFF;
             testing::writeFile(p, b);
         },
         true},
        {"a byte no edit touches changed",
         [](const fs::path& p, const testing::TemporaryFolder&) {
             Bytes b = testing::readFile(p);
             b[0x2000] ^= 0xFF;
             testing::writeFile(p, b);
         },
         false},
        {"another file renamed over the path",
         [](const fs::path& p, const testing::TemporaryFolder& f) {
             const auto other = f.write("other.zs1", testing::readFile(p));
             fs::rename(p, f.file("moved-aside.zs1"));
             fs::rename(other, p);
         },
         true},
        {"the file grew",
         [](const fs::path& p, const testing::TemporaryFolder&) {
             Bytes b = testing::readFile(p);
             b.push_back(0);
             testing::writeFile(p, b);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::writeFile(path, original);
        fs::remove(folder.file("moved-aside.zs1"));
        Bytes changed;
        try {
            setAndSave(path, {true, nullptr}, [&] {
                c.between(path, folder);
                changed = testing::readFile(path);
            });
            EXPECT_FALSE(c.refused) << "written although the file changed";
        } catch (const state::StateError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_EQ(error.failure(), state::Failure::WriteFailed);
            EXPECT_EQ(std::string(error.what()), path.string() + " changed since it was read; nothing written");
        }
        const Bytes actual = testing::readFile(path);
        if (c.refused) {
            EXPECT_TRUE(actual == changed) << "something was written";
            if (fs::exists(folder.file("moved-aside.zs1"))) {
                EXPECT_TRUE(testing::readFile(folder.file("moved-aside.zs1")) == original);
            }
        } else {
            // The other program's change stays beside the command's.
            Bytes expected = saved;
            expected[0x2000] ^= 0xFF;
            EXPECT_TRUE(actual == expected);
        }
    }
}

TEST_F(CliSafeSave, TheBackupHoldsTheBytesFromBeforeTheFirstWrite)
{
    const auto report = setAndSave(path, {true, nullptr});
    ASSERT_TRUE(report.backup.has_value());
    EXPECT_TRUE(testing::readFile(*report.backup) == original);
    EXPECT_EQ(safekeeping::originOfBackup(*report.backup), fs::absolute(path).lexically_normal());
    EXPECT_TRUE(testing::readFile(path) == saved);
}

TEST_F(CliSafeSave, ABackupThatCannotBeMadeWritesNothing)
{
    // A folder under a regular file cannot be made, even by root.
    testing::writeFile(folder.file("plain-file"), {1});
    testing::ScopedDataHome blocked(folder.file("plain-file") / "data");
    try {
        setAndSave(path, {true, nullptr});
        ADD_FAILURE() << "saved without a backup";
    } catch (const state::StateError& error) {
        EXPECT_EQ(error.failure(), state::Failure::WriteFailed);
        EXPECT_EQ(std::string(error.what()), "a backup copy of " + path.string() +
                                                 " could not be made (Not a directory); nothing written "
                                                 "(--no-backup writes without one)");
    }
    EXPECT_TRUE(testing::readFile(path) == original);
    // Without a backup the same save goes through.
    setAndSave(path, {false, nullptr});
    EXPECT_TRUE(testing::readFile(path) == saved);
}

// The built program, started without waiting for it.
pid_t startProgram(std::vector<std::string> words)
{
    words.insert(words.begin(), QUILLMOOR_STATE_PROGRAM);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, QUILLMOOR_STATE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int exitStatusOf(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::int32_t s32At(const Bytes& bytes, std::uint32_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + static_cast<std::uint32_t>(i)];
    return static_cast<std::int32_t>(value);
}

TEST_F(CliSafeSave, TwoProgramsWritingOneFileAtOnceLoseNothingSilently)
{
    const std::uint32_t hpOffset = character::numberOffset(character::NumberField::HP, 4);
    int bothWritten = 0;
    for (int pair = 0; pair < 50; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        testing::writeFile(path, original);
        const int fol = 100000 + pair;
        const int hp = 500 + pair;
        const pid_t a = startProgram({"set", path.string(), "--party", "fol=" + std::to_string(fol)});
        const pid_t b = startProgram({"set", path.string(), "--character", "1", "hp=" + std::to_string(hp)});
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        const int statusA = exitStatusOf(a);
        const int statusB = exitStatusOf(b);
        const Bytes actual = testing::readFile(path);
        // Written and kept, or refused with nothing written: never reported
        // as written and then undone by the other.
        ASSERT_TRUE(statusA == 0 || statusA == 5) << statusA;
        ASSERT_TRUE(statusB == 0 || statusB == 5) << statusB;
        EXPECT_EQ(s32At(actual, 0x0E86), statusA == 0 ? fol : s32At(original, 0x0E86));
        EXPECT_EQ(actual[hpOffset] | (actual[hpOffset + 1] << 8),
                  statusB == 0 ? hp : original[hpOffset] | (original[hpOffset + 1] << 8));
        bothWritten += statusA == 0 && statusB == 0;
    }
    // Different fields never stand in each other's way.
    EXPECT_EQ(bothWritten, 50);
    // 100 saves of one file within a day keep its first and its newest 20 backups.
    EXPECT_EQ(safekeeping::listBackups(path).size(), safekeeping::kBackupsKept + 1);
}

// A compressed state is renamed over at each save: the second command waits
// on a lock that outlives the rename, then writes onto the first one's file.
TEST_F(CliSafeSave, TwoCommandsOnACompressedStateBothSucceedOneAfterTheOther)
{
    namespace emu = formats::testing;
    const Bytes state = emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(7))));
    const fs::path compressed = folder.file("game.state");
    const std::uint32_t hpOffset = character::numberOffset(character::NumberField::HP, 4);
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        testing::writeFile(compressed, state);
        const int fol = 200000 + pair;
        const int hp = 600 + pair;
        const pid_t a = startProgram({"set", compressed.string(), "--party", "fol=" + std::to_string(fol)});
        const pid_t b = startProgram({"set", compressed.string(), "--character", "1", "hp=" + std::to_string(hp)});
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        EXPECT_EQ(exitStatusOf(a), 0);
        EXPECT_EQ(exitStatusOf(b), 0);
        safekeeping::SaveStateFile view;
        ASSERT_TRUE(view.open(compressed, storage::OpenPurpose::Read));
        EXPECT_EQ(view.readS32(0x0E86), fol) << "the first command's change was lost";
        EXPECT_EQ(view.readU16(hpOffset), hp) << "the second command's change was lost";
        EXPECT_FALSE(safekeeping::journalPending(compressed));
    }
}

TEST_F(CliSafeSave, TwoCommandsChangingBitsOfOneByteBothSucceed)
{
    // Two talents of character 1 share one byte: each command applies its
    // bit to what it reads under the lock, after the other one's write.
    const std::vector<std::string> setOne{"--character", "1", "sixth_sense=yes"};
    const std::vector<std::string> setOther{"--character", "1", "Blessing-of-Mana=yes"};
    Bytes start = original;
    start[character::characterOffset(character::kSecondTalentByteOffset, 4)] = 0;  // neither talent yet
    auto command = [&](const std::vector<std::string>& what) {
        std::vector<std::string> words{"set", path.string(), "--no-backup"};
        words.insert(words.end(), what.begin(), what.end());
        return words;
    };
    testing::writeFile(path, start);
    ASSERT_EQ(exitStatusOf(startProgram(command(setOne))), 0);
    const Bytes oneOnly = testing::readFile(path);
    ASSERT_EQ(exitStatusOf(startProgram(command(setOther))), 0);
    const Bytes both = testing::readFile(path);
    ASSERT_EQ(testing::differingOffsets(start, oneOnly).size(), 1u);
    ASSERT_EQ(testing::differingOffsets(start, both), testing::differingOffsets(start, oneOnly));
    ASSERT_NE(both, oneOnly);

    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        testing::writeFile(path, start);
        const pid_t a = startProgram(command(setOne));
        const pid_t b = startProgram(command(setOther));
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        EXPECT_EQ(exitStatusOf(a), 0);
        EXPECT_EQ(exitStatusOf(b), 0);
        EXPECT_TRUE(testing::readFile(path) == both);
    }
}

}  // namespace
}  // namespace quillmoor::reliability
