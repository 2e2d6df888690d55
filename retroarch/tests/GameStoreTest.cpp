// A running game through the state layer: the same session, edits and writes
// as a file, over a RetroArch in memory.
#include "retroarch/RetroArchGame.h"
#include "retroarch/testing/FakeRetroArch.h"
#include "safekeeping/Backups.h"
#include "safekeeping/GameBackups.h"
#include "safekeeping/GameMemoryStore.h"
#include "state/EditPlan.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quillmoor;
using retroarch::testing::FakeRetroArch;

namespace {

constexpr std::uint32_t kLevelOfIndex0 = 0x7C4E;  // a ZSNES file's offset
const std::filesystem::path kPlace = "retroarch:127.0.0.1:55355";

// A channel the test keeps: the game's object owns only this forwarder.
class Forward final : public retroarch::Channel {
public:
    explicit Forward(FakeRetroArch& peer) : peer_(peer) {}
    bool send(std::string_view d, std::string& e) override { return peer_.send(d, e); }
    retroarch::Received receive(std::chrono::milliseconds t) override { return peer_.receive(t); }
    void discardWaiting() override { peer_.discardWaiting(); }

private:
    FakeRetroArch& peer_;
};

// The order of the members matters: the game's channel refers to the peer and the store to the
// game, so each is built after what it uses and destroyed before it.
struct Game {
    FakeRetroArch peer;
    retroarch::RetroArchGame game{std::make_unique<Forward>(peer), retroarch::Endpoint{}, std::chrono::milliseconds(0)};
    safekeeping::GameMemoryStore store{game, kPlace};

    Game()
    {
        const auto state = quillmoor::testing::randomSaveState(11);
        // copy_n makes no room: the peer's memory must already hold kWorkMemorySize bytes. Only
        // the work memory part of the save state is taken, so a field's offset in the file is not
        // its address here.
        std::copy_n(state.begin() + storage::kZsnesWorkMemoryOffset, storage::kWorkMemorySize, peer.memory.begin());
    }
    // Turns an offset in a save file into an address in the peer's memory, so a test names a field
    // as the file does. Resizing peer.memory ends the reference.
    std::uint8_t& at(std::uint32_t offset) { return peer.memory[storage::workMemoryAddress(offset)]; }
};

// Plans the change without writing it. The session must be open, for its party and inventory are
// read here, and the changes reach the game only through session.save().
state::EditOutcome setLevel(state::SaveStateSession& session, const std::string& level)
{
    const auto field = state::findCharacterField("level");
    return state::applyEdits({{state::EditTarget::character(0), *field, level, std::nullopt, "level"}}, session.party(),
                             session.inventory());
}

TEST(GameMemoryStore, WritesOnlyTheChangedFieldIntoTheGameAfterKeepingItsMemory)
{
    Game game;
    game.at(kLevelOfIndex0) = 12;
    // Taken once the level is 12, so it is both what the backup must hold and what the memory is
    // compared with after the write.
    const auto before = game.peer.memory;
    std::ostringstream err;
    state::SaveStateSession session(kPlace, err, &game.store);
    session.open(state::SaveStateSession::Access::Write);
    EXPECT_EQ(session.party().characters[0].number(character::NumberField::Level).shown, "12");
    const auto edits = setLevel(session, "50");
    ASSERT_EQ(edits.changes.size(), 1u);
    const auto report = session.save(edits.changes);

    EXPECT_EQ(report.fieldsWritten, 1u);
    EXPECT_EQ(game.peer.writes(), 1u);
    EXPECT_EQ(quillmoor::testing::differingOffsets(before, game.peer.memory),
              std::vector<std::uint32_t>{storage::workMemoryAddress(kLevelOfIndex0)});
    EXPECT_EQ(game.at(kLevelOfIndex0), 50);

    ASSERT_TRUE(report.backup.has_value());
    std::string error;
    EXPECT_EQ(safekeeping::readGameMemoryBackup(*report.backup, error), before) << error;
    // Backups are found by the game's identity, which must match what the peer's status reports.
    // Exactly one is expected, so nothing else may have left a backup of this identity in the same
    // folder.
    const auto listed = safekeeping::listGameBackups({"Quillmoor", 0x1a2b3c4d, "super_nes"});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].from, kPlace.string());
}

TEST(GameBackups, KeepTheFirstAndTheNewestOfEachGame)
{
    const storage::GameIdentity game{"Quillmoor", 7, "super_nes"};
    const storage::GameIdentity other{"Quillmoor", 8, "super_nes"};
    std::string error;
    std::vector<std::uint8_t> memory(storage::kWorkMemorySize);
    const std::time_t start = 1800000000;
    // Made before the 25 backups of the game with the other checksum, and must outlast the pruning
    // they set off.
    ASSERT_TRUE(safekeeping::keepGameMemory(other, "retroarch:127.0.0.1:55355", memory, start, error)) << error;
    for (int i = 0; i < 25; ++i) {
        memory[0] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(safekeeping::keepGameMemory(game, "retroarch:127.0.0.1:55355", memory, start + i * 60, error))
            << error;
    }
    const auto kept = safekeeping::listGameBackups(game);
    // The list runs newest first and the first byte tells the backups apart. With kBackupsKept at
    // 20, as these lines require, it holds 24 down to 5 and then 0, the first one made; 1 to 4 are
    // gone.
    ASSERT_EQ(kept.size(), safekeeping::kBackupsKept + 1);
    EXPECT_EQ(safekeeping::readGameMemoryBackup(kept.front().path, error)->front(), 24);
    EXPECT_EQ(safekeeping::readGameMemoryBackup(kept[safekeeping::kBackupsKept - 1].path, error)->front(), 5);
    EXPECT_EQ(safekeeping::readGameMemoryBackup(kept.back().path, error)->front(), 0);
    EXPECT_EQ(safekeeping::listGameBackups(other).size(), 1u);  // another game's are its own
}

TEST(GameMemoryStore, RefusesWhenTheGameChangedSinceTheRead)
{
    struct Case {
        const char* name;
        std::function<void(Game&)> change;
    };
    // The first change touches the very byte to be written, with a value that is neither the 12
    // read nor the 50 planned. The second leaves the memory alone and only makes the status name
    // other content.
    const Case cases[] = {
        {"the field", [](Game& g) { g.at(kLevelOfIndex0) = 99; }},
        {"the game", [](Game& g) { g.peer.status = "GET_STATUS PLAYING super_nes,Other,crc32=1\n"; }},
    };
    for (const auto& c : cases) {
        Game game;
        game.at(kLevelOfIndex0) = 12;
        std::ostringstream err;
        state::SaveStateSession session(kPlace, err, &game.store);
        session.open(state::SaveStateSession::Access::Write);
        const auto edits = setLevel(session, "50");
        // Must come between the plan and the save: earlier, the session would have read the
        // changed game and found nothing amiss.
        c.change(game);
        try {
            session.save(edits.changes, {.backup = false});
            ADD_FAILURE() << c.name << ": written";
        } catch (const state::StateError& error) {
            EXPECT_NE(std::string(error.what()).find("changed since it was read"), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(game.peer.writes(), 0u) << c.name;
    }
}

TEST(GameMemoryStore, OpensOnlyAnEditableGame)
{
    struct Case {
        const char* name;
        std::string status;
        bool coreRam;
        const char* says;
    };
    // An empty `says` means the store must open the game. A core's name in place of the system
    // passes, as does a paused game or a core without READ_CORE_RAM.
    const Case cases[] = {
        {"nothing loaded", "GET_STATUS CONTENTLESS", true, "no game loaded"},
        {"another system", "GET_STATUS PLAYING gambatte,Pocket,crc32=1\n", true, "not a Super Nintendo game"},
        {"the core's own name", "GET_STATUS PAUSED bsnes-mercury,Quillmoor,crc32=2\n", true, ""},
        {"without READ_CORE_RAM", "GET_STATUS PLAYING Snes9x,Quillmoor,crc32=2\n", false, ""},
    };
    for (const auto& c : cases) {
        Game game;
        game.peer.status = c.status;
        game.peer.hasCoreRam = c.coreRam;
        bool readOnly = false;
        const auto file = game.store.open(kPlace, storage::OpenPurpose::Read, readOnly);
        if (*c.says == '\0') {
            EXPECT_NE(file, nullptr) << c.name << ": " << game.store.lastError();
        } else {
            EXPECT_EQ(file, nullptr) << c.name;
            EXPECT_NE(game.store.lastError().find(c.says), std::string::npos)
                << c.name << ": " << game.store.lastError();
        }
    }
    // A core whose memory is smaller than the SNES's.
    Game small;
    // 0x8000 bytes are 32 KiB, a quarter of the 128 KiB named in the error; the status still
    // describes a game the store would open.
    small.peer.memory.resize(0x8000);
    bool readOnly = false;
    EXPECT_EQ(small.store.open(kPlace, storage::OpenPurpose::Read, readOnly), nullptr);
    EXPECT_NE(small.store.lastError().find("128 KiB"), std::string::npos) << small.store.lastError();
}

TEST(Places, AreReadStrictly)
{
    std::string error;
    EXPECT_EQ(retroarch::parsePlace("retroarch:", error), (retroarch::Endpoint{"127.0.0.1", 55355}));
    EXPECT_EQ(retroarch::parsePlace("retroarch:192.168.1.5:4000", error), (retroarch::Endpoint{"192.168.1.5", 4000}));
    EXPECT_EQ(retroarch::parsePlace("retroarch:[::1]:55355", error), (retroarch::Endpoint{"::1", 55355}));
    // Text without the "retroarch:" prefix gives neither an endpoint nor an error, so a caller can
    // tell a file's name from a malformed place, which does set the error.
    EXPECT_FALSE(retroarch::parsePlace("game.zst", error).has_value());
    EXPECT_TRUE(error.empty());
    // A host needs a port from 1 to 65535 after it, an IPv6 address needs its brackets, and spaces
    // or shell characters are not part of a host.
    for (const char* bad : {"retroarch:host", "retroarch::55355", "retroarch:host:0", "retroarch:host:65536",
                            "retroarch:host:12a", "retroarch:a b:1", "retroarch:::1:55355", "retroarch:$(x):1"}) {
        EXPECT_FALSE(retroarch::parsePlace(bad, error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // The name is written with the brackets that parsePlace asks for, so it can be read back.
    EXPECT_EQ(retroarch::placeName({"::1", 9}), "retroarch:[::1]:9");
}

}  // namespace
