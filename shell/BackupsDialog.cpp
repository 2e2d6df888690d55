/*
 * Builds a window-modal dialog that sets a file beside its backups and can put one of them back.
 * openBackupsDialog reads the file into a snapshot, has the backups compared with it once, up
 * front, and gives each result a row in the upper table. Choosing a row refills the lower table
 * from that stored result, and Restore hands the chosen backup's path to the window's workflow.
 * Table rows and results share one index, so both must stay in the same order. The dialog's
 * handlers hold the results jointly, because the function returns while the dialog is still open.
 */
#include "shell/BackupsDialog.h"

#include "state/BackupComparison.h"
#include "state/StateError.h"
#include "state/StateSnapshot.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace quillmoor::shell {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Both tables let the user choose one whole row at a time and edit nothing. A table starts with no
// rows, so the caller sets the row count before filling it. Sorting stays off, as is Qt's default,
// which keeps row numbers equal to the indexes of the data behind them.
QTableWidget* makeTable(QWidget* parent, const char* name, const QString& accessible, const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setTabKeyNavigation(false);  // Tab moves on to the next control
    return table;
}

// The row must exist already. The table owns the new items and deletes those they replace, so a
// row can be filled again.
void setRow(QTableWidget& table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// A failed comparison gives "unreadable" rather than a number, so it cannot be taken for a backup
// with no differences, which gives "0".
QString differingCount(const state::BackupComparison& compared)
{
    if (!compared.error.empty()) return QStringLiteral("unreadable");
    return QString::number(compared.values.size());
}

// The file as the window last read or wrote it.
std::optional<state::StateSnapshot> fileSnapshot(const std::filesystem::path& file, std::string& error)
{
    // Only a StateError becomes a text for the user; other exceptions pass through to the caller.
    // Warnings from the reading are collected and dropped.
    try {
        std::ostringstream warnings;
        return state::readSnapshot(file, warnings);
    } catch (const state::StateError& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

}  // namespace

QDialog* openBackupsDialog(QWidget& window, toolkit::Toolkit& toolkit, toolkit::WindowWorkflow& workflow,
                           state::ShownValues shown)
{
    const std::filesystem::path file = workflow.workflow().saveTarget();
    const QString fileText = workflow.currentFile();
    std::string error;
    const auto current = fileSnapshot(file, error);
    // Without a snapshot there is nothing to compare with, so the function ends here, before a
    // dialog exists.
    if (!current) {
        toolkit.messages.show(&window, opensave::Message{error, "Backups", opensave::MessageIcon::Error});
        return nullptr;
    }
    // Shared, because the handlers below use the results after this function has returned. Each
    // handler copies the pointer, and the results go when the last handler does.
    auto compared =
        std::make_shared<std::vector<state::BackupComparison>>(state::compareBackups(file, *current, shown));

    auto* dialog = new QDialog(&window);
    dialog->setObjectName(QStringLiteral("dlgBackups"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Backups of %1").arg(fileText));
    dialog->setAccessibleName(dialog->windowTitle());
    dialog->resize(720, 480);

    auto* layout = new QVBoxLayout(dialog);
    QString headingText =
        compared->empty() ? QStringLiteral("No backups of this file yet.") : QStringLiteral("&Backups, newest first:");
    // The values compared are the file's: the window's own edits are not in it yet.
    if (workflow.hasUnsavedEdits())
        headingText.prepend(QStringLiteral("The window's unsaved edits are not compared. "));
    auto* heading = new QLabel(headingText, dialog);
    heading->setObjectName(QStringLiteral("lblBackups"));
    layout->addWidget(heading);

    auto* splitter = new QSplitter(Qt::Vertical, dialog);
    auto* list = makeTable(splitter, "tblBackups", QStringLiteral("Backups"),
                           {QStringLiteral("Time"), QStringLiteral("Size"), QStringLiteral("Values that differ")});
    // The buddy makes the & in the heading work: Alt+B moves the focus to the list.
    heading->setBuddy(list);
    list->setRowCount(static_cast<int>(compared->size()));
    for (int row = 0; row < list->rowCount(); ++row) {
        const auto& entry = (*compared)[static_cast<std::size_t>(row)];
        setRow(*list, row,
               {fromStd(entry.backup.time), QStringLiteral("%1 bytes").arg(entry.backup.size), differingCount(entry)});
        list->item(row, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    list->resizeColumnsToContents();

    auto* comparison =
        makeTable(splitter, "tblComparison", QStringLiteral("Values that differ from the file"),
                  {QStringLiteral("Value"), QStringLiteral("In the file"), QStringLiteral("In the backup")});
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(dialog);
    auto* restore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
    restore->setObjectName(QStringLiteral("cmdRestore"));
    restore->setAccessibleName(QStringLiteral("Restore"));
    restore->setEnabled(false);
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // Brings the lower table and the Restore button into line with the chosen row. The old rows go
    // first, so with no row chosen (-1) the table is left empty and Restore disabled. The captures
    // are copies of pointers, which stay valid as long as the dialog that owns the widgets.
    auto showChosen = [=] {
        const int row = list->currentRow();
        comparison->setRowCount(0);
        restore->setEnabled(row >= 0);
        if (row < 0) return;
        const auto& entry = (*compared)[static_cast<std::size_t>(row)];
        // An unreadable backup has no values to list, so a single row carries the reason in its
        // last column. Restore stays enabled for it.
        if (!entry.error.empty()) {
            comparison->setRowCount(1);
            setRow(*comparison, 0, {QStringLiteral("The backup cannot be read"), QString(), fromStd(entry.error)});
            return;
        }
        comparison->setRowCount(static_cast<int>(entry.values.size()));
        for (int i = 0; i < comparison->rowCount(); ++i) {
            const auto& value = entry.values[static_cast<std::size_t>(i)];
            setRow(*comparison, i,
                   {fromStd(state::targetHeading(value.target) + ", " + value.field), fromStd(value.a.text),
                    fromStd(value.b.text)});
        }
        comparison->resizeColumnsToContents();
    };
    QObject::connect(list, &QTableWidget::itemSelectionChanged, dialog, showChosen);

    // The workflow is captured by reference and so must outlive the dialog. The path and time are
    // copied out before the dialog closes, so that the restore does not depend on the list or its
    // results.
    QObject::connect(restore, &QPushButton::clicked, dialog, [=, &workflow] {
        const int row = list->currentRow();
        if (row < 0) return;
        const auto& entry = (*compared)[static_cast<std::size_t>(row)];
        const std::filesystem::path backup = entry.backup.path;
        const QString time = fromStd(entry.backup.time);
        // The questions and the reload belong to the window, not this list.
        dialog->close();
        workflow.restoreCommand(backup, time);
    });

    // Done after the handlers are connected: the selection signal is what fills the lower table
    // and enables Restore for the newest backup.
    if (!compared->empty()) list->selectRow(0);
    // Modality takes effect when a window is shown, so it has to be set before show().
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    list->setFocus();
    return dialog;
}

}  // namespace quillmoor::shell
