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

// Asked before the first write of a save when the backup copy could not be
// made; the reason is the system's ("No space left on device"). Yes/No,
// default No: No writes nothing.
Message backupFailedQuestion(const std::string& file, const std::string& reason);
// Another program held the file's write lock for the whole wait.
Message fileBusy(const std::string& file);
// After its writes a save found another file at the path than the one it wrote.
Message fileReplacedDuringSave(const std::string& file);

}  // namespace quillmoor::savestate::messages
