// A state whose values are not the game's asks before it is shown.

#include "MainWindowHarness.h"
#include "formats/tests/EmulatorFiles.h"
#include "opensave/Messages.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <QAction>
#include <QComboBox>

#include <random>

namespace quillmoor::mainwindow {
namespace {

namespace files = quillmoor::formats::testing;
using quillmoor::testing::Bytes;
using testing::MainWindowHarness;
using toolkit::Answer;

// A Snes9x state whose work memory is random: another game, or this one at a
// moment the party is not in memory.
Bytes snes9xOfRandomMemory()
{
    Bytes wram(storage::kWorkMemorySize);
    // The seed is fixed and the C++ standard defines this generator's sequence, so each run gets
    // the same bytes and the checks on the question's text stay stable.
    std::mt19937 random(2026);
    for (auto& byte : wram) byte = static_cast<std::uint8_t>(random());
    return files::gzipFile(files::snes9xStream(wram));
}

// The same container around the work memory of a state as the game writes it.
Bytes snes9xOfThisGame()
{
    Bytes zsnes = quillmoor::testing::realisticSaveState();
    // A known value for the tests to look for: txtMaxHP of index 4 reads 950 while this state is
    // the one shown.
    quillmoor::testing::putU16(zsnes, character::numberOffset(character::NumberField::MaxHP, 4), 950);
    quillmoor::testing::putS32(zsnes, character::kFolOffset, 123456);
    // Both offsets count from the start of the ZSNES state, so the slice is the work memory alone,
    // without what the state holds around it.
    const Bytes wram(zsnes.begin() + storage::kZsnesWorkMemoryOffset, zsnes.begin() + storage::kWorkMemoryEnd);
    return files::gzipFile(files::snes9xStream(wram));
}

bool isPlausibilityQuestion(const opensave::Message& message) { return message.title == "Another Game's Save State?"; }

// Opens a good state, then a random one answered first by No and then by Yes. The good state comes
// first so that there is a caption and a field value for No to leave alone.
TEST(PlausibilityQuestion, ARandomMemoryStateAsksWithTheCountAndNoLeavesTheWindowAsItWas)
{
    MainWindowHarness harness;
    const auto game = harness.write("game.000", snes9xOfThisGame());
    harness.open(game);
    for (const auto& message : harness.scripted().shownMessages) EXPECT_FALSE(isPlausibilityQuestion(message));
    EXPECT_EQ(harness.scripted().shownMessages.back(), opensave::messages::openSucceeded());
    const QString caption = harness.window().windowTitle();
    EXPECT_EQ(harness.field(QStringLiteral("txtMaxHP"), 4)->text(), QStringLiteral("950"));

    const auto other = harness.write("other.000", snes9xOfRandomMemory());
    // The messages pile up over the opens, so they are cleared before each step whose own messages
    // are checked.
    harness.scripted().shownMessages.clear();
    harness.scripted().answer({Answer::No});
    harness.open(other);
    ASSERT_EQ(harness.scripted().shownMessages.size(), 1u) << "the question only, before any success";
    const opensave::Message asked = harness.scripted().shownMessages[0];
    EXPECT_TRUE(isPlausibilityQuestion(asked));
    EXPECT_EQ(asked.icon, opensave::MessageIcon::Warning);
    EXPECT_EQ(asked.buttons, opensave::MessageButtons::YesNo);
    EXPECT_EQ(asked.defaultButton, opensave::DefaultButton::No);
    // The first tab shows character index 4, which is why the text pairs Character 1 with that
    // index.
    EXPECT_NE(asked.text.find("values that Quillmoor never writes, among them:\nCharacter 1 (index 4) "),
              std::string::npos)
        << asked.text;
    // The text up to the count is fixed, but the count itself is not checked.
    EXPECT_TRUE(asked.text.starts_with("The file, " + other.string() + " holds ")) << asked.text;
    EXPECT_EQ(harness.window().windowTitle(), caption) << "No keeps the file that was open";
    EXPECT_EQ(harness.field(QStringLiteral("txtMaxHP"), 4)->text(), QStringLiteral("950"));

    harness.scripted().shownMessages.clear();
    harness.scripted().answer({Answer::Yes});
    // The same file is asked about again, so an earlier No is not remembered against it.
    harness.open(other);
    EXPECT_EQ(harness.scripted().shownMessages.back(), opensave::messages::openSucceeded());
    EXPECT_TRUE(harness.window().windowTitle().contains(QStringLiteral("other.000")));
    EXPECT_NE(harness.field(QStringLiteral("txtMaxHP"), 4)->text(), QStringLiteral("950"));

    // Reading the same file again asks nothing more.
    harness.scripted().shownMessages.clear();
    // After Yes, a reload of that file goes through without the question, although its values are
    // as odd as before.
    harness.window().menus().fileReload->trigger();
    for (const auto& message : harness.scripted().shownMessages) EXPECT_FALSE(isPlausibilityQuestion(message));
    EXPECT_EQ(harness.scripted().unscriptedQuestions, 0);
}

TEST(PlausibilityQuestion, NoOnAFirstOpenLeavesEditingOff)
{
    MainWindowHarness harness;
    // There is no earlier file to fall back on here, so No must leave the window as it was at
    // start, with the fields and Save disabled.
    harness.scripted().answer({Answer::No});
    harness.open(harness.write("other.000", snes9xOfRandomMemory()));
    EXPECT_FALSE(harness.field(QStringLiteral("txtLevel"), 4)->isEnabled());
    EXPECT_FALSE(harness.window().menus().fileSave->isEnabled());
}

}  // namespace
}  // namespace quillmoor::mainwindow
