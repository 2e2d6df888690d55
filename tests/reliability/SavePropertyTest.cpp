// Over many generated save states: random edits through the model the windows
// use, then a save, must change exactly the bytes those edits own.

#include "tests/reliability/Harness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace quillmoor::reliability {
namespace {

// Names each differing byte by the label of the field that owns it, so a failed comparison points
// at a field, not just an offset. Lengths are compared first because the loop reads both files at
// the same offsets. Only the first eight differences are spelled out, though the count covers them
// all.
template <typename Editor>
std::string describeDifferences(const Bytes& expected, const Bytes& actual)
{
    if (expected.size() != actual.size()) {
        return "length " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    }
    const auto offsets = testing::differingOffsets(expected, actual);
    std::ostringstream text;
    text << offsets.size() << " bytes differ:";
    for (std::size_t i = 0; i < offsets.size() && i < 8; ++i) {
        std::string owner = "a byte no editor owns";
        for (const auto& field : Editor::fields()) {
            if (field.owns(offsets[i])) owner = field.label;
        }
        // int{} makes a byte print as a number instead of a character. std::hex stays in force on
        // the stream until the closing std::dec.
        text << std::hex << " 0x" << offsets[i] << " (" << owner << ": expected 0x" << int{expected[offsets[i]]}
             << ", found 0x" << int{actual[offsets[i]]} << ")" << std::dec;
    }
    return text.str();
}

// The fixture holds no state. It only gives the typed suite a name, under which each test runs
// once per editor.
template <typename Editor>
class SaveProperty : public ::testing::Test {
};

using Editors = ::testing::Types<PartyEditor, InventoryEditor>;
TYPED_TEST_SUITE(SaveProperty, Editors);

// Seeds 1 to 32 give ten states that follow an earlier open (3, 6, ... 30) and six with the
// changed version byte (5, 10, ... 30). Seeds 15 and 30 do both, so a much smaller count would
// lose that combination.
constexpr std::uint32_t kStates = 32;

TYPED_TEST(SaveProperty, RandomEditsChangeExactlyTheBytesTheyOwn)
{
    using Editor = TypeParam;
    const std::size_t fieldCount = Editor::fields().size();
    testing::TemporaryFolder folder;
    int totalEdits = 0;
    for (std::uint32_t seed = 1; seed <= kStates; ++seed) {
        SCOPED_TRACE(std::string(Editor::kName) + " state " + std::to_string(seed));
        // The field choices and edits of a state draw on this one generator, so the seed in the
        // trace is enough to repeat a failing state.
        std::mt19937 random(seed * 7919u);
        Session<Editor> session;

        if (seed % 3 == 0) {
            // A second open after a first, with unsaved edits, must not carry
            // anything of the first file into the second.
            const auto earlier = folder.write("earlier.zst", Editor::variedSaveState(seed + 100000));
            ASSERT_EQ(session.open(earlier), opensave::OpenResult::Loaded);
            EditScript<Editor> discarded(readWhole(earlier), session.record);
            for (int i = 0; i < 30; ++i) discarded.edit(session.record, random() % fieldCount, random);
        }

        Bytes original = Editor::variedSaveState(seed);
        if (seed % 5 == 0) original[25] = '5';  // another version: a warning, then the same load
        const auto path = folder.write("state.zs1", original);
        ASSERT_EQ(session.open(path), opensave::OpenResult::Loaded);
        // This must come before the window rules run: decode gives the stored value, which a rule
        // may then correct.
        ASSERT_EQ(shownValues<Editor>(session.record), decodedValues<Editor>(original));

        runWindowRulesAfterOpen<Editor>(session.record);
        // Built after the rules, so that their corrections count towards the expected file even
        // when no edit follows.
        EditScript<Editor> script(original, session.record);
        // Between 0 and 60 edits.
        const int edits = static_cast<int>(random() % 61);
        for (int i = 0; i < edits; ++i) script.edit(session.record, random() % fieldCount, random);
        totalEdits += edits;

        int unwritable = 0;
        const Bytes expected = script.expectedFile(&unwritable);
        // Drops what the open showed, so the checks below see this save alone.
        session.ui.clear();
        ASSERT_EQ(session.save(), opensave::SaveResult::Saved);
        const Bytes saved = readWhole(path);
        // Compared as a bool so that a failure prints the short description, not two whole files.
        ASSERT_TRUE(saved == expected) << describeDifferences<Editor>(expected, saved);
        // A value that cannot be written does not change the Saved result. It shows only in the
        // questions asked and in the closing message.
        EXPECT_EQ(session.ui.errorQuestions, unwritable) << "one question for each value that cannot be written";
        if (unwritable == 0) {
            EXPECT_TRUE(session.ui.endedWith(Editor::identity().saveSucceeded));
        } else {
            EXPECT_TRUE(session.ui.endedNamingFailures());
        }

        // Saving again writes the same bytes; opening again shows what was saved.
        ASSERT_EQ(session.save(), opensave::SaveResult::Saved);
        ASSERT_TRUE(readWhole(path) == expected) << "a second save changed the file";
        ASSERT_EQ(session.open(path), opensave::OpenResult::Loaded);
        // The record may still have held values the save could not write. The new open replaces
        // them with what the file holds.
        EXPECT_EQ(shownValues<Editor>(session.record), decodedValues<Editor>(expected));
    }
    std::cout << Editor::kName << ": " << kStates << " states, " << totalEdits << " edits\n";
}

TYPED_TEST(SaveProperty, OpenThenSaveWithoutEditKeepsEveryByteButTheClamped)
{
    using Editor = TypeParam;
    testing::TemporaryFolder folder;
    int clampedStates = 0;
    for (std::uint32_t seed = 1000; seed < 1000 + 48; ++seed) {
        SCOPED_TRACE(std::string(Editor::kName) + " state " + std::to_string(seed));
        const Bytes original = Editor::variedSaveState(seed);
        const auto path = folder.write("state.zs1", original);
        Session<Editor> session;
        ASSERT_EQ(session.open(path), opensave::OpenResult::Loaded);
        runWindowRulesAfterOpen<Editor>(session.record);
        ASSERT_EQ(session.save(), opensave::SaveResult::Saved);

        const Bytes saved = readWhole(path);
        ASSERT_EQ(saved.size(), original.size());
        bool clamped = false;
        for (std::uint32_t offset : testing::differingOffsets(original, saved)) {
            // Only an attribute stored above 1000, which the open showed as 1000.
            const OwnedField<typename Editor::Record>* owner = nullptr;
            for (const auto& field : Editor::fields()) {
                if (field.owns(offset)) owner = &field;
            }
            // Stops here when no field owns the byte, because the lines below dereference owner.
            ASSERT_NE(owner, nullptr) << "a byte no editor owns changed at " << offset;
            const std::string label = owner->label;
            const bool clampable =
                label.ends_with(" Evade") || label.ends_with(" Intelligence") || label.ends_with(" Stamina");
            ASSERT_TRUE(clampable) << label << " changed without an edit";
            // decode reads the whole field, whichever of its bytes differs. A stored 1200 must
            // come back as 1000, while a stored 1000 must not differ at all.
            ASSERT_GT(std::stoi(owner->decode(original)), 1000) << label;
            ASSERT_EQ(owner->decode(saved), "1000") << label;
            clamped = true;
        }
        clampedStates += clamped ? 1 : 0;
        EXPECT_EQ(session.ui.errorQuestions, 0);
    }
    // Without a clamped state the loop above would have checked nothing about clamping. The
    // inventory editor has no such minimum.
    if constexpr (std::is_same_v<Editor, PartyEditor>) {
        EXPECT_GT(clampedStates, 0) << "no state tried a clamp";
    }
}

}  // namespace
}  // namespace quillmoor::reliability
