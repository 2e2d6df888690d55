#pragma once

// One main window on the scripted toolkit, with save states in a folder of
// its own, driven through Qt Test's key and mouse events.

#include "character/CharacterLayout.h"
#include "mainwindow/MainWindow.h"
#include "tests/support/SaveStateFixture.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quillmoor::mainwindow::testing {

using quillmoor::testing::Bytes;

class MainWindowHarness {
public:
    // On the scripted toolkit, or on another one given.
    explicit MainWindowHarness(toolkit::Toolkit* toolkit = nullptr);
    ~MainWindowHarness();

    MainWindow& window() { return *window_; }
    toolkit::ScriptedToolkit& scripted() { return scripted_; }
    const quillmoor::testing::TemporaryFolder& folder() const { return folder_; }

    // The control of that object name; fails the test when there is none.
    // A page makes its controls when it is first shown: a control not made
    // yet makes the pages not shown so far, as their showing would.
    template <typename Control>
    Control* control(const QString& name)
    {
        auto* found = window_->findChild<Control*>(name);
        if (found == nullptr) {
            window_->buildEveryPage();
            found = window_->findChild<Control*>(name);
        }
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* field(const QString& arrayName, int index);

    std::filesystem::path write(const std::string& name, const Bytes& bytes) const
    {
        return folder_.write(name, bytes);
    }
    // File > Open by its shortcut, the dialog answering with the path.
    void open(const std::filesystem::path& path);
    // File > Save by its shortcut; the questions get the scripted answers.
    void save(std::initializer_list<toolkit::Answer> answers);

    // Clicks the tab that shows the page of this character index.
    void showCharacter(int characterIndex);
    // Empties a field by Backspace and types the text into it.
    void retype(QLineEdit* field, const QString& text);
    // The character index of the visible page.
    int visiblePage();

private:
    toolkit::ScriptedToolkit scripted_;
    quillmoor::testing::TemporaryFolder folder_;
    std::unique_ptr<MainWindow> window_;
};

// The tab number (1 to 8) whose page shows this character index.
constexpr int tabOfCharacter(int characterIndex) { return (characterIndex + 4) % character::kCharacterCount + 1; }

// Field values in the byte order of a save state.
void putNumber(Bytes& bytes, std::uint32_t offset, character::Encoding encoding, std::int64_t value);
std::int64_t numberAt(const Bytes& bytes, std::uint32_t offset, character::Encoding encoding);

// Offsets at which two files differ, written out for a failing comparison.
std::string describeDifferences(const Bytes& expected, const Bytes& actual);

}  // namespace quillmoor::mainwindow::testing
