// The built program itself: its exit status, standard streams and standard
// input. Everything else runs the same command line in process.

#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace quillmoor::testing {
namespace {

struct ExitCase {
    const char* what;
    std::vector<std::string> arguments;  // GAME stands for the save state
    int exitCode;
    bool printsOut;
    const char* errHolds;
};

TEST(StateProgram, ExitStatusAndStreamsOfTheBuiltProgram)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const std::vector<ExitCase> cases{
        {"help", {"--help"}, 0, true, ""},
        {"version", {"--version"}, 0, true, ""},
        {"show", {"show", "GAME"}, 0, true, ""},
        {"no label found", {"items", "no such item anywhere"}, 1, false, "no item label contains"},
        {"unknown command", {"shwo", "GAME"}, 2, false, "unknown command \"shwo\""},
        {"missing file", {"show", "missing.zst"}, 3, false, "missing.zst: no such file"},
        {"bad value", {"set", "GAME", "--party", "fol=12a"}, 4, false, "not a whole number"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        for (auto& word : arguments) {
            if (word == "GAME") word = game.string();
            if (word == "missing.zst") word = (folder.path() / "missing.zst").string();
        }
        const auto result = runProgram(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.err;
        EXPECT_EQ(!result.out.empty(), c.printsOut) << c.what << "\n" << result.out;
        EXPECT_NE(result.err.find(c.errHolds), std::string::npos) << c.what << "\n" << result.err;
        if (std::string(c.what) == "version") {
            EXPECT_EQ(result.out, "quillmoor-state 1.0.0\n");
        }
    }
}

TEST(StateProgram, ImportsADocumentFromStandardInputAndWritesTheFile)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto game = folder.write("game.zst", before);
    const std::string document = R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"Encounters": 301}})";
    const auto result = runProgram({"import", game.string(), "-"}, document);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("1 change written"), std::string::npos) << result.out;
    expectChangedBytes(before, readFile(game), {{0x0EEE, 0x2D}});  // 300 was 0x012C
}

// Output the reader never gets: a full device fails the command with status 5
// and the system's reason; a reader that went away ends it as it ends the
// standard tools, by SIGPIPE, without a word.
TEST(StateProgram, OutputThatCannotBeWrittenFailsTheCommand)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const auto other = folder.write("other.zst", partySaveState());
    const std::vector<std::vector<std::string>> commands{
        {"show", game.string()}, {"export", game.string()}, {"items"}, {"diff", game.string(), other.string()}};
    for (const auto& arguments : commands) {
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const auto toFull = runProgramWritingTo(full, arguments);
        ::close(full);
        EXPECT_EQ(toFull.exitCode, 5) << arguments[0] << "\n" << toFull.err;
        EXPECT_NE(toFull.err.find("quillmoor-state: cannot write the output: No space left on device"),
                  std::string::npos)
            << arguments[0] << "\n"
            << toFull.err;

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // nobody will read
        const auto toClosedPipe = runProgramWritingTo(ends[1], arguments);
        ::close(ends[1]);
        EXPECT_EQ(toClosedPipe.signal, SIGPIPE) << arguments[0] << " ended with status " << toClosedPipe.exitCode;
        EXPECT_EQ(toClosedPipe.err, "") << arguments[0];
    }
}

// The same in a shell pipeline whose reader stops after its first bytes:
// nothing on stderr, the reader gets what it asked for, and the shell sees the
// status of a process ended by SIGPIPE, or the command's own status when its
// output fitted the pipe before the reader went.
TEST(StateProgram, AReaderThatStopsEarlyEndsTheCommandSilently)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const auto other = folder.write("other.zst", partySaveState());
    const auto script = folder.file("pipelines.sh");
    std::ofstream(script)
        << "program=$1 game=$2 other=$3 folder=$4\n"
           "\"$program\" set \"$other\" --character all level=max --no-backup >/dev/null || exit 9\n"
           "\"$program\" show \"$game\" 2>\"$folder/show.err\" | head -c1 >\"$folder/show.out\"\n"
           "echo \"${PIPESTATUS[0]}\" >\"$folder/show.status\"\n"
           "\"$program\" diff \"$game\" \"$other\" 2>\"$folder/diff.err\" | head -n1 >\"$folder/diff.out\"\n"
           "echo \"${PIPESTATUS[0]}\" >\"$folder/diff.status\"\n";
    const std::string command = "bash '" + script.string() + "' '" QUILLMOOR_STATE_PROGRAM "' '" + game.string() +
                                "' '" + other.string() + "' '" + folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto text = [&](const std::string& name) {
        const auto bytes = readFile(folder.file(name));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("show.err"), "");
    EXPECT_EQ(text("show.out").size(), 1u);
    EXPECT_TRUE(text("show.status") == "141\n" || text("show.status") == "0\n") << text("show.status");
    EXPECT_EQ(text("diff.err"), "");
    EXPECT_EQ(text("diff.out"), std::string("") + game.string() + " -> " + other.string() + ": 8 values differ\n");
    EXPECT_TRUE(text("diff.status") == "141\n" || text("diff.status") == "1\n") << text("diff.status");
}

// A FIFO nobody writes to would hold an open for reading forever: every
// command refuses it at once, as the save state and as the document.
TEST(StateProgram, AFifoIsRefusedWithoutWaiting)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const auto fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"show", fifo.string()}, fifo.string() + ": a FIFO (named pipe), not a save state file"},
        {{"check", fifo.string()}, fifo.string() + ": a FIFO (named pipe), not a save state file"},
        {{"export", fifo.string()}, fifo.string() + ": a FIFO (named pipe), not a save state file"},
        {{"set", fifo.string(), "--party", "fol=1"}, fifo.string() + ": a FIFO (named pipe), not a save state file"},
        {{"import", game.string(), fifo.string()}, fifo.string() + ": a FIFO (named pipe), not a JSON document"},
        {{"show", "/dev/null"}, "/dev/null: a device, not a save state file"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto result = runProgram(arguments);
        EXPECT_EQ(result.exitCode, 3) << arguments[0] << "\n" << result.err;
        EXPECT_NE(result.err.find("quillmoor-state: " + message), std::string::npos) << result.err;
    }
}

// export -o replaces the previous export whole or not at all.
TEST(StateProgram, AFailedExportKeepsThePreviousOne)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const auto exported = folder.file("party.json");
    ASSERT_EQ(runProgram({"export", game.string(), "-o", exported.string()}).exitCode, 0);
    const Bytes previous = readFile(exported);
    ASSERT_FALSE(previous.empty());

    // A folder the program may not add files to: the new export cannot be
    // made beside the old one.
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool folderRefusesWrites = ::access(folder.path().c_str(), W_OK) != 0;  // not so for root
    const auto refused = runProgram({"export", game.string(), "-o", exported.string()});
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    if (folderRefusesWrites) {
        EXPECT_EQ(refused.exitCode, 5) << refused.err;
        EXPECT_NE(refused.err.find("party.json: cannot write the export: Permission denied"), std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(readFile(exported), previous);

    const auto missingFolder = folder.file("no such folder") / "party.json";
    const auto intoNowhere = runProgram({"export", game.string(), "-o", missingFolder.string()});
    EXPECT_EQ(intoNowhere.exitCode, 5) << intoNowhere.err;
    EXPECT_NE(intoNowhere.err.find("cannot write the export: No such file or directory"), std::string::npos)
        << intoNowhere.err;

    // Nothing is left beside the export once it is in place.
    ASSERT_EQ(runProgram({"export", game.string(), "-o", exported.string()}).exitCode, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

}  // namespace
}  // namespace quillmoor::testing
