#include "fuzz/CliRun.h"

#include "cli/CommandLine.h"
#include "tests/reliability/Oracle.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace quillmoor::fuzzing {

namespace {

// A stream buffer that takes everything and keeps nothing.
class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The tool's writes keep backups in the data folder: a run of millions must
// never reach the user's. The test command sets one of its own; a fuzzing
// run gets a scratch folder beside the scratch save states.
void useScratchDataFolder()
{
    static const bool done = [] {
        if (std::getenv("XDG_DATA_HOME") == nullptr) {
            const std::string folder = "/dev/shm/quillmoor-fuzz-" + std::to_string(::getpid()) + "-data";
            ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        }
        return true;
    }();
    (void)done;
}

}  // namespace

ScratchSaveState::ScratchSaveState(std::uint32_t seed)
    : path_("/dev/shm/quillmoor-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + ".zst")
{
    useScratchDataFolder();
    original_ = reliability::PartyEditor::variedSaveState(seed);
    const testing::Bytes inventory = reliability::InventoryEditor::variedSaveState(seed);
    for (auto offset : reliability::ownedOffsets<reliability::InventoryEditor>()) original_[offset] = inventory[offset];
    owned_.assign(original_.size(), false);
    std::size_t fieldsEnd = 0;
    for (const auto& offsets : {reliability::ownedOffsets<reliability::PartyEditor>(),
                                reliability::ownedOffsets<reliability::InventoryEditor>()}) {
        for (auto offset : offsets) {
            owned_[offset] = true;
            fieldsEnd = std::max<std::size_t>(fieldsEnd, offset + 1u);
        }
    }
    // Every field, and not a byte more: each run reads the whole file back.
    original_.resize(fieldsEnd + 64);
    owned_.resize(original_.size());
    testing::writeFile(path_, original_);
}

ScratchSaveState::~ScratchSaveState()
{
    ::unlink(path_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all("/dev/shm/quillmoor-fuzz-" + std::to_string(::getpid()) + "-data", ignored);
}

testing::Bytes ScratchSaveState::current() const { return testing::readFile(path_); }

void ScratchSaveState::restore() { testing::writeFile(path_, original_); }

int runTool(const std::vector<std::string>& arguments, const std::string& input)
{
    static Discard discard;
    std::vector<std::string> words{"quillmoor-state"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::istringstream in(input);
    std::ostream nowhere(&discard);
    return cli::runCommandLine(static_cast<int>(words.size()), argv.data(), {in, nowhere, nowhere});
}

}  // namespace quillmoor::fuzzing
