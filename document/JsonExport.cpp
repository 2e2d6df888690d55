/*
 * Turns the party and inventory records into one ordered JSON document, asking the state layer
 * what each field shows and where its bytes lie. exportDocument walks the party fields, characters
 * and slots; the helpers build the nested objects, and valueJson maps each kind of value to its
 * JSON form. Bytes go into "raw" entries where the state has a note on them or a slot is not
 * recognised. JsonImport.cpp reads the same layout back, so a key added or renamed here has to be
 * accepted there.
 */
#include "document/JsonExport.h"

#include "catalogue/ItemCatalogue.h"
#include "state/FieldValues.h"
#include "state/Fields.h"
#include "state/StateDiff.h"

namespace quillmoor::document {

using namespace quillmoor::state;
using nlohmann::ordered_json;

// Each inner pair starts with a string, which is why nlohmann makes an object of the list and not
// an array.
ordered_json itemJson(int code) { return {{"code", code}, {"label", catalogue::itemLabel(code)}}; }

ordered_json rawJson(std::uint32_t offset, const Bytes& bytes, const std::string& note)
{
    return {{"offset", hexOffset(offset)}, {"bytes", hexBytes(bytes)}, {"note", note}};
}

ordered_json valueJson(const DiffValue& value)
{
    struct Writer {
        ordered_json operator()(std::monostate) const { return nullptr; }
        ordered_json operator()(std::int64_t number) const { return number; }
        ordered_json operator()(const std::string& text) const { return text; }
        ordered_json operator()(bool checked) const { return checked; }
        ordered_json operator()(const ItemValue& item) const { return itemJson(item.code); }
        ordered_json operator()(const SlotValue& slot) const
        {
            return {{"item", itemJson(slot.itemCode)}, {"quantity", slot.quantity}};
        }
        ordered_json operator()(const TalentChecks& checks) const
        {
            // Starting from object() keeps an empty set of checks as {}; a default value would be
            // written as null.
            ordered_json json = ordered_json::object();
            for (const auto& [name, checked] : checks) json[name] = checked;
            return json;
        }
    };
    return std::visit(Writer{}, value);
}

namespace {

ordered_json characterJson(const character::CharacterRecord& record, int c)
{
    ordered_json json;
    json["tab"] = tabCaptionOfIndex(c);
    json["index"] = c;
    // These must be objects from the start: left without a key, a default value would be null,
    // which the import's group() refuses.
    ordered_json techniques = ordered_json::object();
    ordered_json talents = ordered_json::object();
    ordered_json raw = ordered_json::object();
    for (const auto& field : characterFields()) {
        const FieldState state = characterFieldState(record, c, field);
        const ordered_json value = valueJson(documentValue(field, state.shown));
        if (field.kind == FieldKind::Technique) {
            techniques[field.name] = value;
        } else if (field.kind == FieldKind::Talent) {
            talents[field.name] = value;
        } else {
            json[field.name] = value;
        }
        // Raw entries stay flat under the field's name, techniques and talents too, since the
        // import looks them up by name alone.
        if (!state.rawNote.empty()) raw[field.name] = rawJson(state.offset, state.stored, state.rawNote);
    }
    json["Techniques"] = techniques;
    json["Talents"] = talents;
    if (const std::string note = keptTalentBitsNote(record); !note.empty()) {
        raw["Talents"] = rawJson(secondTalentByteOffset(c), Bytes{record.secondTalentByte.stored.value_or(0)}, note);
    }
    if (!raw.empty()) json["raw"] = raw;
    return json;
}

ordered_json slotJson(const items::InventoryRecord& inventory, int n)
{
    const SlotState state = slotState(inventory, n);
    ordered_json json;
    json["slot"] = n;
    // An unrecognised slot gets neither item nor quantity, so importing the export unchanged asks
    // nothing of it.
    if (state.recognised) {
        json["item"] = itemJson(state.itemCode);
        json["quantity"] = state.quantity;
    } else {
        json["raw"] = rawJson(items::itemByteOffset(n), state.stored, slotRawNote(state, n));
    }
    return json;
}

}  // namespace

ordered_json exportDocument(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                            const std::string& fileName, const std::string& saveState)
{
    ordered_json document;
    document["format"] = kDocumentFormat;
    document["formatVersion"] = kDocumentFormatVersion;
    document["file"] = fileName;
    if (!saveState.empty()) document["saveState"] = saveState;
    ordered_json partyJson;
    // std::get throws std::bad_variant_access if a party field ever shows something other than an
    // integer.
    for (auto field : kPartyFields)
        partyJson[partyFieldName(field)] = std::get<std::int64_t>(partyFieldState(party, field).shown);
    document["party"] = partyJson;
    ordered_json characters = ordered_json::array();
    for (int tab = 1; tab <= character::kCharacterCount; ++tab) {
        const int c = characterIndexOfTab(tab);
        characters.push_back(characterJson(party.characters[static_cast<std::size_t>(c)], c));
    }
    document["characters"] = characters;
    ordered_json slots = ordered_json::array();
    for (int n = 1; n <= items::kSlotCount; ++n) {
        // Empty slots are left out, so an entry's position and its slot number differ; readers
        // must go by "slot".
        if (!slotState(inventory, n).empty()) slots.push_back(slotJson(inventory, n));
    }
    document["inventory"] = slots;
    return document;
}

}  // namespace quillmoor::document
