// Any document imported into a fixed save state through the command line
// never ends the tool inside (exit 70); a document the tool refuses leaves
// every byte of the file as it was, and one it takes changes only bytes of
// the editors' fields. The save state, its backups and journal are in memory.
#include "fuzz/CliRun.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace quillmoor;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

void documentThroughTheTool(FuzzInput& in)
{
    static fuzzing::ScratchSaveState state(11);
    const bool dryRun = in.flag();
    const auto rest = in.rest();
    const std::string document(rest.begin(), rest.end());
    std::vector<std::string> arguments{"import", state.path(), "-"};
    if (dryRun) arguments.push_back("--dry-run");

    const int status = fuzzing::runTool(state.store(), arguments, document);
    require(status == 0 || status == 4, "import ended with an exit status other than 0 or 4");
    const Bytes after = state.current();
    require(after.size() == state.original().size(), "import changed the file's length");
    if (status != 0 || dryRun) {
        require(after == state.original(), "a refused import or a dry run changed the file");
        return;
    }
    if (after == state.original()) return;
    for (std::size_t offset = 0; offset < after.size(); ++offset) {
        require(after[offset] == state.original()[offset] || state.owned(offset),
                "import changed a byte no field owns");
    }
    state.restore();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    documentThroughTheTool(in);
    return 0;
}
