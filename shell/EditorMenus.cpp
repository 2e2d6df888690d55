#include "shell/EditorMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace quillmoor::shell {

namespace {

// Text fields claim some standard keys (Ctrl+X, Ctrl+A, ...) before the
// window's shortcuts see them. The menus of these programs come first:
// whatever a menu entry's shortcut is acts as that entry, whatever has focus.
class MenuShortcutsFirst final : public QObject {
public:
    MenuShortcutsFirst(QMainWindow& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &window_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : window_.findChildren<QAction*>()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                // Leaving the event unaccepted lets the shortcut reach the menu.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QMainWindow& window_;
};

QAction* addEntry(QMenu* menu, const char* objectName, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QAction* addSeparator(QMenu* menu, const char* objectName)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(objectName));
    return separator;
}

}  // namespace

EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit&)
{
    const bool main = program == EditorProgram::Main;
    EditorMenus menus;
    QMenuBar* bar = window.menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    menus.fileOpen = addEntry(file, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    menus.fileSave = addEntry(file, "mnuFileSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    menus.fileSave->setEnabled(false);
    addSeparator(file, "mnuFileDash");
    menus.fileExit = addEntry(file, "mnuFileExit", QStringLiteral("E&xit"),
                              QKeySequence(Qt::CTRL | (main ? Qt::Key_X : Qt::Key_E)));

    QMenu* editors = bar->addMenu(QStringLiteral("&Editors"));
    editors->setObjectName(main ? QStringLiteral("mnuEditor") : QStringLiteral("mnuEditors"));
    menus.editorsOther = main ? addEntry(editors, "mnuEditorsItem", QStringLiteral("&Item"), QKeySequence(Qt::Key_F6))
                              : addEntry(editors, "mnuEditorsMain", QStringLiteral("&Main"), QKeySequence(Qt::Key_F5));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    menus.helpHelp = addEntry(help, "mnuHelpHelp", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1));
    if (!main) {
        menus.helpSearchForItem =
            addEntry(help, "mnuHelpSearchForItem", QStringLiteral("&Search for Item"), QKeySequence(Qt::Key_F2));
    }
    addSeparator(help, "mnuHelpDash");
    menus.helpAbout = addEntry(help, "mnuHelpAbout", QStringLiteral("&About"), QKeySequence(Qt::CTRL | Qt::Key_A));

    QObject::connect(menus.fileExit, &QAction::triggered, qApp, &QApplication::quit);
    qApp->installEventFilter(new MenuShortcutsFirst(window));
    return menus;
}

}  // namespace quillmoor::shell
