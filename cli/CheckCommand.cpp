/*
 * Opens a save state as the editors would and reports what they would warn about or show
 * differently from the stored bytes. One session supplies everything: opening it comes first, then
 * the kind of file, any interrupted save, a short length, the values not shown as stored and last
 * the plausibility test. Only that last test changes the exit status here; the other reports still
 * end in success, and a file that cannot be opened leaves through an exception.
 */
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/Places.h"
#include "safekeeping/Journal.h"
#include "state/EditPlan.h"
#include "state/FieldValues.h"
#include "state/Plausibility.h"
#include "state/SaveStateSession.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// One line of the report: where names the value with its offset in the file, what is the note on
// how it is stored.
struct Finding {
    std::string where;
    std::string what;
};

std::vector<Finding> findingsOf(SaveStateSession& session)
{
    std::vector<Finding> findings;
    // Walks the tabs, not the stored order, and turns each into an index, so the findings follow
    // the tabs. The index c, not the tab, selects the record, the heading and the offsets.
    for (int tab = 1; tab <= character::kCharacterCount; ++tab) {
        const int c = characterIndexOfTab(tab);
        const auto& record = session.party().characters[static_cast<std::size_t>(c)];
        for (const auto& field : characterFields()) {
            const FieldState state = characterFieldState(record, c, field);
            if (!state.rawNote.empty()) {
                findings.push_back(
                    {characterHeading(c) + " " + field.name + " (" + hexOffset(state.offset) + ")", state.rawNote});
            }
        }
        // The talents get a check of their own beside the field table, reported at the offset of
        // their second byte.
        if (const std::string note = keptTalentBitsNote(record); !note.empty()) {
            findings.push_back({characterHeading(c) + " Talents (" + hexOffset(secondTalentByteOffset(c)) + ")", note});
        }
    }
    // Slots count from 1. A slot is one finding even though it is stored in two bytes, so both
    // offsets are given, item first and quantity second.
    for (int n = 1; n <= items::kSlotCount; ++n) {
        const SlotState state = slotState(session.inventory(), n);
        if (!state.recognised) {
            findings.push_back({"Slot " + std::to_string(n) + " (" + hexOffset(items::itemByteOffset(n)) + ", " +
                                    hexOffset(items::quantityByteOffset(n)) + ")",
                                state.rawNote});
        }
    }
    return findings;
}

constexpr const char* kCheckExitStatus =
    "Exit status: 0 the file is a save state the editors open (another version only warns); 2 bad\n"
    "usage; 3 it is not (missing, unreadable, empty or not a save state); 5 the output could not\n"
    "be written; 6 its values lie far outside what the game writes (probably another game's\n"
    "state, which the editors ask about before they open it).";

int runCheck(const std::filesystem::path& file, const Streams& streams)
{
    SaveStateSession session(file, streams.err, streams.files);
    // Has to come before the questions below: the recovery result, the length and the values are
    // those of the opened session.
    session.open();
    session.warnIfShort();
    const std::string path = printable(file.string());
    // The version is only spoken of for a ZSNES file on the disk. A place or another emulator's
    // state gets its kind alone.
    if (session.emulator() != "ZSNES" || isPlace(file)) {
        streams.out << path << ": a " << session.kindOfFile() << "\n";
    } else {
        streams.out << path << ": a ZSNES save state"
                    << (session.otherVersion() ? " of another version than V0.6 (the editors open it with a warning)"
                                               : ", version V0.6")
                    << "\n";
    }
    // Tells what became of a journal from an interrupted save. It is printed before the values
    // because a save that was put back has changed what they are.
    switch (session.recovery().result) {
    case safekeeping::Recovery::Result::PutBack:
        streams.out << path << ": the last save was interrupted (its journal was pending); "
                    << session.recovery().fields.size()
                    << (session.recovery().fields.size() == 1 ? " field was" : " fields were")
                    << " put back from the backup\n";
        break;
    case safekeeping::Recovery::Result::Busy:
        streams.out << path << ": a save journal is pending: another program is saving the file now\n";
        break;
    case safekeeping::Recovery::Result::Stale:
        streams.out << path
                    << ": the last save was interrupted, but the file was written since; its journal was kept aside"
                    << (session.recovery().keptAside.empty()
                            ? std::string()
                            : " as " + printable(session.recovery().keptAside.string()))
                    << " and nothing was put back\n";
        break;
    case safekeeping::Recovery::Result::Nothing:
    case safekeeping::Recovery::Result::Discarded:
    case safekeeping::Recovery::Result::Failed: break;
    }
    // Looked up by the file's path and apart from this session's recovery result, so that journals
    // kept aside by earlier runs can be listed too. A place is skipped.
    if (!isPlace(file)) {
        const auto kept = safekeeping::staleJournalsOf(file);
        if (!kept.empty()) {
            streams.out << path << ": " << kept.size() << (kept.size() == 1 ? " journal" : " journals")
                        << " of interrupted saves kept aside: the file had been written since, so "
                           "nothing was put back from them (remove them when no longer wanted):\n";
            for (const auto& journal : kept) streams.out << "  " << printable(journal.string()) << "\n";
        }
    }
    if (!session.holdsEveryField()) {
        streams.out << path << ": only " << session.length()
                    << " bytes long: the fields past its end show as 0 and cannot be changed\n";
    }
    const auto findings = findingsOf(session);
    // Findings alone do not fail the check: a file with 3 of them and plausible values prints "3
    // values are not shown as stored" and still ends with 0.
    if (findings.empty()) {
        streams.out << "Every value is shown as it is stored.\n";
    } else {
        streams.out << findings.size() << (findings.size() == 1 ? " value is" : " values are")
                    << " not shown as stored:\n";
        for (const auto& finding : findings) streams.out << "  " << finding.where << ": " << finding.what << "\n";
    }
    // Last, where a script or a reader sees it: the state is probably not this game's.
    const Plausibility plausibility = checkPlausibility(session.party(), session.inventory());
    // Returning here keeps the ordinary case silent about plausibility. Past this line the status
    // is 6, whatever was printed above.
    if (!plausibility.implausible()) return kSuccess;
    streams.out << path << ": " << plausibility.outOfRange
                << " values lie outside what Quillmoor writes: probably another game's save state. Among them:\n";
    for (const auto& named : namedValues(plausibility)) streams.out << "  " << named << "\n";
    return kImplausible;
}

class CheckCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", file_, "The save state")->required();
        app.footer(kCheckExitStatus);
    }

    // Resolved first, so that isPlace(), the session and the printed path all work from the same
    // form of the name.
    int run(const Streams& streams) override { return runCheck(canonicalPlace(file_), streams); }

private:
    std::filesystem::path file_;
};

}  // namespace

extern const CommandEntry checkCommand{
    "check", "Run the opening checks and list the values the editors do not show as they are stored",
    makeCommand<CheckCommand>};

}  // namespace quillmoor::cli
