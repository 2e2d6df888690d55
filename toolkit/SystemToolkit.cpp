#include "toolkit/SystemToolkit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace quillmoor::toolkit {

namespace {

QMessageBox::Icon qtIcon(savestate::MessageIcon icon)
{
    switch (icon) {
    case savestate::MessageIcon::Error: return QMessageBox::Critical;
    case savestate::MessageIcon::Warning: return QMessageBox::Warning;
    case savestate::MessageIcon::Information: return QMessageBox::Information;
    case savestate::MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Answer QtMessageBoxes::show(QWidget* parent, const savestate::Message& message)
{
    QMessageBox box(qtIcon(message.icon), QString::fromStdString(message.title), QString::fromStdString(message.text),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    if (!message.informativeText.empty()) box.setInformativeText(QString::fromStdString(message.informativeText));
    if (message.buttons == savestate::MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.defaultButton == savestate::DefaultButton::No ? QMessageBox::No
                                                                                   : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The busy pointer belongs to the window behind, not to the question.
    const bool overridden = QGuiApplication::overrideCursor() != nullptr;
    if (overridden) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (overridden) QGuiApplication::restoreOverrideCursor();
    if (message.buttons == savestate::MessageButtons::Ok) return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtOpenFileDialog::chooseFile(QWidget* parent, const OpenDialogRequest& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name may be typed that does not exist yet
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows the description as it stands while the pattern selects
    // the files; the details in the last parentheses stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(request.filterDescription + " (" + request.filterPattern + ")");
    if (!lastChosen_.isEmpty()) dialog.selectFile(lastChosen_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    lastChosen_ = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return lastChosen_;
}

void QtBusyPointer::setBusy(QWidget*, bool busy)
{
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtBeeper::beep() { QApplication::beep(); }

bool QtDesktopShell::openDocument(const QString& fullPath)
{
    const QFileInfo file(fullPath);
    if (!file.exists() || !file.isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtDesktopShell::openAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

bool QtDesktopShell::startProgram(const QString& fullPath)
{
    const QFileInfo file(fullPath);
    if (!file.isAbsolute() || !file.exists() || !file.isFile() || !file.isExecutable()) return false;
    return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
}

Toolkit& systemToolkit()
{
    static QtMessageBoxes messages;
    static QtOpenFileDialog openDialog;
    static QtBusyPointer pointer;
    static QtBeeper beeper;
    static QtDesktopShell desktop;
    static Toolkit toolkit{messages, openDialog, pointer, beeper, desktop};
    return toolkit;
}

}  // namespace quillmoor::toolkit
