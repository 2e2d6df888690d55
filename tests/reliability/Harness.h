#pragma once

// A program's data model and workflow without its window, with a window
// double that answers the questions and records what the user would see.

#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/Backups.h"
#include "storage/FaultInjector.h"
#include "tests/reliability/Oracle.h"
#include "tests/support/OpenFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmoor::reliability {

class RecordingUi final : public opensave::FrontEnd {
public:
    bool answerSaveQuestion = true;
    bool answerErrorQuestions = true;

    std::vector<opensave::Message> shown;  // every message and question, in order
    int errorQuestions = 0;
    bool busy = false;
    bool everBusy = false;
    std::vector<std::string> captions;

    void showMessage(const opensave::Message& message) override { shown.push_back(message); }
    bool askYesNo(const opensave::Message& asked) override
    {
        // The details (which value failed and why) are checked elsewhere.
        opensave::Message message = asked;
        message.informativeText.clear();
        shown.push_back(message);
        if (message == opensave::messages::saveQuestion()) return answerSaveQuestion;
        ++errorQuestions;
        return answerErrorQuestions;
    }
    void setBusy(bool value) override
    {
        busy = value;
        everBusy = everBusy || value;
    }
    void enableEditing() override {}
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    void refreshView() override {}

    bool showed(const opensave::Message& message) const
    {
        return std::find(shown.begin(), shown.end(), message) != shown.end();
    }
    bool endedWith(const opensave::Message& message) const { return !shown.empty() && shown.back() == message; }
    // The closing message of a run with skipped steps: never the success message.
    bool endedNamingFailures() const
    {
        return !shown.empty() && shown.back().text.find(" finished, but ") != std::string::npos;
    }
    void clear()
    {
        shown.clear();
        errorQuestions = 0;
        everBusy = false;
        captions.clear();
    }
};

// Records every file operation of a run without failing any.
class StepRecorder final : public storage::FaultInjector {
public:
    bool shouldFail(const storage::FileStep& step) override
    {
        steps.push_back(step);
        return false;
    }
    std::vector<storage::FileStep> steps;
};

// Fails nothing: every step of a clean run, for the count and the offsets.
template <typename Run>
std::vector<storage::FileStep> recordSteps(Run run)
{
    storage::CountOperations counter;
    run(&counter);
    StepRecorder recorder;
    run(&recorder);
    EXPECT_EQ(static_cast<int>(recorder.steps.size()), counter.operationsSeen());
    return recorder.steps;
}

inline bool overlaps(const storage::FileStep& step, const ByteRange& range)
{
    const std::uint32_t end = step.offset + static_cast<std::uint32_t>(step.width);
    return step.offset < range.offset + static_cast<std::uint32_t>(range.width) && range.offset < end;
}

// An operation of the opening checks: the file's open, its length, or a read
// of the signature or the version.
inline bool isOpeningCheck(const storage::FileStep& step)
{
    return step.operation == storage::FileOperation::Open || step.operation == storage::FileOperation::Length ||
           (step.operation == storage::FileOperation::Read && step.offset < 26);
}

// The steps every sweep fails, however few it can afford: every opening
// check, the first and last `ends` steps, and the first and last step of
// each kind of operation.
inline std::set<int> landmarkSteps(const std::vector<storage::FileStep>& steps, int ends)
{
    std::set<int> chosen;
    const int count = static_cast<int>(steps.size());
    for (int n = 0; n < count; ++n) {
        if (n < ends || n >= count - ends || isOpeningCheck(steps[static_cast<std::size_t>(n)])) chosen.insert(n);
    }
    for (auto kind : {storage::FileOperation::Open, storage::FileOperation::Length, storage::FileOperation::Read,
                      storage::FileOperation::Write}) {
        for (int n = 0; n < count; ++n) {
            if (steps[static_cast<std::size_t>(n)].operation == kind) {
                chosen.insert(n);
                break;
            }
        }
        for (int n = count - 1; n >= 0; --n) {
            if (steps[static_cast<std::size_t>(n)].operation == kind) {
                chosen.insert(n);
                break;
            }
        }
    }
    return chosen;
}

// The whole file in one read, into a buffer kept between reads: the suite
// reads thousands of whole files, also under the sanitizers, where every new
// buffer of this size costs far more than the read.
inline void readInto(const std::filesystem::path& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes.resize(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readWhole(const std::filesystem::path& path)
{
    Bytes bytes;
    readInto(path, bytes);
    return bytes;
}

// Puts the bytes back into a file of the same length without truncating it,
// which is far cheaper than writing a new file for every run of a sweep.
inline void overwrite(const std::filesystem::path& path, const Bytes& bytes)
{
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot overwrite " + path.string());
}

// What an open or a save of `file` left open: the file or another in its
// folder (a save's new copy), and anything in the program's data folder (its
// backups, its journal).
inline std::vector<std::string> filesLeftOpen(const std::filesystem::path& file)
{
    return testing::descriptorsInto({file.parent_path(), safekeeping::backupFolder().parent_path()});
}

template <typename Editor>
struct Session {
    typename Editor::Record record;
    typename Editor::Content content{record};
    RecordingUi ui;
    opensave::OpenSaveWorkflow workflow{Editor::identity(), ui, content};

    opensave::OpenResult open(const std::filesystem::path& path, storage::FaultInjector* faults = nullptr)
    {
        workflow.setFaultInjector(faults);
        return workflow.openSaveState(path).result;
    }
    opensave::SaveResult save(storage::FaultInjector* faults = nullptr)
    {
        workflow.setFaultInjector(faults);
        return workflow.saveChanges().result;
    }
};

// The window's own rules on the values an open put into it (the clamps).
template <typename Editor>
void runWindowRulesAfterOpen(typename Editor::Record& record)
{
    for (const auto& field : Editor::fields()) {
        if (auto corrected = field.rule(field.shown(record))) field.set(record, *corrected);
    }
}

// Both the edits pushed into a model and, beside it, what the file must hold
// after a save of them.
template <typename Editor>
class EditScript {
public:
    // Starts from the file as the open read it and the window then showed it.
    EditScript(const Bytes& opened, const typename Editor::Record& record)
        : opened_(opened), shown_(shownValues<Editor>(record)), changed_(shown_.size(), false)
    {
        const auto decoded = decodedValues<Editor>(opened);
        for (std::size_t i = 0; i < shown_.size(); ++i) changed_[i] = shown_[i] != decoded[i];
    }

    // One change as the window makes it: the typed value, then the field's rule.
    void edit(typename Editor::Record& record, std::size_t fieldIndex, std::mt19937& random)
    {
        const auto& field = Editor::fields()[fieldIndex];
        set(record, fieldIndex, field.randomEdit(random, shown_[fieldIndex]));
        if (auto corrected = field.rule(shown_[fieldIndex])) set(record, fieldIndex, *corrected);
    }

    void set(typename Editor::Record& record, std::size_t fieldIndex, const std::string& value)
    {
        Editor::fields()[fieldIndex].set(record, value);
        if (value != shown_[fieldIndex]) changed_[fieldIndex] = true;
        shown_[fieldIndex] = value;
    }

    // The file after a save: unchanged fields keep their bytes, changed ones
    // hold their encoding; fields that cannot be written keep their bytes too.
    Bytes expectedFile(int* unwritable = nullptr) const
    {
        Bytes file = opened_;
        int failures = 0;
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            if (changed_[i] && !Editor::fields()[i].encode(file, shown_[i])) ++failures;
        }
        if (unwritable) *unwritable = failures;
        return file;
    }

    bool changed(std::size_t fieldIndex) const { return changed_[fieldIndex]; }

private:
    Bytes opened_;
    std::vector<std::string> shown_;
    std::vector<bool> changed_;
};

}  // namespace quillmoor::reliability
