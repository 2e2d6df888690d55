/*
 * Boots a small made-up cartridge in a libretro core and brings back the core's memory and
 * serialized state. The work happens in a forked child, so a core that crashes ends that process
 * and not the tests, and its globals start fresh on the next run. The child loads the core, puts
 * in a state or memory, runs the frames and sends what it found through a pipe; the parent reads
 * it in the same order, waits for the child and removes the temporary folder. Both ends of that
 * exchange must change together.
 */
#include "tests/libretro/LibretroHost.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace quillmoor::testing::libretro {

namespace {

// The parts of the libretro interface this host uses, as the cores export
// them (the numbers are the interface's own and never change).
constexpr unsigned kEnvironmentGetSystemDirectory = 9;
constexpr unsigned kEnvironmentSetPixelFormat = 10;
constexpr unsigned kEnvironmentGetSaveDirectory = 31;
constexpr unsigned kMemorySaveRam = 0;
constexpr unsigned kMemorySystemRam = 2;

// Handed to the core by pointer, so the order and types of the fields must stay those of the
// libretro interface.
struct GameInfo {
    const char* path;
    const void* data;
    std::size_t size;
    const char* meta;
};

using EnvironmentCallback = bool (*)(unsigned, void*);
using VideoCallback = void (*)(const void*, unsigned, unsigned, std::size_t);
using AudioSampleCallback = void (*)(std::int16_t, std::int16_t);
using AudioBatchCallback = std::size_t (*)(const std::int16_t*, std::size_t);
using InputPollCallback = void (*)();
using InputStateCallback = std::int16_t (*)(unsigned, unsigned, unsigned, unsigned);

// The core's functions as loadCore finds them. dlsym gives bare addresses, so nothing but these
// declarations fixes the signatures; they must match the interface.
struct CoreApi {
    void (*setEnvironment)(EnvironmentCallback);
    void (*setVideo)(VideoCallback);
    void (*setAudioSample)(AudioSampleCallback);
    void (*setAudioBatch)(AudioBatchCallback);
    void (*setInputPoll)(InputPollCallback);
    void (*setInputState)(InputStateCallback);
    void (*init)();
    bool (*loadGame)(const GameInfo*);
    void (*run)();
    std::size_t (*serializeSize)();
    bool (*serialize)(void*, std::size_t);
    bool (*unserialize)(const void*, std::size_t);
    void* (*memoryData)(unsigned);
    std::size_t (*memorySize)(unsigned);
};

// Set in the child before the core loads. The core is given a pointer into this string, so it must
// not change while the core runs.
std::string gDirectory;

// Answers the core's questions to its host; false tells it that a command is not supported. Both
// folders are the run's temporary one, so what a core leaves there goes when the run ends.
bool environment(unsigned command, void* data)
{
    switch (command) {
    case kEnvironmentGetSystemDirectory:
    case kEnvironmentGetSaveDirectory: *static_cast<const char**>(data) = gDirectory.c_str(); return true;
    // Agreed to without looking at the format, since video() drops the frames anyway.
    case kEnvironmentSetPixelFormat: return true;
    default: return false;
    }
}

void video(const void*, unsigned, unsigned, std::size_t) {}
void audioSample(std::int16_t, std::int16_t) {}
// Reports the whole batch as taken, though the sound is dropped.
std::size_t audioBatch(const std::int16_t*, std::size_t frames) { return frames; }
void inputPoll() {}
// Zero means that no button is pressed.
std::int16_t inputState(unsigned, unsigned, unsigned, unsigned) { return 0; }

// The type of the function pointer comes from the field passed in, so the cast fits the CoreApi
// declaration. False when the core has no such symbol.
template <class F>
bool bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Returns an empty string on success, else the reason. The library stays open, because the
// pointers in `api` lead into it; the child's exit lets it go.
std::string loadCore(const std::string& path, CoreApi& api)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, rather than in the middle of a
    // run.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string("dlopen: ") + dlerror();
    const bool bound =
        bind(library, "retro_set_environment", api.setEnvironment) &&
        bind(library, "retro_set_video_refresh", api.setVideo) &&
        bind(library, "retro_set_audio_sample", api.setAudioSample) &&
        bind(library, "retro_set_audio_sample_batch", api.setAudioBatch) &&
        bind(library, "retro_set_input_poll", api.setInputPoll) &&
        bind(library, "retro_set_input_state", api.setInputState) && bind(library, "retro_init", api.init) &&
        bind(library, "retro_load_game", api.loadGame) && bind(library, "retro_run", api.run) &&
        bind(library, "retro_serialize_size", api.serializeSize) && bind(library, "retro_serialize", api.serialize) &&
        bind(library, "retro_unserialize", api.unserialize) && bind(library, "retro_get_memory_data", api.memoryData) &&
        bind(library, "retro_get_memory_size", api.memorySize);
    return bound ? std::string() : "the core lacks a libretro function";
}

// Copies the memory out, so the result does not depend on the core's buffer. A core without this
// kind of memory gives an empty result.
Bytes memoryOf(const CoreApi& api, unsigned id)
{
    const auto* data = static_cast<const std::uint8_t*>(api.memoryData(id));
    const std::size_t size = api.memorySize(id);
    return data == nullptr ? Bytes() : Bytes(data, data + size);
}

// Copies no more than the core has room for. Shorter input leaves the rest as it was: 2048 bytes
// put into 8192 change the first 2048.
void putMemory(const CoreApi& api, unsigned id, const Bytes& bytes)
{
    auto* data = static_cast<std::uint8_t*>(api.memoryData(id));
    const std::size_t size = api.memorySize(id);
    if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), std::min(size, bytes.size()));
}

// Runs in the child: everything it finds goes into `result`.
void runInChild(const RunRequest& request, RunResult& result)
{
    CoreApi api{};
    if (auto failed = loadCore(request.corePath, api); !failed.empty()) {
        result.error = failed;
        return;
    }
    // The environment callback has to be in place before init, as cores may ask for their folders
    // from there on.
    api.setEnvironment(environment);
    api.setVideo(video);
    api.setAudioSample(audioSample);
    api.setAudioBatch(audioBatch);
    api.setInputPoll(inputPoll);
    api.setInputState(inputState);
    api.init();

    // The image goes in from memory; nothing is written at romPath, which only gives the core a
    // name. Both outlive the loadGame call that points at them.
    const Bytes rom = testRom(request.cartridge);
    const std::string romPath = gDirectory + "/game.sfc";
    const GameInfo game{romPath.c_str(), rom.data(), rom.size(), nullptr};
    if (!api.loadGame(&game)) {
        result.error = "the core did not load the cartridge";
        return;
    }
    // One frame runs before anything is put in, even when the request asks for 0 frames.
    api.run();
    // A state wins over loose memory: when it is given, workRam and saveRam of the request are not
    // used.
    if (request.state) {
        if (!api.unserialize(request.state->data(), request.state->size())) {
            result.error = "the core refused the save state";
            return;
        }
    } else {
        if (request.workRam) putMemory(api, kMemorySystemRam, *request.workRam);
        if (request.saveRam) putMemory(api, kMemorySaveRam, *request.saveRam);
    }
    // The game's loop never touches the work memory, so frames leave it as set.
    for (int i = 0; i < request.frames; ++i) api.run();
    // Read after the last frame. If serialize then fails, these copies are still sent, but with ok
    // left unset.
    result.workRam = memoryOf(api, kMemorySystemRam);
    result.saveRam = memoryOf(api, kMemorySaveRam);
    result.state.resize(api.serializeSize());
    if (!api.serialize(result.state.data(), result.state.size())) {
        result.error = "the core did not serialize its state";
        return;
    }
    result.ok = true;
}

// A pipe may take only part of the bytes, so the loop goes on from where the last write stopped.
bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A count of 0 is the end of the pipe: the child closed it or died before sending everything, and
// the caller learns of it as false.
bool readAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends the length first, as eight bytes, so the other end knows where this block stops and the
// next begins. An empty block is just its length.
void sendBytes(int fd, const Bytes& bytes)
{
    const std::uint64_t size = bytes.size();
    writeAll(fd, &size, sizeof size);
    writeAll(fd, bytes.data(), bytes.size());
}

bool receiveBytes(int fd, Bytes& bytes)
{
    std::uint64_t size = 0;
    // The length is checked against 64 MiB before anything is allocated for it.
    if (!readAll(fd, &size, sizeof size) || size > (std::uint64_t{64} << 20)) return false;
    bytes.resize(size);
    return readAll(fd, bytes.data(), bytes.size());
}

}  // namespace

// Builds a 128 KiB image filled with 0xFF, with its header at 0x7FC0 and a program that only
// loops. The board decides the map and type bytes by which a core picks the hardware to emulate.
// The checksum comes last, because it covers everything written before it.
Bytes testRom(const Cartridge& cartridge)
{
    Bytes rom(0x20000, 0xFF);
    constexpr std::size_t header = 0x7FC0;
    const char title[] = "QUILLMOOR TEST CART  ";
    // The title field is 21 bytes wide and has no terminator, so the array's closing zero is left
    // out.
    std::memcpy(&rom[header], title, 21);
    int ramCode = 0;  // 1 KiB << code; the header's 0 means none
    // 8192 bytes halve three times to reach 1024, which gives code 3.
    for (std::size_t size = cartridge.saveRamSize; size > 1024; size >>= 1) ++ramCode;
    const bool hasRam = cartridge.saveRamSize > 0;
    std::uint8_t map = 0x20;
    std::uint8_t type = hasRam ? 0x02 : 0x00;
    // Plain, Sa1 and SuperFx have one type with save RAM and one without; Sdd1 and Obc1 use a
    // single type either way.
    switch (cartridge.board) {
    case Board::Plain: break;
    case Board::Sa1:
        map = 0x23;
        type = hasRam ? 0x35 : 0x34;
        break;
    case Board::SuperFx:
        type = hasRam ? 0x15 : 0x13;
        rom[header - 3] = static_cast<std::uint8_t>(ramCode);  // its RAM size lives in the expansion header
        break;
    case Board::Sdd1:
        map = 0x32;
        type = 0x43;
        break;
    case Board::Obc1:
        map = 0x30;
        type = 0x25;
        break;
    }
    rom[header + 0x15] = map;
    rom[header + 0x16] = type;
    rom[header + 0x17] = 0x07;  // 128 KiB
    rom[header + 0x18] = static_cast<std::uint8_t>(ramCode);
    rom[header + 0x19] = 0x01;  // North America
    rom[header + 0x1A] = 0x33;
    rom[header + 0x1B] = 0x00;
    // The reset and interrupt vectors point at the code at 0x8000.
    for (std::size_t vector = 0x7FE4; vector < 0x8000; vector += 2) {
        // Low byte first, so 00 80 reads as 0x8000. The loop fills the vectors from 0x7FE4 to
        // 0x7FFE.
        rom[vector] = 0x00;
        rom[vector + 1] = 0x80;
    }
    // sei; clc; xce; loop: bra loop
    const std::uint8_t code[] = {0x78, 0x18, 0xFB, 0x80, 0xFE};
    // The image's first byte appears at 0x8000 in this mapping. The final 0xFE is a branch of -2,
    // back onto the branch itself.
    std::memcpy(&rom[0], code, sizeof code);
    // The checksum and its complement, as a real cartridge carries them.
    rom[header + 0x1C] = 0xFF;
    rom[header + 0x1D] = 0xFF;
    rom[header + 0x1E] = 0x00;
    rom[header + 0x1F] = 0x00;
    // The four checksum bytes count as FF FF 00 00 here, 0x1FE together. A byte and its complement
    // always add up to 0xFF, and two such pairs make 0x1FE again, so filling in the real values
    // leaves the sum true.
    std::uint16_t sum = 0;
    for (auto byte : rom) sum = static_cast<std::uint16_t>(sum + byte);
    // Low byte first, complement before sum: a sum of 0x1234 is stored as CB ED 34 12.
    rom[header + 0x1C] = static_cast<std::uint8_t>(~sum);
    rom[header + 0x1D] = static_cast<std::uint8_t>(~sum >> 8);
    rom[header + 0x1E] = static_cast<std::uint8_t>(sum);
    rom[header + 0x1F] = static_cast<std::uint8_t>(sum >> 8);
    return rom;
}

RunResult run(const RunRequest& request)
{
    RunResult result;
    // mkdtemp writes the real name over the X's, so this must be an array that can be changed.
    char folder[] = "/tmp/quillmoor-libretro-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        result.error = "no temporary folder";
        return result;
    }
    int channel[2];
    if (pipe(channel) != 0) {
        result.error = "no pipe";
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The cores talk about every load on the error stream; the tests
        // report what matters themselves.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
            dup2(quiet, STDERR_FILENO);
            dup2(quiet, STDOUT_FILENO);
        }
        // Has to come before runInChild, where the core asks for its folders.
        gDirectory = folder;
        RunResult found;
        // After the fork the parent's `result` is out of reach from here, so the findings go into
        // a local one and through the pipe.
        runInChild(request, found);
        const std::uint8_t ok = found.ok ? 1 : 0;
        writeAll(channel[1], &ok, 1);
        sendBytes(channel[1], Bytes(found.error.begin(), found.error.end()));
        sendBytes(channel[1], found.state);
        sendBytes(channel[1], found.workRam);
        sendBytes(channel[1], found.saveRam);
        close(channel[1]);
        // _exit skips the exit handlers and buffered output copied from the test program, which
        // would otherwise run or print twice.
        _exit(0);
    }
    // The child must hold the only writing end, or a child that dies early would leave the parent
    // waiting for bytes forever.
    close(channel[1]);
    std::uint8_t ok = 0;
    Bytes error;
    // Reads before waiting: a state larger than the pipe's buffer blocks the child until someone
    // reads, so waitpid first would hang both. The first short read ends the chain.
    const bool received = readAll(channel[0], &ok, 1) && receiveBytes(channel[0], error) &&
                          receiveBytes(channel[0], result.state) && receiveBytes(channel[0], result.workRam) &&
                          receiveBytes(channel[0], result.saveRam);
    close(channel[0]);
    int status = 0;
    // Skipped after a failed fork, since waitpid(-1) would wait for any other child of the tests.
    // Once the child is gone, nothing it ran can still be writing into the folder removed next.
    if (child > 0) waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!received) {
        // A failed fork ends up here too: with no child and the writing end closed, the first read
        // finds the end of the pipe.
        result.error = child < 0 ? "fork failed" : "the core's process ended early";
        return result;
    }
    // The exchange can succeed while the run did not; `error` then carries the child's reason.
    result.ok = ok == 1;
    result.error.assign(error.begin(), error.end());
    return result;
}

// Lists those of the three builds whose file exists at its fixed path, so the result is empty
// where none is installed there.
std::vector<Core> installedCores()
{
    std::vector<Core> cores;
    for (const char* name : {"accuracy", "balanced", "performance"}) {
        const std::string path =
            std::string("/usr/lib/x86_64-linux-gnu/libretro/bsnes_mercury_") + name + "_libretro.so";
        if (std::filesystem::exists(path)) cores.push_back({name, path});
    }
    return cores;
}

}  // namespace quillmoor::testing::libretro
