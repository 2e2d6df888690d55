#pragma once

// The comparison of two save states for scripts; its layout is described in
// document/SCHEMA.md.

#include "state/StateDiff.h"
#include "state/StateSnapshot.h"

#include <nlohmann/json.hpp>

namespace quillmoor::document {

inline constexpr const char* kDiffFormat = "quillmoor-state-diff";
inline constexpr int kDiffFormatVersion = 1;

nlohmann::ordered_json diffDocument(const state::StateDiff& diff, const state::StateSnapshot& a,
                                    const state::StateSnapshot& b);

}  // namespace quillmoor::document
