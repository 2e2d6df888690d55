// The built program itself: its exit status, standard streams and standard
// input. Everything else runs the same command line in process.

#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"

#include <gtest/gtest.h>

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
    }
}

TEST(StateProgram, ImportsADocumentFromStandardInputAndWritesTheFile)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto game = folder.write("game.zst", before);
    const std::string document =
        R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"Encounters": 301}})";
    const auto result = runProgram({"import", game.string(), "-"}, document);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("1 change written"), std::string::npos) << result.out;
    expectChangedBytes(before, readFile(game), {{0x0EEE, 0x2D}});  // 300 was 0x012C
}

}  // namespace
}  // namespace quillmoor::testing
