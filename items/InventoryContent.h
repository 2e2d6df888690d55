#pragma once

#include "items/InventoryRecord.h"
#include "opensave/OpenSaveWorkflow.h"

namespace quillmoor::items {

// The item editor's load and save: the 512 slots in order, item byte then
// quantity byte, each read and each write one step.
class InventoryContent final : public opensave::SaveStateContent {
public:
    explicit InventoryContent(InventoryRecord& inventory) : inventory_(inventory) {}

    void beginLoad() override;
    void load(opensave::FieldReader& reader) override;
    void fillBlanks() override;
    void save(opensave::FieldWriter& writer) override;
    void saved() override;
    std::uint64_t extent() const override;
    std::string labelOf(std::uint32_t offset) const override;
    std::string valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const override;
    bool editedAt(std::uint32_t offset) const override;
    void keepEditsOver(opensave::FieldReader& reader) override;

private:
    InventoryRecord& inventory_;
};

}  // namespace quillmoor::items
