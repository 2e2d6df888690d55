#pragma once

#include "character/FieldRules.h"
#include "character/PartyRecord.h"

#include <QList>
#include <QWidget>

#include <array>

class QComboBox;
class QGridLayout;

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::mainwindow {

class RuledTextField;
class TalentsPanel;
class TechniquesPanel;
class TwipScale;

// The page of one character: its fields, lists and the two frames of boxes,
// a view of one character record. Every change of a control, the user's or a
// window rule's, goes into the record; showRecord puts the record into the
// controls, and the controls' rules run on what it sets.
class CharacterPage final : public QWidget {
    Q_OBJECT
public:
    CharacterPage(int characterIndex, character::CharacterRecord& record, toolkit::Beeper& beeper,
                  const TwipScale& scale, QWidget* parent = nullptr);

    void showRecord();
    // Every control of the page, labels and frames included, starts disabled.
    void enableEditing();

private:
    RuledTextField* addTextField(const QString& arrayName, const QString& caption,
                                 const character::TextFieldRule& rule, QGridLayout* grid, int row, int column);
    QComboBox* addList(const QString& arrayName, const QString& caption, QGridLayout* grid, int row, int column);
    void bindToRecord();
    void setPageTabOrder();

    int index_;
    character::CharacterRecord& record_;
    toolkit::Beeper& beeper_;
    RuledTextField* name_ = nullptr;
    std::array<RuledTextField*, character::kNumberFieldCount> numbers_{};
    QComboBox* status_ = nullptr;
    std::array<QComboBox*, character::kEquipmentPlaceCount> equipment_{};
    TechniquesPanel* techniques_ = nullptr;
    TalentsPanel* talents_ = nullptr;
    QList<QWidget*> editingControls_;
    QList<QWidget*> tabOrder_;
};

}  // namespace quillmoor::mainwindow
