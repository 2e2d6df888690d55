#include "toolkit/WindowWorkflow.h"

#include <QAction>
#include <QFile>
#include <QWidget>

#include <utility>

namespace quillmoor::toolkit {

WindowWorkflow::WindowWorkflow(Toolkit& toolkit, QWidget& window, savestate::ProgramIdentity program,
                               savestate::SaveStateContent& content, View view)
    : toolkit_(toolkit), window_(window), view_(std::move(view)), workflow_(std::move(program), *this, content)
{
    // A window's save locks the file, keeps a backup and checks what it wrote.
    workflow_.setSafeSaving(true);
}

void WindowWorkflow::connectMenu(QAction& fileOpen, QAction& fileSave)
{
    QObject::connect(&fileOpen, &QAction::triggered, &window_, [this] { openCommand(); });
    QObject::connect(&fileSave, &QAction::triggered, &window_, [this] { saveCommand(); });
}

void WindowWorkflow::openCommand()
{
    const QString chosen = toolkit_.openDialog.chooseFile(
        &window_, {view_.openDialogTitle, QStringLiteral("ZSNES Save State Files (*.zs)"), QStringLiteral("*.zs*")});
    if (chosen.isEmpty()) return;
    workflow_.openSaveState(std::filesystem::path(QFile::encodeName(chosen).toStdString()));
}

void WindowWorkflow::saveCommand() { workflow_.saveChanges(); }

void WindowWorkflow::showMessage(const savestate::Message& message) { toolkit_.messages.show(&window_, message); }

bool WindowWorkflow::askYesNo(const savestate::Message& message)
{
    return toolkit_.messages.show(&window_, message) == Answer::Yes;
}

void WindowWorkflow::setBusy(bool busy) { toolkit_.pointer.setBusy(&window_, busy); }

void WindowWorkflow::enableEditing() { view_.enableEditing(); }

void WindowWorkflow::setCaption(const std::string& caption) { window_.setWindowTitle(QString::fromStdString(caption)); }

void WindowWorkflow::refreshView() { view_.refreshView(); }

}  // namespace quillmoor::toolkit
