// A step of an open or a save that fails: the question, and what Yes and No
// leave behind.

#include "mainwindow/tests/MainWindowHarness.h"
#include "opensave/Messages.h"
#include "storage/FaultInjector.h"

#include <QAction>
#include <QComboBox>

namespace quillmoor::mainwindow::testing {
namespace {

using character::Encoding;
using toolkit::Answer;

// File operations are counted from 0 as the file sees them. An open opens,
// takes the length, reads 21 signature and 5 version bytes, then the eight
// name bytes of character index 0 before its HP; a save opens, then writes
// the name, all eight bytes in one write, before the HP.
constexpr int kReadOfFirstHP = 2 + 21 + 5 + 8;
// Operation 0 opens the file and 1 writes the name, so 2 is the HP. Both numbers follow the order
// in which values are read and written, and must change when that order does.
constexpr int kWriteOfFirstHP = 1 + 1;

constexpr std::uint32_t kFirstHP = 0x7C42;
constexpr std::uint32_t kFirstLevel = 0x7C4E;

// Gives character index 0 known values, so a skipped step shows up as a definite number. The two
// name bytes are the letters' ASCII codes less 32: 65 - 32 = 33. The name lies after HP in the
// file although it is read first, so the order of operations is not the order of offsets.
Bytes partyOfOne()
{
    Bytes bytes = quillmoor::testing::realisticSaveState();
    bytes[0x7CA2] = 33;  // "A"
    bytes[0x7CA3] = 34;  // "B"
    putNumber(bytes, kFirstHP, Encoding::Signed16, 500);
    bytes[kFirstLevel] = 7;
    return bytes;
}

TEST(FailedStep, NoAtAFailedReadStopsTheOpenWithTheWindowPartlyFilled)
{
    MainWindowHarness harness;
    // The injector has to be in place before the open, since its count includes the opening of the
    // file itself.
    storage::FailNthOperation faults(kReadOfFirstHP);
    harness.window().workflow().setFaultInjector(&faults);
    harness.scripted().answer({Answer::No});
    harness.open(harness.write("state.zst", partyOfOne()));

    EXPECT_EQ(harness.scripted().shownMessages,
              (std::vector<opensave::Message>{opensave::messages::loadErrorQuestion()}));
    // The name was read before the failure and stays on show, while HP and everything read after
    // it, such as Level, stays empty.
    EXPECT_EQ(harness.field(QStringLiteral("txtName"), 0)->text(), QStringLiteral("AB"));
    EXPECT_TRUE(harness.field(QStringLiteral("txtHP"), 0)->text().isEmpty());
    EXPECT_TRUE(harness.field(QStringLiteral("txtLevel"), 0)->text().isEmpty());
    EXPECT_TRUE(harness.field(QStringLiteral("txtHP"), 4)->isEnabled());
    EXPECT_TRUE(harness.window().menus().fileSave->isEnabled());
    EXPECT_EQ(harness.window().windowTitle(), QStringLiteral("Main"));
    // The pointer changes once on the way in and once on the way out, so a stopped open must not
    // leave it busy.
    EXPECT_EQ(harness.scripted().pointerChanges, (std::vector<bool>{true, false}));
}

TEST(FailedStep, YesAtAFailedReadSkipsThatValueAndNeverWritesOverIt)
{
    MainWindowHarness harness;
    storage::FailNthOperation faults(kReadOfFirstHP);
    harness.window().workflow().setFaultInjector(&faults);
    harness.scripted().answer({Answer::Yes});
    const Bytes original = partyOfOne();
    const auto path = harness.write("state.zst", original);
    harness.open(path);

    // A skipped value shows as 0, unlike the empty field that No leaves. Level still reads 7, so
    // the reads after the failed one take their own bytes.
    EXPECT_EQ(harness.field(QStringLiteral("txtHP"), 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(harness.field(QStringLiteral("txtLevel"), 0)->text(), QStringLiteral("7"));
    // Messages call character index 0 "Character 5", so the number in the text is not the index.
    EXPECT_EQ(harness.scripted().shownMessages,
              (std::vector<opensave::Message>{opensave::messages::loadErrorQuestion(),
                                              opensave::messages::openFinishedWithFailures({"Character 5, HP"})}));
    EXPECT_EQ(harness.scripted().shownDetails.front(), "Character 5, HP: Input/output error");
    EXPECT_EQ(harness.window().windowTitle(), QStringLiteral("Quillmoor Save State Editor - Main - state.zst"));

    // The HP the open could not read keeps its bytes through a save.
    harness.save({Answer::Yes});
    // The field shows 0 but the file holds 500. Writing what is shown would lose the 500, so the
    // whole file is compared with the original.
    EXPECT_EQ(quillmoor::testing::readFile(path), original);
}

TEST(FailedStep, AFileThatCannotBeOpenedAsksAndThenReportsItEmpty)
{
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<opensave::Message> messages;
    };
    MainWindowHarness probe;  // for the path the messages name
    const auto path = probe.write("locked.zst", partyOfOne());
    // No ends the open after one question. Yes goes on, meets a second failure with the same
    // question, and after another Yes reports the file as empty.
    const std::vector<Case> cases{
        {"No", {Answer::No}, {opensave::messages::loadErrorQuestion()}},
        {"Yes twice",
         {Answer::Yes, Answer::Yes},
         {opensave::messages::loadErrorQuestion(), opensave::messages::loadErrorQuestion(),
          opensave::messages::emptyFile(path.string())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness harness;
        // Operation 0 is the opening of the file, so nothing at all can be read.
        storage::FailNthOperation faults(0);
        harness.window().workflow().setFaultInjector(&faults);
        for (Answer answer : c.answers) harness.scripted().answer({answer});
        harness.open(path);
        EXPECT_EQ(harness.scripted().shownMessages, c.messages);
        // The window behind the questions still shows nothing read.
        EXPECT_TRUE(harness.field(QStringLiteral("txtName"), 0)->text().isEmpty());
        // An index of -1 means that no entry is selected, as opposed to entry 0, which would look
        // like a value that had been read.
        EXPECT_EQ(harness.control<QComboBox>(QStringLiteral("cmbWeapon_0"))->currentIndex(), -1);
        EXPECT_EQ(harness.control<QComboBox>(QStringLiteral("cmbStatus_0"))->currentIndex(), -1);
        // Save stays unavailable here, whereas an open stopped halfway through its reads leaves it
        // available.
        EXPECT_FALSE(harness.window().menus().fileSave->isEnabled());
        EXPECT_EQ(harness.window().windowTitle(), QStringLiteral("Main"));
        EXPECT_FALSE(harness.scripted().busy);
    }
}

TEST(FailedStep, AtAFailedWriteYesKeepsThoseBytesAndNoStopsTheSave)
{
    struct Case {
        const char* name;
        Answer answer;
        std::uint8_t levelAfter;
        opensave::Message lastMessage;
    };
    // The failed write leaves HP at 500 in both cases. Level, which is written later, tells them
    // apart: Yes goes on and writes the 9, No stops and leaves the 7.
    const std::vector<Case> cases{
        {"Yes", Answer::Yes, 9, opensave::messages::saveFinishedWithFailures({"Character 5, HP"})},
        {"No", Answer::No, 7, opensave::messages::saveErrorQuestion()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness harness;
        const Bytes original = partyOfOne();
        const auto path = harness.write("state.zst", original);
        harness.open(path);
        harness.showCharacter(0);
        harness.retype(harness.field(QStringLiteral("txtHP"), 0), QStringLiteral("1234"));
        harness.retype(harness.field(QStringLiteral("txtLevel"), 0), QStringLiteral("9"));

        // Set only after the open has finished, so the count covers the save's operations and not
        // the reads before it.
        storage::FailNthOperation faults(kWriteOfFirstHP);
        harness.window().workflow().setFaultInjector(&faults);
        // The first Yes answers the question each save asks before it starts; the second answer is
        // for the failed write.
        harness.save({Answer::Yes, c.answer});

        const Bytes saved = quillmoor::testing::readFile(path);
        EXPECT_EQ(numberAt(saved, kFirstHP, Encoding::Signed16), 500);
        EXPECT_EQ(saved[kFirstLevel], c.levelAfter);
        // After No the error question is the last thing shown, so no report follows it.
        EXPECT_EQ(harness.scripted().shownMessages.back(), c.lastMessage);
        EXPECT_EQ(harness.scripted().unscriptedQuestions, 0);
        EXPECT_FALSE(harness.scripted().busy);
    }
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
