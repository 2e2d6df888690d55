#pragma once

// A small libretro front end for the tests: it loads a core, gives it a test
// cartridge, optionally loads a save state into it, runs a few frames and
// hands back what the core then holds (its serialized state, work memory and
// cartridge save memory). Each run happens in a child process, so a core's
// globals start afresh and a core that crashes fails one test, not the run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::testing::libretro {

using Bytes = std::vector<std::uint8_t>;

// The coprocessor boards a test cartridge may declare in its header.
enum class Board { Plain, Sa1, SuperFx, Sdd1, Obc1 };

struct Cartridge {
    Board board = Board::Plain;
    // The cartridge's save memory in bytes: 0 or a power of two from 2 KiB.
    std::size_t saveRamSize = 0;
};

// A LoROM (or SA-1) image whose header declares `cartridge`; its code waits
// in a loop forever, so the work memory holds what the host puts there.
Bytes testRom(const Cartridge& cartridge);

struct RunRequest {
    std::string corePath;
    Cartridge cartridge;
    // Loaded after the first frames; the run fails when the core refuses it.
    std::optional<Bytes> state;
    // Written into the work memory (and the save memory) before the state is
    // taken, when no state is loaded: a pattern a test can find again.
    std::optional<Bytes> workRam;
    std::optional<Bytes> saveRam;
    int frames = 2;
};

struct RunResult {
    bool ok = false;
    std::string error;
    Bytes state;    // retro_serialize after the frames
    Bytes workRam;  // RETRO_MEMORY_SYSTEM_RAM, 128 KiB
    Bytes saveRam;  // RETRO_MEMORY_SAVE_RAM
};

RunResult run(const RunRequest& request);

// The Debian cores the tests drive, where installed.
struct Core {
    std::string name;  // "accuracy"
    std::string path;
};
std::vector<Core> installedCores();

}  // namespace quillmoor::testing::libretro
