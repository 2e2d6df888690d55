#pragma once

#include <QSettings>

#include <memory>

namespace quillmoor::toolkit {

// The one settings file both editors share (the recent files, where each
// window was), whatever the programs' own names. Read afresh on each use, so
// what the other program wrote meanwhile is there.
std::unique_ptr<QSettings> sharedSettings();

}  // namespace quillmoor::toolkit
