// File > Backups…: the open file's backups listed newest first with how many
// of the main editor's values differ from the file, the chosen one's values
// beside the file's, and Restore putting one back and the window showing it.
#include "mainwindow/tests/MainWindowHarness.h"
#include "opensave/Messages.h"
#include "safekeeping/Backups.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace quillmoor::mainwindow::testing {
namespace {

using quillmoor::testing::readFile;
using toolkit::Answer;
using toolkit::SaveChoice;

constexpr int kShown = 4;  // the page shown at start

// A file saved three times from the window, each save one more value
// changed: HP, then Level, then Fol. Its three backups hold the file before
// each save, so the oldest differs from the window in three values, the
// newest in one.
class BackupsDialog : public ::testing::Test {
protected:
    // Each retype is saved before the next, so every backup is one value further from the start:
    // the first holds the original bytes, the second has the new HP, the third the new HP and
    // Level. HP's text is read before it is changed, because the tests compare against it after a
    // restore.
    void SetUp() override
    {
        original = quillmoor::testing::realisticSaveState();
        path = editor.write("game.zst", original);
        editor.open(path);
        originalHP = editor.field(QStringLiteral("txtHP"), kShown)->text();
        editor.retype(editor.field(QStringLiteral("txtHP"), kShown), QStringLiteral("10"));
        editor.save({Answer::Yes});
        editor.retype(editor.field(QStringLiteral("txtLevel"), kShown), QStringLiteral("9"));
        editor.save({Answer::Yes});
        editor.retype(editor.control<QLineEdit>(QStringLiteral("txtFol")), QStringLiteral("4321"));
        editor.save({Answer::Yes});
        // Stops here if a save made no backup, since the tests below rely on row 2 being the
        // oldest.
        ASSERT_EQ(safekeeping::listBackups(path).size(), 3u);
    }

    // The dialog is looked up once the action has been triggered, so the handler has to return
    // with the dialog still open. The result is null when none was opened; callers check it,
    // because a fatal assertion cannot stand in a function that returns a value.
    QDialog* openDialog()
    {
        editor.control<QAction>(QStringLiteral("mnuFileBackups"))->trigger();
        return editor.window().findChild<QDialog*>(QStringLiteral("dlgBackups"));
    }
    static QStringList column(QTableWidget* table, int c)
    {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row) cells << table->item(row, c)->text();
        return cells;
    }
    // Restore on the oldest backup, the restore question answered Yes.
    void restoreOldest()
    {
        // The list runs newest first, so with three backups row 2 is the oldest. The answer is
        // queued before the click, because the question is asked while the click is being handled.
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"));
        list->selectRow(2);
        editor.scripted().answer({Answer::Yes});
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
    }
    // Searches by the start of the text, because the saves in SetUp leave their own messages in
    // the same list. Returns the list's size when the question was never asked, which the callers
    // rule out before they use the index.
    std::size_t indexOfRestoreQuestion()
    {
        const auto& shown = editor.scripted().shownMessages;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].text.starts_with("Put the backup of ")) return i;
        }
        return shown.size();
    }

    MainWindowHarness editor;
    Bytes original;
    std::filesystem::path path;
    QString originalHP;
};

TEST_F(BackupsDialog, ListsTheThreeBackupsNewestFirstWithTheValuesThatDiffer)
{
    const auto backups = safekeeping::listBackups(path);
    QDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"));
    auto* comparison = dialog->findChild<QTableWidget*>(QStringLiteral("tblComparison"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(comparison, nullptr);
    EXPECT_FALSE(list->accessibleName().isEmpty());
    EXPECT_FALSE(comparison->accessibleName().isEmpty());

    // The times come from listBackups in its own order, so this comparison checks the order of the
    // rows as well as their text.
    QStringList times;
    for (const auto& backup : backups) times << QString::fromStdString(backup.time);
    EXPECT_EQ(column(list, 0), times);
    // All three backups have the size of the original, because a save changes values in place and
    // the file keeps its length.
    EXPECT_EQ(column(list, 1), QStringList(3, QStringLiteral("%1 bytes").arg(original.size())));
    // The newest backup lacks only the change of Fol, the middle one also that of Level, and the
    // oldest all three.
    EXPECT_EQ(column(list, 2), (QStringList{"1", "2", "3"}));

    // The newest is chosen at first: only Fol differs.
    EXPECT_EQ(column(comparison, 0), QStringList{QStringLiteral("Party, Fol")});
    // Column 1 is the value in the file as it stands, and column 2 the one in the chosen backup.
    EXPECT_EQ(column(comparison, 1), QStringList{QStringLiteral("4321")});

    list->selectRow(2);
    ASSERT_EQ(comparison->rowCount(), 3);
    // The text before the comma names the character, so the pattern leaves it open and fixes only
    // the ending. A row that is not found gives -1, which has to be ruled out before it serves as
    // a row number.
    const int hp = static_cast<int>(column(comparison, 0).indexOf(QRegularExpression(QStringLiteral(".*, HP"))));
    ASSERT_GE(hp, 0) << column(comparison, 0).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(comparison->item(hp, 1)->text(), QStringLiteral("10"));
    // Only the start is compared, so the cell may show more after the value.
    EXPECT_TRUE(comparison->item(hp, 2)->text().startsWith(originalHP))
        << comparison->item(hp, 2)->text().toStdString();
    EXPECT_TRUE(column(comparison, 0).contains(QStringLiteral("Party, Fol")));
    dialog->close();
}

TEST_F(BackupsDialog, IsUnavailableBeforeAFileIsOpen)
{
    // SetUp has already opened a file in the fixture's editor, so a second window is needed for
    // the state with no file.
    MainWindowHarness fresh;
    EXPECT_FALSE(fresh.control<QAction>(QStringLiteral("mnuFileBackups"))->isEnabled());
    EXPECT_TRUE(editor.control<QAction>(QStringLiteral("mnuFileBackups"))->isEnabled());
}

TEST_F(BackupsDialog, RestorePutsTheOldestBackBackAndTheWindowShowsIt)
{
    restoreOldest();
    // The oldest backup was taken before the first save, so a restore has to give back the very
    // bytes SetUp wrote.
    EXPECT_TRUE(readFile(path) == original) << describeDifferences(original, readFile(path));
    EXPECT_EQ(editor.field(QStringLiteral("txtHP"), kShown)->text(), originalHP);
    EXPECT_FALSE(editor.window().windowTitle().endsWith(QLatin1Char('*')));
    const std::size_t asked = indexOfRestoreQuestion();
    ASSERT_LT(asked, editor.scripted().shownMessages.size());
    // The time is read after the restore, when the list has grown by one. The new backup goes to
    // the front, so back() is still the one that was restored.
    EXPECT_EQ(editor.scripted().shownMessages[asked].text,
              "Put the backup of " + safekeeping::listBackups(path).back().time + " back into " + path.string() +
                  "? The file as it is now is kept as a backup first.");
    EXPECT_EQ(safekeeping::listBackups(path).size(), 4u) << "the file as it was is kept first";
    EXPECT_EQ(editor.scripted().shownMessages.back(), opensave::messages::openSucceeded()) << "read again";
}

TEST_F(BackupsDialog, NoToTheRestoreQuestionLeavesTheFile)
{
    // The file at this point holds HP 10, Level 9 and Fol 4321, so a restore done in spite of the
    // No would change both the bytes and the field.
    const Bytes saved = readFile(path);
    QDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"))->selectRow(2);
    editor.scripted().answer({Answer::No});
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
    EXPECT_TRUE(readFile(path) == saved);
    EXPECT_EQ(editor.field(QStringLiteral("txtHP"), kShown)->text(), QStringLiteral("10"));
}

TEST_F(BackupsDialog, WithUnsavedEditsTheirQuestionComesFirst)
{
    // Each pass ends with the original file restored, so the next starts from a known state and
    // makes its own unsaved edit.
    for (const SaveChoice choice : {SaveChoice::Discard, SaveChoice::Save}) {
        SCOPED_TRACE(choice == SaveChoice::Save ? "save" : "discard");
        editor.retype(editor.field(QStringLiteral("txtHP"), kShown), QStringLiteral("55"));
        // The records are emptied for each pass, since the checks below count questions and rely
        // on positions within this pass alone.
        editor.scripted().shownMessages.clear();
        editor.scripted().saveChangesQuestions.clear();
        editor.scripted().answerSaveChanges({choice});
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"));
        // The last row is used instead of row 2, because the restore in the first pass adds a
        // backup and the second pass lists more than three.
        list->selectRow(list->rowCount() - 1);
        // A save first asks its own question and reports; then the restore's question.
        if (choice == SaveChoice::Save)
            editor.scripted().answer({Answer::Yes, Answer::Yes});
        else
            editor.scripted().answer({Answer::Yes});
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);

        EXPECT_EQ(editor.scripted().saveChangesQuestions.size(), 1u);
        const std::size_t asked = indexOfRestoreQuestion();
        ASSERT_LT(asked, editor.scripted().shownMessages.size());
        if (choice == SaveChoice::Save) {
            // With the list cleared above, the save's question and its report take positions 0 and
            // 1, so the restore's question can come no earlier than 2.
            EXPECT_GE(asked, 2u) << "after the save's question and report";
        }
        // This holds for Save too: the 55 goes to the file first and is then replaced by the
        // oldest backup.
        EXPECT_TRUE(readFile(path) == original);
        EXPECT_EQ(editor.field(QStringLiteral("txtHP"), kShown)->text(), originalHP);
        EXPECT_FALSE(editor.window().windowTitle().endsWith(QLatin1Char('*')));
    }
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
