#pragma once

// The command-line tool run in-process, as a fuzz target drives it: a save
// state in a store in memory (no file, no flush to a disk, so a run takes
// microseconds), the tool's output swallowed, its input given.

#include "safekeeping/MemoryFileStore.h"
#include "tests/support/SaveStateFixture.h"

#include <string>
#include <vector>

namespace quillmoor::fuzzing {

// A varied save state (the party's and the inventory's fields both biased to
// the values that matter) in a store of its own, with its backups and journal.
class ScratchSaveState {
public:
    explicit ScratchSaveState(std::uint32_t seed);
    ScratchSaveState(const ScratchSaveState&) = delete;
    ScratchSaveState& operator=(const ScratchSaveState&) = delete;

    const std::string& path() const { return path_; }
    safekeeping::MemoryFileStore& store() { return store_; }
    const testing::Bytes& original() const { return original_; }
    testing::Bytes current() const;
    // Puts the original bytes back after a run that wrote.
    void restore();
    // Whether a byte belongs to a field of either editor.
    bool owned(std::size_t offset) const { return offset < owned_.size() && owned_[offset]; }

private:
    std::string path_;
    safekeeping::MemoryFileStore store_;
    testing::Bytes original_;
    std::vector<bool> owned_;
};

// runCommandLine with `arguments` (without the program name) on the save
// states of `files`, `input` as standard input and nothing printed; the exit
// status.
int runTool(storage::FileStore& files, const std::vector<std::string>& arguments, const std::string& input = {});

}  // namespace quillmoor::fuzzing
