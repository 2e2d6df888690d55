#pragma once

// A program's data model driven through File > Open and File > Save, with a
// recording window that answers the questions a test scripts.

#include "opensave/OpenSaveWorkflow.h"
#include "tests/support/RecordingFrontEnd.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace quillmoor::testing {

template <typename Record, typename Content>
struct ContentEditor {
    explicit ContentEditor(opensave::ProgramIdentity program) : workflow{std::move(program), ui, content} {}

    Record record;
    RecordingFrontEnd ui;
    Content content{record};
    opensave::OpenSaveWorkflow workflow;

    void open(const std::filesystem::path& path)
    {
        ASSERT_EQ(workflow.openSaveState(path).result, opensave::OpenResult::Loaded);
        ASSERT_TRUE(ui.questions.empty());
    }

    // Yes to the save question, then the given answers to error questions.
    opensave::SaveResult save(std::deque<bool> errorAnswers = {})
    {
        ui.clear();
        ui.answers = std::move(errorAnswers);
        ui.answers.push_front(true);
        return workflow.saveChanges().result;
    }
};

}  // namespace quillmoor::testing
