#pragma once

#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "savestate/OpenSaveWorkflow.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quillmoor::cli {

// One save state for the length of one command: opened through the same
// checks, load and save as the windows, with a terminal in place of message
// boxes. Any failure ends the command with a CommandError.
class SaveStateSession {
public:
    explicit SaveStateSession(std::filesystem::path file);
    ~SaveStateSession();

    // The opening checks and the read of every character, party and inventory
    // field. A missing file is an error here, not created as File > Open would.
    void open();
    bool otherVersion() const;

    character::PartyRecord& party() { return party_; }
    items::InventoryRecord& inventory() { return inventory_; }
    const std::filesystem::path& file() const { return file_; }
    std::uint64_t length() const { return length_; }
    // Whether the file holds every field; past its end fields read as 0 and
    // only a change there needs the bytes, which a save cannot add.
    bool holdsEveryField() const;

    // Writes what was set since the open; every other field read from the
    // file gets back its own bytes.
    void save();

private:
    class Ui;
    class Content;

    std::filesystem::path file_;
    std::uint64_t length_ = 0;
    character::PartyRecord party_;
    items::InventoryRecord inventory_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<Content> content_;
    std::unique_ptr<OpenSaveWorkflow> workflow_;
};

// The line every command prints on stderr for a save state of another version.
std::string otherVersionWarning(const std::string& path);

}  // namespace quillmoor::cli
