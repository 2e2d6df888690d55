#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/EditPlan.h"
#include "cli/FinishEdits.h"
#include "cli/SaveStateSession.h"
#include "cli/Text.h"
#include "cli/ValueRules.h"

namespace quillmoor::cli {

namespace {

EditTarget targetOf(const SetOptions& options)
{
    if (options.tab) return EditTarget::character(characterIndexOfTab(*options.tab));
    if (options.index) return EditTarget::character(*options.index);
    if (options.slot) return EditTarget::slot(*options.slot);
    if (options.party) return EditTarget::party();
    throw CommandError(kBadUsage, "set: say what to change with --character, --index, --party or --slot");
}

struct SetRequests {
    std::vector<EditRequest> requests;
    std::vector<std::string> problems;
};

// "Techniques=all" checks every technique box, as the Check All button does.
void addAllTechniques(SetRequests& result, const EditTarget& target, const std::string& value,
                      const std::string& origin)
{
    const std::string word = lowerCase(value);
    const bool all = word == "all" || checkSwitch(value).value == true;
    const bool none = word == "none" || checkSwitch(value).value == false;
    if (!all && !none) {
        result.problems.push_back(origin + ": \"" + value + "\" is neither all nor none");
        return;
    }
    for (const auto& field : characterFields()) {
        if (field.kind == FieldKind::Technique) {
            result.requests.push_back({target, field, all ? "yes" : "no", std::nullopt, origin});
        }
    }
}

SetRequests requestsOf(const SetOptions& options)
{
    if (options.assignments.empty()) throw CommandError(kBadUsage, "set: nothing to set; give FIELD=VALUE");
    const EditTarget target = targetOf(options);
    const std::string heading = targetHeading(target);
    SetRequests result;
    for (const auto& assignment : options.assignments) {
        const auto equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            throw CommandError(kBadUsage, "set: \"" + assignment + "\" is not of the form FIELD=VALUE");
        }
        const std::string name = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        const std::string origin = heading + " " + name;
        std::optional<EditField> field;
        std::string known;
        switch (target.kind) {
        case EditTarget::Kind::Character:
            if (namesAllTechniques(name)) {
                addAllTechniques(result, target, value, origin);
                continue;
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
        if (!field) {
            result.problems.push_back(origin + ": unknown field \"" + name + "\" (the fields are: " + known + ")");
            continue;
        }
        result.requests.push_back({target, *field, value, std::nullopt, heading + " " + fieldLabel(*field)});
    }
    return result;
}

}  // namespace

int runSet(const SetOptions& options, const Streams& streams)
{
    SetRequests set = requestsOf(options);
    SaveStateSession session(options.file, streams.err);
    session.open();
    EditOutcome outcome = applyEdits(set.requests, session.party(), session.inventory());
    outcome.problems.insert(outcome.problems.begin(), set.problems.begin(), set.problems.end());
    return finishEdits(session, outcome, options.dryRun, options.file.string(), streams, !options.noBackup);
}

}  // namespace quillmoor::cli
