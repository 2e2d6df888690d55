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

#include <algorithm>

namespace quillmoor::state {

namespace {

// Fails nothing; notes every byte a field read touches, so that the bytes no
// field owns are known from the loads themselves rather than from a second
// list of offsets.
class ReadRecorder final : public savestate::FaultInjector {
public:
    bool shouldFail(const savestate::FileStep& step) override
    {
        if (recording_ && step.operation == savestate::FileOperation::Read && step.width > 0) {
            const std::uint64_t end = std::uint64_t{step.offset} + static_cast<std::uint64_t>(step.width);
            // A load reads mostly in offset order: extend the last span when it can.
            if (!reads_.empty() && step.offset >= reads_.back().begin && step.offset <= reads_.back().end)
                reads_.back().end = std::max(reads_.back().end, end);
            else
                reads_.push_back({step.offset, end});
        }
        return false;
    }

    void start() { recording_ = true; }
    // The spans read, sorted and joined.
    std::vector<StateSnapshot::Span> take()
    {
        std::sort(reads_.begin(), reads_.end(), [](const auto& x, const auto& y) { return x.begin < y.begin; });
        std::vector<StateSnapshot::Span> spans;
        for (const auto& read : reads_) {
            if (!spans.empty() && read.begin <= spans.back().end)
                spans.back().end = std::max(spans.back().end, read.end);
            else
                spans.push_back(read);
        }
        reads_.clear();
        return spans;
    }

private:
    bool recording_ = false;
    std::vector<StateSnapshot::Span> reads_;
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
                                                   savestate::messages::supportedEmulators());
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
