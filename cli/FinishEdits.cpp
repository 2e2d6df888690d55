/*
 * Ends an editing command by turning the outcome of its edits into an error, a listing, or a write
 * followed by a listing. finishEdits works in a fixed order: refused values, fields beyond the end
 * of the file, notes, the case of no changes, the dry run, and last the save through the session.
 * Both refusals are thrown ahead of the save, so neither leaves a partial write behind.
 * changeSummary supplies the one-line form of a long listing.
 */
#include "cli/FinishEdits.h"

#include "cli/CommandError.h"
#include "cli/Places.h"
#include "state/Text.h"

#include <algorithm>
#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

std::string countOf(std::size_t n) { return std::to_string(n) + (n == 1 ? " change" : " changes"); }

// The distinct values of `part` in the order they first come.
template <typename Part>
std::vector<std::string> distinct(const std::vector<Change>& changes, Part part)
{
    // A vector searched from the front keeps first-come order, which changeSummary relies on to
    // name the first fields of the list.
    std::vector<std::string> seen;
    for (const auto& change : changes) {
        const std::string& value = part(change);
        if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
    }
    return seen;
}

}  // namespace

std::string changeSummary(const std::vector<Change>& changes)
{
    // The lambdas spell out a reference as their return type; without it each call would return a
    // copy of the string.
    const auto targets = distinct(changes, [](const Change& change) -> const std::string& { return change.target; });
    const auto fields = distinct(changes, [](const Change& change) -> const std::string& { return change.field; });
    // The first target speaks for the whole list: if it begins with "Slot" the targets are counted
    // as slots, otherwise as characters. The check for an empty list must come first, as front()
    // needs an element.
    const bool slots = !targets.empty() && targets.front().starts_with("Slot");
    std::string text =
        countOf(changes.size()) + " to " + std::to_string(targets.size()) + " " +
        (slots ? (targets.size() == 1 ? "slot" : "slots") : (targets.size() == 1 ? "character" : "characters")) + " (";
    constexpr std::size_t kFieldsNamed = 3;
    for (std::size_t i = 0; i < fields.size() && i < kFieldsNamed; ++i) {
        // Two fields read "A and B", three "A, B and C". With more than three, the third is not
        // the last of the list, so it takes a comma and the count after the loop brings the "and".
        if (i > 0) text += i + 1 == fields.size() ? " and " : ", ";
        text += fields[i];
    }
    if (fields.size() > kFieldsNamed) text += " and " + std::to_string(fields.size() - kFieldsNamed) + " more fields";
    return text + ")";
}

int finishEdits(SaveStateSession& session, const EditOutcome& outcome, bool dryRun, const std::string& valuesFrom,
                const Streams& streams, bool backup, ChangeListing listing)
{
    // As shown: a name's control characters never reach the terminal.
    const std::string path = printable(session.file().string());
    const std::string from = printable(valuesFrom);
    if (!outcome.problems.empty()) {
        // The first few say what is wrong; a screenful more would say nothing new.
        constexpr std::size_t kProblemsShown = 20;
        std::string message;
        for (std::size_t i = 0; i < outcome.problems.size() && i < kProblemsShown; ++i) {
            // Each problem ends by opening the next line with the program's prefix, so the closing
            // "nothing written" gets a line of its own.
            message += from + ": " + outcome.problems[i] + "\nquillmoor-state: ";
        }
        if (outcome.problems.size() > kProblemsShown) {
            const std::size_t more = outcome.problems.size() - kProblemsShown;
            message += "and " + std::to_string(more) + (more == 1 ? " more problem" : " more problems") +
                       "\nquillmoor-state: ";
        }
        throw CommandError(kBadValue, message + "nothing written to " + path);
    }
    std::string pastTheEnd;
    for (const auto& change : outcome.changes) {
        // lastOffset must lie below the length: in a file of 100 bytes 99 fits and 100 does not.
        // The loop runs to its end before anything is thrown, so one message names all such
        // fields.
        if (change.lastOffset >= session.length()) {
            pastTheEnd += "\nquillmoor-state:   " + change.target + " " + change.field + " (up to " +
                          hexOffset(change.lastOffset) + ")";
        }
    }
    if (!pastTheEnd.empty()) {
        throw CommandError(kBadFile, path + ": the file is " + std::to_string(session.length()) +
                                         " bytes long; these fields lie past its end:" + pastTheEnd +
                                         "\nquillmoor-state: nothing written to " + path);
    }
    for (const auto& note : outcome.notes) {
        streams.err << "quillmoor-state: note: " << from << ": " << note << "\n";
    }
    if (outcome.changes.empty()) {
        streams.out << path << ": no changes\n";
        return kSuccess;
    }
    // Even when a summary is asked for, 20 changes are still listed one by one; 21 are summed up.
    const bool summary = listing == ChangeListing::Summary && outcome.changes.size() > kChangesListed;
    if (dryRun) {
        if (summary) {
            streams.out << path << ": " << changeSummary(outcome.changes)
                        << " (dry run, nothing written); --verbose lists each\n";
        } else {
            streams.out << path << ": " << countOf(outcome.changes.size()) << " (dry run, nothing written):\n"
                        << formatChanges(outcome.changes);
        }
        return kSuccess;
    }
    // If the save throws, nothing has yet been printed that claims a write.
    const WriteReport written = session.save(outcome.changes, WriteOptions{backup, nullptr});
    if (summary) {
        std::string said = changeSummary(outcome.changes);
        // changeSummary opens with the same text countOf returns, so that text's length is the
        // place to insert: "256 changes to 8 characters" becomes "256 changes written to 8
        // characters". The two must keep the same opening.
        said.insert(countOf(outcome.changes.size()).size(), " written");
        streams.out << path << ": " << said << "; --verbose lists each\n";
    } else {
        streams.out << path << ": " << countOf(outcome.changes.size()) << " written:\n"
                    << formatChanges(outcome.changes);
    }
    if (written.backup) {
        streams.out << (isPlace(path) ? "backup of the game's work memory as it was: "
                                      : "backup of the file as it was: ")
                    << printable(written.backup->string()) << "\n";
    }
    return kSuccess;
}

}  // namespace quillmoor::cli
