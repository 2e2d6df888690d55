// Open, edit, save, reopen, with the file, the edits and the failed steps
// chosen by the fuzzer: files of any length, byte values the windows cannot
// show, edits the window rules correct or the save cannot write, failed
// reads, writes, flushes and read-backs answered Yes (skip) or No (stop),
// writes that the file takes only in part, the windows' safe save or the
// plain one, a backup that cannot be made, another writer holding the file.
// Whatever happens:
// - the file keeps its length, and no byte outside the fields the editor
//   owns changes;
// - each field's bytes are either what the file held or what the save owes it,
//   a field of bytes apart (a slot) too, unless the user went on past a
//   failure between its writes;
// - a save without a failed step writes exactly the edited values, and
//   reopening the file shows what the save wrote;
// - a backup holds the file as it was before the save; a file another
//   writer holds is not written.
#include "fuzz/FuzzInput.h"
#include "opensave/Messages.h"
#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "storage/FaultInjector.h"
#include "tests/reliability/Oracle.h"

#include <array>
#include <random>

namespace {

using namespace quillmoor;
using namespace quillmoor::storage;
using namespace quillmoor::safekeeping;
using namespace quillmoor::opensave;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

constexpr const char* kPath = "state.zst";

// The one way edits reach a record here: as a window puts a field's new text
// into the model, through the record's set… methods.
template <typename Editor>
void editRecord(typename Editor::Record& record, const reliability::OwnedField<typename Editor::Record>& field,
                const std::string& text)
{
    field.set(record, text);
}

class FuzzUi final : public FrontEnd {
public:
    explicit FuzzUi(bool answerYes) : answerYes(answerYes) {}
    void showMessage(const Message&) override {}
    bool askYesNo(const Message& message) override
    {
        if (message == messages::saveQuestion()) return true;
        ++errorQuestions;
        return answerYes;
    }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}
    bool answerYes;
    int errorQuestions = 0;
};

// Fails the chosen steps, counted from 0, of one operation.
class FailChosenSteps final : public FaultInjector {
public:
    void choose(int step) { chosen_.push_back(step); }
    bool shouldFail(const FileStep&) override
    {
        const int now = count_++;
        for (int step : chosen_) {
            if (step == now) return true;
        }
        return false;
    }

private:
    std::vector<int> chosen_;
    int count_ = 0;
};

void chooseFailures(FuzzInput& in, FailChosenSteps& faults, int steps)
{
    const int count = in.byte() % 4 == 0 ? 1 + in.byte() % 3 : 0;
    for (int i = 0; i < count; ++i) faults.choose(static_cast<int>(in.below(static_cast<std::size_t>(steps))));
}

// What the decoders see for a short file: its bytes, then zeros, as an open
// reads past the end.
Bytes padded(Bytes bytes, std::size_t length)
{
    if (bytes.size() < length) bytes.resize(length, 0);
    return bytes;
}

// Whether the bytes at `offset` (those inside the file) are all as before
// the save or all as the save owes them.
bool holdsOldOrOwed(const Bytes& saved, const Bytes& before, const Bytes& expected, std::uint32_t offset, int width)
{
    bool asBefore = true;
    bool asOwed = true;
    for (std::uint32_t at = offset; at < offset + static_cast<std::uint32_t>(width) && at < saved.size(); ++at) {
        asBefore = asBefore && saved[at] == before[at];
        asOwed = asOwed && saved[at] == expected[at];
    }
    return asBefore || asOwed;
}

template <typename Editor>
struct Fixed {
    std::vector<Bytes> states;         // varied save states, cut to the last field
    std::vector<std::uint32_t> owned;  // every byte the editor owns
    std::vector<bool> ownedMask;
    std::vector<bool> takesText;  // numbers and names: any text is a value the model holds
    std::size_t fieldsEnd = 0;
    int openSteps = 0;
    int saveSteps = 0;

    Fixed()
    {
        owned = reliability::ownedOffsets<Editor>();
        fieldsEnd = owned.back() + 1u + 16u;
        ownedMask.assign(fieldsEnd, false);
        for (auto offset : owned) ownedMask[offset] = true;
        for (const auto& field : Editor::fields()) {
            bool text = true;
            for (const char* list : {"status", "equipment", "talent", "technique", "slot "}) {
                text = text && field.label.find(list) == std::string::npos;
            }
            takesText.push_back(text);
        }
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            Bytes state = Editor::variedSaveState(seed);
            state.resize(fieldsEnd);
            states.push_back(std::move(state));
        }
        // The number of steps of a clean open and save, for choosing which fail.
        MemoryFileStore store;
        store.put(kPath, states[0]);
        CountOperations counter;
        typename Editor::Record record;
        typename Editor::Content content(record);
        FuzzUi ui(true);
        OpenSaveWorkflow workflow(Editor::identity(), ui, content);
        workflow.setFileStore(store);
        workflow.setSafeSaving(true);  // the most steps: the flush and the read-back as well
        workflow.setFaultInjector(&counter);
        workflow.openSaveState(kPath);
        openSteps = counter.operationsSeen();
        CountOperations saveCounter;
        workflow.setFaultInjector(&saveCounter);
        workflow.saveChanges();
        saveSteps = saveCounter.operationsSeen();
    }
};

template <typename Editor>
void run(FuzzInput& in)
{
    using Record = typename Editor::Record;
    static const Fixed<Editor> fixed;
    const auto& fields = Editor::fields();

    // The file: a varied state, cut to any length, its bytes patched.
    Bytes original = fixed.states[in.below(fixed.states.size())];
    const std::uint8_t lengthChoice = in.byte();
    if (lengthChoice < 64) original.resize(in.below(fixed.fieldsEnd + 1));
    const int patches = in.byte() % 16;
    for (int i = 0; i < patches && !original.empty(); ++i) {
        // Mostly the bytes of fields, sometimes the header.
        const std::uint32_t offset =
            in.flag() ? fixed.owned[in.below(fixed.owned.size())] : static_cast<std::uint32_t>(in.below(32));
        const std::uint8_t value = in.byte();
        if (offset < original.size()) original[offset] = value;
    }

    MemoryFileStore store;
    store.put(kPath, original);
    Record record;
    typename Editor::Content content(record);
    FuzzUi openUi(in.flag());
    OpenSaveWorkflow opener(Editor::identity(), openUi, content);
    opener.setFileStore(store);
    FailChosenSteps openFaults;
    chooseFailures(in, openFaults, fixed.openSteps + 8);
    opener.setFaultInjector(&openFaults);
    const OpenResult opened = opener.openSaveState(kPath).result;
    require(store.bytes(kPath) == original, "an open changed the file");
    if (opened != OpenResult::Loaded) return;
    const bool cleanOpen = openUi.errorQuestions == 0;
    const Bytes before = padded(original, fixed.fieldsEnd);
    if (cleanOpen) {
        require(reliability::shownValues<Editor>(record) == reliability::decodedValues<Editor>(before),
                "an open shows other values than the file holds");
    }

    // The window's rules, then the edits, each followed by its field's rule.
    for (const auto& field : fields) {
        if (auto corrected = field.rule(field.shown(record))) editRecord<Editor>(record, field, *corrected);
    }
    std::vector<std::string> shown = reliability::shownValues<Editor>(record);
    const std::vector<std::string> decoded = reliability::decodedValues<Editor>(before);
    // A field once changed stays changed, as in the model: changed back to
    // what the file holds, it is still written, from its shown value.
    std::vector<bool> changed(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) changed[i] = shown[i] != decoded[i];
    std::mt19937 random(in.u32());
    const int edits = in.byte() % 24;
    for (int i = 0; i < edits; ++i) {
        const std::size_t index = in.below(fields.size());
        const auto& field = fields[index];
        // Any text, as long as the longest field (a name, an experience) takes.
        std::string text = in.flag() && fixed.takesText[index] ? in.text(8) : field.randomEdit(random, shown[index]);
        editRecord<Editor>(record, field, text);
        changed[index] = changed[index] || text != shown[index];
        shown[index] = text;
        if (auto corrected = field.rule(text)) {
            editRecord<Editor>(record, field, *corrected);
            changed[index] = changed[index] || *corrected != shown[index];
            shown[index] = *corrected;
        }
    }

    // What a save owes each field: the encoding of its shown value when it
    // changed, the file's bytes otherwise.
    // A value the save cannot write whole (a name with a character that has
    // no code) is written as far as it goes, step by step: its bytes are
    // checked only against the bytes no field owns.
    Bytes expected = before;
    std::vector<bool> writable(fields.size(), true);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (changed[i]) writable[i] = fields[i].encode(expected, shown[i]);
    }

    // The save goes through the workflow that opened the file, as in a window.
    if (in.byte() < 16) store.limitBytesPerWrite(1);
    FuzzUi& ui = openUi;
    ui.answerYes = in.flag();
    ui.errorQuestions = 0;
    FailChosenSteps saveFaults;
    chooseFailures(in, saveFaults, fixed.saveSteps + 8);
    opener.setFaultInjector(&saveFaults);
    // The windows save safely; the plain save is the same writes without the
    // lock, backup, flush and read-back around them.
    const std::uint8_t safety = in.byte();
    const bool safe = (safety & 1) == 0;
    const bool backupFails = (safety & 2) != 0;
    const bool otherWriter = (safety & 0x1C) == 0x1C;
    opener.setSafeSaving(safe);
    store.failBackups(backupFails);
    store.holdLock(kPath, otherWriter);
    const SaveResult result = opener.saveChanges().result;
    store.limitBytesPerWrite(std::nullopt);
    store.holdLock(kPath, false);

    const auto backups = store.backups(kPath);
    for (const auto& backup : backups)
        require(backup == original, "a backup holds other bytes than the file before the save");
    if (!safe || backupFails) require(backups.empty(), "a backup was made where none could be");
    if (safe && otherWriter) require(store.bytes(kPath) == original, "a save wrote a file another writer holds");
    if (safe && result == SaveResult::Saved && !backupFails) require(backups.size() == 1, "a safe save made no backup");

    // A save stopped part way whose put-back failed too leaves its journal:
    // the next open puts the fields back, and the checks below see the file
    // as the user then has it.
    if (journalPending(kPath, store)) {
        const auto recovered = recoverInterruptedSave(kPath, store).result;
        require(recovered == Recovery::Result::PutBack || recovered == Recovery::Result::Discarded,
                "a pending journal was not put back");
    }
    const Bytes& saved = store.bytes(kPath);
    require(saved.size() == original.size(), "a save changed the file's length");
    for (std::size_t offset = 0; offset < saved.size(); ++offset) {
        if (offset >= fixed.ownedMask.size() || !fixed.ownedMask[offset]) {
            require(saved[offset] == original[offset], "a save changed a byte no field owns");
        }
    }
    if (!cleanOpen) return;
    // A field whose bytes lie apart (a slot's item and quantity bytes) is
    // several writes: a failure between them that the user stopped at is put
    // back by the journal of a safe save, so the whole field is old or new.
    // Going on past a failure (Yes) leaves what was written, as asked.
    const bool wholeFields = safe && (ui.errorQuestions == 0 || !ui.answerYes);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& field = fields[i];
        if (!writable[i]) continue;
        if (wholeFields) {
            bool asBefore = true;
            bool asOwed = true;
            for (const auto& range : field.ranges) {
                asBefore = asBefore && holdsOldOrOwed(saved, before, before, range.offset, range.width);
                asOwed = asOwed && holdsOldOrOwed(saved, expected, expected, range.offset, range.width);
            }
            if (!asBefore && !asOwed) {
                std::fprintf(stderr, "%s (save result %d, %d questions)\n", field.label.c_str(),
                             static_cast<int>(result), ui.errorQuestions);
                require(false, "a field's bytes are torn: part old, part new");
            }
        }
        for (const auto& range : field.ranges) {
            // Each range of a field (a number, a name, a slot's byte) is one
            // write: all its bytes old or all new.
            const int unit = range.width;
            for (int first = 0; first < range.width; first += unit) {
                const std::uint32_t offset = range.offset + static_cast<std::uint32_t>(first);
                if (!holdsOldOrOwed(saved, before, expected, offset, unit)) {
                    std::fprintf(
                        stderr, "%s, byte %d of %d (save result %d, %d questions), shown \"%s\":", field.label.c_str(),
                        first, range.width, static_cast<int>(result), ui.errorQuestions, field.shown(record).c_str());
                    for (std::uint32_t at = range.offset;
                         at < range.offset + static_cast<std::uint32_t>(range.width) && at < saved.size(); ++at) {
                        std::fprintf(stderr, " %02x/%02x/%02x", saved[at], before[at], expected[at]);
                    }
                    std::fprintf(stderr, " (saved/before/owed)\n");
                    require(false, "a field holds neither its old bytes nor its new ones");
                }
            }
        }
    }
    if (result != SaveResult::Saved || ui.errorQuestions != 0) return;

    // A clean save wrote every value; reopening shows what it wrote.
    for (std::size_t offset = 0; offset < saved.size(); ++offset) {
        require(saved[offset] == expected[offset], "a clean save wrote other bytes than the values owe");
    }
    Record reopened;
    typename Editor::Content reopenedContent(reopened);
    FuzzUi reopenUi(true);
    OpenSaveWorkflow reopener(Editor::identity(), reopenUi, reopenedContent);
    reopener.setFileStore(store);
    require(reopener.openSaveState(kPath).result == OpenResult::Loaded, "a saved file does not open again");
    require(reliability::shownValues<Editor>(reopened) ==
                reliability::decodedValues<Editor>(padded(saved, fixed.fieldsEnd)),
            "reopening shows other values than the save wrote");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    if (in.flag()) {
        run<reliability::InventoryEditor>(in);
    } else {
        run<reliability::PartyEditor>(in);
    }
    return 0;
}
