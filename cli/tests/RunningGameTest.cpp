// The command line on a game running in RetroArch: Debian's RetroArch with
// its bsnes-mercury core, started headless by each test on a ROM that idles,
// its work memory set to a party; and a fake RetroArch on 127.0.0.1 that
// answers wrongly, for what no real one does.
#include "cli/CommandLine.h"
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "retroarch/RetroArchGame.h"
#include "retroarch/testing/FakeRetroArch.h"
#include "retroarch/testing/RetroArchProcess.h"
#include "storage/WorkMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

using namespace quillmoor;
using namespace quillmoor::testing;
using retroarch::testing::FakeRetroArch;
using retroarch::testing::LoopbackPeer;
using retroarch::testing::RetroArchProcess;

namespace {

constexpr std::uint32_t kLevel = 0x804E;  // character index 4's (tab "Character 1"), as a ZSNES file places it
// The same level byte counted from the start of work memory, as the reads and writes of a running
// game count it; kLevel counts from the start of the save state file.
constexpr std::uint32_t kLevelAddress = kLevel - storage::kZsnesWorkMemoryOffset;

// Cuts the work memory out of a save state laid out as ZSNES does. The state must hold at least
// kZsnesWorkMemoryOffset + kWorkMemorySize bytes, as its length is not checked here.
Bytes workMemoryOf(const Bytes& saveState)
{
    return Bytes(saveState.begin() + storage::kZsnesWorkMemoryOffset,
                 saveState.begin() + storage::kZsnesWorkMemoryOffset + storage::kWorkMemorySize);
}

// Reads the whole work memory through the test's own client and not through a command, so a check
// of what a command wrote does not lean on that command's reading.
Bytes memoryOf(RetroArchProcess& game)
{
    Bytes memory(storage::kWorkMemorySize);
    game.client().read(0, memory.data(), memory.size());
    return memory;
}

void putMemory(RetroArchProcess& game, const Bytes& memory) { game.client().write(0, memory.data(), memory.size()); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body,
// ahead of the RetroArchProcess; in a helper it would end the helper alone. The closing semicolon
// is the caller's.
#define REQUIRE_RETROARCH()                                                 \
    if (!retroarch::testing::canStartRetroArch())                           \
    GTEST_SKIP() << "RetroArch or its bsnes-mercury core is not installed " \
                    "(scripts/install-dependencies.sh installs both)"

// The steps share one game and one folder, so each starts from what the earlier ones left. The
// level goes 12 -> 50 by set, back to 12 by restore, to 77 by the copy from other.zst and to 12
// again by import. Each of these four writes into the game keeps a backup, hence 1 kept work
// memory after the set and 4 after the import. Adding or moving a step that writes changes these
// numbers.
TEST(RunningGame, EveryCommandOnTheGame)
{
    REQUIRE_RETROARCH();
    TemporaryFolder folder;
    RetroArchProcess game(folder.file("retroarch"));
    const Bytes party = partySaveState();
    putMemory(game, workMemoryOf(party));
    const std::string place = game.place();
    const auto file = folder.write("party.zst", party).string();
    // Differs from the party in the level alone, so diff and copy have a single value to report:
    // 77 against 12.
    Bytes other = party;
    other[kLevel] = 77;
    const auto otherFile = folder.write("other.zst", other).string();
    const auto copied = folder.write("copied.zst", partySaveState()).string();
    const auto exported = folder.file("game.json").string();

    struct Step {
        std::vector<std::string> arguments;
        int exitCode;
        // Looked for in standard output and standard error together. An empty text matches
        // anything, so the export step rests on its exit code and its check.
        std::string says;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        {{"show", place}, 0, "game running in RetroArch: idle (CRC32 ", [] {}},
        {{"show", place, "--character", "1"}, 0, "ALEX", [] {}},
        {{"check", place}, 0, place + ": a game running in RetroArch", [] {}},
        {{"export", place, "-o", exported},
         0,
         "",
         [&] {
             const Bytes text = readFile(exported);
             EXPECT_TRUE(contains(std::string(text.begin(), text.end()), "ALEX"));
         }},
        {{"diff", place, file}, 0, "no values differ", [] {}},
        {{"diff", otherFile, place}, 1, "77 -> 12", [] {}},
        // The level's byte alone changes, read back from the game.
        {{"set", place, "--character", "1", "level=50"},
         0,
         "backup of the game's work memory as it was: ",
         [&] {
             Bytes expected = workMemoryOf(party);
             expected[kLevelAddress] = 50;
             // Comparing offsets first makes a failure name the stray bytes; the full comparison
             // after it also proves the new value.
             EXPECT_EQ(differingOffsets(workMemoryOf(party), memoryOf(game)),
                       std::vector<std::uint32_t>{kLevelAddress});
             EXPECT_EQ(memoryOf(game), expected);
         }},
        {{"backups", place}, 0, "1 kept work memory of idle", [] {}},
        {{"restore", place}, 0, "restored 1 field", [&] { EXPECT_EQ(memoryOf(game), workMemoryOf(party)); }},
        {{"copy", otherFile, place, "--party"}, 0, "12 -> 77", [&] { EXPECT_EQ(memoryOf(game)[kLevelAddress], 77); }},
        {{"copy", place, copied, "--party"}, 0, "12 -> 77", [&] { EXPECT_EQ(readFile(copied)[kLevel], 77); }},
        {{"import", place, exported}, 0, "77 -> 12", [&] { EXPECT_EQ(memoryOf(game)[kLevelAddress], 12); }},
        {{"backups", place}, 0, "4 kept work memories of idle", [] {}},
        {{"restore", place, folder.file("missing.wram").string()}, 3, "the backup could not be read", [] {}},
        {{"diff", place, "--backup"}, 2, "a running game's are listed by: quillmoor-state backups", [] {}},
    };
    for (const auto& step : steps) {
        const auto run = runCommand(step.arguments);
        const std::string what = step.arguments[0] + " " + step.arguments.back();
        // A failed expectation does not stop the loop, so one step that goes wrong can make later
        // ones fail too, as they build on its level.
        EXPECT_EQ(run.exitCode, step.exitCode) << what << "\n" << run.out << run.err;
        EXPECT_TRUE(contains(run.out + run.err, step.says)) << what << ": " << run.out << run.err;
        step.check();
    }
}

// What the command line writes into the game is in the game itself: a state
// RetroArch saves afterwards holds the new level, and every other value as
// the game holds it.
TEST(RunningGame, AStateRetroArchSavesHoldsTheWrite)
{
    REQUIRE_RETROARCH();
    TemporaryFolder folder;
    RetroArchProcess game(folder.file("retroarch"), true);
    putMemory(game, workMemoryOf(partySaveState()));
    const std::string place = game.place();
    const auto set = runCommand({"set", place, "--character", "1", "level=50"});
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;

    game.saveState();
    // RetroArch writes the file in a task of its own: it is complete once it
    // reads as a save state.
    const std::string state = (game.stateFolder() / "idle.state").string();
    // The show command itself is the probe: a non-zero exit counts as not yet complete and is
    // tried again after 10 ms. The limit of 30 seconds keeps a state that never appears from
    // hanging the test, which then fails with RetroArch's log.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ProgramResult show;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        show = runCommand({"show", state, "--character", "1"});
    } while (show.exitCode != 0 && std::chrono::steady_clock::now() < giveUp);
    if (show.exitCode != 0) {
        const Bytes log = readFile(folder.file("retroarch") / "retroarch.log");
        FAIL() << show.err << "RetroArch's log:\n" << std::string(log.begin(), log.end());
    }
    EXPECT_TRUE(contains(show.out, "RetroArch save state (RASTATE")) << show.out;
    EXPECT_TRUE(contains(show.out, "  Level:         50")) << show.out;

    // The game still runs with level 50 in its memory, so the saved state and the live game must
    // agree in each value that diff compares.
    const auto diff = runCommand({"diff", state, place});
    EXPECT_EQ(diff.exitCode, 0) << diff.out << diff.err;
    EXPECT_TRUE(contains(diff.out, "no values differ")) << diff.out;
}

// A game that writes the field between the command's read and its write.
class GameThatChangesTheLevel final : public storage::GameMemory {
public:
    GameThatChangesTheLevel(std::unique_ptr<retroarch::RetroArchGame> game, RetroArchProcess& process)
        : game_(std::move(game)), process_(process)
    {
    }
    std::string where() const override { return game_->where(); }
    std::string emulator() const override { return game_->emulator(); }
    bool identify(storage::GameIdentity& game, std::string& error) override { return game_->identify(game, error); }
    // Waits until the command has read the whole work memory, then sets the level to 99 just
    // before a short read that starts at the level is answered. That read, the command's second
    // look at the field, therefore returns 99 where the first gave 12. The limit of 16 bytes keeps
    // large block reads from setting it off.
    bool read(std::uint32_t address, std::uint8_t* bytes, std::size_t count, std::string& error) override
    {
        if (count == storage::kWorkMemorySize) readWhole_ = true;
        if (readWhole_ && address == kLevelAddress && count < 16) {
            // Neither the 12 the command read first nor the 50 it wants to write, so the value
            // left at the end tells who wrote last.
            const std::uint8_t level = 99;
            process_.client().write(kLevelAddress, &level, 1);
        }
        return game_->read(address, bytes, count, error);
    }
    bool write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count, std::string& error) override
    {
        return game_->write(address, bytes, count, error);
    }

private:
    std::unique_ptr<retroarch::RetroArchGame> game_;
    // Must outlive this object. The change goes through the process's own client and not through
    // game_, as if the game had made it.
    RetroArchProcess& process_;
    bool readWhole_ = false;
};

TEST(RunningGame, AWriteRefusesAFieldTheGameChanged)
{
    REQUIRE_RETROARCH();
    TemporaryFolder folder;
    RetroArchProcess game(folder.file("retroarch"));
    putMemory(game, workMemoryOf(partySaveState()));
    // Ignores the place it is asked for and connects to this test's game, wrapped so that the
    // level changes under the command.
    const cli::GameConnector connector = [&](const std::string&, std::string& error) {
        auto real = retroarch::RetroArchGame::connect(game.endpoint(), error);
        return std::make_unique<GameThatChangesTheLevel>(std::move(real), game);
    };
    // runCommand has no parameter for a connector, so the arguments are put together here, the
    // program's name first.
    std::vector<std::string> words{"quillmoor-state", "set", game.place(), "--character", "1", "level=50"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    std::istringstream in;
    std::ostringstream out, err;
    const int status = cli::runCommandLine(static_cast<int>(argv.size()), argv.data(),
                                           {in, out, err, &safekeeping::diskStore(), &connector});
    EXPECT_EQ(status, 5) << err.str();
    EXPECT_TRUE(contains(err.str(), "changed since it was read")) << err.str();
    EXPECT_EQ(memoryOf(game)[kLevelAddress], 99);  // the game's value, not overwritten
}

TEST(RunningGame, RetroArchNotRunningSaysHowToTurnItsCommandsOn)
{
    // With a port taken as free, no RetroArch is there to answer. A reading command, a writing one
    // and one about backups must all end with the same advice.
    const std::string place = "retroarch:127.0.0.1:" + std::to_string(retroarch::testing::freeUdpPort());
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"show", place}, {"set", place, "--party", "fol=5"}, {"backups", place}}) {
        const auto run = runCommand(arguments);
        EXPECT_EQ(run.exitCode, 3) << arguments[0];
        EXPECT_TRUE(contains(run.err, "RetroArch does not answer at 127.0.0.1:")) << run.err;
        EXPECT_TRUE(contains(run.err, "network_cmd_enable = \"true\"")) << run.err;
    }
}

// Each case lets the command read the whole memory correctly and spoils only the one-byte read of
// the level that comes before the write. The command must then fail without sending a single
// write.
TEST(RunningGame, APeerThatAnswersWronglyGetsNothingWritten)
{
    using Rewrite = std::function<std::optional<std::string>(const std::string&)>;
    struct Case {
        const char* name;
        Rewrite reply;  // for the read of the level just before the write
    };
    // The start of a correct reply for the level: the command's name and the address in lower-case
    // hex, without a prefix or leading zeros. The request for that byte is the same text followed
    // by the count, 1.
    const std::string echo = "READ_CORE_RAM " + [] {
        std::ostringstream hex;
        hex << std::hex << kLevelAddress;
        return hex.str();
    }();
    // 0C is 12, the level the memory really holds, so the long reply, the one with the wrong
    // address and the one with a single digit carry the right value in the wrong form. Accepting
    // the value without checking the form would let the write go ahead.
    const Case cases[] = {
        {"garbage", [](const std::string&) { return std::string("\xff\xfe garbage\n"); }},
        {"short", [&](const std::string&) { return echo + "\n"; }},
        {"long", [&](const std::string&) { return echo + " 0C 00\n"; }},
        {"wrong address", [](const std::string&) { return std::string("READ_CORE_RAM 0 0C\n"); }},
        {"one hex digit", [&](const std::string&) { return echo + " C\n"; }},
        {"very long",
         [&](const std::string&) {
             std::string reply = echo;
             // 20000 times three characters is about 60000 bytes, which still fits in one UDP
             // datagram.
             for (int i = 0; i < 20000; ++i) reply += " 0C";
             return reply + "\n";
         }},
        {"silent", [](const std::string&) { return std::nullopt; }},
    };
    for (const auto& c : cases) {
        FakeRetroArch fake;
        const Bytes party = workMemoryOf(partySaveState());
        fake.memory = party;
        bool readWhole = false;
        fake.rewrite = [&](const std::string& request, const std::optional<std::string>& reply) {
            // The address is in hex and the count in decimal: 0x1c000 + 16384 = 0x20000, the end
            // of the 128 KiB of work memory. The flag stays set, so asking for the level again
            // gets the wrong reply again.
            if (request == "READ_CORE_RAM 1c000 16384") readWhole = true;  // the last of the whole read
            if (readWhole && request == echo + " 1") return c.reply(request);
            return reply;
        };
        LoopbackPeer peer(fake);
        const auto run =
            runCommand({"set", "retroarch:127.0.0.1:" + std::to_string(peer.port()), "--character", "1", "level=50"});
        // Stopped before the fake is examined, so that the count of writes and the memory are
        // final.
        peer.stop();
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_EQ(fake.writes(), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(fake.memory, party) << c.name;
    }
}

// The fake takes writes but does not apply them, so the read after the write still gives 12 and
// not 50. The command must report that and name the field it put back.
TEST(RunningGame, AWriteThatDoesNotArriveIsReportedAndPutBack)
{
    FakeRetroArch fake;
    const Bytes party = workMemoryOf(partySaveState());
    fake.memory = party;
    fake.appliesWrites = false;
    LoopbackPeer peer(fake);
    const auto run =
        runCommand({"set", "retroarch:127.0.0.1:" + std::to_string(peer.port()), "--character", "1", "level=50"});
    peer.stop();
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(contains(run.err, "reading the changes back did not give what was written")) << run.err;
    EXPECT_TRUE(contains(run.err, "no field holds a new value: the fields written (Character 1, Level) were put back"))
        << run.err;
    EXPECT_EQ(fake.memory, party);
}

}  // namespace
