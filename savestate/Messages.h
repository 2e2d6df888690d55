#pragma once

#include "savestate/Message.h"

#include <string>

// Every message of the open and save workflow, word for word.
namespace quillmoor::savestate::messages {

Message emptyFile(const std::string& path);
Message notASaveState(const std::string& path);
Message otherVersion(const std::string& path);
Message openSucceeded();
Message loadErrorQuestion();
Message saveQuestion();
Message saveErrorQuestion();
Message mainSaveSucceeded();
Message itemSaveSucceeded();

}  // namespace quillmoor::savestate::messages
