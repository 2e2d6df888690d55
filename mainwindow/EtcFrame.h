#pragma once

#include "character/PartyRecord.h"
#include "state/EditHistory.h"

#include <QGroupBox>

namespace quillmoor::toolkit {
class TwipScale;
class Beeper;
}  // namespace quillmoor::toolkit

namespace quillmoor::mainwindow {

class RuledTextField;

// The frame "Etc." with the two party-wide values, Fol and Encounters: a view
// of the party record like the character pages.
class EtcFrame final : public QGroupBox {
    Q_OBJECT
public:
    EtcFrame(character::PartyRecord& party, state::EditHistory& history, toolkit::Beeper& beeper,
             const toolkit::TwipScale& scale, QWidget* parent = nullptr);

    void showRecord();
    void enableEditing();
    // Puts the two fields, in their order, right after this control in the
    // order Tab walks.
    void followInTabOrder(QWidget* previous);

private:
    character::PartyRecord& party_;
    state::EditHistory& history_;
    RuledTextField* fol_ = nullptr;
    RuledTextField* encounters_ = nullptr;
};

}  // namespace quillmoor::mainwindow
