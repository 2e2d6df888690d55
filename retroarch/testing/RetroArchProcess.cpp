/*
 * Runs the installed RetroArch without screen, sound or input, on a tiny ROM made here, so that
 * tests can talk to the real program. The constructor writes the ROM and configuration into the
 * given folder, starts the process with its command port on a free UDP port, and asks for its
 * status until the game plays. A constructed object is therefore ready for commands, and its
 * destructor ends the process.
 */
#include "retroarch/testing/RetroArchProcess.h"

#include "retroarch/RetroArchGame.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmoor::retroarch::testing {

namespace fs = std::filesystem;

// Gives the first folder's core that exists, or an empty path. The error_code form makes a missing
// folder a plain no instead of an exception.
fs::path snesCore()
{
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/libretro", "/usr/lib/aarch64-linux-gnu/libretro", "/usr/lib/libretro"}) {
        const fs::path core = fs::path(folder) / "bsnes_mercury_balanced_libretro.so";
        std::error_code error;
        if (fs::is_regular_file(core, error)) return core;
    }
    return {};
}

// The constructor takes the program and the core for granted, so a test asks this first.
bool canStartRetroArch()
{
    std::error_code error;
    return fs::is_regular_file("/usr/bin/retroarch", error) && !snesCore().empty();
}

// Binding to port 0 makes the system pick a port. The probe is closed again so that RetroArch can
// bind the number itself.
std::uint16_t freeUdpPort()
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(std::string("no free UDP port: ") + std::strerror(errno));
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

// Builds a 32 KiB image that the console sees from $8000 to $FFFF, so an offset here is the
// address less 0x8000: the header at $FFC0 lies at 0x7FC0.
std::vector<std::uint8_t> idleRom()
{
    std::vector<std::uint8_t> rom(0x8000, 0);
    // $8000: sei; clc; xce (native mode); loop: bra loop. $8010: rti.
    const std::uint8_t code[] = {0x78, 0x18, 0xFB, 0x80, 0xFE};
    std::copy(std::begin(code), std::end(code), rom.begin());
    rom[0x10] = 0x40;
    // The title fills 0x7FC0 to 0x7FD4 exactly; one character more would run into the map mode
    // byte at 0x7FD5.
    const std::string title = "QUILLMOOR IDLE       ";  // 21 characters
    std::copy(title.begin(), title.end(), rom.begin() + 0x7FC0);
    rom[0x7FD5] = 0x20;  // LoROM
    rom[0x7FD7] = 0x05;  // 32 KiB
    rom[0x7FD9] = 0x01;
    rom[0x7FDA] = 0x33;
    // Each interrupt vector, low byte first, points to $8010, where the rti returns at once. Reset
    // at 0x7FFC is left out, as it needs the start of the code.
    for (const std::size_t vector : {0x7FE4, 0x7FE6, 0x7FE8, 0x7FEA, 0x7FEE, 0x7FF4, 0x7FF8, 0x7FFA, 0x7FFE}) {
        rom[vector] = 0x10;
        rom[vector + 1] = 0x80;
    }
    rom[0x7FFC] = 0x00;  // reset at $8000
    rom[0x7FFD] = 0x80;
    // The checksum and its complement, over the image with FFFF 0000 there.
    rom[0x7FDC] = rom[0x7FDD] = 0xFF;
    // The placeholder bytes add up to 510, and so do the final ones, because a byte and its
    // complement make 255. Filling them in thus leaves the sum true. A sum of 0x1012 is stored as
    // 12 10, its complement 0xEFED before it as ED EF.
    unsigned sum = 0;
    for (const auto byte : rom) sum += byte;
    sum &= 0xFFFF;
    rom[0x7FDC] = static_cast<std::uint8_t>(~sum & 0xFF);
    rom[0x7FDD] = static_cast<std::uint8_t>((~sum >> 8) & 0xFF);
    rom[0x7FDE] = static_cast<std::uint8_t>(sum & 0xFF);
    rom[0x7FDF] = static_cast<std::uint8_t>(sum >> 8);
    return rom;
}

// Returns only when the game is playing; a failed start, or a process that ends early, throws.
RetroArchProcess::RetroArchProcess(const fs::path& folder, bool savesStates) : stateFolder_(folder / "states")
{
    // RetroArch ignores a folder setting whose folder does not exist.
    for (const char* part : {"config", "saves", "states", "system"}) fs::create_directories(folder / part);
    const fs::path rom = folder / "idle.sfc";
    {
        const auto bytes = idleRom();
        // The temporary stream is closed at the end of the statement, so the ROM is complete on
        // disk before RetroArch starts.
        std::ofstream(rom, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Chosen first because the configuration below has to name the port.
    endpoint_ = {"127.0.0.1", freeUdpPort()};
    const fs::path config = folder / "config" / "retroarch.cfg";
    std::ofstream(config) << "video_driver = \"null\"\naudio_driver = \"null\"\ninput_driver = \"null\"\n"
                             "joypad_driver = \"null\"\nmenu_driver = \"null\"\nmidi_driver = \"null\"\n"
                             "network_cmd_enable = \"true\"\nnetwork_cmd_port = \""
                          << endpoint_.port
                          << "\"\nconfig_save_on_exit = \"false\"\n"
                             "savefile_directory = \""
                          << (folder / "saves").string() << "\"\nsavestate_directory = \"" << stateFolder_.string()
                          << "\"\nsystem_directory = \"" << (folder / "system").string() << "\"\n";
    // With this information file RetroArch can name the system "super_nes"; without it the status
    // gives the core's own name. isSuperNintendo accepts both.
    if (savesStates) {
        const fs::path info = folder / "info";
        fs::create_directories(info);
        std::ofstream(info / "bsnes_mercury_balanced_libretro.info")
            << "display_name = \"Nintendo - SNES / SFC (bsnes-mercury Balanced)\"\n"
               "corename = \"bsnes-mercury Balanced\"\nsystemname = \"Super Nintendo Entertainment System\"\n"
               "systemid = \"super_nes\"\nsupported_extensions = \"sfc|smc\"\n"
               "savestate = \"true\"\nsavestate_features = \"deterministic\"\n";
        std::ofstream(config, std::ios::app)
            << "libretro_info_path = \"" << info.string() << "\"\nlibretro_directory = \""
            << snesCore().parent_path().string() << "\"\nsavestate_file_compression = \"false\"\n";
    }

    const std::string home = "HOME=" + folder.string();
    const std::string configHome = "XDG_CONFIG_HOME=" + (folder / "config").string();
    // This is the child's whole environment, nothing is inherited: home and configuration lie in
    // the test's folder, away from the user's own.
    std::vector<std::string> environment{home, configHome, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    // envp holds pointers into these strings, so environment must not change or go away before the
    // spawn.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{"/usr/bin/retroarch", "--config",  config.string(), "-L",
                                   snesCore().string(),  rom.string()};
    // Its log says why a state was not saved.
    if (savesStates) words.insert(words.begin() + 1, "--verbose");
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder / "retroarch.log").string();
    // The actions run in this order in the child: standard output is opened on the log first, then
    // standard error is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) throw std::runtime_error(std::string("retroarch did not start: ") + std::strerror(spawned));

    std::string error;
    channel_ = openUdpChannel(endpoint_, error);
    if (!channel_) throw std::runtime_error(error);
    // A short timeout, so that the loop below soon gets back to checking whether the process has
    // ended.
    client_ = std::make_unique<CommandClient>(*channel_, endpoint_, std::chrono::milliseconds(100));
    // Ready when the game plays: RetroArch takes its time to load the core.
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the process runs; its pid means that it has ended and been reaped.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("retroarch ended before it answered; see " + log);
        }
        // No reply yet is normal while RetroArch starts, so failures are dropped and the question
        // is asked again.
        try {
            if (client_->status().state == Status::State::Playing) break;
        } catch (const CommandFailure&) {
        }
    }
}

RetroArchProcess::~RetroArchProcess()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Up to 500 waits of 10 ms, about five seconds, to end by itself. After that it is killed, and
    // a blocking waitpid collects it so that no zombie stays.
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

// Goes straight through the channel and awaits no reply: returning means the command was sent, not
// that a state file is already in stateFolder_.
void RetroArchProcess::saveState()
{
    std::string error;
    if (!channel_->send("SAVE_STATE", error)) throw std::runtime_error("SAVE_STATE was not sent: " + error);
}

// In the form parsePlace reads, so a test can hand it on as a user would type it.
std::string RetroArchProcess::place() const { return placeName(endpoint_); }

}  // namespace quillmoor::retroarch::testing
