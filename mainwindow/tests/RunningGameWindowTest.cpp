// File > Open Running Game... of the main editor, on a RetroArch that a fake
// on 127.0.0.1 plays: the caption, Save into the game, Reload, Backups..., and
// a RetroArch that stopped answering.
#include "character/CharacterLayout.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "retroarch/testing/FakeRetroArch.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmoor::mainwindow::testing {
namespace {

using retroarch::testing::FakeRetroArch;
using retroarch::testing::LoopbackPeer;
using toolkit::Answer;

constexpr int kShown = 4;  // the page shown at start
const std::uint32_t kLevel = character::numberOffset(character::NumberField::Level, kShown);
// The fake's memory is keyed by the address RetroArch is asked for, not by the offset in a save
// state, so the offset is converted once here.
const std::uint32_t kLevelAddress = storage::workMemoryAddress(kLevel);

void trigger(MainWindowHarness& editor, const char* action)
{
    auto* entry = editor.window().findChild<QAction*>(QString::fromLatin1(action));
    // A failed ASSERT returns from this helper only. The calling test records the failure and goes
    // on as if the action had been triggered.
    ASSERT_NE(entry, nullptr) << action;
    entry->trigger();
}

// Looks through everything shown since the messages were last cleared, so a text from an earlier
// step can satisfy a later check. Search for words that only the step under test can bring up.
bool showedMessageContaining(MainWindowHarness& editor, const std::string& part)
{
    for (const auto& message : editor.scripted().shownMessages) {
        if (message.text.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(RunningGameWindow, OpensEditsSavesAndReloadsTheRunningGame)
{
    FakeRetroArch fake;
    fake.status = "GET_STATUS PLAYING super_nes,Quillmoor,crc32=1a2b3c4d\n";
    fake.memory[kLevelAddress] = 12;
    // The whole memory is kept, so that the comparison after the save also catches a byte written
    // in the wrong place.
    const auto before = fake.memory;
    LoopbackPeer peer(fake);
    const QString place = QStringLiteral("127.0.0.1:%1").arg(peer.port());

    MainWindowHarness editor;
    // Scripted before the action, whose question for the host and port takes this text as its
    // answer.
    editor.scripted().typeTexts({place});
    trigger(editor, "mnuFileOpenRunningGame");
    ASSERT_EQ(editor.scripted().textQuestions.size(), 1u);
    EXPECT_EQ(editor.scripted().textQuestions[0].suggested, QStringLiteral("127.0.0.1:55355"));
    EXPECT_EQ(editor.window().windowTitle(),
              QStringLiteral("Quillmoor Save State Editor - Main - RetroArch: Quillmoor"));
    QLineEdit* level = editor.field(QStringLiteral("txtLevel"), kShown);
    EXPECT_EQ(level->text(), QStringLiteral("12"));
    // A running game has no file behind it, so the window has none to watch for changes, and Save
    // As is disabled below.
    EXPECT_TRUE(editor.scripted().watchedBy(&editor.window()).isEmpty());
    auto* saveAs = editor.window().findChild<QAction*>(QStringLiteral("mnuFileSaveAs"));
    ASSERT_NE(saveAs, nullptr);
    EXPECT_FALSE(saveAs->isEnabled());

    // Save writes the level's byte into the game, and nothing else.
    editor.retype(level, QStringLiteral("50"));
    editor.save({Answer::Yes});
    EXPECT_TRUE(editor.scripted().showed("Saving the file was successful!") ||
                showedMessageContaining(editor, "successful"));
    auto expected = before;
    expected[kLevelAddress] = 50;
    // The peer is stopped whenever the test reads or changes fake.memory, and resumed before the
    // editor needs an answer. Keep this order, or the test may touch the memory while the peer is
    // serving it.
    peer.stop();
    EXPECT_EQ(fake.memory, expected);

    // Backups... lists the work memory kept before that save.
    peer.resume();
    trigger(editor, "mnuFileBackups");
    EXPECT_TRUE(showedMessageContaining(editor, "Kept work memories of Quillmoor, newest first:"));

    // Reload reads what the game holds now.
    peer.stop();
    // The window still shows 50 from the save, so a field that reads 60 can only have got it from
    // a fresh read.
    fake.memory[kLevelAddress] = 60;
    peer.resume();
    trigger(editor, "mnuFileReload");
    EXPECT_EQ(editor.field(QStringLiteral("txtLevel"), kShown)->text(), QStringLiteral("60"));

    // RetroArch gone: a clear message, and the window keeps what was typed.
    peer.stop();
    // The peer stays stopped from here on. The save fails, so the field keeps 70 while the fake's
    // memory still holds 60.
    editor.retype(editor.field(QStringLiteral("txtLevel"), kShown), QStringLiteral("70"));
    editor.save({Answer::Yes});
    EXPECT_TRUE(showedMessageContaining(editor, "network_cmd_enable")) << editor.scripted().shownMessages.back();
    EXPECT_TRUE(showedMessageContaining(editor, "the window keeps its values"));
    EXPECT_EQ(editor.field(QStringLiteral("txtLevel"), kShown)->text(), QStringLiteral("70"));
    EXPECT_EQ(fake.memory[kLevelAddress], 60);

    // The place typed is offered the next time.
    editor.scripted().typeTexts({QString()});
    trigger(editor, "mnuFileOpenRunningGame");
    ASSERT_EQ(editor.scripted().textQuestions.size(), 2u);
    // The place is remembered from the successful open, even though the game there has since
    // stopped answering.
    EXPECT_EQ(editor.scripted().textQuestions[1].suggested, place);
}

TEST(RunningGameWindow, AsksBeforeOverwritingWhatTheGameChanged)
{
    FakeRetroArch fake;
    fake.memory[kLevelAddress] = 12;
    LoopbackPeer peer(fake);
    MainWindowHarness editor;
    editor.scripted().typeTexts({QStringLiteral("127.0.0.1:%1").arg(peer.port())});
    trigger(editor, "mnuFileOpenRunningGame");
    editor.retype(editor.field(QStringLiteral("txtLevel"), kShown), QStringLiteral("50"));
    // The game levels up meanwhile.
    peer.stop();
    // The window read 12 when it opened the game, so 13 is a change it doesn't know of and the
    // save has to notice it.
    fake.memory[kLevelAddress] = 13;
    peer.resume();
    // Yes answers the save's own question and No the File Changed one. The level ends as 13 in the
    // game and 50 in the window, so neither value is lost.
    editor.save({Answer::Yes, Answer::No});
    peer.stop();
    const auto& asked = editor.scripted().shownMessages;
    EXPECT_TRUE(
        std::any_of(asked.begin(), asked.end(), [](const opensave::Message& m) { return m.title == "File Changed"; }));
    EXPECT_EQ(fake.memory[kLevelAddress], 13);  // the game's value stays
    EXPECT_EQ(editor.field(QStringLiteral("txtLevel"), kShown)->text(), QStringLiteral("50"));
}

TEST(RunningGameWindow, RefusesWhatIsNoRunningGame)
{
    struct Case {
        const char* name;
        QString typed;
        std::string says;
    };
    FakeRetroArch contentless;
    // This RetroArch answers but has nothing loaded, which has to be told apart from one that
    // doesn't answer at all.
    contentless.status = "GET_STATUS CONTENTLESS";
    LoopbackPeer peer(contentless);
    const Case cases[] = {
        {"no port", QStringLiteral("localhost"), "is not a host and port"},
        {"nothing loaded", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "no game loaded"},
    };
    for (const auto& c : cases) {
        // A new editor for each case, so that the message looked for can't come from the case
        // before.
        MainWindowHarness editor;
        const QString caption = editor.window().windowTitle();
        editor.scripted().typeTexts({c.typed});
        trigger(editor, "mnuFileOpenRunningGame");
        EXPECT_TRUE(showedMessageContaining(editor, c.says)) << c.name;
        // A refused place must leave the window as it was, with no game's name in the caption.
        EXPECT_EQ(editor.window().windowTitle(), caption) << c.name;
    }
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
