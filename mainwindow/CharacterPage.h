#pragma once

#include "character/CharacterFields.h"
#include "character/FieldRules.h"
#include "character/PartyRecord.h"
#include "state/EditHistory.h"
#include "toolkit/TwipScale.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QWidget>

#include <array>

class QComboBox;
class QGridLayout;
class QLabel;

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::mainwindow {

class RuledTextField;
class TalentsPanel;
class TechniquesPanel;

// What the eight pages measure alike: the window's scale, and the size of an
// item list wide enough for the longest catalogue label, measured for the
// first list made and reused by every other.
struct PageMeasures {
    explicit PageMeasures(const toolkit::TwipScale& twips) : scale(twips) {}

    toolkit::TwipScale scale;
    QSize itemListSize;  // invalid until measured
};

// The page of one character: its fields, lists and the two frames of boxes,
// a view of one character record. Every change of a control, the user's or a
// window rule's, goes into the record; showRecord puts the record into the
// controls, and the controls' rules run on what it sets.
//
// The page starts as an empty container and makes its controls when build()
// is first called, before it is first shown: the record holds every value,
// so a page made late shows what it would have shown had it been made at once.
class CharacterPage final : public QWidget {
    Q_OBJECT
public:
    CharacterPage(int characterIndex, character::CharacterRecord& record, state::EditHistory& history,
                  toolkit::Beeper& beeper, PageMeasures& measures, QWidget* parent = nullptr);

    bool isBuilt() const { return built_; }
    // Makes the controls, once, showing the record and the editing state.
    void build();

    // Puts the record into the controls. Before the page is built, the clamps
    // that its fields would run on the new values run on the record instead,
    // with the same beep, so that what a save writes does not depend on which
    // pages have been looked at.
    void showRecord();
    // Every control of the page, labels and frames included, starts disabled.
    void enableEditing();
    // Gives each control whose value shows otherwise than the file stores it
    // a tooltip that says so, and clears the others. Runs after every open and
    // save; a player's change of a control clears its tooltip until the next.
    void updateStoredValueNotes();

    // The last control that Tab reaches on the page; nullptr until built.
    QWidget* lastTabStop() const { return tabOrder_.isEmpty() ? nullptr : tabOrder_.constLast(); }

private:
    RuledTextField* addTextField(const QString& arrayName, const QString& caption, const character::TextFieldRule& rule,
                                 QGridLayout* grid, int row, int column);
    void addLabelled(QWidget* control, const QString& arrayName, const QString& caption, QGridLayout* grid, int row,
                     int column);
    void bindToRecord();
    void setPageTabOrder();
    void clampRecord();
    QWidget* controlOf(const character::CharacterField& field) const;
    void setNote(QWidget* control, const QString& note);

    int index_;
    character::CharacterRecord& record_;
    state::EditHistory& history_;
    toolkit::Beeper& beeper_;
    PageMeasures& measures_;
    bool built_ = false;
    bool editingEnabled_ = false;
    RuledTextField* name_ = nullptr;
    std::array<RuledTextField*, character::kNumberFieldCount> numbers_{};
    QComboBox* status_ = nullptr;
    std::array<QComboBox*, character::kEquipmentPlaceCount> equipment_{};
    TechniquesPanel* techniques_ = nullptr;
    TalentsPanel* talents_ = nullptr;
    QList<QWidget*> editingControls_;
    QList<QWidget*> tabOrder_;
    QHash<QWidget*, QLabel*> labels_;
};

}  // namespace quillmoor::mainwindow
