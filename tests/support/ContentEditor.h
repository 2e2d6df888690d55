#pragma once

// A program's data model driven through File > Open and File > Save, with a
// recording window that answers the questions a test scripts.

#include "savestate/OpenSaveWorkflow.h"
#include "tests/support/RecordingWorkflowUi.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace quillmoor::testing {

template <typename Record, typename Content>
struct ContentEditor {
    explicit ContentEditor(savestate::ProgramIdentity program) : workflow{std::move(program), ui, content} {}

    Record record;
    RecordingWorkflowUi ui;
    Content content{record};
    savestate::OpenSaveWorkflow workflow;

    void open(const std::filesystem::path& path)
    {
        ASSERT_EQ(workflow.openSaveState(path).result, savestate::OpenResult::Loaded);
        ASSERT_TRUE(ui.questions.empty());
    }

    // Yes to the save question, then the given answers to error questions.
    savestate::SaveResult save(std::deque<bool> errorAnswers = {})
    {
        ui.clear();
        ui.answers = std::move(errorAnswers);
        ui.answers.push_front(true);
        return workflow.saveChanges().result;
    }
};

}  // namespace quillmoor::testing
