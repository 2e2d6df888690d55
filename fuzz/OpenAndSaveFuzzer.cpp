// Any bytes as a save state: the opening checks and both loads must cope,
// and a save with no edit must leave every byte as it was.
#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "savestate/OpenSaveWorkflow.h"
#include "tests/support/SilentWorkflowUi.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& scratchPath()
{
    static const std::string path = "/dev/shm/quillmoor-fuzz-" + std::to_string(::getpid()) + ".zst";
    return path;
}

std::vector<char> contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Content, typename Record>
void openAndSaveUnchanged(const std::vector<char>& original)
{
    Record record;
    Content content(record);
    quillmoor::testing::SilentWorkflowUi ui;
    quillmoor::savestate::OpenSaveWorkflow workflow({"fuzz", {}}, ui, content);
    if (workflow.openSaveState(scratchPath()).result != quillmoor::savestate::OpenResult::Loaded) return;
    workflow.saveChanges();
    if (contents(scratchPath()) != original) {
        std::fprintf(stderr, "a save without edits changed the file\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Most interesting inputs pass the signature check; the fields lie far
    // beyond the input, so the rest of the file is the input repeated.
    std::vector<char> file(data, data + size);
    if (size > 0 && file.size() < 0x9100) {
        while (file.size() < 0x9100) file.insert(file.end(), data, data + size);
    }
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    openAndSaveUnchanged<quillmoor::character::PartyContent, quillmoor::character::PartyRecord>(file);
    openAndSaveUnchanged<quillmoor::items::InventoryContent, quillmoor::items::InventoryRecord>(file);
    std::remove(scratchPath().c_str());
    return 0;
}
