#pragma once

#include "toolkit/Toolkit.h"
#include "toolkit/WindowWorkflow.h"

class QDialog;
class QWidget;

namespace quillmoor::character {
struct PartyRecord;
}
namespace quillmoor::items {
struct InventoryRecord;
}

namespace quillmoor::shell {

// File > Backups… of either editor: the open file's backups newest first
// (time, size, how many of the shown values differ from the window), the
// chosen one's values beside the window's, and Restore, which goes through
// the window's workflow. The main editor compares its party, the item editor
// its inventory, as the window holds them now. Opened window-modal without
// waiting; the dialog deletes itself when closed. Null when the open file
// cannot be read (a message says why).
QDialog* openBackupsDialog(QWidget& window, toolkit::Toolkit& toolkit, toolkit::WindowWorkflow& workflow,
                           const character::PartyRecord& party);
QDialog* openBackupsDialog(QWidget& window, toolkit::Toolkit& toolkit, toolkit::WindowWorkflow& workflow,
                           const items::InventoryRecord& inventory);

}  // namespace quillmoor::shell
