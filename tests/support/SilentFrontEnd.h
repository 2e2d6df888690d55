#pragma once

#include "opensave/OpenSaveWorkflow.h"

namespace quillmoor::testing {

// A window that shows nothing and answers every question Yes, so that an
// open or a save walks every step: for benchmarks and fuzzing.
class SilentFrontEnd final : public opensave::FrontEnd {
public:
    void showMessage(const opensave::Message&) override {}
    bool askYesNo(const opensave::Message&) override { return true; }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}
};

}  // namespace quillmoor::testing
