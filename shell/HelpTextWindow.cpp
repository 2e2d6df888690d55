/*
 * Shows a help text in a read-only window of its own. showHelpTextWindow checks and reads the
 * whole file first and creates the window only once that has worked, so a false result leaves
 * nothing on screen.
 */
#include "shell/HelpTextWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmoor::shell {

// Qt::Window and the button flags give it an ordinary frame that can be minimised and maximised,
// although it has a parent.
HelpTextWindow::HelpTextWindow(const QString& fileName, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelpText"));
    setWindowTitle(fileName);
    setModal(false);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("txtHelpText"));
    text_->setAccessibleName(fileName);
    // The texts line up their tables with spaces.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines scroll sideways, since wrapping them would break the columns.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setPlainText(text);
    // Must come before the interaction flags, because setReadOnly sets flags of its own and would
    // overwrite them.
    text_->setReadOnly(true);
    // Read-only, yet the arrow keys, Page Up/Down and selecting still work.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setFocusPolicy(Qt::StrongFocus);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);

    // Sized from the font: at 8 pixels per M and 17 per line this gives 720 by 612. The button row
    // takes its share of that height.
    const QFontMetrics metrics(text_->font());
    resize(metrics.horizontalAdvance(QString(90, QLatin1Char('M'))), metrics.lineSpacing() * 36);
    text_->setFocus();
}

bool showHelpTextWindow(const QString& fullPath, QWidget* parent)
{
    if (!QFileInfo(fullPath).isFile()) return false;
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const QString text = QString::fromUtf8(file.readAll());
    // readAll returns whatever it got and cannot report a failure itself, so a partly read text is
    // caught here.
    if (file.error() != QFileDevice::NoError) return false;
    auto* window = new HelpTextWindow(QFileInfo(fullPath).fileName(), text, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace quillmoor::shell
