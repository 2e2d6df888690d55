#include "state/StateSnapshot.h"

#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "savestate/FieldAccess.h"
#include "savestate/MemoryFileStore.h"
#include "savestate/Messages.h"
#include "savestate/OpeningChecks.h"
#include "savestate/SaveStateFile.h"
#include "state/SaveStateSession.h"
#include "state/StateError.h"

#include <ostream>

namespace quillmoor::state {

namespace {

// Fails nothing; notes every byte a field read touches, so that the bytes no
// field owns are known from the loads themselves rather than from a second
// list of offsets.
class ReadRecorder final : public savestate::FaultInjector {
public:
    bool shouldFail(const savestate::FileStep& step) override
    {
        if (recording_ && step.operation == savestate::FileOperation::Read) {
            const std::size_t end = std::size_t{step.offset} + static_cast<std::size_t>(step.width);
            if (owned_.size() < end) owned_.resize(end, false);
            for (std::size_t offset = step.offset; offset < end; ++offset) owned_[offset] = true;
        }
        return false;
    }

    void start() { recording_ = true; }
    std::vector<bool> take() { return std::move(owned_); }

private:
    bool recording_ = false;
    std::vector<bool> owned_;
};

// The opening checks and both editors' loads on a file not yet opened,
// noting which bytes the loads read.
StateSnapshot readOpened(savestate::SaveStateFile& saveState, ReadRecorder& recorder, const std::filesystem::path& file,
                         std::ostream& err)
{
    const std::string path = file.string();
    if (!saveState.open(file, savestate::OpenPurpose::Read)) {
        if (!saveState.refusal().empty()) {
            throw StateError(Failure::BadFile, path + ": " + saveState.refusal() +
                                                   "; the editors open the save states of " +
                                                   savestate::messages::kSupportedEmulators);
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
            ? savestate::checkOpening(*length, [&](std::uint32_t offset) { return saveState.readU8(offset); })
            : savestate::OpeningOutcome::Valid;
    switch (opening) {
    case savestate::OpeningOutcome::Empty:
        throw StateError(Failure::BadFile, path + ": the file is empty, not a save state");
    case savestate::OpeningOutcome::NotASaveState:
        throw StateError(Failure::BadFile,
                         path + ": not a ZSNES save state (it does not begin with \"ZSNES Save State File\")");
    case savestate::OpeningOutcome::OtherVersion:
        snapshot.otherVersion = true;
        err << otherVersionWarning(path);
        break;
    case savestate::OpeningOutcome::Valid: break;
    }

    // A failed read ends the look: there is no one to ask whether to go on.
    savestate::StepRunner steps([] { return false; });
    savestate::FieldReader reader(saveState, steps);
    character::PartyContent party(snapshot.party);
    items::InventoryContent inventory(snapshot.inventory);
    recorder.start();
    try {
        party.beginLoad();
        inventory.beginLoad();
        party.load(reader);
        inventory.load(reader);
    } catch (const savestate::OperationStopped&) {
        throw StateError(Failure::BadFile, path + ": the file could not be read");
    }
    // The bytes no field owns come from the same read as the values.
    auto bytes = saveState.wholeFile();
    saveState.close();
    if (!bytes) throw StateError(Failure::BadFile, path + ": the file could not be read");
    snapshot.owned = recorder.take();
    snapshot.bytes = std::move(*bytes);
    return snapshot;
}

}  // namespace

StateSnapshot readSnapshot(const std::filesystem::path& file, std::ostream& err)
{
    const std::string path = file.string();
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) throw StateError(Failure::BadFile, path + ": no such file");
    if (!std::filesystem::is_regular_file(status)) throw StateError(Failure::BadFile, path + ": not a file");

    ReadRecorder recorder;
    savestate::SaveStateFile saveState(&recorder);
    return readOpened(saveState, recorder, file, err);
}

StateSnapshot readSnapshot(const Bytes& bytes, const std::string& name, std::ostream& err)
{
    savestate::MemoryFileStore store;
    store.put(name, bytes);
    ReadRecorder recorder;
    savestate::SaveStateFile saveState(&recorder, store);
    return readOpened(saveState, recorder, name, err);
}

}  // namespace quillmoor::state
