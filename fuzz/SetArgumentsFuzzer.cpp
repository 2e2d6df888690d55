// The set command's arguments, field names and values, and the characters
// or slots they are for, as the fuzzer makes them, against one fixed save
// state, through the whole command line, with or without a backup:
// - the tool never fails inside (exit 70) and answers only done (0), bad
//   usage (2) or bad value (4);
// - a refused command, or a dry run, leaves every byte of the file as it was;
// - a command that is done changes only bytes of the editors' fields and
//   never the file's length.
#include "fuzz/CliRun.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace quillmoor;
using fuzzing::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzing::ScratchSaveState state(7);
    fuzzing::FuzzInput in(data, size);

    // Whom the values are for, as the options say it: one number, or any
    // text as a selection ("all", "1-3,8").
    std::vector<std::string> arguments{"set", state.path()};
    const std::uint8_t choice = in.byte();
    const bool selectionText = (choice & 0x20) != 0;
    switch (choice % 4) {
    case 0:
        arguments.insert(arguments.end(),
                         {"--character", selectionText ? in.text(12) : std::to_string(1 + in.byte() % 8)});
        break;
    case 1: arguments.insert(arguments.end(), {"--index", std::to_string(in.byte() % 8)}); break;
    case 2: arguments.push_back("--party"); break;
    case 3:
        arguments.insert(arguments.end(), {"--slot", selectionText ? in.text(12) : std::to_string(1 + in.u16() % 512)});
        break;
    }
    const bool dryRun = (choice & 0x10) != 0;
    if (dryRun) arguments.push_back("--dry-run");
    if ((choice & 0x40) != 0) arguments.push_back("--no-backup");

    // FIELD=VALUE words: the rest of the input, one a line.
    const auto rest = in.rest();
    std::string word;
    for (std::size_t i = 0; i <= rest.size() && arguments.size() < 16; ++i) {
        if (i == rest.size() || rest[i] == '\n') {
            if (!word.empty()) arguments.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(rest[i]);
        }
    }

    const int status = fuzzing::runTool(state.store(), arguments);
    require(status == 0 || status == 2 || status == 4, "set ended with an exit status other than 0, 2 or 4");
    const testing::Bytes after = state.current();
    require(after.size() == state.original().size(), "set changed the file's length");
    if (status != 0 || dryRun) {
        require(after == state.original(), "a refused set or a dry run changed the file");
        return 0;
    }
    if (after == state.original()) return 0;
    for (std::size_t offset = 0; offset < after.size(); ++offset) {
        require(after[offset] == state.original()[offset] || state.owned(offset), "set changed a byte no field owns");
    }
    state.restore();
    return 0;
}
