#pragma once

#include "character/PartyContent.h"
#include "items/InventoryContent.h"
#include "savestate/OpenSaveWorkflow.h"

namespace quillmoor::web {

// Both editors' fields in one open and one save, the main editor's first,
// then the item editor's: the page edits both halves of the file at once.
class WholeContent final : public savestate::SaveStateContent {
public:
    WholeContent(character::PartyRecord& party, items::InventoryRecord& inventory)
        : party_(party), inventory_(inventory)
    {
    }

    void beginLoad() override;
    void load(savestate::FieldReader& reader) override;
    void fillBlanks() override;
    void save(savestate::FieldWriter& writer) override;
    void saved() override;
    std::uint64_t extent() const override;
    std::string labelOf(std::uint32_t offset) const override;
    std::string valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const override;

private:
    character::PartyContent party_;
    items::InventoryContent inventory_;
};

}  // namespace quillmoor::web
