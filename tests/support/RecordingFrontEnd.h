#pragma once

// A window for the open and save workflow that answers questions from a
// script and remembers everything it was asked to do.

#include "opensave/OpenSaveWorkflow.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quillmoor::testing {

class RecordingFrontEnd final : public opensave::FrontEnd {
public:
    // Answers to the coming Yes/No questions, in order (true for Yes). A
    // question with no answer left fails the test and is answered No.
    std::deque<bool> answers;

    std::vector<opensave::Message> messages;   // OK messages, in order
    std::vector<opensave::Message> questions;  // Yes/No questions, in order, without their details
    std::vector<std::string> details;          // each question's details: which value failed and why
    std::vector<bool> busyChanges;             // every setBusy, in order
    std::vector<std::string> captions;
    int enableCount = 0;
    bool busy = false;
    bool busyDuringLastMessage = false;

    void showMessage(const opensave::Message& message) override
    {
        messages.push_back(message);
        busyDuringLastMessage = busy;
    }

    bool askYesNo(const opensave::Message& message) override
    {
        // Kept apart so a test can check the question and what it names.
        details.push_back(message.informativeText);
        opensave::Message question = message;
        question.informativeText.clear();
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << message.text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void setBusy(bool value) override
    {
        busy = value;
        busyChanges.push_back(value);
    }

    void enableEditing() override { ++enableCount; }
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    void refreshView() override {}

    void clear()
    {
        messages.clear();
        questions.clear();
        details.clear();
        busyChanges.clear();
        captions.clear();
        enableCount = 0;
    }
};

}  // namespace quillmoor::testing
