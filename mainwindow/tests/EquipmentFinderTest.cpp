// An equipment list's finder offers the items of its place's kinds first.

#include "MainWindowHarness.h"
#include "catalogue/ItemCatalogue.h"
#include "tests/support/SaveStateFixture.h"
#include "toolkit/CatalogueListModel.h"
#include "toolkit/ItemList.h"

#include <QAbstractItemView>
#include <QTest>

namespace quillmoor::mainwindow {
namespace {

using testing::MainWindowHarness;

QString label(int code) { return QString::fromStdString(catalogue::itemLabel(code)); }

TEST(EquipmentFinder, TypingPartOfANameOffersThePlacesKindsFirstAndTheRestAfter)
{
    MainWindowHarness harness;
    const auto path = harness.write("game.zst", quillmoor::testing::realisticSaveState());
    harness.open(path);
    harness.showCharacter(4);

    struct Case {
        const char* list;
        // This is the expected first row and also the expected list index after Return, because a
        // list's index equals the item code.
        int first;  // the first Silver item of the place's kinds
        QStringList kinds;
    };
    const QStringList weapons{QStringLiteral("Sword"), QStringLiteral("Throwing Dagger")};
    for (const Case& c : {Case{"cmbWeapon_4", 0x13D, weapons}, Case{"cmbBody_4", 0x19F, {QStringLiteral("Body Armor")}},
                          Case{"cmbShield_4", 0x1D3, {QStringLiteral("Shield")}},
                          Case{"cmbHead_4", 0x1A7, {QStringLiteral("Head Armor")}},
                          Case{"cmbLegs_4", 0x1B6, {QStringLiteral("Leg Armor")}}}) {
        SCOPED_TRACE(c.list);
        auto* list = harness.control<toolkit::ItemList>(QString::fromLatin1(c.list));
        list->setFocus();
        // The four letters match ten items whichever list is used; only the order of the rows
        // depends on the place.
        QTest::keyClicks(list, QStringLiteral("silv"));
        ASSERT_TRUE(list->finderShown());
        QAbstractItemModel* found = list->finderView()->model();
        ASSERT_EQ(found->rowCount(), 10) << "every Silver item stays reachable";
        EXPECT_EQ(found->index(0, 0).data().toString(), label(c.first));
        // Then the rest, the other places' Silver items first among them, each
        // part in code order.
        int previous = -1;
        // Turns true at the first item outside the place's kinds and stays true, so an item of
        // those kinds further down fails the check on ofThePlace.
        bool inRest = false;
        for (int row = 0; row < found->rowCount(); ++row) {
            const int code = found->index(row, 0).data(toolkit::CatalogueListModel::kItemCodeRole).toInt();
            const bool ofThePlace = c.kinds.contains(QString::fromUtf8(
                catalogue::itemCategory(code).data(), static_cast<qsizetype>(catalogue::itemCategory(code).size())));
            if (!ofThePlace && !inRest) {
                inRest = true;
                // Code order starts again in the second part. For the body list the first part
                // begins at 0x19F while the rest holds 0x13D, so a previous code carried over
                // would fail a correct order.
                previous = -1;
            }
            EXPECT_EQ(ofThePlace, !inRest) << row;
            EXPECT_GT(code, previous) << row;
            previous = code;
        }
        QTest::keyClick(list->finderView(), Qt::Key_Return);
        EXPECT_EQ(list->currentIndex(), c.first);
        // The list must still hold every code after the choice: finding narrows only what the
        // finder shows, not the list itself.
        EXPECT_EQ(list->count(), catalogue::kItemCodeCount);
    }

    // Both accessory places offer the rings and bangles first.
    auto* accessory = harness.control<toolkit::ItemList>(QStringLiteral("cmbAccessory2_4"));
    accessory->setFocus();
    QTest::keyClicks(accessory, QStringLiteral("silver"));
    QAbstractItemModel* found = accessory->finderView()->model();
    EXPECT_EQ(found->index(0, 0).data().toString(), label(0x0A3));
    EXPECT_EQ(found->index(1, 0).data().toString(), label(0x0C0));
    // 0x0B6 is lower than the 0x0C0 above it, so this row begins the second part, where the order
    // starts again.
    EXPECT_EQ(found->index(2, 0).data().toString(), label(0x0B6));
    QTest::keyClick(accessory->finderView(), Qt::Key_Escape);

    // What was chosen is what a save writes: Silver Sword is 13D, bank flag set.
    harness.save({toolkit::Answer::Yes});
    const auto saved = quillmoor::testing::readFile(path);
    // The weapon chosen in the first pass of the loop must survive the later choices in other
    // lists. Its code is stored in two neighbouring bytes, low byte first: 0x13D is 0x100 + 0x3D,
    // so 0x3D comes first and 0x01 after it.
    const auto at = character::equipmentCodeByteOffset(character::EquipmentPlace::Weapon, 4);
    EXPECT_EQ(saved[at], 0x3D);
    EXPECT_EQ(saved[at + 1], 0x01);
}

}  // namespace
}  // namespace quillmoor::mainwindow
