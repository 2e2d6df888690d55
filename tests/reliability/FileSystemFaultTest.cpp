// Files as users meet them: read-only, a folder, gone or shrunk between the
// open and the save, awkward names, and a system that refuses the write.

#include "tests/reliability/Harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>

namespace quillmoor::reliability {
namespace {

namespace fs = std::filesystem;

template <typename Editor>
class FileSystemFault : public ::testing::Test {
};

using Editors = ::testing::Types<PartyEditor, InventoryEditor>;
TYPED_TEST_SUITE(FileSystemFault, Editors);

// Root may write any file whatever its mode; for a read-only file to be
// read-only to this process, it gives up that override for a while.
class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        constexpr std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((saved_[0].effective & overrides) == 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~overrides;
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FilePermissionsApply()
    {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

struct timespec modificationTime(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mtim;
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An opened save state with a few changed values at its lowest and highest
// fields, and what a save of them writes when nothing goes wrong.
template <typename Editor>
struct EditedSaveState {
    Bytes original;
    Session<Editor> session;
    Bytes expected;
    Bytes trial;  // scratch for differentValue, always equal to original between calls

    // The field that owns `mustChange` gets a new value as well.
    explicit EditedSaveState(const fs::path& path, std::uint32_t mustChange = 0, std::uint32_t seed = 5)
    {
        original = Editor::variedSaveState(seed);
        testing::writeFile(path, original);
        EXPECT_EQ(session.open(path), opensave::OpenResult::Loaded);
        EXPECT_EQ(shownValues<Editor>(session.record), decodedValues<Editor>(original));
        EditScript<Editor> script(original, session.record);
        std::mt19937 random(seed);
        const auto& fields = Editor::fields();
        // Every 9th field gets a value whose every byte differs from the file's.
        for (std::size_t f = 0; f < fields.size(); f += 9)
            script.set(session.record, f, differentValue(fields[f], random));
        script.set(session.record, fields.size() - 1, differentValue(fields.back(), random));
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (fields[f].owns(mustChange)) script.set(session.record, f, differentValue(fields[f], random));
        }
        expected = script.expectedFile();
    }

    // A value of the field's own kind that is written with other bytes than
    // the file holds (tried until one is found).
    std::string differentValue(const OwnedField<typename Editor::Record>& field, std::mt19937& random)
    {
        std::string fallback = field.decode(original);
        if (trial.empty()) trial = original;
        for (int attempt = 0; attempt < 10000; ++attempt) {
            std::string value = field.randomEdit(random, field.decode(original));
            if (auto corrected = field.rule(value)) value = *corrected;
            if (!field.encode(trial, value)) continue;
            fallback = value;
            bool allDiffer = true;
            for (const auto& range : field.ranges) {
                for (int i = 0; i < range.width; ++i) {
                    const std::size_t at = range.offset + static_cast<std::size_t>(i);
                    allDiffer = allDiffer && trial[at] != original[at];
                    trial[at] = original[at];
                }
            }
            if (allDiffer) return value;
        }
        return fallback;
    }
};

// The steps a save makes, recorded on a copy so the file itself is untouched.
template <typename Editor>
std::vector<storage::FileStep> saveSteps(Session<Editor>& session, const fs::path& path)
{
    const Bytes before = readWhole(path);
    StepRecorder recorder;
    EXPECT_EQ(session.save(&recorder), opensave::SaveResult::Saved);
    overwrite(path, before);
    return recorder.steps;
}

// What a save that cannot write at or beyond `limit` leaves: every write that
// ends below it done, the others (also one that straddles it) not at all.
Bytes expectedBelowLimit(const std::vector<storage::FileStep>& steps, const Bytes& before, const Bytes& saved,
                         std::uint32_t limit, bool stopAtFirstFailure, int* failures)
{
    Bytes expected(before.begin(), before.begin() + std::min<std::size_t>(limit, before.size()));
    *failures = 0;
    for (const auto& step : steps) {
        if (step.operation != storage::FileOperation::Write) continue;
        if (step.offset + static_cast<std::uint32_t>(step.width) > limit) {
            ++*failures;
            if (stopAtFirstFailure) break;
            continue;
        }
        for (int i = 0; i < step.width; ++i) expected[step.offset + i] = saved[step.offset + i];
    }
    return expected;
}

TYPED_TEST(FileSystemFault, ReadOnlySaveStateOpensForViewingAndRefusesTheSave)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    const auto path = folder.file("read only.zs1");
    const Bytes original = Editor::variedSaveState(31);
    testing::writeFile(path, original);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    FilePermissionsApply permissions;
    if (int handle = ::open(path.c_str(), O_RDWR); handle >= 0) {
        ::close(handle);
        GTEST_SKIP() << "this process may write a read-only file";
    }

    Session<Editor> session;
    ASSERT_EQ(session.open(path), opensave::OpenResult::Loaded);
    EXPECT_EQ(session.ui.errorQuestions, 0);
    EXPECT_TRUE(session.ui.endedWith(opensave::messages::openSucceeded()));
    EXPECT_EQ(shownValues<Editor>(session.record), decodedValues<Editor>(original));
    std::mt19937 random(31);
    EditScript<Editor> script(original, session.record);
    for (std::size_t f = 0; f < Editor::fields().size(); f += 5) script.edit(session.record, f, random);
    int unwritable = 0;
    script.expectedFile(&unwritable);

    const auto modified = modificationTime(path);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        session.ui.clear();
        session.ui.answerErrorQuestions = yes;
        storage::CountOperations operations;
        const opensave::SaveResult result = session.save(&operations);
        // It fails at its open step; going on, every write fails in turn.
        ASSERT_FALSE(session.ui.shown.empty());
        EXPECT_EQ(session.ui.shown[1], opensave::messages::saveErrorQuestion())
            << "the first thing after the save question";
        EXPECT_EQ(result, yes ? opensave::SaveResult::Saved : opensave::SaveResult::Stopped);
        // (and so does each value that is no number the field can hold)
        EXPECT_EQ(session.ui.errorQuestions, yes ? operations.operationsSeen() + unwritable : 1);
        EXPECT_FALSE(session.ui.busy);
        EXPECT_TRUE(readWhole(path) == original);
        EXPECT_TRUE(sameTime(modificationTime(path), modified));
    }
}

TYPED_TEST(FileSystemFault, FolderChosenAsTheFile)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    const auto earlier = folder.write("earlier.zs1", Editor::variedSaveState(3));
    const auto chosen = folder.path() / "saves.zs2";
    fs::create_directory(chosen);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Session<Editor> session;
        ASSERT_EQ(session.open(earlier), opensave::OpenResult::Loaded);
        const auto shownBefore = shownValues<Editor>(session.record);
        session.ui.clear();
        session.ui.answerErrorQuestions = yes;
        // Refused for what it is, before any question.
        EXPECT_EQ(session.open(chosen), opensave::OpenResult::NotAFile);
        EXPECT_EQ(session.ui.errorQuestions, 0);
        EXPECT_TRUE(session.ui.endedWith(opensave::messages::notARegularFile(chosen.string(), "a folder")));
        EXPECT_EQ(session.workflow.saveTarget(), earlier);
        EXPECT_EQ(shownValues<Editor>(session.record), shownBefore);
        EXPECT_FALSE(session.ui.busy);
        EXPECT_TRUE(fs::is_directory(chosen));
        EXPECT_TRUE(fs::is_empty(chosen));
    }
}

TYPED_TEST(FileSystemFault, SaveTargetGoneAfterTheOpenIsNeverCreated)
{
    using Editor = TypeParam;
    enum class Gone { Deleted, Renamed, ReplacedByFolder };
    for (Gone how : {Gone::Deleted, Gone::Renamed, Gone::ReplacedByFolder}) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(how)) + (yes ? " Yes" : " No"));
            testing::TemporaryFolder folder;
            const auto path = folder.file("state.zs1");
            const auto renamed = folder.file("state backup.zs1");
            EditedSaveState<Editor> state(path);
            switch (how) {
            case Gone::Deleted: fs::remove(path); break;
            case Gone::Renamed: fs::rename(path, renamed); break;
            case Gone::ReplacedByFolder:
                fs::remove(path);
                fs::create_directory(path);
                break;
            }
            auto& session = state.session;
            session.ui.clear();
            session.ui.answerErrorQuestions = yes;
            storage::CountOperations operations;
            // Refused before anything is opened, saying what the path names now.
            EXPECT_EQ(session.save(&operations), opensave::SaveResult::ChangedOnDisk);
            EXPECT_EQ(session.ui.errorQuestions, 0);
            EXPECT_TRUE(session.ui.endedWith(opensave::messages::saveTargetNoLongerASaveState(
                path.string(), how == Gone::ReplacedByFolder ? "a folder" : "nothing: the file is gone")));
            EXPECT_FALSE(session.ui.busy);
            if (how == Gone::ReplacedByFolder) {
                EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path));
            } else {
                EXPECT_FALSE(fs::exists(path)) << "the save made a new file";
            }
            if (how == Gone::Renamed) {
                EXPECT_TRUE(readWhole(renamed) == state.original);
            }
        }
    }
}

TYPED_TEST(FileSystemFault, FileShrunkBelowTheFieldsAfterTheOpenIsNotGrown)
{
    using Editor = TypeParam;
    // The cut falls inside a field: Strength of character index 3 spans
    // 0x7F4F..0x7F50; the inventory's item bytes run to 0x8DF3.
    const std::uint32_t cut = std::is_same_v<Editor, PartyEditor> ? 0x7F50 : 0x8CF4;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        testing::TemporaryFolder folder;
        const auto path = folder.file("state.zs1");
        EditedSaveState<Editor> state(path, cut - 1);
        const auto steps = saveSteps(state.session, path);
        fs::resize_file(path, cut);

        int failures = 0;
        const Bytes expected = expectedBelowLimit(steps, state.original, state.expected, cut, !yes, &failures);
        ASSERT_GT(failures, 0);
        state.session.ui.clear();
        state.session.ui.answerErrorQuestions = yes;
        EXPECT_EQ(state.session.save(), yes ? opensave::SaveResult::Saved : opensave::SaveResult::Stopped);
        EXPECT_EQ(state.session.ui.errorQuestions, yes ? failures : 1);
        const Bytes saved = readWhole(path);
        ASSERT_EQ(saved.size(), cut) << "the save changed the file's length";
        EXPECT_TRUE(saved == expected) << testing::differingOffsets(expected, saved).size() << " bytes differ";
    }
}

// The kernel refuses every write at or past a process's file-size limit: a
// real refusal by the system, without a full disk to mount.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Going past the limit also raises a signal that would end the process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced{limit, saved_.rlim_max};
        active_ = ::setrlimit(RLIMIT_FSIZE, &reduced) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool active_ = false;
};

TYPED_TEST(FileSystemFault, SystemRefusingTheWriteLeavesEachFieldWholeOrUntouched)
{
    using Editor = TypeParam;
    const std::uint32_t limit = std::is_same_v<Editor, PartyEditor> ? 0x7F50 : 0x8CF4;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        testing::TemporaryFolder folder;
        const auto path = folder.file("state.zs1");
        EditedSaveState<Editor> state(path, limit - 1);
        const auto steps = saveSteps(state.session, path);

        int failures = 0;
        Bytes expected = expectedBelowLimit(steps, state.original, state.expected, limit, !yes, &failures);
        expected.insert(expected.end(), state.original.begin() + limit, state.original.end());
        ASSERT_GT(failures, 0);
        state.session.ui.clear();
        state.session.ui.answerErrorQuestions = yes;
        opensave::SaveResult result;
        {
            FileSizeLimit refusal(limit);
            ASSERT_TRUE(refusal.active());
            result = state.session.save();
        }
        EXPECT_EQ(result, yes ? opensave::SaveResult::Saved : opensave::SaveResult::Stopped);
        EXPECT_EQ(state.session.ui.errorQuestions, yes ? failures : 1);
        const Bytes saved = readWhole(path);
        ASSERT_TRUE(saved == expected) << testing::differingOffsets(expected, saved).size()
                                       << " bytes differ, first at "
                                       << testing::differingOffsets(expected, saved).front();
    }
}

TYPED_TEST(FileSystemFault, PathsWithSpacesOtherScriptsAndThreeHundredCharacters)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    fs::path deep = folder.path();
    while (deep.string().size() < 280) deep /= std::string(40, 'd') + " folder";
    const std::vector<fs::path> paths{
        folder.path() / "my saves" / "Quillmoor save 1.zs1",
        folder.path() / "Spielstände" / "セーブ データ ñ.zs2",
        deep / "Quillmoor - long path.zs3",
    };
    ASSERT_GE(paths.back().string().size(), 300u);
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        fs::create_directories(path.parent_path());
        EditedSaveState<Editor> state(path);
        EXPECT_EQ(state.session.ui.captions.back(), Editor::identity().name + " - " + path.filename().string());
        ASSERT_EQ(state.session.save(), opensave::SaveResult::Saved);
        EXPECT_TRUE(readWhole(path) == state.expected);
        EXPECT_EQ(fs::directory_iterator(path.parent_path())->path(), path) << "the save made another file";

        // The messages quote the whole path as given.
        const auto empty = path.parent_path() / "empty.zs4";
        testing::writeFile(empty, {});
        state.session.ui.clear();
        EXPECT_EQ(state.session.open(empty), opensave::OpenResult::Empty);
        EXPECT_TRUE(state.session.ui.endedWith(opensave::messages::emptyFile(empty.string())));
    }
}

}  // namespace
}  // namespace quillmoor::reliability
