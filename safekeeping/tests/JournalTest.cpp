// The rollback journal's record: what it keeps, that a record cut short is
// never taken for a whole one, and where it lives.

#include "opensave/Messages.h"
#include "safekeeping/Journal.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

namespace quillmoor::safekeeping {

using opensave::Message;
using opensave::MessageButtons;
using opensave::MessageIcon;
namespace messages = opensave::messages;

namespace {

Journal sample()
{
    return {"/saves/odd\nname \xE2\x9C\x93.zs1",
            {2049, 77, 272000},
            "/data/quillmoor/backups/odd name 2026-12-15 04-00-00.bak",
            {{0x0E86, {1, 2, 3, 4}, {5, 6, 7, 8}}, {0x8BF6, {0xFF}, {0x01}}, {0x8DF6, {0x00}, {0x00}}}};
}

TEST(Journal, KeepsEveryFieldAndPathAndNeverTakesAPartForTheWhole)
{
    const std::string text = encodeJournal(sample());
    EXPECT_EQ(decodeJournal(text), sample());
    // A journal cut short anywhere (a kill while it was written) is not one.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_EQ(decodeJournal(text.substr(0, length)), std::nullopt) << length;
    }
    // Without a backup the journal's own copy of the bytes is what goes back.
    Journal noBackup = sample();
    noBackup.backup.clear();
    EXPECT_EQ(decodeJournal(encodeJournal(noBackup)), noBackup);
    // A write of the whole file's bytes keeps the size it gives the file.
    Journal whole = sample();
    whole.wholeFileSize = 65536;
    EXPECT_EQ(decodeJournal(encodeJournal(whole)), whole);
    EXPECT_NE(encodeJournal(whole), text);
}

TEST(Journal, TheMessageOfAnInterruptedSave)
{
    const Message m = messages::interruptedSaveUndone("/s/game.zs1");
    EXPECT_EQ(m.text,
              "The last save of /s/game.zs1 was interrupted; the values it was writing were put back from "
              "the backup.");
    EXPECT_EQ(m.title, "Error");
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
}

TEST(Journal, LivesBesideTheBackupsOnePerFileWhateverPathNamesIt)
{
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    EXPECT_EQ(journalFolder(), folder.file("data") / "quillmoor" / "journal");
    const auto file = folder.write("game.zs1", testing::realisticSaveState(64));
    std::filesystem::create_symlink(file, folder.file("link.zs1"));
    EXPECT_EQ(journalPathOf(folder.file("link.zs1")), journalPathOf(file));
    EXPECT_NE(journalPathOf(folder.file("other.zs1")), journalPathOf(file));

    Journal journal = sample();
    journal.file = file;
    std::string error;
    ASSERT_TRUE(writeJournal(journal, safekeeping::diskStore(), error)) << error;
    EXPECT_TRUE(journalPending(folder.file("link.zs1")));
    EXPECT_EQ(decodeJournal(*readJournalText(file)), journal);
    EXPECT_TRUE(removeJournal(file));
    EXPECT_FALSE(journalPending(file));
}

}  // namespace
}  // namespace quillmoor::safekeeping
