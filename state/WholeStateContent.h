#pragma once

#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "opensave/OpenSaveWorkflow.h"

namespace quillmoor::state {

// Both editors' fields in one open and one save, as the command-line tool
// reads and writes a save state: the main editor's, then the item editor's.
class WholeStateContent final : public opensave::SaveStateContent {
public:
    WholeStateContent(character::PartyRecord& party, items::InventoryRecord& inventory)
        : party_(party), inventory_(inventory)
    {
    }

    void beginLoad() override;
    void load(opensave::FieldReader& reader) override;
    void fillBlanks() override;
    void save(opensave::FieldWriter& writer) override;
    void saved() override;
    std::uint64_t extent() const override;
    // The byte's value as the editor that owns it names it, for the question
    // about a file changed on disk.
    std::string labelOf(std::uint32_t offset) const override;
    std::string valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const override;
    bool editedAt(std::uint32_t offset) const override;
    void keepEditsOver(opensave::FieldReader& reader) override;
    void keepUnshownBitsOf(opensave::FieldReader& reader) override;
    // Whether a load decodes the values: an open that is only for its checks
    // (a command that has already refused its input) leaves them blank.
    void decodeValues(bool decode) { decode_ = decode; }

private:
    bool decode_ = true;
    character::PartyContent party_;
    items::InventoryContent inventory_;
};

}  // namespace quillmoor::state
