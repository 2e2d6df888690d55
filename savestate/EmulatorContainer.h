#pragma once

#include "savestate/Container.h"

#include <memory>

namespace quillmoor::savestate {

// A Snes9x or RetroArch save state (of the Snes9x core), compressed or not:
// decoded whole at the open; the fields are read and written in the work
// memory of that copy; the flush decodes the file as it is then, puts the
// written bytes into it, and writes the whole file anew in the same
// containers, every other byte and block as the file holds it at that
// moment. A file the codecs know but the editors do not edit is refused; one
// they do not know is read as a ZSNES save state.
ContainerOpening openEmulatorContainer(std::unique_ptr<StoredFile> file);

}  // namespace quillmoor::savestate
