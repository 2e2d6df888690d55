// A build without the emulators' codecs (the WebAssembly build, which has no
// zlib to link): every file is read as a ZSNES save state, whose opening
// checks then decide.
#include "savestate/EmulatorContainer.h"

namespace quillmoor::savestate {

bool mayBeEmulatorContainer(std::span<const std::uint8_t>) { return false; }

ContainerOpening openEmulatorContainer(std::unique_ptr<StoredFile> file)
{
    return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
}

}  // namespace quillmoor::savestate
