// The failure sweep once more, through the two real windows: File > Open and
// File > Save from their menu actions, every question answered by the scripted
// toolkit. Besides the file, each swept step checks what only the window adds:
// the controls, the caption, whether File > Save is available, the pointer.

#include "items/window/ItemWindow.h"
#include "items/window/SlotPlacement.h"
#include "mainwindow/MainWindow.h"
#include "safekeeping/Journal.h"
#include "storage/FileIdentity.h"
#include "tests/reliability/Harness.h"
#include "tests/support/DataHome.h"
#include "tests/support/Waits.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace quillmoor::reliability {
namespace {

using toolkit::Answer;

// ---- what the windows show -------------------------------------------------

// A control that shows one owned field, read back in the oracle's form of the
// field's shown value.
struct Spot {
    std::string field;  // the oracle's label
    std::function<std::string(QWidget&)> read;
};

template <typename Control>
Control* control(QWidget& window, const QString& name)
{
    auto* found = window.findChild<Control*>(name);
    if (found == nullptr) ADD_FAILURE() << "no control " << name.toStdString();
    return found;
}

Spot text(std::string field, QString name)
{
    return {std::move(field), [name](QWidget& w) {
                auto* box = control<QLineEdit>(w, name);
                return box ? box->text().toStdString() : "<missing>";
            }};
}

Spot list(std::string field, QString name)
{
    return {std::move(field), [name](QWidget& w) {
                auto* list = control<QComboBox>(w, name);
                return list ? std::to_string(list->currentIndex()) : "<missing>";
            }};
}

Spot check(std::string field, QString name)
{
    return {std::move(field), [name](QWidget& w) {
                auto* box = control<QCheckBox>(w, name);
                return box ? std::string(box->isChecked() ? "1" : "0") : "<missing>";
            }};
}

Spot slot(int n)
{
    const Spot item = list("", QStringLiteral("cmbItems_%1").arg(n));
    const Spot quantity = text("", QStringLiteral("txtQuantity_%1").arg(items::kSlotCount + n));
    return {"slot " + std::to_string(n),
            [item, quantity](QWidget& w) { return item.read(w) + "/" + quantity.read(w); }};
}

struct MainEditor {
    using Editor = PartyEditor;
    using Window = mainwindow::MainWindow;
    static QString captionBeforeOpen() { return QStringLiteral("Main"); }
    // A character page's controls are made when it is first shown: show every
    // page once, as a player clicking through the tabs would, then the first.
    static void buildPages(Window& window)
    {
        auto* strip = control<QTabBar>(window, QStringLiteral("TabStrip1"));
        if (strip == nullptr) return;
        for (int tab = strip->count() - 1; tab >= 0; --tab) {
            strip->setCurrentIndex(tab);
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
        }
    }
    // First and last character, first and last technique, the party-wide values.
    static std::vector<Spot> spots()
    {
        return {text("character 0 HP", QStringLiteral("txtHP_0")),
                text("character 2 name", QStringLiteral("txtName_2")),
                text("character 6 Level", QStringLiteral("txtLevel_6")),
                list("character 3 status", QStringLiteral("cmbStatus_3")),
                list("character 7 equipment 0", QStringLiteral("cmbWeapon_7")),
                check("character 0 technique 1", QStringLiteral("chkTech_1")),
                check("character 7 technique 32", QStringLiteral("chkTech_732")),
                text("Fol", QStringLiteral("txtFol")),
                text("Encounters", QStringLiteral("txtEncounters"))};
    }
    // The whole model, where the window lets a test see it.
    static std::optional<std::vector<std::string>> model(const Window& window)
    {
        return shownValues<Editor>(window.party());
    }
};

struct ItemEditor {
    using Editor = InventoryEditor;
    using Window = items::ItemWindow;
    static QString captionBeforeOpen() { return Window::programName(); }
    // A page's controls are made when it is first shown: show the last page
    // too, so that the first and the last slots are both on the screen.
    static void buildPages(Window& window)
    {
        auto* strip = control<QTabBar>(window, QStringLiteral("TabStrip1"));
        if (strip == nullptr) return;
        strip->setCurrentIndex(items::kPageCount - 1);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(items::kPageCount - 1).center());
    }
    static std::vector<Spot> spots() { return {slot(1), slot(20), slot(501), slot(512)}; }
    static std::optional<std::vector<std::string>> model(const Window&) { return std::nullopt; }
};

// What the window shows for each field once the file's bytes went through the
// window's own rules.
template <typename Editor>
std::vector<std::string> windowValues(const Bytes& file)
{
    std::vector<std::string> values;
    for (const auto& field : Editor::fields()) {
        std::string value = field.decode(file);
        values.push_back(field.rule(value).value_or(value));
    }
    return values;
}

template <typename Editor>
std::size_t fieldIndex(const std::string& label)
{
    const auto& fields = Editor::fields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].label == label) return f;
    }
    throw std::logic_error("no field " + label);
}

// ---- driving a window ------------------------------------------------------

template <typename Kind>
class WindowSession {
public:
    using Window = typename Kind::Window;

    WindowSession() : window_(std::make_unique<Window>(scripted.toolkit()))
    {
        window_->show();
        EXPECT_TRUE(quillmoor::testing::waitUntilExposed(window_.get()));
        Kind::buildPages(*window_);
        // The varied states hold every odd value on purpose, far more than a
        // state of the game does; the question that asks about such a state
        // has tests of its own.
        window_->fileCommands().setAskAboutImplausibleValues(false);
    }

    Window& window() { return *window_; }
    opensave::OpenSaveWorkflow& workflow() { return window_->workflow(); }

    // File > Open with the file chosen in the dialog.
    void open(const std::filesystem::path& path, storage::FaultInjector* faults, const std::vector<Answer>& answers)
    {
        script(answers);
        scripted.chooseFiles({QString::fromStdString(path.string())});
        workflow().setFaultInjector(faults);
        window_->menus().fileOpen->trigger();
        workflow().setFaultInjector(nullptr);
    }

    // File > Save, Yes to the save question, then the given answers.
    void save(storage::FaultInjector* faults, std::vector<Answer> answers = {})
    {
        answers.insert(answers.begin(), Answer::Yes);
        script(answers);
        workflow().setFaultInjector(faults);
        window_->menus().fileSave->trigger();
        workflow().setFaultInjector(nullptr);
    }

    // Forgets what earlier commands showed.
    void clear()
    {
        scripted.shownMessages.clear();
        scripted.shownDetails.clear();
        scripted.pointerChanges.clear();
        scripted.unscriptedQuestions = 0;
    }

    int count(const opensave::Message& message) const
    {
        return static_cast<int>(std::count(scripted.shownMessages.begin(), scripted.shownMessages.end(), message));
    }
    bool endedWith(const opensave::Message& message) const
    {
        if (scripted.shownMessages.empty()) return false;
        const opensave::Message& last = scripted.shownMessages.back();
        // A window's save success names the backup it kept on a second line.
        return last == message || (last.title == message.title &&
                                   last.text.starts_with(message.text + "\nA copy of the file as it was is kept as "));
    }
    // The closing message of a run with skipped steps: never the success message.
    bool endedNamingFailures() const
    {
        return !scripted.shownMessages.empty() &&
               scripted.shownMessages.back().text.find(" finished, but ") != std::string::npos;
    }
    std::string caption() const { return window_->windowTitle().toStdString(); }

    // What holds after any command, whatever its outcome.
    void expectSettled()
    {
        EXPECT_FALSE(scripted.busy) << "the pointer stayed busy";
        if (!scripted.pointerChanges.empty()) {
            EXPECT_FALSE(scripted.pointerChanges.back());
        }
        EXPECT_EQ(scripted.unscriptedQuestions, 0) << "a question the rules do not ask";
        EXPECT_EQ(window_->menus().fileSave->isEnabled(), workflow().hasSaveTarget());
    }

    toolkit::ScriptedToolkit scripted;

private:
    void script(const std::vector<Answer>& answers)
    {
        for (Answer answer : answers) scripted.answer({answer});
    }

    std::unique_ptr<Window> window_;
};

// ---- which steps -----------------------------------------------------------

// The landmarks, then a seeded random sample of the rest up to `wanted`: the
// windows redraw before every question, too slow (under the sanitizers above
// all) to fail every step, and the core sweep already does that.
std::vector<int> sampledSteps(const std::vector<storage::FileStep>& steps, std::size_t wanted, std::uint32_t seed)
{
    std::set<int> chosen = landmarkSteps(steps, 6);
    std::mt19937 random(seed);
    while (chosen.size() < std::min(wanted, steps.size())) chosen.insert(static_cast<int>(random() % steps.size()));
    return {chosen.begin(), chosen.end()};
}

constexpr std::size_t kStepsPerSweep = 56;

// The first differing bytes of two files of the same length, for a failure.
std::string differences(const Bytes& expected, const Bytes& actual)
{
    const auto offsets = testing::differingOffsets(expected, actual);
    std::ostringstream out;
    out << ' ' << offsets.size() << " bytes differ" << std::hex;
    for (std::size_t i = 0; i < offsets.size() && i < 12; ++i) {
        out << "; 0x" << offsets[i] << " expected 0x" << int{expected[offsets[i]]} << ", found 0x"
            << int{actual[offsets[i]]};
    }
    return out.str();
}

std::string describe(const storage::FileStep& step)
{
    static const char* const kinds[] = {"open", "length", "read", "write", "flush", "read back"};
    return std::string(kinds[static_cast<int>(step.operation)]) + " at " + std::to_string(step.offset);
}

template <typename Kind>
class WindowFailureSweep : public ::testing::Test {
};

using Windows = ::testing::Types<MainEditor, ItemEditor>;
TYPED_TEST_SUITE(WindowFailureSweep, Windows);

// ---- a save cut short -------------------------------------------------------

TYPED_TEST(WindowFailureSweep, AnInterruptedSaveIsPutBackWhenTheFileIsOpened)
{
    using Kind = TypeParam;
    using Editor = typename Kind::Editor;
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    const Bytes original = Editor::variedSaveState(78);
    const auto path = folder.write("state.zs3", original);

    // What a save killed between its writes leaves: its journal, and the
    // fields it got to holding new bytes.
    safekeeping::Journal journal{path, *storage::identityOf(path), {}, {}};
    Bytes torn = original;
    for (std::size_t f = 0; f < 3; ++f) {
        for (const auto& range : Editor::fields()[f].ranges) {
            const auto from = original.begin() + range.offset;
            journal.fields.push_back({range.offset, Bytes(from, from + range.width), {}});
            for (int i = 0; i < range.width; ++i) torn[range.offset + static_cast<std::uint32_t>(i)] ^= 0xFF;
        }
    }
    testing::writeFile(path, torn);  // in place: the same file
    std::string error;
    ASSERT_TRUE(safekeeping::writeJournal(journal, safekeeping::diskStore(), error)) << error;

    WindowSession<Kind> session;
    session.open(path, nullptr, {});
    // The warning box, titled "Error", before the open's own message.
    EXPECT_EQ(session.count(opensave::messages::interruptedSaveUndone(path.string())), 1);
    EXPECT_TRUE(session.endedWith(opensave::messages::openSucceeded()));
    EXPECT_TRUE(testing::readFile(path) == original);
    EXPECT_FALSE(safekeeping::journalPending(path));
    session.expectSettled();
}

// ---- the save --------------------------------------------------------------

TYPED_TEST(WindowFailureSweep, SampledStepsOfASave)
{
    using Kind = TypeParam;
    using Editor = typename Kind::Editor;
    testing::TemporaryFolder folder;
    const Bytes original = Editor::variedSaveState(77);
    const auto path = folder.write("state.zs3", original);

    WindowSession<Kind> session;
    session.open(path, nullptr, {});
    ASSERT_TRUE(session.endedWith(opensave::messages::openSucceeded()));

    // What the save must write, from the oracle: the file as opened, with the
    // values the window's rules corrected.
    Bytes saved;
    {
        Session<Editor> core;
        ASSERT_EQ(core.open(path), opensave::OpenResult::Loaded);
        runWindowRulesAfterOpen<Editor>(core.record);
        saved = EditScript<Editor>(original, core.record).expectedFile();
    }
    // Every byte the save can write differs in the target, so that each single
    // write, made or skipped, shows in the file.
    Bytes target = original;
    for (std::size_t i = 28; i < target.size(); ++i) target[i] = static_cast<std::uint8_t>(~target[i]);
    Bytes fullySaved = target;
    for (std::uint32_t offset : ownedOffsets<Editor>()) fullySaved[offset] = saved[offset];

    // The target is written behind the window's back, so every save that
    // gets the file open first asks about the changed file: Yes.
    const auto steps = recordSteps([&](storage::FaultInjector* faults) {
        overwrite(path, target);
        session.save(faults, {Answer::Yes});
    });
    ASSERT_TRUE(readWhole(path) == fullySaved)
        << "the window's save is not the oracle's:" << differences(fullySaved, readWhole(path));
    ASSERT_EQ(steps.front().operation, storage::FileOperation::Open);
    // After that complete save nothing is unsaved: no failed save brings the mark back.
    const std::string caption = session.caption();

    const int count = static_cast<int>(steps.size());
    const auto swept = sampledSteps(steps, kStepsPerSweep, 2024);
    Bytes expected;
    Bytes actual;
    for (int n : swept) {
        const storage::FileStep& step = steps[static_cast<std::size_t>(n)];
        for (bool yes : {true, false}) {
            SCOPED_TRACE("save, step " + std::to_string(n) + " (" + describe(step) + "), " + (yes ? "Yes" : "No"));
            overwrite(path, target);
            session.clear();
            storage::FailNthOperation failure(n);

            // A failed open makes every write after it fail and ask as well.
            // A failed open makes every write fail and ask; nothing is then
            // flushed or read back.
            const int writes = static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const auto& s) {
                return s.operation == storage::FileOperation::Write;
            }));
            const int questions = yes && n == 0 ? 1 + writes : 1;
            std::vector<Answer> answers(static_cast<std::size_t>(questions), yes ? Answer::Yes : Answer::No);
            if (n != 0) answers.insert(answers.begin(), Answer::Yes);
            session.save(&failure, answers);
            EXPECT_EQ(session.scripted.unscriptedQuestions, 0);

            if (yes) {
                // Only the failed step's bytes keep their old values.
                expected = n == 0 ? target : fullySaved;
                for (int i = 0; i < step.width; ++i) expected[step.offset + i] = target[step.offset + i];
                EXPECT_EQ(session.count(Editor::identity().saveSucceeded), 0);
                EXPECT_TRUE(session.endedNamingFailures());
            } else {
                // No stops the save and puts back what it wrote before the
                // failed step: the file is as it was.
                expected = target;
                EXPECT_EQ(session.count(Editor::identity().saveSucceeded), 0);
                EXPECT_TRUE(session.endedWith(opensave::messages::saveErrorQuestion()));
            }
            EXPECT_EQ(session.count(opensave::messages::saveErrorQuestion()), questions);
            readInto(path, actual);
            ASSERT_TRUE(actual == expected) << differences(expected, actual);
            EXPECT_EQ(session.caption(), caption);
            EXPECT_EQ(session.workflow().saveTarget(), path);
            EXPECT_EQ(filesLeftOpen(path), std::vector<std::string>{}) << "the save left a file open";
            session.expectSettled();
        }
    }
    std::cout << Editor::kName << " window save: " << swept.size() << " of " << count << " steps swept\n";
}

// ---- the open --------------------------------------------------------------

TYPED_TEST(WindowFailureSweep, SampledStepsOfAnOpen)
{
    using Kind = TypeParam;
    using Editor = typename Kind::Editor;
    testing::TemporaryFolder folder;
    const Bytes earlierFile = Editor::variedSaveState(401);
    const auto earlierPath = folder.write("earlier.zs1", earlierFile);
    const Bytes file = Editor::variedSaveState(402);
    const auto path = folder.write("chosen.zs2", file);
    const auto& fields = Editor::fields();

    const auto blankShown = shownValues<Editor>(typename Editor::Record{});
    const auto earlierShown = windowValues<Editor>(earlierFile);
    const auto fileShown = windowValues<Editor>(file);
    const auto fileDecoded = decodedValues<Editor>(file);
    const auto spots = Kind::spots();
    std::vector<std::size_t> spotFields;
    for (const auto& spot : spots) spotFields.push_back(fieldIndex<Editor>(spot.field));

    const auto steps = recordSteps([&](storage::FaultInjector* faults) {
        WindowSession<Kind> session;
        session.open(path, faults, {});
        ASSERT_TRUE(session.endedWith(opensave::messages::openSucceeded()));
    });
    const int count = static_cast<int>(steps.size());
    // The step after which each field is shown in full.
    std::vector<int> lastRead(fields.size(), -1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (int n = 0; n < count; ++n) {
            const storage::FileStep& step = steps[static_cast<std::size_t>(n)];
            for (const auto& range : fields[f].ranges) {
                if (step.operation == storage::FileOperation::Read && overlaps(step, range))
                    lastRead[f] = std::max(lastRead[f], n);
            }
        }
        ASSERT_GE(lastRead[f], 0) << fields[f].label << " is never read";
    }
    const std::string program = Editor::identity().name;

    // Each step fails in a window that shows another file. Every 7th also fails
    // in one that has not opened anything yet, answered Yes and No by turns: a
    // new main window takes a quarter of a second to build. The checks must
    // leave either window as it was.
    WindowSession<Kind> shown;
    const auto swept = sampledSteps(steps, kStepsPerSweep, 2025);
    Bytes actual;
    for (std::size_t i = 0; i < swept.size(); ++i) {
        const int n = swept[i];
        const storage::FileStep& step = steps[static_cast<std::size_t>(n)];
        const bool checking = isOpeningCheck(step);
        for (bool fresh : {false, true}) {
            for (bool yes : {true, false}) {
                if (fresh && (i % 7 != 0 || yes != (i / 7 % 2 == 0))) continue;
                SCOPED_TRACE("open, step " + std::to_string(n) + " (" + describe(step) + "), " + (yes ? "Yes" : "No") +
                             (fresh ? ", fresh window" : ", after another open"));
                // The save at the end of a run writes the clamped values into it.
                overwrite(path, file);
                std::optional<WindowSession<Kind>> freshSession;
                if (fresh) freshSession.emplace();
                WindowSession<Kind>& session = fresh ? *freshSession : shown;
                if (!fresh) {
                    session.open(earlierPath, nullptr, {});
                    ASSERT_TRUE(session.endedWith(opensave::messages::openSucceeded()));
                }
                const auto& before = fresh ? blankShown : earlierShown;
                const std::string captionBefore = session.caption();
                const auto targetBefore = session.workflow().saveTarget();
                session.clear();
                storage::FailNthOperation failure(n);

                // A failed open of the file goes on to its length, which asks again.
                const int questions = yes && step.operation == storage::FileOperation::Open ? 2 : 1;
                session.open(path, &failure,
                             std::vector<Answer>(static_cast<std::size_t>(questions), yes ? Answer::Yes : Answer::No));

                EXPECT_EQ(filesLeftOpen(path), std::vector<std::string>{}) << "the open left a file open";
                EXPECT_EQ(session.count(opensave::messages::loadErrorQuestion()), questions);
                session.expectSettled();

                std::vector<std::string> expected = fileShown;
                // Fields that show the file's value, and fields whose value the
                // test cannot know: the one of a read that failed and was skipped.
                std::vector<bool> fromFile(fields.size(), true);
                std::vector<bool> known(fields.size(), true);
                const bool loadedAnyway = yes && step.operation == storage::FileOperation::Read && step.offset >= 21;
                if (checking && !loadedAnyway) {
                    // Stopped by the user or by the checks: the window, its
                    // caption and the save target stay as they were.
                    expected = before;
                    fromFile.assign(fields.size(), false);
                    EXPECT_EQ(session.workflow().saveTarget(), targetBefore);
                    EXPECT_EQ(session.caption(), captionBefore);
                    EXPECT_EQ(session.count(opensave::messages::openSucceeded()), 0);
                    if (!yes) {
                        EXPECT_TRUE(session.endedWith(opensave::messages::loadErrorQuestion()));
                    } else if (step.operation == storage::FileOperation::Read) {
                        EXPECT_TRUE(session.endedWith(opensave::messages::notASaveState(path.string())));
                    } else {
                        EXPECT_TRUE(session.endedWith(opensave::messages::emptyFile(path.string())));
                        EXPECT_TRUE(session.scripted.pointerChanges.empty()) << "busy before the length was known";
                    }
                } else if (yes) {
                    // Only the value of the failed read is not the file's.
                    EXPECT_EQ(session.workflow().saveTarget(), path);
                    EXPECT_EQ(session.count(opensave::messages::openSucceeded()), 0);
                    EXPECT_TRUE(session.endedNamingFailures());
                    // A rule may correct the value a skipped read left: then it is unsaved.
                    EXPECT_THAT(session.caption(),
                                ::testing::AnyOf(program + " - chosen.zs2", program + " - chosen.zs2*"));
                    if (checking) {
                        EXPECT_EQ(session.count(opensave::messages::otherVersion(path.string())), 1);
                    }
                    for (std::size_t f = 0; f < fields.size(); ++f) {
                        known[f] = fromFile[f] = !fields[f].owns(step.offset);
                    }
                } else {
                    // Exactly the reads before it reached the window, which has
                    // already made the file its save target; the caption stays.
                    EXPECT_EQ(session.workflow().saveTarget(), path);
                    EXPECT_TRUE(session.endedWith(opensave::messages::loadErrorQuestion()));
                    EXPECT_EQ(session.count(opensave::messages::openSucceeded()), 0);
                    // The name stays; the unsaved mark follows what the window now holds.
                    const auto unmarked = [](std::string caption) {
                        if (!caption.empty() && caption.back() == '*') caption.pop_back();
                        return caption;
                    };
                    EXPECT_EQ(unmarked(session.caption()), unmarked(captionBefore));
                    for (std::size_t f = 0; f < fields.size(); ++f) {
                        if (lastRead[f] >= n) {
                            expected[f] = before[f];
                            fromFile[f] = false;
                        }
                    }
                }

                // The controls show what the model holds, and that is what the
                // rules above leave.
                for (std::size_t s = 0; s < spots.size(); ++s) {
                    if (known[spotFields[s]]) {
                        EXPECT_EQ(spots[s].read(session.window()), expected[spotFields[s]]) << spots[s].field;
                    }
                }
                if (const auto model = Kind::model(session.window())) {
                    for (std::size_t f = 0; f < fields.size(); ++f) {
                        if (known[f]) {
                            EXPECT_EQ((*model)[f], expected[f]) << fields[f].label;
                        }
                    }
                }

                // A save from the window then writes the values the window's
                // rules corrected and leaves everything else, above all what the
                // open could not read, as it is.
                if (session.workflow().saveTarget() == path) {
                    Bytes afterSave = file;
                    for (std::size_t f = 0; f < fields.size(); ++f) {
                        if (fromFile[f] && fileShown[f] != fileDecoded[f]) fields[f].encode(afterSave, fileShown[f]);
                    }
                    session.clear();
                    session.save(nullptr);
                    EXPECT_TRUE(session.endedWith(Editor::identity().saveSucceeded));
                    readInto(path, actual);
                    ASSERT_TRUE(actual == afterSave) << "a save after the open wrote" << differences(afterSave, actual);
                }
            }
        }
    }
    std::cout << Editor::kName << " window open: " << swept.size() << " of " << count << " steps swept\n";
}

}  // namespace
}  // namespace quillmoor::reliability
