// Every emulator's save state the editors open, through the command line and
// the windows' open and save: the same values as a ZSNES state with the same
// work memory, and a save that changes exactly the bytes of the game's memory
// that a ZSNES save changes, every other byte and block of the file kept.
#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "cli/tests/ProgramRun.h"
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "opensave/OpenSaveWorkflow.h"
#include "storage/WorkMemory.h"
#include "tests/libretro/LibretroHost.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentFrontEnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillmoor::testing {
namespace {

namespace files = formats::testing;
namespace libretro = testing::libretro;

// A state of a bsnes-mercury profile holding `wram`: made once by Debian's
// core where it is installed (as its source frames it otherwise), then with
// `wram` put where the core keeps it. The cores seed their sound and random
// state from the clock, so each state they make differs from the last; one
// made state keeps two files of the same memory alike, as one emulator's
// session would.
Bytes mercuryState(const Bytes& wram, const char* profile)
{
    // Used both for making the state and for finding the work memory in it: the save RAM lies in
    // front, so its size shifts the place where `wram` is copied below.
    constexpr std::size_t kSaveRam = 8192;
    // Kept for the whole test process, one state per profile; the reference into the map lets the
    // code below fill the entry in place.
    static std::map<std::string, Bytes> made;
    auto& state = made[profile];
    if (state.empty()) {
        for (const auto& core : libretro::installedCores()) {
            if (core.name != profile) continue;
            libretro::RunRequest request;
            request.corePath = core.path;
            request.cartridge = {libretro::Board::Plain, kSaveRam};
            request.workRam = wram;
            const auto run = libretro::run(request);
            // A failed run is reported but does not end the function; if it left no state, the
            // built one below steps in and the caller still gets a file.
            if (!run.ok) ADD_FAILURE() << core.name << ": " << run.error;
            state = run.state;
        }
        if (state.empty()) {
            std::string name = profile;
            // The builder is given the profile with a capital, "accuracy" becoming "Accuracy". The
            // arithmetic holds only for a lower-case ASCII first letter.
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
            state = files::bsnesMercuryState(wram, name, kSaveRam);
        }
    }
    Bytes copy = state;
    // The stored state still holds the memory of the call that made it, so every call puts its own
    // `wram` over it, in a copy that leaves the stored one unchanged.
    std::copy(wram.begin(), wram.end(), copy.begin() + files::kMercuryWramOffset + kSaveRam);
    return copy;
}

// One kind of save-state file: a label for the test names and a function that wraps any given work
// memory in that kind of file.
struct Form {
    const char* name;
    const char* emulator;  // as the caption and show name it; empty for ZSNES
    std::function<Bytes(const Bytes& wram)> make;
};

// GoogleTest finds this by its name and argument type and prints the label; without it, a failure
// would show the parameter as raw bytes.
void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

// Lays the memory over a fixed ZSNES fixture, so two files made here differ only where their work
// memories differ.
Bytes zsnesWith(const Bytes& wram)
{
    Bytes bytes = realisticSaveState();
    std::copy(wram.begin(), wram.end(), bytes.begin() + storage::kZsnesWorkMemoryOffset);
    return bytes;
}

// Each entry builds its file from the inside out: the core's own state first, then the RASTATE
// blocks, then the rzip compression. Adding a kind here puts it through both parameterised tests
// and the copy between all pairs.
const std::vector<Form>& forms()
{
    static const std::vector<Form> all = {
        {"ZSNES", "", zsnesWith},
        {"Snes9x gzip", "Snes9x", [](const Bytes& w) { return files::gzipFile(files::snes9xStream(w)); }},
        {"Snes9x plain", "Snes9x", [](const Bytes& w) { return files::snes9xStream(w); }},
        {"RetroArch rzip RASTATE", "RetroArch",
         [](const Bytes& w) {
             return files::rzipFile(files::rastateFile(files::snes9xStream(w), files::retroArchExtraBlocks()));
         }},
        {"RetroArch RASTATE", "RetroArch",
         [](const Bytes& w) { return files::rastateFile(files::snes9xStream(w), files::retroArchExtraBlocks()); }},
        {"RetroArch rzip", "RetroArch", [](const Bytes& w) { return files::rzipFile(files::snes9xStream(w)); }},
        {"bsnes", "bsnes", [](const Bytes& w) { return files::bsnesV115State(w); }},
        {"RetroArch bsnes", "RetroArch",
         [](const Bytes& w) {
             files::BsnesOptions options;
             options.version = "115.1";
             options.saveRamSize = 2048;
             return files::rzipFile(
                 files::rastateFile(files::bsnesV115State(w, options), files::retroArchExtraBlocks()));
         }},
        {"bsnes quick state", "bsnes",
         [](const Bytes& w) { return files::bsnesQuickStateFile(files::bsnesV115State(w)); }},
        {"Mesen2", "Mesen2", [](const Bytes& w) { return files::mesenStateFile(w); }},
        {"bsnes-mercury accuracy", "bsnes-mercury", [](const Bytes& w) { return mercuryState(w, "accuracy"); }},
        {"RetroArch bsnes-mercury balanced", "RetroArch",
         [](const Bytes& w) { return files::rzipFile(files::rastateFile(mercuryState(w, "balanced"))); }},
        {"RetroArch bsnes-mercury performance", "RetroArch",
         [](const Bytes& w) { return files::rastateFile(mercuryState(w, "performance")); }},
    };
    return all;
}

// The work memory of a ZSNES state or of another emulator's decoded file,
// and everything else the file holds.
struct Contents {
    Bytes wram;
    Bytes rest;  // ZSNES: the bytes around the work memory; others: the core data without it
    std::vector<formats::Layer> framing;
};

// Whatever the decoder does not return as decoded is taken for a plain ZSNES state without a
// check, so callers must pass either a supported file or a ZSNES one long enough to hold the whole
// work memory.
Contents contentsOf(const Bytes& file)
{
    auto result = formats::decodeSaveState(file);
    if (auto* decoded = std::get_if<formats::Decoded>(&result)) {
        Contents contents{Bytes(decoded->wram().begin(), decoded->wram().end()),
                          Bytes(decoded->coreData().begin(), decoded->coreData().end()), decoded->framing};
        // Cuts the work memory out of the core data, so that `rest` changes only when a save
        // touches something outside it.
        contents.rest.erase(
            contents.rest.begin() + static_cast<std::ptrdiff_t>(decoded->wramOffset),
            contents.rest.begin() + static_cast<std::ptrdiff_t>(decoded->wramOffset + files::kWramBytes));
        return contents;
    }
    // A ZSNES state has the memory at a fixed place and no containers, hence the empty framing.
    const auto begin = file.begin() + storage::kZsnesWorkMemoryOffset;
    Contents contents{Bytes(begin, begin + files::kWramBytes), file, {}};
    contents.rest.erase(contents.rest.begin() + storage::kZsnesWorkMemoryOffset,
                        contents.rest.begin() + storage::kWorkMemoryEnd);
    return contents;
}

// The sample memory with the places the editors own cleared, as a new game
// holds them.
Bytes clearedWram(std::uint32_t seed)
{
    Bytes wram = files::sampleWram(seed);
    // These are offsets in a ZSNES file, so the loop takes off the start of the work memory before
    // it indexes `wram`. The third range is eight characters of 0x100 bytes each; the last begins
    // one byte before slot 1.
    const struct {
        std::uint32_t offset, width;
    } owned[] = {{0x0E86, 4}, {0x0EEE, 2}, {0x7C16, 0x800}, {0x8BF3, 0x501}};
    for (const auto& range : owned) {
        std::fill_n(wram.begin() + (range.offset - storage::kZsnesWorkMemoryOffset), range.width, std::uint8_t{0});
    }
    return wram;
}

// A party as a game would hold it: a name, a level, hit points and slots.
Bytes playerWram()
{
    Bytes wram = clearedWram(11);
    // The values are set by the program itself on a ZSNES file, so the bytes are those the editors
    // really write. The exit codes are not checked here; a failed set shows up in the tests that
    // look for "Rowan" or level 30.
    const Bytes zsnes = [&] {
        TemporaryFolder folder;
        const auto path = folder.file("p.zst");
        writeFile(path, zsnesWith(wram));
        const ScopedDataHome home(folder.path());
        runCommand({"set", path.string(), "--character", "all", "name=Rowan", "level=30", "max-hp=250", "--no-backup"});
        runCommand({"set", path.string(), "--slot", "1-40", "item=12", "qty=3", "--no-backup"});
        // The file is read before the folder goes away, as the return value is built before the
        // local objects are destroyed.
        return readFile(path);
    }();
    return contentsOf(zsnes).wram;
}

// The first line tells which file and emulator it is and so differs between kinds. Text without a
// line break comes back whole, since npos + 1 is 0.
std::string withoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

class EmulatorForms : public ::testing::TestWithParam<Form> {};

// Makes the same edits to a ZSNES reference and to the file under test, then compares the two
// memories. What lies outside the memory is compared with the file's own earlier state, since the
// reference is another kind of file.
TEST_P(EmulatorForms, ShowTheSameValuesAndSaveTheSameBytesAsZsnes)
{
    const Form& form = GetParam();
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const Bytes wram = playerWram();
    const auto reference = folder.file("reference.zst");
    const auto path = folder.file("game.state");
    writeFile(reference, zsnesWith(wram));
    const Bytes original = form.make(wram);
    writeFile(path, original);

    const auto shownReference = runCommand({"show", reference.string()});
    const auto shown = runCommand({"show", path.string()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(withoutFirstLine(shown.out), withoutFirstLine(shownReference.out));
    // ZSNES has an empty emulator name in the table, so its heading is not checked.
    if (*form.emulator != 0) {
        EXPECT_NE(shown.out.find(std::string(form.emulator) + " save state ("), std::string::npos);
    }

    // A name, a number, a bit field and an item, in the file and in the
    // ZSNES reference alike.
    for (const auto& file : {reference, path}) {
        const auto set = runCommand({"set", file.string(), "--character", "2", "name=Ysolde", "level=91", "tech7=on",
                                     "weapon=300", "--no-backup"});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        ASSERT_EQ(runCommand({"set", file.string(), "--slot", "512", "item=301", "qty=9", "--no-backup"}).exitCode, 0);
    }
    const Contents before = contentsOf(original);
    const Contents after = contentsOf(readFile(path));
    const Contents expected = contentsOf(readFile(reference));
    // Guards the next check: if neither set had written anything, the two memories would be equal
    // as well.
    EXPECT_NE(after.wram, before.wram);
    EXPECT_EQ(after.wram, expected.wram) << "the same bytes of the game's memory as a ZSNES save";
    EXPECT_EQ(after.rest, before.rest) << "every other byte of the decoded data kept";
    EXPECT_EQ(after.framing, before.framing) << "the same containers, every other block kept";
}

// Opens a file in the windows' workflow, lets the emulator overwrite it, then saves one changed
// name. The save has to build on the file as it is now; writing back what was read at the open
// would undo the emulator's byte.
TEST_P(EmulatorForms, TheWindowsSaveKeepsWhatTheEmulatorWroteSinceTheOpen)
{
    const Form& form = GetParam();
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const auto path = folder.file("game.state");
    Bytes wram = playerWram();
    writeFile(path, form.make(wram));

    character::PartyRecord party;
    // The content works on `party`, so opening fills that record and the name set on it below is
    // what the save writes.
    character::PartyContent content(party);
    SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow({"Editor", {}}, ui, content);
    workflow.setSafeSaving(true);
    ASSERT_EQ(workflow.openSaveState(path).result, opensave::OpenResult::Loaded);
    // Index 4 is the character on tab 1; playerWram gave all of them this name.
    EXPECT_EQ(party.characters[4].name.shown, "Rowan");

    // The emulator saves over the file: a byte no field owns changes.
    wram[0x1F000] ^= 0xFF;
    // Made again from the changed memory. Flipping all bits of the byte guarantees a difference
    // whatever it held before.
    writeFile(path, form.make(wram));
    party.characters[4].setName("Brannoc");
    ASSERT_EQ(workflow.saveChanges().result, opensave::SaveResult::Saved);

    const Contents saved = contentsOf(readFile(path));
    EXPECT_EQ(saved.wram[0x1F000], wram[0x1F000]) << "the emulator's byte kept";
    // A fresh record and workflow read the result, so these names come from the file and not from
    // what the first record still holds.
    character::PartyRecord reread;
    character::PartyContent rereadContent(reread);
    opensave::OpenSaveWorkflow again({"Editor", {}}, ui, rereadContent);
    ASSERT_EQ(again.openSaveState(path).result, opensave::OpenResult::Loaded);
    EXPECT_EQ(reread.characters[4].name.shown, "Brannoc") << "the window's change written";
    // A neighbour that was not edited keeps its name.
    EXPECT_EQ(reread.characters[5].name.shown, "Rowan");
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique:
// "bsnes-mercury accuracy" becomes "bsnes_mercury_accuracy". A new label with another kind of
// character needs its own replacement here.
INSTANTIATE_TEST_SUITE_P(EveryContainer, EmulatorForms, ::testing::ValuesIn(forms()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// From any kind of save state into any other: the values shown after the copy
// are those of the file copied from.
TEST(EmulatorForms, CopyGoesFromEveryKindOfSaveStateIntoEveryOther)
{
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const Bytes played = playerWram();
    // Another seed than the played memory's, so source and target also differ in bytes that no
    // field owns.
    const Bytes fresh = clearedWram(5);
    struct Made {
        std::string name;
        Bytes from, to;
    };
    std::vector<Made> made;
    // Every kind is built once and reused: 13 kinds give 13 x 12 = 156 copies.
    for (const Form& form : forms()) made.push_back({form.name, form.make(played), form.make(fresh)});
    for (const Made& from : made) {
        // Source and target have names without an extension, so the kind of file can only be told
        // from its contents.
        const auto source = folder.file("from");
        writeFile(source, from.from);
        const std::string expected = withoutFirstLine(runCommand({"show", source.string()}).out);
        for (const Made& to : made) {
            // Both loops run over the same vector by reference, so equal addresses mean the same
            // kind.
            if (&to == &from) continue;
            SCOPED_TRACE(from.name + " -> " + to.name);
            const auto target = folder.file("to");
            // Written afresh for every pair; otherwise the values of the previous copy would
            // already be there and a copy that did nothing would pass.
            writeFile(target, to.to);
            const auto copied = runCommand({"copy", source.string(), target.string(), "--no-backup"});
            ASSERT_EQ(copied.exitCode, 0) << copied.err;
            EXPECT_EQ(withoutFirstLine(runCommand({"show", target.string()}).out), expected);
        }
    }
}

// "Party ..." up to the inventory, and the inventory on.
std::pair<std::string, std::string> halvesOf(const std::string& shown)
{
    const std::string body = withoutFirstLine(shown);
    // The text must contain this heading: without it the second substr gets npos and throws, which
    // fails the test.
    const auto inventory = body.find("Inventory:");
    return {body.substr(0, inventory), body.substr(inventory)};
}

// A plain TEST may share the fixture's name, because the parameterised tests are registered under
// the prefix EveryContainer.
TEST(EmulatorForms, CopyMovesThePartyAndTheInventoryFromAnOldZsnesStateIntoARetroArchOne)
{
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const auto old = folder.file("old.zst");
    writeFile(old, zsnesWith(playerWram()));
    // Both targets get the same contents, so what is shown for one before its copy serves as the
    // starting point for the other.
    const auto makeNew = [](const std::filesystem::path& path) {
        writeFile(path, files::rzipFile(
                            files::rastateFile(files::snes9xStream(clearedWram(5)), files::retroArchExtraBlocks())));
    };
    const auto whole = folder.file("whole.state");
    const auto partyOnly = folder.file("party.state");
    makeNew(whole);
    makeNew(partyOnly);
    const auto oldShown = halvesOf(runCommand({"show", old.string()}).out);
    const auto newShown = halvesOf(runCommand({"show", whole.string()}).out);
    // If the two already showed the same, the checks after the copy would prove nothing.
    ASSERT_NE(oldShown, newShown);

    // Runs without --no-backup, so the output must report the backup of the target.
    const auto copied = runCommand({"copy", old.string(), whole.string()});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_NE(copied.out.find("backup of the file as it was"), std::string::npos) << copied.out;
    EXPECT_EQ(halvesOf(runCommand({"show", whole.string()}).out), oldShown);

    ASSERT_EQ(runCommand({"copy", old.string(), partyOnly.string(), "--party"}).exitCode, 0);
    const auto partyCopied = halvesOf(runCommand({"show", partyOnly.string()}).out);
    EXPECT_EQ(partyCopied.first, oldShown.first);
    EXPECT_EQ(partyCopied.second, newShown.second) << "the inventory untouched";

    // Copying again finds nothing to write.
    const auto again = runCommand({"copy", old.string(), whole.string()});
    // A copy that would change nothing succeeds, but makes no backup.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out.find("backup"), std::string::npos) << again.out;
}

// The two files hold the same memory inside entirely different surroundings. The comparison must
// say nothing of those surroundings, so the first run ends with 0 and no line about other bytes.
TEST(EmulatorForms, DiffAcrossEmulatorsComparesTheGamesMemoryOnly)
{
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const Bytes wram = playerWram();
    const auto zsnes = folder.file("old.zst");
    const auto retroArch = folder.file("new.state");
    writeFile(zsnes, zsnesWith(wram));
    writeFile(retroArch, files::rzipFile(files::rastateFile(files::snes9xStream(wram))));

    const auto same = runCommand({"diff", zsnes.string(), retroArch.string()});
    EXPECT_EQ(same.exitCode, 0) << same.out;
    EXPECT_EQ(same.out, zsnes.string() + " -> " + retroArch.string() + ": no values differ\n");

    Bytes changed = wram;
    changed[0x1F000] ^= 0xFF;  // a byte no field owns
    writeFile(retroArch, files::rzipFile(files::rastateFile(files::snes9xStream(changed))));
    // Has to follow the write above, which replaces the whole file and would wipe out the level.
    ASSERT_EQ(runCommand({"set", retroArch.string(), "--character", "1", "level=77", "--no-backup"}).exitCode, 0);
    const auto differ = runCommand({"diff", zsnes.string(), retroArch.string()});
    EXPECT_EQ(differ.exitCode, 1);
    // The 30 comes from playerWram. Together with the flipped byte this makes one listed value and
    // one other byte, so the level must not be counted twice.
    EXPECT_NE(differ.out.find("Level  30 -> 77"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("1 other byte differs in the game's work memory\n"), std::string::npos) << differ.out;
}

// Every file here is refused alike by a command that reads and one that writes: exit code 3, a
// message with the reason and the supported emulators, and the file left byte for byte as it was.
TEST(EmulatorForms, FilesTheEditorsDoNotEditAreRefusedAndNeverWritten)
{
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const Bytes stream = files::snes9xStream(files::sampleWram(3));
    Bytes truncatedRzip = files::rzipFile(stream);
    // Half the file leaves the rzip header in place, so it is still recognised as that kind and
    // reported as damaged rather than unknown.
    truncatedRzip.resize(truncatedRzip.size() / 2);
    Bytes version13 = stream;
    version13[12] = '3';  // "#!s9xsnp:0013"
    Bytes bigRzip = files::rzipFile(stream);
    for (int i = 0; i < 8; ++i) bigRzip[14 + i] = 0xFF;  // a declared size of terabytes and more

    Bytes bsnesWithoutClock = files::bsnesV115State(files::sampleWram(3));
    // Flipping a single bit of the clock is enough: the work memory's place can then no longer be
    // established, and the file is refused instead of edited at a guessed offset.
    bsnesWithoutClock[files::kBsnesClockOffset] ^= 1;
    Bytes quickCutShort = files::bsnesQuickStateFile(files::bsnesV115State(files::sampleWram(3)));
    quickCutShort.resize(quickCutShort.size() - 7);
    files::MesenOptions noWram;
    // The file is whole apart from the missing record, so the message must name what is absent and
    // not call the file damaged.
    noWram.withWorkRam = false;
    const Bytes mesenWithoutWram = files::mesenStateFile(files::sampleWram(3), noWram);
    Bytes mesenCutShort = files::mesenStateFile(files::sampleWram(3));
    mesenCutShort.resize(mesenCutShort.size() - 9);

    // `said` is a part of the message peculiar to the reason, so a refusal for the wrong reason
    // fails too.
    const struct {
        const char* name;
        Bytes file;
        const char* said;
    } cases[] = {
        {"ares", files::aresState(), "an ares or bsnes save state"},
        {"RetroArch ares", files::rzipFile(files::rastateFile(files::aresState())),
         "a RetroArch save state holding an ares"},
        {"bsnes-mercury of another profile", files::bsnesMercuryState(files::sampleWram(3), "Compatibility"),
         "unknown profile"},
        {"bsnes of no provable layout", bsnesWithoutClock, "whose work memory cannot be found"},
        {"bsnes quick state cut short", quickCutShort, "damaged save state"},
        {"Mesen2 without work memory", mesenWithoutWram, "without the work memory record"},
        {"Mesen2 body cut short", mesenCutShort, "damaged save state"},
        {"RASTATE without MEM", files::rastateFile({}, {{"ACHV", Bytes(16, 1)}}), "RetroArch save state"},
        {"truncated rzip", truncatedRzip, "damaged save state"},
        {"declared size", bigRzip, "damaged save state"},
        {"snapshot version 13", version13, "version 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.file("bad.state");
        writeFile(path, c.file);
        const auto shown = runCommand({"show", path.string()});
        EXPECT_EQ(shown.exitCode, 3);
        EXPECT_NE(shown.err.find(c.said), std::string::npos) << shown.err;
        EXPECT_NE(shown.err.find("the editors open the save states of ZSNES, Snes9x, RetroArch (its Snes9x, bsnes and "
                                 "bsnes-mercury cores), bsnes and Mesen2"),
                  std::string::npos)
            << shown.err;
        // The value itself is valid, so only the file can be the cause of the refusal. Without
        // --no-backup, the run takes the same path as an ordinary edit.
        EXPECT_EQ(runCommand({"set", path.string(), "--party", "fol=5"}).exitCode, 3);
        EXPECT_EQ(readFile(path), c.file) << "nothing written";
    }
}

}  // namespace
}  // namespace quillmoor::testing
