#pragma once

#include <stdexcept>
#include <string>

namespace quillmoor::state {

// What a failure was about, so that each front end can answer it its own way
// (the command line with its exit status) without reading the message.
enum class Failure {
    BadRequest,   // a selection or request that cannot be understood
    BadFile,      // a file is missing, unreadable, empty or not a save state
    BadValue,     // a field or value that the editors would not take; nothing written
    WriteFailed,  // the save state could not be written
    Internal,
};

// Ends what was asked for; the message says what went wrong and where.
class StateError : public std::runtime_error {
public:
    StateError(Failure failure, const std::string& message) : std::runtime_error(message), failure_(failure) {}
    Failure failure() const { return failure_; }

private:
    Failure failure_;
};

}  // namespace quillmoor::state
