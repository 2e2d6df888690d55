#pragma once

#include <string_view>

namespace quillmoor::opensave {

// The two editor programs' names: each window's caption starts with its
// program's name, and the installed program and its help text are named alike.
inline constexpr std::string_view kMainProgramName = "Quillmoor Save State Editor - Main";
inline constexpr std::string_view kItemProgramName = "Quillmoor Save State Editor - Item";

}  // namespace quillmoor::opensave
