/*
 * Checks the item search dialog in two settings: alone on a scripted toolkit, and opened from the
 * item window on the system toolkit. For the first, the fixture shows and activates a new dialog
 * for each test, searchFor types a name and presses Enter, and the outcome is read from the
 * controls and from the messages the toolkit recorded. In the second, a modal dialog holds up the
 * code that opened it, so the steps to take inside it are queued with whenModalAppears beforehand.
 */
#include "items/window/ItemSearchDialog.h"

#include "ItemWindowHarness.h"
#include "catalogue/ItemCatalogue.h"
#include "tests/support/Waits.h"
#include "toolkit/CatalogueListModel.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace quillmoor::items {
namespace {

class ItemSearchDialogTest : public ::testing::Test {
protected:
    // Key presses and focus checks need an active window, hence the two waits. They use EXPECT
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    ItemSearchDialogTest()
    {
        dialog.show();
        EXPECT_TRUE(quillmoor::testing::waitUntilExposed(&dialog));
        dialog.activateWindow();
        EXPECT_TRUE(quillmoor::testing::waitUntilActive(&dialog));
    }

    // Gives null when no child has both this name and this type, so callers that use the result at
    // once rely on the control being there.
    template <typename Widget>
    Widget* control(const char* name)
    {
        return dialog.findChild<Widget*>(QString::fromLatin1(name));
    }

    // setText replaces whatever an earlier search left in the box, so the search runs on just the
    // typed text.
    void searchFor(const QString& typed, QWidget* pressEnterOn = nullptr)
    {
        auto* name = control<QLineEdit>("txtItemName");
        name->setText(typed);
        QTest::keyClick(pressEnterOn ? pressEnterOn : name, Qt::Key_Return);
    }

    // Declared before the dialog, which takes its toolkit from it and must be destroyed first.
    toolkit::ScriptedToolkit scripted;
    ItemSearchDialog dialog{scripted.toolkit()};
};

TEST_F(ItemSearchDialogTest, OpensFreshWithItsInstructionsAndTheFocusInTheNameBox)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmItemSearch"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Item Search"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed size";
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(control<QLabel>("Label2")->text(),
              QStringLiteral(
                  "Insert the item name in the textbox and press enter. If you didn't find the item that you were "
                  "searching for, press enter again. Once you find the item that you are looking for, look at the "
                  "number(s)/letter(s). When you are going to edit the item, click on the box and press the first "
                  "number/letter that you seen when you searched. If you can't find it in the first section, press "
                  "the key again until the first section is done and search through the second section."));
    auto* list = control<QComboBox>("cmbItems");
    EXPECT_EQ(list->model(), &toolkit::CatalogueListModel::shared());
    // Index -1 means no entry is selected, so the list does not pass off its first item as a
    // search result.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("Item Name:"));
    EXPECT_EQ(control<QLabel>("Label1")->buddy(), control<QLineEdit>("txtItemName"));
    EXPECT_TRUE(control<QLineEdit>("txtItemName")->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("txtItemName"));
    EXPECT_EQ(control<QPushButton>("cmdSearch")->text(), QStringLiteral("Search"));
    EXPECT_TRUE(control<QPushButton>("cmdSearch")->isDefault());
}

TEST_F(ItemSearchDialogTest, EnterShowsTheFoundLabelInTheListOrWarns)
{
    auto* list = control<QComboBox>("cmbItems");
    const QString label = QString::fromStdString(catalogue::itemLabel(300));

    // Lower case typing must still find the label. The list's index is the item code, so finding
    // item 300 selects entry 300.
    searchFor(label.toLower());
    EXPECT_EQ(list->currentIndex(), 300);
    EXPECT_TRUE(scripted.shownMessages.empty());

    // The same text again searches on from entry 300 and finds no further match, which has a
    // message of its own, apart from the one for text that matches nothing.
    searchFor(label.toLower(), list);  // Enter on the list presses Search as well
    ASSERT_EQ(scripted.shownMessages.size(), 1u);
    EXPECT_EQ(scripted.shownMessages.back(), searchNoMoreMessage());

    searchFor(QStringLiteral("no label holds this ~~"));
    ASSERT_EQ(scripted.shownMessages.size(), 2u);
    EXPECT_EQ(scripted.shownMessages.back(), searchNotFoundMessage());
    EXPECT_EQ(list->currentIndex(), 300) << "a failed search leaves the last label shown";
}

TEST_F(ItemSearchDialogTest, TheLineUnderTheListSaysWhichCodeAndSectionWasFound)
{
    auto* where = control<QLabel>("lblFoundWhere");
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->text(), QString()) << "nothing found yet";
    searchFor(QStringLiteral("no label holds this ~~"));
    EXPECT_EQ(where->text(), QString()) << "a failed first search shows nothing";

    // The second section starts at code 256, so 308 lies in it and 42 in the first. With 308
    // searched first, the next search must also reach a code before the last one found.
    const std::pair<int, const char*> found[] = {{308, "Item code 308, in the second section"},
                                                 {42, "Item code 42, in the first section"}};
    for (const auto& [code, words] : found) {
        searchFor(QString::fromStdString(catalogue::itemLabel(code)));
        ASSERT_EQ(control<QComboBox>("cmbItems")->currentIndex(), code);
        EXPECT_EQ(where->text(), QString::fromLatin1(words));
        EXPECT_EQ(where->accessibleDescription(), QString::fromLatin1(words));
    }
    searchFor(QStringLiteral("no label holds this ~~"));
    EXPECT_EQ(where->text(), QStringLiteral("Item code 42, in the first section"))
        << "a failed search keeps the label shown, and its line with it";
    EXPECT_GT(where->geometry().top(), control<QComboBox>("cmbItems")->geometry().bottom());
    EXPECT_LT(where->geometry().bottom(), control<QLineEdit>("txtItemName")->geometry().top());
}

// A QDialog closes on Escape by default, so the key is tried on both the name box and the list.
TEST_F(ItemSearchDialogTest, EscDoesNotCloseItTheCloseBoxDoes)
{
    QTest::keyClick(control<QLineEdit>("txtItemName"), Qt::Key_Escape);
    QTest::keyClick(control<QComboBox>("cmbItems"), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

// Runs `step` on the next modal window other than `current`, once it is up.
void whenModalAppears(QWidget* current, std::function<void(QWidget*)> step)
{
    // Polling works while exec() blocks the caller, because the modal window's own event loop goes
    // on delivering timeouts.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, current, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == current) return;
        // Stopped before the step runs: a step may open another event loop, where a running timer
        // would find a modal window and start the step again.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start(10);
}

using SearchFromTheItemWindow = testing::ItemWindowTest;

// Through the real modal dialog and a real message box: F2 makes a new
// dialog each time, and a warning is a message box above it.
TEST_F(SearchFromTheItemWindow, F2ShowsANewModalSearchEachTime)
{
    // Replaces the fixture's window, which runs on the scripted toolkit and would record a warning
    // instead of showing a message box.
    window = std::make_unique<ItemWindow>(toolkit::systemToolkit());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(quillmoor::testing::waitUntilActive(window.get()));

    QString warningText;
    QString warningTitle;
    QMessageBox::Icon warningIcon = QMessageBox::NoIcon;
    bool firstWasModal = false;
    // Queued before F2 is pressed, since that key click does not return until the search dialog
    // has closed.
    whenModalAppears(nullptr, [&](QWidget* search) {
        firstWasModal = search->objectName() == QStringLiteral("frmItemSearch") && search->isModal();
        // The inner wait is also set up before Enter is pressed, and passing the search dialog as
        // `current` makes it hold out for the box above it.
        whenModalAppears(search, [&, search](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            if (message != nullptr) {
                warningText = message->text();
                warningTitle = message->windowTitle();
                warningIcon = message->icon();
                message->button(QMessageBox::Ok)->click();
            }
            // The close is left to a later turn of the event loop, so that the click on OK can end
            // the message box's loop first.
            QTimer::singleShot(0, search, &QWidget::close);
        });
        auto* name = search->findChild<QLineEdit*>(QStringLiteral("txtItemName"));
        name->setText(QStringLiteral("no label holds this ~~"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_F2);

    EXPECT_TRUE(firstWasModal);
    EXPECT_EQ(warningText, QStringLiteral("The specified word(s) to be searched could not be found."));
    EXPECT_EQ(warningTitle, QStringLiteral("Search Failed"));
    EXPECT_EQ(warningIcon, QMessageBox::Warning);

    // Starts non-empty so that the last check fails if the second dialog never appears.
    QString secondText = QStringLiteral("unset");
    whenModalAppears(nullptr, [&](QWidget* search) {
        secondText = search->findChild<QLineEdit*>(QStringLiteral("txtItemName"))->text();
        search->close();
    });
    window->menus().helpSearchForItem->trigger();
    EXPECT_TRUE(secondText.isEmpty()) << "the second search starts empty";
}

}  // namespace
}  // namespace quillmoor::items
