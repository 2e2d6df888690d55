#include "state/StateSnapshot.h"

#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "opensave/FieldAccess.h"
#include "opensave/Messages.h"
#include "safekeeping/MemoryFileStore.h"
#include "safekeeping/SaveStateFile.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"
#include "state/Text.h"
#include "storage/OpeningChecks.h"

#include <ostream>

#include <algorithm>

namespace quillmoor::state {

namespace {

// The bytes the loads read, from the handle's own record of every byte
// read (the bytes before `from` are the opening checks'), as sorted spans
// joined where they touch: the bytes no field owns are known from the loads
// themselves rather than from a second list of offsets.
std::vector<StateSnapshot::Span> spansRead(const std::vector<safekeeping::SaveStateFile::ByteAt>& reads,
                                           std::size_t from)
{
    std::vector<StateSnapshot::Span> spans;
    for (std::size_t i = from; i < reads.size(); ++i) {
        const std::uint64_t offset = reads[i].offset;
        // A load reads mostly in offset order: extend the last span when it can.
        if (!spans.empty() && offset >= spans.back().begin && offset <= spans.back().end)
            spans.back().end = std::max(spans.back().end, offset + 1);
        else
            spans.push_back({offset, offset + 1});
    }
    std::sort(spans.begin(), spans.end(), [](const auto& x, const auto& y) { return x.begin < y.begin; });
    std::vector<StateSnapshot::Span> joined;
    for (const auto& span : spans) {
        if (!joined.empty() && span.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, span.end);
        else
            joined.push_back(span);
    }
    return joined;
}

// The opening checks and both editors' loads on a file not yet opened,
// noting which bytes the loads read.
StateSnapshot readOpened(safekeeping::SaveStateFile& saveState, const std::filesystem::path& file, std::ostream& err)
{
    const std::string path = printable(file.string());
    if (!saveState.open(file, storage::OpenPurpose::Read)) {
        if (!saveState.refusal().empty()) {
            throw StateError(Failure::BadFile, path + ": " + saveState.refusal() +
                                                   "; the editors open the save states of " +
                                                   opensave::messages::supportedEmulators());
        }
        throw StateError(Failure::BadFile, path + ": the file could not be read");
    }

    StateSnapshot snapshot;
    snapshot.file = file;
    snapshot.workMemoryOnly = !saveState.hasZsnesHeader();
    const auto length = saveState.length();
    if (!length) throw StateError(Failure::BadFile, path + ": the file could not be read");
    // Another emulator's save state was recognised by its containers.
    const auto opening =
        saveState.hasZsnesHeader()
            ? storage::checkOpening(*length, [&](std::uint32_t offset) { return saveState.readU8(offset); })
            : storage::OpeningOutcome::Valid;
    switch (opening) {
    case storage::OpeningOutcome::Empty:
        throw StateError(Failure::BadFile, path + ": the file is empty, not a save state");
    case storage::OpeningOutcome::NotASaveState:
        throw StateError(Failure::BadFile,
                         path + ": not a ZSNES save state (it does not begin with \"ZSNES Save State File\")");
    case storage::OpeningOutcome::OtherVersion:
        snapshot.otherVersion = true;
        err << otherVersionWarning(path);
        break;
    case storage::OpeningOutcome::Valid: break;
    }

    // A failed read ends the look: there is no one to ask whether to go on.
    opensave::StepRunner steps([] { return false; });
    opensave::FieldReader reader(saveState, steps);
    character::PartyContent party(snapshot.party);
    items::InventoryContent inventory(snapshot.inventory);
    const std::size_t checksRead = saveState.bytesReadInOrder().size();
    try {
        party.beginLoad();
        inventory.beginLoad();
        party.load(reader);
        inventory.load(reader);
    } catch (const opensave::OperationStopped&) {
        throw StateError(Failure::BadFile, path + ": the file could not be read");
    }
    // The bytes no field owns come from the same read as the values.
    snapshot.owned = spansRead(saveState.bytesReadInOrder(), checksRead);
    auto bytes = saveState.wholeFile();
    saveState.close();
    if (!bytes) throw StateError(Failure::BadFile, path + ": the file could not be read");
    snapshot.bytes = std::move(*bytes);
    return snapshot;
}

}  // namespace

StateSnapshot readSnapshot(const std::filesystem::path& file, std::ostream& err)
{
    const std::string path = printable(file.string());
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) throw StateError(Failure::BadFile, path + ": no such file");
    if (!std::filesystem::is_regular_file(status)) throw StateError(Failure::BadFile, path + ": not a file");

    safekeeping::SaveStateFile saveState;
    return readOpened(saveState, file, err);
}

StateSnapshot readSnapshot(const Bytes& bytes, const std::string& name, std::ostream& err)
{
    safekeeping::MemoryFileStore store;
    store.put(name, bytes);
    safekeeping::SaveStateFile saveState(nullptr, store);
    return readOpened(saveState, name, err);
}

}  // namespace quillmoor::state
