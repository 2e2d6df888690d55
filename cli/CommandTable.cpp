/*
 * Collects pointers to the command entries in one fixed table; the command line looks a typed name
 * up there and, when none is named, adds the entries to its help in table order.
 */
#include "cli/Command.h"

namespace quillmoor::cli {

// Each defined in its command's file.
extern const CommandEntry showCommand;
extern const CommandEntry exportCommand;
extern const CommandEntry importCommand;
extern const CommandEntry copyCommand;
extern const CommandEntry setCommand;
extern const CommandEntry diffCommand;
extern const CommandEntry itemsCommand;
extern const CommandEntry checkCommand;
extern const CommandEntry backupsCommand;
extern const CommandEntry restoreCommand;

namespace {

// The table holds addresses, not copies, so it is ready before any entry is constructed.
constexpr const CommandEntry* kCommands[] = {
    &showCommand, &exportCommand, &importCommand, &copyCommand,    &setCommand,
    &diffCommand, &itemsCommand,  &checkCommand,  &backupsCommand, &restoreCommand,
};

}  // namespace

std::span<const CommandEntry* const> commandTable() { return kCommands; }

}  // namespace quillmoor::cli
