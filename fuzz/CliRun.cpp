/*
 * Prepares a save state in memory whose party and inventory fields are both varied, and runs the
 * command-line tool in-process against a file store. The original bytes and the ownership mask
 * keep one length, so an offset means the same in both. Restoring rewrites the stored file from
 * those original bytes, which the tool's runs don't touch.
 */
#include "fuzz/CliRun.h"

#include "cli/CommandLine.h"
#include "tests/reliability/Oracle.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace quillmoor::fuzzing {

namespace {

// A stream buffer that takes everything and keeps nothing.
class Discard final : public std::streambuf {
protected:
    // Returning the character rather than eof reports success; eof would set the stream's badbit.
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

ScratchSaveState::ScratchSaveState(std::uint32_t seed) : path_("state-" + std::to_string(seed) + ".zst")
{
    original_ = reliability::PartyEditor::variedSaveState(seed);
    const testing::Bytes inventory = reliability::InventoryEditor::variedSaveState(seed);
    // Copies only the inventory's own offsets, leaving the party's variation elsewhere; an offset
    // owned by both takes the inventory's byte.
    for (auto offset : reliability::ownedOffsets<reliability::InventoryEditor>()) original_[offset] = inventory[offset];
    owned_.assign(original_.size(), false);
    std::size_t fieldsEnd = 0;
    for (const auto& offsets : {reliability::ownedOffsets<reliability::PartyEditor>(),
                                reliability::ownedOffsets<reliability::InventoryEditor>()}) {
        for (auto offset : offsets) {
            owned_[offset] = true;
            // One past the highest owned offset: a last field byte at 999 gives 1000.
            fieldsEnd = std::max<std::size_t>(fieldsEnd, offset + 1u);
        }
    }
    // Every field, and not a byte more: each run reads the whole file back.
    original_.resize(fieldsEnd + 64);
    owned_.resize(original_.size());
    store_.put(path_, original_);
}

testing::Bytes ScratchSaveState::current() const { return store_.bytes(path_); }

// In place, as the file keeps its identity between runs.
void ScratchSaveState::restore() { store_.put(path_, original_); }

int runTool(storage::FileStore& files, const std::vector<std::string>& arguments, const std::string& input)
{
    static Discard discard;
    std::vector<std::string> words{"quillmoor-state"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Taken only once words is complete, as growing it could move the strings and leave these
    // pointers dangling.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::istringstream in(input);
    std::ostream nowhere(&discard);
    return cli::runCommandLine(static_cast<int>(words.size()), argv.data(), {in, nowhere, nowhere, &files});
}

}  // namespace quillmoor::fuzzing
