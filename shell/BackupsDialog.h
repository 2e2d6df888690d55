#pragma once

#include "state/ShownValues.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowWorkflow.h"

class QDialog;
class QWidget;

namespace quillmoor::shell {

// File > Backups… of either editor: the open file's backups newest first
// (time, size, how many of the values that editor shows differ from the
// file as last opened or saved), the chosen one's values beside the file's,
// and Restore, which goes through the window's workflow. Opened window-modal
// without waiting; the dialog deletes itself when closed. Null when the open
// file cannot be read (a message says why).
QDialog* openBackupsDialog(QWidget& window, toolkit::Toolkit& toolkit, toolkit::WindowWorkflow& workflow,
                           state::ShownValues shown);

}  // namespace quillmoor::shell
