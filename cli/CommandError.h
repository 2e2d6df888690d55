#pragma once

#include "state/StateError.h"

#include <stdexcept>
#include <string>

namespace quillmoor::cli {

// The program's exit status tells a script what went wrong without reading
// the message: the command line, the save state, or a value asked for.
enum ExitCode : int {
    kSuccess = 0,
    kNothingFound = 1,  // items: no label holds the text
    kBadUsage = 2,      // the command line cannot be understood
    kBadFile = 3,       // a file is missing, unreadable, empty or not a save state
    kBadValue = 4,      // a field or value that the editors would not take; nothing written
    kWriteFailed = 5,   // the save state could not be written
    kImplausible = 6,   // check: the file's values lie far outside what the game writes
    kInternalError = 70,
    // The reader of the output went away (a closed pipe): nothing is said,
    // and main ends the process as that ends the standard tools, by SIGPIPE,
    // which a shell reports as 128 + 13.
    kOutputClosed = 141,
};

// Ends a command; main prints the message to stderr and exits with the code.
class CommandError : public std::runtime_error {
public:
    CommandError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

// The exit status for a failure of the state layer.
constexpr ExitCode exitCodeOf(state::Failure failure)
{
    switch (failure) {
    case state::Failure::BadRequest: return kBadUsage;
    case state::Failure::BadFile: return kBadFile;
    case state::Failure::BadValue: return kBadValue;
    case state::Failure::WriteFailed: return kWriteFailed;
    case state::Failure::Internal: return kInternalError;
    }
    return kInternalError;
}

}  // namespace quillmoor::cli
