/*
 * Lists the kept work memories of a running game and puts one back field by field. Both commands
 * first reach the game through the PlaceStore, then look up backups by the game's identity. A
 * restore picks and reads the backup, checks that it belongs to the game, opens the place for
 * saving and takes a snapshot. It then compares the two byte by byte, gathers the differing bytes
 * into whole fields and hands those ranges to state::writeFields. Each refusal made here comes
 * before that call, so the game's memory is still untouched when one is thrown.
 */
#include "cli/GameRestore.h"

#include "character/CharacterLayout.h"
#include "character/PartyRecord.h"
#include "cli/CommandError.h"
#include "cli/Places.h"
#include "items/InventoryLayout.h"
#include "items/InventoryRecord.h"
#include "safekeeping/Backups.h"
#include "safekeeping/GameBackups.h"
#include "safekeeping/SaveStateFile.h"
#include "state/FieldWrites.h"
#include "state/StateError.h"
#include "state/Text.h"
#include "state/WholeStateContent.h"
#include "storage/WorkMemory.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace quillmoor::cli {

namespace {

std::string crcText(std::uint32_t crc)
{
    // Eight hex digits and the closing null take 9 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

std::string gameText(const storage::GameIdentity& game)
{
    return state::printable(game.content) + " (CRC32 " + crcText(game.crc32) + ")";
}

// Fails both for a path that is no place of a game and for a store that holds no game identity, so
// callers may dereference game() at once. The store belongs to the PlaceStore, which must outlive
// the reference.
safekeeping::GameMemoryStore& reach(const std::filesystem::path& place, PlaceStore& places)
{
    auto* game = places.gameAt(place);
    if (game == nullptr || !game->game()) throw CommandError(kBadFile, place.string() + ": no running game");
    return *game;
}

// A backup named as the list shows it: its path, or its name in the folder.
std::filesystem::path locate(const std::filesystem::path& given)
{
    std::error_code error;
    // A bare name is tried as given first, so a file in the current directory wins over one of the
    // same name in the backup folder. A name found in neither comes back unchanged, and the read
    // that follows reports it as the user typed it.
    if (std::filesystem::exists(given, error) || given.has_parent_path()) return given;
    const auto inFolder = safekeeping::backupFolder() / given;
    return std::filesystem::exists(inFolder, error) ? inFolder : given;
}

}  // namespace

int runGameBackups(const std::filesystem::path& place, PlaceStore& places, const Streams& streams)
{
    const auto& store = reach(place, places);
    const auto& game = *store.game();
    const auto backups = safekeeping::listGameBackups(game);
    if (backups.empty()) {
        streams.out << place.string() << ": no kept work memory of " << gameText(game) << " in "
                    << safekeeping::backupFolder().string() << "\n";
        return kSuccess;
    }
    streams.out << place.string() << ": " << backups.size()
                << (backups.size() == 1 ? " kept work memory of " : " kept work memories of ") << gameText(game)
                << ", newest first (put one back with: quillmoor-state restore " << place.string() << " [BACKUP]):\n";
    for (const auto& backup : backups) {
        streams.out << "  " << backup.time << "  " << state::printable(backup.path.string()) << "\n";
    }
    return kSuccess;
}

int runGameRestore(const std::filesystem::path& place, const std::optional<std::filesystem::path>& given, bool force,
                   PlaceStore& places, const Streams& streams)
{
    auto& store = reach(place, places);
    const auto game = *store.game();
    std::filesystem::path backup;
    if (given) {
        backup = locate(*given);
    } else {
        const auto backups = safekeeping::listGameBackups(game);
        if (backups.empty()) {
            throw CommandError(kBadFile, place.string() + ": no kept work memory of " + gameText(game) + " in " +
                                             safekeeping::backupFolder().string() + "; nothing written");
        }
        // The list is newest first, so its front is the newest backup.
        backup = backups.front().path;
    }
    const std::string name = state::printable(backup.string());
    std::string error;
    const auto memory = safekeeping::readGameMemoryBackup(backup, error);
    if (!memory) throw CommandError(kBadFile, name + ": the backup could not be read (" + error + "); nothing written");
    const auto record = safekeeping::readGameBackupRecord(backup);
    // Content name and CRC must both match, and a backup without a record is refused as well. With
    // force the record is not compared at all, but the backup must still have been readable above.
    if (!force && (!record || record->game.content != game.content || record->game.crc32 != game.crc32)) {
        throw CommandError(
            kBadFile,
            name + (record ? " is the work memory of " + gameText(record->game) : std::string(" records no game")) +
                ", not of " + gameText(game) + " running now; nothing written (--force restores it anyway)");
    }

    safekeeping::SaveStateFile handle(nullptr, places);
    // The handle goes through the same PlaceStore, which keeps one store for each place; that is
    // why the reason for a failure can be asked of the store reached earlier.
    if (!handle.open(place, storage::OpenPurpose::Save)) {
        throw CommandError(kBadFile, store.lastError());
    }
    const state::ReadSnapshot read = state::takeSnapshot(place, places);
    // The bytes the editors own, a field at a time (a byte that belongs to a
    // field of both editors counts once): those that differ come back.
    character::PartyRecord party;
    // Neither record is filled from the snapshot: here they only serve the content object, which
    // is asked for labels and not for values.
    items::InventoryRecord inventory;
    const state::WholeStateContent content(party, inventory);
    // The scan goes as far as the editor that reaches further, but never past the end of the work
    // memory.
    const std::uint32_t end =
        std::min<std::uint32_t>(std::max(character::kBytesReached, items::kBytesReached), storage::kWorkMemoryEnd);
    // Starts as a copy of what the game holds now, so a byte that is not replaced below keeps its
    // present value even when its range is written.
    state::Bytes after = read.bytes;
    std::vector<state::ByteRange> fields;
    std::string previous;
    for (std::uint32_t offset = storage::kZsnesWorkMemoryOffset; offset < end; ++offset) {
        std::string label = content.labelOf(offset);
        if (label.empty()) {
            previous.clear();
            continue;
        }
        // The snapshot is indexed by offset, the kept memory by work memory address, so the offset
        // is converted for one and not for the other.
        const std::uint8_t kept = (*memory)[storage::workMemoryAddress(offset)];
        if (kept != read.bytes[offset]) {
            after[offset] = kept;
            // A range grows only while the differing bytes touch and carry one label. If bytes 100
            // and 102 of a field differ and 101 does not, this gives two ranges of width 1;
            // neighbouring fields with different labels stay apart.
            if (!fields.empty() && label == previous && fields.back().offset + fields.back().width == offset) {
                ++fields.back().width;
            } else {
                fields.push_back({offset, 1});
            }
        }
        previous = std::move(label);
    }
    // A field whose bytes differ only in part is still written whole.
    for (auto& field : fields) {
        // Widens in both directions until the label changes. In the example above, with a field of
        // bytes 100 to 102, both ranges become offset 100, width 3.
        const std::string label = content.labelOf(field.offset);
        while (field.offset > storage::kZsnesWorkMemoryOffset && content.labelOf(field.offset - 1) == label) {
            --field.offset;
            ++field.width;
        }
        while (field.offset + field.width < end && content.labelOf(field.offset + field.width) == label) ++field.width;
    }
    // Ranges widened to the same field are now equal, and neighbours because the scan ran upwards,
    // which is what std::unique needs. Without this a field would be written and counted more than
    // once.
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    if (fields.empty()) {
        streams.out << place.string() << ": every value the editors own already holds what " << name
                    << " holds; nothing written\n";
        return kSuccess;
    }
    state::WriteOptions options;
    // The lambda holds content by reference, so content must live until writeFields has returned.
    options.labelOf = [&content](std::uint32_t offset) { return content.labelOf(offset); };
    const auto report = state::writeFields(handle, place, read, after, fields, options, places);
    streams.out << place.string() << ": restored " << report.fieldsWritten
                << (report.fieldsWritten == 1 ? " field" : " fields") << " from " << name << "\n";
    if (report.backup) streams.out << "backup of the game's work memory as it was: " << report.backup->string() << "\n";
    return kSuccess;
}

}  // namespace quillmoor::cli
