#pragma once

#include "storage/Container.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillmoor::storage {

// A save state of another emulator than ZSNES (Snes9x, RetroArch with its
// Snes9x or bsnes cores, bsnes, bsnes-mercury, Mesen2), compressed or not:
// decoded whole at the open; the fields are read and written in the work
// memory of that copy; the flush decodes the file as it is then, puts the
// written bytes into it, and writes the whole file anew in the same
// containers, every other byte and block as the file holds it at that
// moment. A file the codecs know but the editors do not edit is refused; one
// they do not know is read as a ZSNES save state.
ContainerOpening openEmulatorContainer(std::unique_ptr<StoredFile> file);

// How many bytes from a file's start tell whether it may be such a save
// state, and whether it may: when not, the file is read as a ZSNES one.
inline constexpr std::size_t kEmulatorPrefix = 16;
bool mayBeEmulatorContainer(std::span<const std::uint8_t> prefix);

}  // namespace quillmoor::storage
