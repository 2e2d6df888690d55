/*
 * Passes the workflow's requests straight on to the main window, which is held by reference and so
 * must outlive this object; only the caption needs converting.
 */
#include "mainwindow/MainWindowUi.h"

#include "mainwindow/MainWindow.h"

namespace quillmoor::mainwindow {

MainWindowUi::MainWindowUi(toolkit::Toolkit& toolkit, MainWindow& window)
    : ToolkitWorkflowUi(toolkit, &window), mainWindow_(window)
{
}

void MainWindowUi::enableEditing() { mainWindow_.enableEditing(); }

void MainWindowUi::setCaption(const std::string& caption) { mainWindow_.setWindowTitle(QString::fromStdString(caption)); }

void MainWindowUi::refreshView() { mainWindow_.refreshView(); }

}  // namespace quillmoor::mainwindow
