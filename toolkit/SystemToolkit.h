#pragma once

#include "toolkit/Toolkit.h"

namespace quillmoor::toolkit {

class QtMessageBoxes final : public MessageBoxes {
public:
    Answer show(QWidget* parent, const opensave::Message& message) override;
    SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) override;
};

class QtOpenFileDialog final : public OpenFileDialog {
public:
    QString chooseFile(QWidget* parent, const OpenDialogRequest& request) override;

private:
    QString lastChosen_;  // the dialog starts where the last choice was
};

class QtBusyPointer final : public BusyPointer {
public:
    void setBusy(QWidget* window, bool busy) override;

private:
    bool busy_ = false;
};

class QtBeeper final : public Beeper {
public:
    void beep() override;
};

class QtTextQuestion final : public TextQuestion {
public:
    std::optional<QString> askText(QWidget* parent, const QString& name, const QString& title, const QString& label,
                                   const QString& suggested) override;
};

class QtDesktopShell final : public DesktopShell {
public:
    bool openDocument(const QString& fullPath) override;
    bool openAddress(const QString& address) override;
    bool startProgram(const QString& fullPath, const QStringList& arguments) override;
};

// QFileSystemWatcher on the file and its folder, the folder for a file
// renamed over the path (which ends the file's own watch).
class QtFileWatch final : public FileWatch {
public:
    void watch(QObject* owner, const QString& path, std::function<void()> changed) override;
};

}  // namespace quillmoor::toolkit
