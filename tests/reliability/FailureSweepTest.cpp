// Every file operation of an open and a save fails in turn, once answered Yes
// and once No: the file and what the user saw must match the error-question
// rules at each of them.

#include "tests/reliability/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

namespace quillmoor::reliability {
namespace {

template <typename Editor>
class FailureSweep : public ::testing::Test {
};

using Editors = ::testing::Types<PartyEditor, InventoryEditor>;
TYPED_TEST_SUITE(FailureSweep, Editors);

// The steps a sweep fails: all of them, or every `stride`-th plus the
// landmarks every sweep fails.
std::vector<int> sweptSteps(const std::vector<storage::FileStep>& steps, int stride, int ends)
{
    std::set<int> chosen = landmarkSteps(steps, ends);
    for (int n = 0; n < static_cast<int>(steps.size()); n += stride) chosen.insert(n);
    return {chosen.begin(), chosen.end()};
}

// Failing every step of both editors' open and save takes half a minute, too
// long for the test command (which also runs under the sanitizers). By
// default the sweeps fail every 7th step of the party and every 29th of the
// inventory (odd strides, so the failures fall on every kind of field and on
// item and quantity bytes alike), plus every step of the opening checks, the
// first and last few steps, and the first and last of each kind of operation.
// QUILLMOOR_FULL_SWEEP=1 fails every single step.
template <typename Editor>
int sweepStride()
{
    if (const char* full = std::getenv("QUILLMOOR_FULL_SWEEP"); full != nullptr && std::string(full) == "1") return 1;
    return std::is_same_v<Editor, InventoryEditor> ? 29 : 7;
}

TYPED_TEST(FailureSweep, EveryStepOfASave)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    const Bytes original = Editor::variedSaveState(77);
    const auto path = folder.write("state.zs3", original);

    Session<Editor> session;
    ASSERT_EQ(session.open(path), opensave::OpenResult::Loaded);
    runWindowRulesAfterOpen<Editor>(session.record);
    EditScript<Editor> script(original, session.record);
    std::mt19937 random(77);
    for (int i = 0; i < 40; ++i) {
        const std::size_t field = random() % Editor::fields().size();
        script.edit(session.record, field, random);
        int unwritable = 0;
        script.expectedFile(&unwritable);
        // The sweep wants every write to succeed unless it is the one made to fail.
        if (unwritable > 0) script.set(session.record, field, Editor::fields()[field].decode(original));
    }
    const Bytes saved = script.expectedFile();

    // The target holds other bytes than the save writes at every offset, so
    // that each single write, made or skipped, shows in the file.
    Bytes target = original;
    for (std::size_t i = 28; i < target.size(); ++i) target[i] = static_cast<std::uint8_t>(~target[i]);
    Bytes fullySaved = target;
    for (std::uint32_t offset : ownedOffsets<Editor>()) fullySaved[offset] = saved[offset];

    const auto steps = recordSteps([&](storage::FaultInjector* faults) {
        overwrite(path, target);
        ASSERT_EQ(session.save(faults), opensave::SaveResult::Saved);
    });
    ASSERT_TRUE(readWhole(path) == fullySaved);
    ASSERT_EQ(steps.front().operation, storage::FileOperation::Open);
    // The save writes each owned byte exactly once and nothing else.
    std::vector<std::uint32_t> written;
    for (std::size_t n = 1; n < steps.size(); ++n) {
        ASSERT_EQ(steps[n].operation, storage::FileOperation::Write) << n;
        for (int i = 0; i < steps[n].width; ++i) written.push_back(steps[n].offset + static_cast<std::uint32_t>(i));
    }
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written, ownedOffsets<Editor>());

    const int count = static_cast<int>(steps.size());
    const auto swept = sweptSteps(steps, sweepStride<Editor>(), 6);
    Bytes expected = target;
    Bytes actual;
    for (int n : swept) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(Editor::kName) + " save, step " + std::to_string(n) + (yes ? ", Yes" : ", No"));
            overwrite(path, target);
            session.ui.clear();
            session.ui.answerErrorQuestions = yes;
            storage::FailNthOperation failure(n);

            const opensave::SaveResult result = session.save(&failure);

            expected = target;
            if (yes) {
                // Only the failed step's bytes keep their old values; a failed
                // open makes every write fail after it.
                if (n > 0) {
                    expected = fullySaved;
                    for (int i = 0; i < steps[n].width; ++i)
                        expected[steps[n].offset + i] = target[steps[n].offset + i];
                }
                EXPECT_EQ(result, opensave::SaveResult::Saved);
                EXPECT_EQ(session.ui.errorQuestions, n == 0 ? count : 1);
                EXPECT_FALSE(session.ui.showed(Editor::identity().saveSucceeded));
                EXPECT_TRUE(session.ui.endedNamingFailures());
            } else {
                // Exactly the steps before it took effect.
                for (int before = 1; before < n; ++before) {
                    const auto& step = steps[static_cast<std::size_t>(before)];
                    for (int i = 0; i < step.width; ++i) expected[step.offset + i] = fullySaved[step.offset + i];
                }
                EXPECT_EQ(result, opensave::SaveResult::Stopped);
                EXPECT_EQ(session.ui.errorQuestions, 1);
                EXPECT_FALSE(session.ui.showed(Editor::identity().saveSucceeded));
                EXPECT_TRUE(session.ui.endedWith(opensave::messages::saveErrorQuestion()));
            }
            readInto(path, actual);
            ASSERT_TRUE(actual == expected) << testing::differingOffsets(expected, actual).size() << " bytes differ";
            EXPECT_FALSE(session.ui.busy);
            EXPECT_EQ(filesLeftOpen(path), std::vector<std::string>{}) << "the save left a file open";
        }
    }
    std::cout << Editor::kName << " save: " << swept.size() << " of " << count << " steps swept\n";
}

TYPED_TEST(FailureSweep, EveryStepOfAnOpen)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    const auto earlierPath = folder.write("earlier.zs1", Editor::variedSaveState(401));
    const Bytes file = Editor::variedSaveState(402);
    const auto path = folder.write("chosen.zs2", file);
    const auto& fields = Editor::fields();

    typename Editor::Record earlier;
    {
        Session<Editor> session;
        ASSERT_EQ(session.open(earlierPath), opensave::OpenResult::Loaded);
        earlier = session.record;
    }
    const auto earlierShown = shownValues<Editor>(earlier);
    const auto fileShown = decodedValues<Editor>(file);

    const auto steps = recordSteps([&](storage::FaultInjector* faults) {
        Session<Editor> session;
        ASSERT_EQ(session.open(path, faults), opensave::OpenResult::Loaded);
    });
    const int count = static_cast<int>(steps.size());
    // The step after which each field is shown in full.
    std::vector<int> lastRead(fields.size(), -1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (int n = 0; n < count; ++n) {
            for (const auto& range : fields[f].ranges) {
                if (steps[static_cast<std::size_t>(n)].operation == storage::FileOperation::Read &&
                    overlaps(steps[static_cast<std::size_t>(n)], range)) {
                    lastRead[f] = std::max(lastRead[f], n);
                }
            }
        }
        ASSERT_GE(lastRead[f], 0) << fields[f].label << " is never read";
    }
    const std::string caption = Editor::identity().name + " - chosen.zs2";

    const auto swept = sweptSteps(steps, sweepStride<Editor>(), 6);
    Bytes actual;
    for (int n : swept) {
        const storage::FileStep& step = steps[static_cast<std::size_t>(n)];
        const bool checking = step.operation != storage::FileOperation::Read || step.offset < 26;
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(Editor::kName) + " open, step " + std::to_string(n) + (yes ? ", Yes" : ", No"));
            Session<Editor> session;
            if (checking) {
                // The opening checks decide the save target: start from an opened file.
                ASSERT_EQ(session.open(earlierPath), opensave::OpenResult::Loaded);
            } else {
                session.record = earlier;
            }
            session.ui.clear();
            session.ui.answerErrorQuestions = yes;
            storage::FailNthOperation failure(n);

            const opensave::OpenResult result = session.open(path, &failure);

            EXPECT_FALSE(session.ui.busy);
            EXPECT_EQ(filesLeftOpen(path), std::vector<std::string>{}) << "the open left a file open";
            const auto shown = shownValues<Editor>(session.record);
            const bool loadedAnyway = yes && step.operation == storage::FileOperation::Read && step.offset >= 21;
            if (checking && !loadedAnyway) {
                // Stopped by the user or by the checks: the window and the save
                // target stay as the earlier open left them.
                EXPECT_EQ(session.workflow.saveTarget(), earlierPath);
                EXPECT_EQ(shown, earlierShown);
                EXPECT_TRUE(session.ui.captions.empty());
                EXPECT_FALSE(session.ui.showed(opensave::messages::openSucceeded()));
                if (!yes) {
                    EXPECT_EQ(result, opensave::OpenResult::Stopped);
                    EXPECT_EQ(session.ui.errorQuestions, 1);
                } else if (step.operation == storage::FileOperation::Read) {
                    EXPECT_EQ(result, opensave::OpenResult::NotASaveState);
                    EXPECT_TRUE(session.ui.endedWith(opensave::messages::notASaveState(path.string())));
                } else {
                    // A failed open goes on to its length, which fails as well.
                    EXPECT_EQ(result, opensave::OpenResult::Empty);
                    EXPECT_EQ(session.ui.errorQuestions, step.operation == storage::FileOperation::Open ? 2 : 1);
                    EXPECT_TRUE(session.ui.endedWith(opensave::messages::emptyFile(path.string())));
                    EXPECT_FALSE(session.ui.everBusy);
                }
                continue;
            }

            EXPECT_EQ(session.workflow.saveTarget(), path);
            EXPECT_EQ(session.ui.errorQuestions, 1);
            if (yes) {
                // Only the value of the failed read is not the file's.
                EXPECT_EQ(result, opensave::OpenResult::Loaded);
                EXPECT_FALSE(session.ui.showed(opensave::messages::openSucceeded()));
                EXPECT_TRUE(session.ui.endedNamingFailures());
                EXPECT_EQ(session.ui.captions, std::vector<std::string>{caption});
                if (step.offset < 26) {
                    EXPECT_TRUE(session.ui.showed(opensave::messages::otherVersion(path.string())));
                }
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    if (!fields[f].owns(step.offset)) {
                        EXPECT_EQ(shown[f], fileShown[f]) << fields[f].label;
                    }
                }
            } else {
                // Exactly the reads before it reached the window; nothing is undone.
                EXPECT_EQ(result, opensave::OpenResult::Stopped);
                EXPECT_FALSE(session.ui.showed(opensave::messages::openSucceeded()));
                EXPECT_TRUE(session.ui.captions.empty());
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    EXPECT_EQ(shown[f], lastRead[f] < n ? fileShown[f] : earlierShown[f]) << fields[f].label;
                }
            }
            // Whatever the open could not read, a save must leave as it is.
            ASSERT_EQ(session.save(), opensave::SaveResult::Saved);
            readInto(path, actual);
            ASSERT_TRUE(actual == file) << testing::differingOffsets(file, actual).size()
                                        << " bytes changed by a save after the open";
        }
    }
    std::cout << Editor::kName << " open: " << swept.size() << " of " << count << " steps swept\n";
}

}  // namespace
}  // namespace quillmoor::reliability
