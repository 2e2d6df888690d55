#pragma once

#include "retroarch/Channel.h"
#include "retroarch/CommandClient.h"

#include <sys/types.h>
#include <filesystem>
#include <memory>
#include <string>

namespace quillmoor::retroarch::testing {

// The SNES core the tests run, when it is installed (Debian's
// libretro-bsnes-mercury-balanced); empty otherwise.
std::filesystem::path snesCore();
// Whether RetroArch and the core are there to start.
bool canStartRetroArch();

// A UDP port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t freeUdpPort();

// A small LoROM image: it turns off interrupts and loops forever, never
// touching the work memory.
std::vector<std::uint8_t> idleRom();

// RetroArch started headless for one test: null video, audio and input
// drivers, its configuration and home in `folder`, network commands on a
// free port, the idle ROM loaded in the SNES core. Ready (the game playing)
// once constructed; ended by its process id when destroyed.
//
// RetroArch decides from the core's information file whether a core saves
// states, and Debian ships none: with `savesStates`, the harness writes one
// for the core into the private configuration (and lets RetroArch find the
// core in its folder, as it must to match the two), so that SAVE_STATE
// writes an uncompressed state into stateFolder().
class RetroArchProcess {
public:
    explicit RetroArchProcess(const std::filesystem::path& folder, bool savesStates = false);
    ~RetroArchProcess();
    RetroArchProcess(const RetroArchProcess&) = delete;
    RetroArchProcess& operator=(const RetroArchProcess&) = delete;

    const Endpoint& endpoint() const { return endpoint_; }
    std::string place() const;
    // A client of the test's own, to set and look at the work memory.
    CommandClient& client() { return *client_; }
    pid_t pid() const { return pid_; }
    std::filesystem::path stateFolder() const { return stateFolder_; }
    // Asks RetroArch to save the state of the game into its slot 0
    // (stateFolder() / "idle.state"); it has no reply, and the file appears
    // once RetroArch's task has written it.
    void saveState();

private:
    Endpoint endpoint_;
    std::filesystem::path stateFolder_;
    pid_t pid_ = -1;
    std::unique_ptr<Channel> channel_;
    std::unique_ptr<CommandClient> client_;
};

}  // namespace quillmoor::retroarch::testing
