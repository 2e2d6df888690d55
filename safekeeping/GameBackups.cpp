/*
 * Keeps copies of a running game's work memory as pairs of files, the memory itself and a small
 * text record naming the game, and finds and reads them again. keepGameMemory writes a pair, then
 * thins out the game's older ones through listGameBackups, which asks readGameBackupRecord for the
 * record beside each memory file. The record decides which game a backup belongs to; the file name
 * plays no part in that. Nothing is held between calls, so the folder is listed anew each time.
 */
#include "safekeeping/GameBackups.h"

#include "safekeeping/BackupTimes.h"
#include "safekeeping/Backups.h"
#include "storage/ReplaceFile.h"
#include "storage/WorkMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

namespace quillmoor::safekeeping {

using storage::GameIdentity;
using storage::kWorkMemorySize;
using storage::replaceFileWith;

namespace fs = std::filesystem;

namespace {

// Added to the whole name, so "x.wram" has the record "x.wram.game". Its extension is then
// ".game", and the listing, which looks for ".wram", passes over it.
constexpr const char* kRecordSuffix = ".game";

// The game's name as a part of a file name: no folder separators or control
// characters, and not so long that the name would not fit.
std::string namePart(const std::string& content)
{
    std::string part;
    for (const char c : content) {
        // Where char is signed, the bytes of a UTF-8 name would be negative and count as control
        // characters; as unsigned they are 0x80 or more and stay.
        const auto u = static_cast<unsigned char>(c);
        part += (c == '/' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    if (part.size() > 100) part.resize(100);
    if (part.empty() || part == "." || part == "..") part = "game";
    return part;
}

std::string hex8(std::uint32_t value)
{
    // Padded with zeros to eight digits, the length readGameBackupRecord insists on: 0x1a2b
    // becomes "00001a2b".
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

}  // namespace

std::optional<fs::path> keepGameMemory(const GameIdentity& game, const std::string& from,
                                       const std::vector<std::uint8_t>& memory, std::time_t now, std::string& error)
{
    const fs::path folder = backupFolder();
    if (folder.empty()) {
        error = "no folder for backups (HOME is not set)";
        return std::nullopt;
    }
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = made.message();
        return std::nullopt;
    }
    const std::string stem = "RetroArch " + namePart(game.content) + " " + formatTime(now, "%Y-%m-%d %H-%M-%S", false);
    fs::path backup;
    // For a stem S, n = 1 tries "S.wram" and n = 2 "S (2).wram". The search gives up once the name
    // for n = 1001 is found taken too.
    for (int n = 1;; ++n) {
        backup = folder / (stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".wram");
        std::error_code looked;
        // Both names of the pair must be free, so that neither write below replaces an earlier
        // file. symlink_status does not follow links, so a link that points nowhere counts as
        // taken.
        const bool taken = fs::exists(fs::symlink_status(backup, looked)) ||
                           fs::exists(fs::symlink_status(backup.string() + kRecordSuffix, looked));
        if (!taken) break;
        if (n > 1000) {
            error = "every backup name for the game is taken";
            return std::nullopt;
        }
    }
    // The memory first, then its record: a backup without a record is never
    // listed as the game's.
    if (const auto failed = replaceFileWith(backup, std::string(memory.begin(), memory.end()))) {
        error = *failed;
        return std::nullopt;
    }
    const std::string record = "game " + game.content + "\ncrc32 " + hex8(game.crc32) + "\nsystem " + game.system +
                               "\nfrom " + from + "\ncreated " + formatTime(now, "%Y-%m-%dT%H:%M:%SZ", true) + "\n";
    if (const auto failed = replaceFileWith(backup.string() + kRecordSuffix, record)) {
        error = *failed;
        return std::nullopt;
    }
    // As for a file: the game's first kept memory and its newest ones stay.
    const auto kept = listGameBackups(game);
    // The list is newest first. With K = kBackupsKept and K + 2 backups, only index K is removed:
    // 0 to K - 1 are the newest, and K + 1, the oldest, is spared by the i + 1 in the condition.
    for (std::size_t i = kBackupsKept; i + 1 < kept.size(); ++i) {
        std::error_code removed;
        // The record goes first: should the second removal fail, what remains is a memory file
        // without a record, which is not listed. Neither error is reported, as the new backup is
        // already complete.
        fs::remove(kept[i].path.string() + kRecordSuffix, removed);
        fs::remove(kept[i].path, removed);
    }
    return backup;
}

std::optional<GameBackup> readGameBackupRecord(const fs::path& backup)
{
    std::ifstream in(backup.string() + kRecordSuffix);
    if (!in) return std::nullopt;
    GameBackup entry;
    entry.path = backup;
    bool haveGame = false, haveCrc = false, haveCreated = false;
    std::string line;
    while (std::getline(in, line)) {
        // The key ends at the first space, so the value may hold spaces itself. Lines without a
        // space and unknown keys are passed over.
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "game") {
            entry.game.content = value;
            haveGame = true;
        } else if (key == "crc32" && value.size() == 8 &&
                   value.find_first_not_of("0123456789abcdef") == std::string::npos) {
            // The checks above leave exactly eight hex digits, so stoul cannot throw and the value
            // fits 32 bits: "0000001a" gives 26.
            entry.game.crc32 = static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
            haveCrc = true;
        } else if (key == "system") {
            entry.game.system = value;
        } else if (key == "from") {
            entry.from = value;
        } else if (key == "created") {
            if (const auto created = parseUtc(value)) {
                entry.created = *created;
                haveCreated = true;
            }
        }
    }
    // The system and the place may be missing and stay empty. Without the content, the CRC or the
    // time a backup could not be matched to its game or put in order.
    if (!haveGame || !haveCrc || !haveCreated) return std::nullopt;
    entry.time = formatTime(entry.created, "%Y-%m-%d %H:%M:%S", false);
    return entry;
}

std::vector<GameBackup> listGameBackups(const GameIdentity& game)
{
    std::vector<GameBackup> found;
    const fs::path folder = backupFolder();
    if (folder.empty()) return found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->path().extension() != ".wram" || !it->is_regular_file(kind)) continue;
        auto record = readGameBackupRecord(it->path());
        // The system is not compared, so a backup made under another core still belongs to the
        // game.
        if (!record || record->game.content != game.content || record->game.crc32 != game.crc32) continue;
        found.push_back(std::move(*record));
    }
    std::sort(found.begin(), found.end(), [](const GameBackup& a, const GameBackup& b) {
        if (a.created != b.created) return a.created > b.created;
        // The same second: " (2)", " (3)"... came later.
        const auto an = a.path.string(), bn = b.path.string();
        // The longer path is the later one, which puts " (10)" before " (9)"; comparing the text
        // alone would turn them round. Text decides between equal lengths.
        return an.size() != bn.size() ? an.size() > bn.size() : an > bn;
    });
    return found;
}

std::optional<std::vector<std::uint8_t>> readGameMemoryBackup(const fs::path& backup, std::string& error)
{
    std::error_code kind;
    // Checked before opening, because opening a named pipe to read would wait for a writer.
    if (!fs::is_regular_file(backup, kind)) {
        error = "not a backup file";
        return std::nullopt;
    }
    std::ifstream in(backup, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kWorkMemorySize);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() != kWorkMemorySize) {
        error = "it holds " + std::to_string(bytes.size()) + " bytes, not the 131072 of the work memory";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace quillmoor::safekeeping
