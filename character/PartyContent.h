#pragma once

#include "character/PartyRecord.h"
#include "opensave/OpenSaveWorkflow.h"

namespace quillmoor::character {

// The main editor's load and save: every character field and both party
// values, field by field in the order the editor has always used, each read
// and each write one step.
class PartyContent final : public opensave::SaveStateContent {
public:
    explicit PartyContent(PartyRecord& party) : party_(party) {}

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
    void keepUnshownBitsOf(opensave::FieldReader& reader) override;

private:
    PartyRecord& party_;
};

}  // namespace quillmoor::character
