#pragma once

// What several commands' help says alike, and the helpers their options share.

#include <optional>
#include <string>

namespace CLI {
class Option;
}

namespace quillmoor::cli {

// Where backups are and how to list and restore them.
inline constexpr const char* kBackupPlace =
    "Backups are kept in $XDG_DATA_HOME/quillmoor/backups/ (~/.local/share/quillmoor/backups/\n"
    "when XDG_DATA_HOME is not set), named \"<file name> <yyyy-mm-dd hh-mm-ss>.bak\", each with the\n"
    "full path of its file beside it; the newest 20 of each file are kept. List them with\n"
    "\"quillmoor-state backups FILE\" and put one back with \"quillmoor-state restore FILE [BACKUP]\".";

// A running game in place of a save state, for the program's help.
inline constexpr const char* kRunningGameNote =
    "Wherever a command takes a save state it takes a game running in RetroArch too:\n"
    "\"retroarch:\" (RetroArch on this machine, port 55355) or \"retroarch:HOST:PORT\", with\n"
    "RetroArch's network commands on (network_cmd_enable = \"true\" in retroarch.cfg). Its work\n"
    "memory is read and written while the game plays, each field in one command; before the\n"
    "first write it is kept in the backups folder (\"RetroArch <game> <yyyy-mm-dd hh-mm-ss>.wram\");\n"
    "\"quillmoor-state backups retroarch:\" lists them and \"quillmoor-state restore retroarch:\"\n"
    "puts the newest back. Only the host named is contacted.";

// How the writing commands write, for their help.
inline constexpr const char* kBackupNote =
    "Before it writes, a copy of the whole file is kept in $XDG_DATA_HOME/quillmoor/backups/\n"
    "(~/.local/share/quillmoor/backups/ when XDG_DATA_HOME is not set), named \"<file name>\n"
    "<yyyy-mm-dd hh-mm-ss>.bak\". Of each file the first backup, the newest of each of the last\n"
    "30 days and the newest 20 are kept. List them with\n"
    "\"quillmoor-state backups FILE\" and put one back with \"quillmoor-state restore FILE [BACKUP]\".\n"
    "Only the fields that change are written, each in one write, while the file is locked\n"
    "against other writers; a field that changed in the file since it was read stops the command\n"
    "before anything is written.";

// Each command's help lists the statuses that command can end with, and no
// other. Every command ends with 5 when its output cannot be written (a full
// disk); a reader that goes away ends it as a closed pipe ends any tool.
// import and copy end alike.
inline constexpr const char* kImportExitStatus =
    "Exit status: 0 done (or nothing to change); 2 bad usage; 3 bad file (the save state or the\n"
    "document missing or unreadable; the save state empty, not a save state, or too short for a\n"
    "field to change); 4 bad value or document (nothing written); 5 the save state could not be\n"
    "written, changed since it was read, is being written by another program, or no backup copy\n"
    "could be made (nothing written).";

// Help footers are printed as they are: break a long list at spaces.
std::string wrapped(const std::string& text, std::size_t width = 92);

// The option's value when it was given on the command line.
std::optional<int> given(const CLI::Option* option, int value);

}  // namespace quillmoor::cli
