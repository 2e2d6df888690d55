/*
 * Drives a main window by synthetic key and mouse events and turns numbers into save state bytes
 * and back. Actions that raise a dialog queue its scripted answer first, because the key event is
 * handled before the call returns. The free functions work on byte vectors alone, so a test can
 * prepare a file and compare the saved result without the window.
 */
#include "mainwindow/tests/MainWindowHarness.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <sstream>

namespace quillmoor::mainwindow::testing {

// scripted_ is declared before window_, so it exists when the window is built and outlives it on
// destruction.
MainWindowHarness::MainWindowHarness(toolkit::Toolkit* toolkit)
    : window_(std::make_unique<MainWindow>(toolkit != nullptr ? *toolkit : scripted_.toolkit()))
{
    window_->show();
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(quillmoor::testing::waitUntilActive(window_.get()));
}

MainWindowHarness::~MainWindowHarness() = default;

QLineEdit* MainWindowHarness::field(const QString& arrayName, int index)
{
    return control<QLineEdit>(arrayName + QLatin1Char('_') + QString::number(index));
}

void MainWindowHarness::open(const std::filesystem::path& path)
{
    scripted_.chooseFiles({QString::fromStdString(path.string())});
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
}

void MainWindowHarness::save(std::initializer_list<toolkit::Answer> answers)
{
    scripted_.answer(answers);
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
}

void MainWindowHarness::showCharacter(int characterIndex)
{
    auto* tabs = control<QTabBar>(QStringLiteral("TabStrip1"));
    // tabOfCharacter counts from 1 and QTabBar from 0: character 2 gives tab 7, clicked at index
    // 6.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabOfCharacter(characterIndex) - 1).center());
    EXPECT_EQ(visiblePage(), characterIndex);
}

void MainWindowHarness::retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    // The length is read once, before the first Backspace; End has put the cursor behind the last
    // character.
    for (qsizetype i = field->text().size(); i > 0; --i) QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Looks pages up without building them; gives -1 when no page is visible.
int MainWindowHarness::visiblePage()
{
    for (int c = 0; c < character::kCharacterCount; ++c) {
        auto* page = window_->findChild<QWidget*>(QStringLiteral("ptrGroup_%1").arg(c));
        if (page != nullptr && page->isVisible()) return c;
    }
    return -1;
}

void putNumber(Bytes& bytes, std::uint32_t offset, character::Encoding encoding, std::int64_t value)
{
    const int width = character::widthOf(encoding);
    const auto raw = static_cast<std::uint64_t>(value);
    // Lowest byte first: -5 as Signed16 becomes 0xFB 0xFF. Higher bits that don't fit the width
    // are dropped.
    for (int i = 0; i < width; ++i)
        bytes.at(offset + static_cast<std::uint32_t>(i)) = static_cast<std::uint8_t>(raw >> (8 * i));
}

std::int64_t numberAt(const Bytes& bytes, std::uint32_t offset, character::Encoding encoding)
{
    const int width = character::widthOf(encoding);
    std::uint64_t raw = 0;
    for (int i = 0; i < width; ++i) raw |= std::uint64_t{bytes.at(offset + static_cast<std::uint32_t>(i))} << (8 * i);
    // The casts restore the sign: 0xFFFB becomes -5 as Signed16. Other encodings stay
    // zero-extended.
    switch (encoding) {
    case character::Encoding::Signed16: return static_cast<std::int16_t>(raw);
    case character::Encoding::Signed32: return static_cast<std::int32_t>(raw);
    default: return static_cast<std::int64_t>(raw);
    }
}

std::string describeDifferences(const Bytes& expected, const Bytes& actual)
{
    if (expected.size() != actual.size()) return "the files differ in length";
    std::ostringstream out;
    out << std::hex;
    int shown = 0;
    for (std::uint32_t offset : quillmoor::testing::differingOffsets(expected, actual)) {
        // Twenty differences are written; a twenty-first only adds the dots.
        if (shown++ == 20) {
            out << " ...";
            break;
        }
        out << " 0x" << offset << ": expected 0x" << int{expected[offset]} << ", found 0x" << int{actual[offset]}
            << ';';
    }
    return shown == 0 ? "no difference" : out.str();
}

}  // namespace quillmoor::mainwindow::testing
