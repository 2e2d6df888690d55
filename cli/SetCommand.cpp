/*
 * Turns FIELD=VALUE arguments and a choice of characters, party or slots into edit requests,
 * applies them to an opened save state and passes the outcome to finishEdits. Mistakes in the
 * command itself throw a CommandError while the requests are built, before the file is opened.
 * Refused values are collected as text instead, so that one run can report several. Each request
 * carries an origin, its target and field in words, and joinAcrossTargets later finds the request
 * behind a message by that text.
 */
#include "catalogue/ItemCatalogue.h"
#include "character/StatusCodes.h"
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/CommandHelp.h"
#include "cli/FinishEdits.h"
#include "cli/Places.h"
#include "cli/ShowFormat.h"
#include "items/InventoryLayout.h"
#include "state/EditPlan.h"
#include "state/Fields.h"
#include "state/NearestNames.h"
#include "state/SaveStateSession.h"
#include "state/Selection.h"
#include "state/Text.h"
#include "state/ValueRules.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// The codes scripts rely on; keep this text in step with the codes the CommandErrors and
// finishEdits give.
constexpr const char* kEditExitStatus =
    "Exit status: 0 done (or nothing to change); 2 bad usage (an unknown field or option); 3 bad\n"
    "file (missing, unreadable, empty, not a save state, or too short for a field to change); 4\n"
    "bad value (nothing written); 5 the save state could not be written, changed since it was\n"
    "read, is being written by another program, or no backup copy could be made (nothing written).";

// "Normal, Death, Paralysis, Stone or Poison"
std::string statusNameList()
{
    // The last name gets " or " before it and the others a comma: with five names that makes three
    // commas and one " or ".
    std::string list;
    const auto& names = character::kStatusNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

std::string setFooter()
{
    return wrapped(
               "Fields of a character (--character N: the tab \"Character N\", 1-8; --index I: the "
               "character index, 0-7): " +
               characterFieldNames() + ".") +
           "\n\n"
           "Party (--party): Fol, Encounters.  Slot (--slot N, 1-" +
           std::to_string(items::kSlotCount) +
           "): item, qty.\n\n"
           "--character and --slot take all, a range or a list (--character all, --slot 1-20,\n"
           "--slot 1-3,9): every one named gets the same values, and one refused value writes nothing.\n\n"
           "Field names ignore case, spaces, hyphens and underscores (\"Max HP\", max-hp, maxhp).\n"
           "Numbers take digits only, as many as the window's field; a value above a field's maximum\n"
           "becomes the maximum; max gives the largest value the field takes (Level=max is 255, qty=max\n"
           "20, HP=max 9999). Status: " +
           statusNameList() +
           ". Equipment and item:\n"
           "an item code 0-" +
           std::to_string(catalogue::kItemCodeCount - 1) +
           ", or text that only one label contains. Talents and techniques: yes or no.\n"
           "A value equal to what the file holds changes nothing.\n\n" +
           std::string(kBackupNote) + "\n\n" + std::string(kEditExitStatus);
}

// What one command line asks for, after run() has parsed the selections. The options for tabs,
// index, party and slots exclude each other, so at most one of the four is filled.
struct SetOptions {
    std::filesystem::path file;
    std::vector<int> tabs;  // characters by tab, "Character N"; several get the same values
    std::optional<int> index;
    bool party = false;
    std::vector<int> slots;                // several get the same values
    std::vector<std::string> assignments;  // FIELD=VALUE
    bool dryRun = false;
    bool noBackup = false;
    bool verbose = false;
};

// Characters are stored by index whichever option named them, so --character 1 and --index 4 give
// the same target. All targets in the list are of one kind, which headingOf and requestsOf rely on
// when they look at the first one only. The list is never returned empty.
std::vector<EditTarget> targetsOf(const SetOptions& options)
{
    std::vector<EditTarget> targets;
    for (int tab : options.tabs) targets.push_back(EditTarget::character(characterIndexOfTab(tab)));
    if (options.index) targets.push_back(EditTarget::character(*options.index));
    for (int n : options.slots) targets.push_back(EditTarget::slot(n));
    if (options.party) targets.push_back(EditTarget::party());
    if (targets.empty())
        throw CommandError(kBadUsage, "set: say what to change with --character, --index, --party or --slot");
    return targets;
}

// "Character 1 (index 4)" for one target; "Characters 1-3, 5" or "Slots 1-20" for several.
std::string headingOf(const std::vector<EditTarget>& targets)
{
    if (targets.size() == 1) return targetHeading(targets.front());
    // Only characters or slots get this far, as --party adds a single target. Characters are
    // turned back from index to tab number, the number the user typed.
    std::vector<int> numbers;
    for (const auto& target : targets) {
        numbers.push_back(target.kind == EditTarget::Kind::Character ? tabOfCharacterIndex(target.number)
                                                                     : target.number);
    }
    // formatRuns joins only neighbours that rise by one, so the numbers must be in order: 5, 1, 3,
    // 2 would otherwise read "5, 1, 3, 2" and not "1-3, 5".
    std::sort(numbers.begin(), numbers.end());
    return (targets.front().kind == EditTarget::Kind::Character ? "Characters " : "Slots ") + formatRuns(numbers);
}

// The requests to apply, and the refusals found while building them, which have no request of
// their own to hang on.
struct SetRequests {
    std::vector<EditRequest> requests;
    std::vector<std::string> problems;
};

// "Techniques=all" checks every technique box, as the Check All button does.
std::optional<std::string> allTechniquesValue(SetRequests& result, const std::string& value, const std::string& origin)
{
    // Takes all and none in any case, and besides them whatever words checkSwitch accepts for a
    // single technique.
    const std::string word = lowerCase(value);
    if (word == "all" || checkSwitch(value).value == true) return "yes";
    // Compared with false explicitly, because a word checkSwitch does not know is neither true nor
    // false and must reach the refusal below, not count as "no".
    if (word == "none" || checkSwitch(value).value == false) return "no";
    result.problems.push_back(origin + ": \"" + value + "\" is neither all nor none");
    return std::nullopt;
}

// A field name as one types it: "max-hp", "tech12", "accessory-1".
std::string typedName(const std::string& name)
{
    // Lower case and hyphens first, then the hyphen after "tech" goes: "Tech 12" becomes "tech-12"
    // and then "tech12". Other names keep their hyphens, as "Max HP" becomes "max-hp".
    std::string typed = lowerCase(name);
    std::replace(typed.begin(), typed.end(), ' ', '-');
    if (typed.starts_with("tech-")) typed.erase(4, 1);
    return typed;
}

// The names a target's fields take, for the nearest one to a mistyped name.
std::vector<std::string> typedFieldNames(EditTarget::Kind kind)
{
    // Holds extra spellings that are no field's own name: "techniques" stands for all technique
    // boxes at once, and "quantity" is offered beside "qty".
    std::vector<std::string> names;
    switch (kind) {
    case EditTarget::Kind::Character:
        for (const auto& field : characterFields()) names.push_back(typedName(field.name));
        names.push_back("techniques");
        break;
    case EditTarget::Kind::Party:
        for (auto field : kPartyFields) names.push_back(typedName(partyFieldName(field)));
        break;
    case EditTarget::Kind::Slot: names = {"item", "qty", "quantity"}; break;
    }
    return names;
}

// One FIELD=VALUE: the field (or fields, for all techniques) and the value each takes.
using Assignment = std::vector<std::pair<EditField, std::string>>;

// Resolves one argument for the kind of target, not for each target, so a mistake is reported once
// however many targets there are. The heading names all targets together and goes into both the
// refusals and the usage errors.
Assignment assignmentOf(SetRequests& result, EditTarget::Kind kind, const std::string& assignment,
                        const std::string& heading)
{
    // Splits at the first equals sign, so a later one stays in the value. "Level=max" gives
    // "Level" and "max"; "=5" has no name and is refused, while "Level=" passes on an empty value.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw CommandError(kBadUsage, "set: \"" + assignment + "\" is not of the form FIELD=VALUE");
    }
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    const std::string origin = heading + " " + name;
    std::optional<EditField> field;
    std::string known;
    switch (kind) {
    case EditTarget::Kind::Character:
        // Tested before the single fields, since this name stands for many: "Techniques=all"
        // becomes one pair with "yes" for every field of the Technique kind.
        if (namesAllTechniques(name)) {
            Assignment techniques;
            // With a refused value the list stays empty and makes no requests, but the problem is
            // already in result and the other arguments are still read.
            if (const auto each = allTechniquesValue(result, value, origin)) {
                for (const auto& technique : characterFields()) {
                    if (technique.kind == FieldKind::Technique) techniques.emplace_back(technique, *each);
                }
            }
            return techniques;
        }
        if (auto found = findCharacterField(name)) field = *found;
        known = characterFieldNames();
        break;
    case EditTarget::Kind::Party:
        if (auto found = findPartyField(name)) field = *found;
        known = "Fol, Encounters";
        break;
    case EditTarget::Kind::Slot:
        if (auto found = findSlotField(name)) field = *found;
        known = "item, qty";
        break;
    }
    // A misspelt field name is a mistake in the command, not in a value: the
    // nearest names, or all of them when none is near.
    if (!field) {
        // The name is compared with the typed spellings, so the hint is something the user can
        // type back. The full list in known is used only when the hint is empty.
        const std::string hint = didYouMean(nearestNames(name, typedFieldNames(kind)));
        throw CommandError(kBadUsage, "set: " + origin + ": unknown field \"" + name + "\"" +
                                          (hint.empty() ? " (the fields are: " + known + ")" : hint));
    }
    return {{*field, value}};
}

SetRequests requestsOf(const SetOptions& options)
{
    // Throws for missing assignments, missing targets and unknown fields, so run() calls it before
    // it opens the session.
    if (options.assignments.empty()) throw CommandError(kBadUsage, "set: nothing to set; give FIELD=VALUE");
    const std::vector<EditTarget> targets = targetsOf(options);
    const std::string heading = headingOf(targets);
    SetRequests result;
    std::vector<Assignment> assignments;
    for (const auto& assignment : options.assignments) {
        assignments.push_back(assignmentOf(result, targets.front().kind, assignment, heading));
    }
    // Target by target, so that the change list reads like show.
    for (const auto& target : targets) {
        for (const auto& assignment : assignments) {
            for (const auto& [field, value] : assignment) {
                // The origin names this one target, not the joined heading, so that it differs
                // between targets. joinAcrossTargets looks messages up by exactly this text;
                // change its form in both places. Three slots with two assignments make six
                // requests, both fields of the first slot coming first.
                result.requests.push_back(
                    {target, field, value, std::nullopt, targetHeading(target) + " " + fieldLabel(field)});
            }
        }
    }
    return result;
}

// The same refusal or note for many characters or slots is one line naming
// them all, where the first of them would stand.
std::vector<std::string> joinAcrossTargets(const std::vector<std::string>& messages,
                                           const std::vector<EditRequest>& requests)
{
    // The pointers refer into requests, which must stay unchanged while this runs. When the same
    // field is set twice for one target the origins are equal and the first request is kept;
    // either would do, as only target and field are read from it.
    std::map<std::string, const EditRequest*> byOrigin;
    for (const auto& request : requests) byOrigin.emplace(request.origin, &request);
    struct Line {
        std::string text;  // a message that names no request, as it is
        std::string field;
        std::string why;
        std::vector<EditTarget> targets;
    };
    std::vector<Line> lines;
    for (const auto& message : messages) {
        const EditRequest* request = nullptr;
        std::string why;
        // Tries the text before each ": " in turn until one is a known origin, so an origin that
        // itself holds ": " is still found. What follows that separator is the reason.
        for (auto colon = message.find(": "); colon != std::string::npos && !request;
             colon = message.find(": ", colon + 1)) {
            if (auto found = byOrigin.find(message.substr(0, colon)); found != byOrigin.end()) {
                request = found->second;
                why = message.substr(colon + 2);
            }
        }
        // Kept as it is, with no targets; the empty list marks such a line in the search and in
        // the output below.
        if (!request) {
            lines.push_back({message, {}, {}, {}});
            continue;
        }
        const std::string field = fieldLabel(request->field);
        // Lines join only when field and reason both match. The same refusal of qty for slots 1, 2
        // and 3 gives one line headed "Slots 1-3", while a different reason for slot 4 keeps its
        // own line.
        auto same = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
            return !line.targets.empty() && line.field == field && line.why == why;
        });
        if (same == lines.end()) {
            lines.push_back({{}, field, why, {request->target}});
        } else if (std::find(same->targets.begin(), same->targets.end(), request->target) == same->targets.end()) {
            // Reached only for a target the line does not have yet, so a repeated message does not
            // name a number twice.
            same->targets.push_back(request->target);
        }
    }
    std::vector<std::string> joined;
    for (const auto& line : lines) {
        joined.push_back(line.targets.empty() ? line.text
                                              : headingOf(line.targets) + " " + line.field + ": " + line.why);
    }
    return joined;
}

// addOptions binds the parser to these members and run() reads them after parsing, so one object
// has to serve both calls.
class SetCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        auto& set = options_;
        app.add_option("FILE", set.file, "The save state")->required();
        app.add_option("FIELD=VALUE", set.assignments, "The fields to set")->required();
        tabOption_ = app.add_option("--character", tabs_,
                                    "The characters of tabs \"Character N\": N, all, N-M or a list (1-3,8)");
        indexOption_ = app.add_option("--index", index_, "The character of this index")->check(CLI::Range(0, 7));
        auto* partyOption = app.add_flag("--party", set.party, "The party values Fol and Encounters");
        slotOption_ = app.add_option("--slot", slots_, "The inventory slots: N, all, N-M or a list (1-20,30)");
        const std::vector<CLI::Option*> targets{tabOption_, indexOption_, partyOption, slotOption_};
        for (auto* a : targets) {
            // Every pair is marked, which leaves one way of choosing targets per command. The a !=
            // b test is needed because CLI11 refuses an option that excludes itself.
            for (auto* b : targets) {
                if (a != b) a->excludes(b);
            }
        }
        app.add_flag("-n,--dry-run", set.dryRun, "List what would change (field, old, new); write nothing");
        app.add_flag("--no-backup", set.noBackup, "Write without keeping a backup copy of the file first");
        app.add_flag("-v,--verbose", set.verbose,
                     "List every change; without it more than 20 changes to several characters or slots are one "
                     "summary line");
        // Built on the first call and reused after that, as the text is the same for every
        // SetCommand.
        static const std::string footer = setFooter();
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        auto& options = options_;
        // Done before anything else uses the path, so that the session and the messages name a
        // running game by its full place.
        options.file = canonicalPlace(options.file);
        // The selections arrive as text and are parsed here, after CLI11 has finished. The count
        // tells an option that was given from one left at its default.
        if (tabOption_->count() > 0) options.tabs = parseSelection(tabs_, 1, 8, "--character");
        options.index = given(indexOption_, index_);
        if (slotOption_->count() > 0) options.slots = parseSelection(slots_, 1, items::kSlotCount, "--slot");

        SetRequests set = requestsOf(options);
        SaveStateSession session(options.file, streams.err, streams.files);
        // A dry run asks for read access only, as it goes through the same edits but has nothing
        // to write.
        session.open(options.dryRun ? SaveStateSession::Access::Read : SaveStateSession::Access::Write);
        // The edits go to the session's records in memory; finishEdits, which gets the session and
        // the outcome, comes last.
        EditOutcome outcome = applyEdits(set.requests, session.party(), session.inventory());
        outcome.problems = joinAcrossTargets(outcome.problems, set.requests);
        outcome.notes = joinAcrossTargets(outcome.notes, set.requests);
        // Added after the joining, because these already carry the heading of all targets. They go
        // first, having been found before any request was applied.
        outcome.problems.insert(outcome.problems.begin(), set.problems.begin(), set.problems.end());
        // Many characters or slots at once: a summary, unless the list is asked for.
        const bool several = options.tabs.size() > 1 || options.slots.size() > 1;
        return finishEdits(session, outcome, options.dryRun, options.file.string(), streams, !options.noBackup,
                           several && !options.verbose ? ChangeListing::Summary : ChangeListing::Full);
    }

private:
    SetOptions options_;
    int index_ = 0;
    std::string tabs_;
    std::string slots_;
    CLI::Option* tabOption_ = nullptr;
    CLI::Option* indexOption_ = nullptr;
    CLI::Option* slotOption_ = nullptr;
};

}  // namespace

extern const CommandEntry setCommand{
    "set", "Set fields of characters, the party or inventory slots, the same values for each", makeCommand<SetCommand>};

}  // namespace quillmoor::cli
