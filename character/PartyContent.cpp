/*
 * Moves the party's values between a save state and the editor's record, and tells for a byte
 * offset which value owns it, how it reads and whether it is edited. Each value keeps the text or
 * number shown beside the raw bytes read, and a save writes one or the other, so an untouched
 * value goes back byte for byte. Loading and saving walk the same layout tables; the offset
 * questions go through one search over them. Two further methods merge a newly read file with the
 * edits already held.
 */
#include "character/PartyContent.h"

#include "catalogue/ItemCatalogue.h"
#include "character/CharacterFields.h"
#include "character/FieldRules.h"
#include "character/NameCodec.h"
#include "character/StatusCodes.h"
#include "character/Techniques.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace quillmoor::character {

namespace {

using NumberValue = opensave::Tracked<std::string, std::int64_t>;

// Widens each encoding to 64 bits, so one type carries signed and unsigned fields alike. A failed
// read gives nullopt, which stays distinct from a stored 0.
std::optional<std::int64_t> readNumber(opensave::FieldReader& reader, std::uint32_t offset, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Unsigned8:
        if (auto value = reader.u8(offset)) return *value;
        break;
    case Encoding::Unsigned16:
        if (auto value = reader.u16(offset)) return *value;
        break;
    case Encoding::Signed16:
        if (auto value = reader.s16(offset)) return *value;
        break;
    case Encoding::Signed32:
        if (auto value = reader.s32(offset)) return *value;
        break;
    }
    return std::nullopt;
}

void writeNumber(opensave::FieldWriter& writer, std::uint32_t offset, Encoding encoding, std::int64_t value)
{
    // The range has to be checked before the casts, which would wrap silently: 40000 in a Signed16
    // field would be stored as -25536. Such a value is reported at its offset and not written.
    if (!fitsEncoding(value, encoding)) {
        writer.fail(offset, "out of the range the file can hold");
        return;
    }
    switch (encoding) {
    case Encoding::Unsigned8: writer.u8(offset, static_cast<std::uint8_t>(value)); break;
    case Encoding::Unsigned16: writer.u16(offset, static_cast<std::uint16_t>(value)); break;
    case Encoding::Signed16: writer.s16(offset, static_cast<std::int16_t>(value)); break;
    case Encoding::Signed32: writer.s32(offset, static_cast<std::int32_t>(value)); break;
    }
}

// A value read from the file is kept to be written back; one that failed to
// read, or that lies past the end of a short file, is only shown.
template <typename Shown, typename Raw>
void loadValue(opensave::Tracked<Shown, Raw>& field, bool keep, const Shown& shown, const Raw& raw)
{
    if (keep) {
        field.load(shown, raw);
    } else {
        field.loadFailed(shown);
    }
}

void loadNumber(opensave::FieldReader& reader, NumberValue& field, std::uint32_t offset, Encoding encoding)
{
    const auto value = readNumber(reader, offset, encoding);
    // A number that could not be read is shown as "0" but goes through the failed branch of
    // loadValue. The whole width must lie in the file, not just the first byte.
    loadValue(field, value && reader.inFile(offset, widthOf(encoding)), std::to_string(value.value_or(0)),
              value.value_or(0));
}

void saveNumber(opensave::FieldWriter& writer, const NumberValue& field, std::uint32_t offset, Encoding encoding)
{
    // The shown text is parsed only when it is the one to be written; otherwise the raw number
    // goes back. When neither question is answered yes, the field's bytes are left alone.
    if (field.writesShown()) {
        auto value = parseWholeNumber(field.shown);
        if (value) {
            writeNumber(writer, offset, encoding, *value);
        } else {
            // An empty text ends here as well, because parseWholeNumber finds no number in it;
            // fillBlanks puts "0" in such fields.
            writer.fail(offset, "not a whole number");
        }
    } else if (field.writesStored()) {
        writeNumber(writer, offset, encoding, *field.stored);
    }
}

void fillBlank(NumberValue& field)
{
    // Not a change of the user's: a field that was never read stays unwritten.
    if (field.shown.empty()) field.shown.assign(1, '0');
}

void loadName(opensave::FieldReader& reader, CharacterRecord& character, int c)
{
    NameBytes bytes{};
    bool complete = true;
    for (int k = 0; k < kNameLength; ++k) {
        auto byte = reader.u8(characterOffset(kNameOffset, c) + static_cast<std::uint32_t>(k));
        if (byte) {
            bytes[static_cast<std::size_t>(k)] = *byte;
        } else {
            // The loop goes on after a failed byte, so the rest of the name can still be shown.
            // The missing byte stays 0, a code without a character, and the name as a whole counts
            // as not read.
            complete = false;
        }
    }
    loadValue(character.name, complete && reader.inFile(characterOffset(kNameOffset, c), kNameLength),
              decodeName(bytes), bytes);
}

void saveName(opensave::FieldWriter& writer, const CharacterRecord& character, int c)
{
    const std::uint32_t offset = characterOffset(kNameOffset, c);
    // Unchanged names go back as raw codes rather than through their text, because decoding drops
    // codes without a character. Codes 33, 0, 34 show as "AB", and encoding that text would write
    // 33, 34, 0 and shift the B.
    if (character.name.writesStored()) {
        writer.bytes(offset, std::vector<std::uint8_t>(character.name.stored->begin(), character.name.stored->end()));
        return;
    }
    if (!character.name.writesShown()) return;
    const std::string& text = character.name.shown;
    // Text beyond the eighth character is ignored.
    const int length = std::min<int>(static_cast<int>(text.size()), kNameLength);
    // A name shorter than eight characters ends in codes without a character.
    std::vector<std::uint8_t> codes(kNameLength, 0);
    bool whole = true;
    for (int k = 1; k <= length; ++k) {
        const auto code = encodeNameCharacter(text, k);
        if (code) codes[static_cast<std::size_t>(k - 1)] = *code;
        // One refused character clears the flag for good, but the loop still collects the codes of
        // those after it for the byte by byte pass below.
        whole = whole && code.has_value();
    }
    // All eight bytes in one write, so a save cut short never leaves part
    // of the old name under part of the new one.
    if (whole) {
        writer.bytes(offset, codes);
        return;
    }
    // A character the name cannot hold is a failed step of its own; the user
    // chose to go on, so the characters that can be written still are.
    for (int k = 1; k <= kNameLength; ++k) {
        const auto at = offset + static_cast<std::uint32_t>(k - 1);
        // The character is encoded again because a 0 in codes is ambiguous: a space encodes to 0,
        // and a refused character leaves the initial 0. Positions past the end of the text are
        // written as 0, which clears what remained of a longer old name.
        if (k <= length && !encodeNameCharacter(text, k)) {
            writer.fail(at, "a character names cannot hold");
        } else {
            writer.u8(at, codes[static_cast<std::size_t>(k - 1)]);
        }
    }
}

template <typename Shown>
void saveByte(opensave::FieldWriter& writer, const opensave::Tracked<Shown, std::uint8_t>& field, std::uint32_t offset,
              std::uint8_t shownByte)
{
    // The caller works out shownByte in advance, but it is used only when the shown value is to be
    // written. Otherwise the raw byte goes back as it was, even if the shown value could not
    // reproduce it.
    if (field.writesShown()) {
        writer.u8(offset, shownByte);
    } else if (field.writesStored()) {
        writer.u8(offset, *field.stored);
    }
}

// The code byte and the bank flag after it make one item: one write.
void writeEquipment(opensave::FieldWriter& writer, std::uint32_t codeOffset, std::uint32_t flagOffset,
                    const EquipmentBytes& bytes)
{
    if (flagOffset == codeOffset + 1) {
        writer.bytes(codeOffset, {bytes.codeByte, bytes.bankFlag});
        return;
    }
    writer.u8(codeOffset, bytes.codeByte);
    writer.u8(flagOffset, bytes.bankFlag);
}

void loadCharacter(opensave::FieldReader& reader, CharacterRecord& character, int c)
{
    // Here c is the character's index in the file, not its tab number; the offset functions expect
    // the index.
    loadName(reader, character, c);
    for (const auto& layout : kNumberLayouts) {
        loadNumber(reader, character.number(layout.field), numberOffset(layout.field, c), layout.encoding);
    }
    const std::uint32_t statusOffset = characterOffset(kStatusOffset, c);
    const auto status = reader.u8(statusOffset);
    // The shown value is a position in the status list, while the raw byte is kept beside it for
    // writing back.
    loadValue(character.status, status && reader.inFile(statusOffset, 1), statusIndexOfByte(status.value_or(0)),
              status.value_or(0));
    for (const auto& layout : kEquipmentLayouts) {
        const std::uint32_t offset = equipmentCodeByteOffset(layout.place, c);
        const auto codeByte = reader.u8(offset);
        const auto bankFlag = reader.u8(equipmentBankFlagOffset(layout.place, c));
        // Both bytes are needed to name an item, so if either fails the pair counts as unread and
        // item code 0 is shown. A pair with an unknown bank flag also shows code 0, but its raw
        // bytes are kept.
        const bool read = codeByte && bankFlag;
        const EquipmentBytes bytes = read ? EquipmentBytes{*codeByte, *bankFlag} : EquipmentBytes{};
        loadValue(character.item(layout.place), read && reader.inFile(offset, 2), equipmentItemCode(bytes), bytes);
    }
    const std::uint32_t firstOffset = characterOffset(kFirstTalentByteOffset, c);
    const auto first = reader.u8(firstOffset);
    loadValue(character.firstTalentByte, first && reader.inFile(firstOffset, 1), first.value_or(0), first.value_or(0));
    const std::uint32_t secondOffset = characterOffset(kSecondTalentByteOffset, c);
    const auto second = reader.u8(secondOffset);
    // The mask applies only to the shown value. A byte of 0xA6 shows as 2 while all of 0xA6 is
    // kept, which lets a save restore the upper bits.
    loadValue(character.secondTalentByte, second && reader.inFile(secondOffset, 1),
              static_cast<std::uint8_t>(second.value_or(0) & kSecondTalentByteShownBits), second.value_or(0));
    for (int k = 1; k <= kTechniqueCount; ++k) {
        const std::uint32_t offset = techniqueOffset(c, k);
        const auto byte = reader.u8(offset);
        // The shown value is only learned or not; the raw byte is kept so that an untouched
        // technique does not lose its exact value.
        loadValue(character.technique(k), byte && reader.inFile(offset, 1), techniqueLearned(byte.value_or(0)),
                  byte.value_or(0));
    }
}

void saveCharacter(opensave::FieldWriter& writer, const CharacterRecord& character, int c)
{
    saveName(writer, character, c);
    for (const auto& layout : kNumberLayouts) {
        saveNumber(writer, character.number(layout.field), numberOffset(layout.field, c), layout.encoding);
    }
    saveByte(writer, character.status, characterOffset(kStatusOffset, c), statusByteOfIndex(character.status.shown));
    for (const auto& layout : kEquipmentLayouts) {
        const auto& item = character.item(layout.place);
        const std::uint32_t codeOffset = equipmentCodeByteOffset(layout.place, c);
        const std::uint32_t flagOffset = equipmentBankFlagOffset(layout.place, c);
        if (item.writesShown()) {
            // The check must come before equipmentBytesOf, whose narrowing would turn code 600
            // into the bytes of item 344. After a failure the loop moves on, so the other places
            // are still saved.
            if (item.shown < 0 || item.shown >= catalogue::kItemCodeCount) {
                writer.fail(codeOffset, "not an item of the list");
                continue;
            }
            // Item 300 becomes code byte 44 with bank flag 1.
            const EquipmentBytes bytes = equipmentBytesOf(item.shown);
            writeEquipment(writer, codeOffset, flagOffset, bytes);
        } else if (item.writesStored()) {
            writeEquipment(writer, codeOffset, flagOffset, *item.stored);
        }
    }
    saveByte(writer, character.firstTalentByte, characterOffset(kFirstTalentByteOffset, c),
             character.firstTalentByte.shown);
    // Bits 7 to 2 hold nothing the editor shows: they keep what the file had.
    const auto& second = character.secondTalentByte;
    // With 0xA6 stored and talents now shown as 1, the kept bits are 0xA4 and the byte written is
    // 0xA5. If nothing is stored, the upper bits are written as 0.
    const auto keptBits = static_cast<std::uint8_t>(second.stored.value_or(0) & ~kSecondTalentByteShownBits);
    saveByte(writer, second, characterOffset(kSecondTalentByteOffset, c),
             static_cast<std::uint8_t>(keptBits | (second.shown & kSecondTalentByteShownBits)));
    for (int k = 1; k <= kTechniqueCount; ++k) {
        const auto& technique = character.technique(k);
        saveByte(writer, technique, techniqueOffset(c, k), techniqueByte(technique.shown));
    }
}

}  // namespace

// Has to run before load, as in keepEditsOver: it drops the raw values of the previous file, and
// load then supplies new ones.
void PartyContent::beginLoad()
{
    party_.forEachValue([](auto& value) { value.forgetStored(); });
}

void PartyContent::load(opensave::FieldReader& reader)
{
    // A value that fails to load does not stop the walk; each one records its own outcome.
    for (int c = 0; c < kCharacterCount; ++c) loadCharacter(reader, party_.characters[static_cast<std::size_t>(c)], c);
    loadNumber(reader, party_.fol, kFolOffset, kFolEncoding);
    loadNumber(reader, party_.encounters, kEncountersOffset, kEncountersEncoding);
}

void PartyContent::fillBlanks()
{
    // The name is not filled: an empty name stays empty rather than becoming "0".
    for (auto& character : party_.characters) {
        // Covers each numeric field, since an empty text would make saveNumber report a failure.
        for (auto& number : character.numbers) fillBlank(number);
    }
    fillBlank(party_.fol);
    fillBlank(party_.encounters);
}

void PartyContent::save(opensave::FieldWriter& writer)
{
    // A value that cannot be written is reported through the writer and the rest still follow.
    // Nothing in the record is marked as saved here; that is left to saved().
    for (int c = 0; c < kCharacterCount; ++c) saveCharacter(writer, party_.characters[static_cast<std::size_t>(c)], c);
    saveNumber(writer, party_.fol, kFolOffset, kFolEncoding);
    saveNumber(writer, party_.encounters, kEncountersOffset, kEncountersEncoding);
}

void PartyContent::saved() { party_.markSaved(); }

// The last technique of the last character lies at 0x90F3, so 0x90F4 bytes are needed.
std::uint64_t PartyContent::extent() const { return kBytesReached; }

namespace {

// The value of the main editor that holds a byte, found once for both its
// label and its reading.
struct OwnedValue {
    enum class Kind { Number, Equipment, Status, Name, Talents, Technique } kind;
    int character;                            // -1 for the party's values
    std::string label;                        // as a player reads it: "Character 5, HP"
    std::uint32_t first;                      // the value's first byte
    Encoding encoding = Encoding::Unsigned8;  // numbers
    std::uint32_t bankFlag = 0;               // equipment
    // Which of the character's values: the number field, the equipment
    // place, the technique (1 to 32) or the talent byte (0 or 1).
    int index = 0;
};

// Searches the layouts for the value whose bytes include the offset, the party's values first and
// then character by character. For example, 0x7D45 is the second byte of Max HP for index 1, which
// is labelled "Character 6, Max HP".
std::optional<OwnedValue> ownedValueAt(std::uint32_t offset)
{
    using Kind = OwnedValue::Kind;
    const auto within = [offset](std::uint32_t first, int width) {
        // The end is exclusive: a two-byte value at 0x7C42 owns 0x7C42 and 0x7C43, and 0x7C44
        // already belongs to the next one.
        return offset >= first && offset < first + static_cast<std::uint32_t>(width);
    };
    if (within(kFolOffset, widthOf(kFolEncoding))) {
        // The last number, 0 for this value and 1 for the encounters, is what editedAt uses to
        // tell the two apart.
        return OwnedValue{Kind::Number, -1, "Fol", kFolOffset, kFolEncoding, 0, 0};
    }
    if (within(kEncountersOffset, widthOf(kEncountersEncoding))) {
        return OwnedValue{Kind::Number, -1, "Encounters", kEncountersOffset, kEncountersEncoding, 0, 1};
    }
    for (int c = 0; c < kCharacterCount; ++c) {
        // Labels use the tab number, so index 0 reads "Character 5", matching the caption of its
        // tab.
        const std::string character = "Character " + std::to_string(tabOfCharacterIndex(c)) + ", ";
        for (const auto& layout : kNumberLayouts) {
            const std::uint32_t first = characterOffset(layout.offsetForIndex0, c);
            if (within(first, widthOf(layout.encoding))) {
                return OwnedValue{Kind::Number,    c, character + std::string(layout.name), first,
                                  layout.encoding, 0, static_cast<int>(layout.field)};
            }
        }
        for (const auto& layout : kEquipmentLayouts) {
            const std::uint32_t first = equipmentCodeByteOffset(layout.place, c);
            // The code byte and the bank flag both lead to the same item, so a change in either is
            // reported under one label.
            if (within(first, 2)) {
                return OwnedValue{Kind::Equipment,
                                  c,
                                  character + std::string(layout.name),
                                  first,
                                  Encoding::Unsigned8,
                                  equipmentBankFlagOffset(layout.place, c),
                                  static_cast<int>(layout.place)};
            }
        }
        const std::uint32_t status = characterOffset(kStatusOffset, c);
        if (offset == status) return OwnedValue{Kind::Status, c, character + "Status", status};
        const std::uint32_t name = characterOffset(kNameOffset, c);
        if (within(name, kNameLength)) return OwnedValue{Kind::Name, c, character + "Name", name};
        if (offset == characterOffset(kFirstTalentByteOffset, c) ||
            offset == characterOffset(kSecondTalentByteOffset, c)) {
            // The two talent bytes share a label but are tracked separately, so the index records
            // which of them was hit.
            const int byte = offset == characterOffset(kFirstTalentByteOffset, c) ? 0 : 1;
            return OwnedValue{Kind::Talents, c, character + "Talents", offset, Encoding::Unsigned8, 0, byte};
        }
        for (int k = 1; k <= kTechniqueCount; ++k) {
            if (offset == techniqueOffset(c, k)) {
                return OwnedValue{Kind::Technique,
                                  c,
                                  character + "Technique " + std::to_string(k),
                                  offset,
                                  Encoding::Unsigned8,
                                  0,
                                  k};
            }
        }
    }
    // Bytes outside the editor's values have no owner, which callers turn into an empty text or
    // false.
    return std::nullopt;
}

// A number as the main editor shows it, from a whole file's bytes.
std::string numberIn(const std::vector<std::uint8_t>& bytes, std::uint32_t first, Encoding encoding)
{
    const int width = widthOf(encoding);
    // The sum is taken in 64 bits so that an offset near the top of the 32-bit range cannot wrap
    // and slip past the check. A number only partly inside the file gives an empty text.
    if (std::uint64_t{first} + static_cast<std::uint64_t>(width) > bytes.size()) return {};
    std::uint32_t raw = 0;
    // The low byte comes first in the file, so the loop starts at the last byte: 34 12 gives
    // 0x1234, or 4660.
    for (int i = width - 1; i >= 0; --i) raw = (raw << 8) | bytes[first + static_cast<std::uint32_t>(i)];
    switch (encoding) {
    case Encoding::Unsigned8:
    case Encoding::Unsigned16: return std::to_string(raw);
    // The narrowing cast brings back the sign: bytes FF FF are 65535 in raw and read as -1.
    case Encoding::Signed16: return std::to_string(static_cast<std::int16_t>(raw));
    case Encoding::Signed32: return std::to_string(static_cast<std::int32_t>(raw));
    }
    return {};
}

}  // namespace

std::string PartyContent::labelOf(std::uint32_t offset) const
{
    const auto value = ownedValueAt(offset);
    return value ? value->label : std::string();
}

std::string PartyContent::valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const
{
    // The reading covers the whole value even when the offset points into its middle, because the
    // bytes are taken from the value's first offset.
    const auto value = ownedValueAt(offset);
    if (!value) return {};
    // Past the end of the bytes the reading is 0, so names, items, statuses and techniques still
    // get a text where a number would be empty.
    const auto byteAt = [&bytes](std::uint32_t at) { return at < bytes.size() ? bytes[at] : std::uint8_t{0}; };
    switch (value->kind) {
    case OwnedValue::Kind::Number: return numberIn(bytes, value->first, value->encoding);
    case OwnedValue::Kind::Equipment: {
        const int code = equipmentItemCode({byteAt(value->first), byteAt(value->bankFlag)});
        return std::string(catalogue::itemName(code));
    }
    case OwnedValue::Kind::Status:
        return std::string(kStatusNames[static_cast<std::size_t>(statusIndexOfByte(byteAt(value->first)))]);
    case OwnedValue::Kind::Name: {
        NameBytes name{};
        for (int k = 0; k < kNameLength; ++k) {
            name[static_cast<std::size_t>(k)] = byteAt(value->first + static_cast<std::uint32_t>(k));
        }
        return "\"" + decodeName(name) + "\"";
    }
    case OwnedValue::Kind::Technique: return techniqueLearned(byteAt(value->first)) ? "learned" : "not learned";
    case OwnedValue::Kind::Talents: break;  // several values in two bytes: the label alone says which changed
    }
    return {};
}

bool PartyContent::editedAt(std::uint32_t offset) const
{
    const auto value = ownedValueAt(offset);
    if (!value) return false;
    // Party values must be answered here, as their character is -1 and must not reach the lookup
    // by index below.
    if (value->character < 0) return (value->index == 0 ? party_.fol : party_.encounters).unsaved;
    const CharacterRecord& character = party_.character(value->character);
    switch (value->kind) {
    // The index is the NumberField's own number, so character.numbers has to stay in the order of
    // that enum; the equipment array depends on EquipmentPlace in the same way.
    case OwnedValue::Kind::Number: return character.numbers[static_cast<std::size_t>(value->index)].unsaved;
    case OwnedValue::Kind::Equipment: return character.equipment[static_cast<std::size_t>(value->index)].unsaved;
    case OwnedValue::Kind::Status: return character.status.unsaved;
    case OwnedValue::Kind::Name: return character.name.unsaved;
    case OwnedValue::Kind::Talents:
        return (value->index == 0 ? character.firstTalentByte : character.secondTalentByte).unsaved;
    case OwnedValue::Kind::Technique: return character.technique(value->index).unsaved;
    }
    return false;
}

void PartyContent::keepEditsOver(opensave::FieldReader& reader)
{
    // The file is loaded over a copy, because the edits in party_ are still needed for the merge.
    // The result replaces party_ only at the end.
    PartyRecord now = party_;
    PartyContent fromFile(now);
    fromFile.beginLoad();
    fromFile.load(reader);
    // Both records walk their values in the same order, so the n-th value of
    // one is the n-th of the other, of the same type.
    std::vector<const void*> mine;
    // These pointers lead into party_ itself, so it must not be changed before the merge is
    // finished.
    party_.forEachValue([&mine](const auto& value) { mine.push_back(&value); });
    std::size_t n = 0;
    now.forEachValue([&](auto& value) {
        // The position advances for each value, edited or not; stepping it only after the check
        // below would pair the wrong values. The cast relies on both walks meeting the same types
        // in the same order.
        const auto& edited = *static_cast<const std::remove_reference_t<decltype(value)>*>(mine[n++]);
        // Without an unsaved edit, the value just read from the file stands.
        if (!edited.unsaved) return;
        // What the file holds now stays the raw value, for the bits a value
        // keeps from it (the second talent byte's upper bits).
        auto stored = value.stored;
        // This assignment also copies the old raw value, so the file's one is set aside first and
        // put back after it.
        value = edited;
        value.stored = std::move(stored);
    });
    party_ = now;
}

// Takes over only the upper bits of each character's second talent byte from the file. What is
// shown and whether it counts as edited stay untouched, and a byte that cannot be read leaves its
// character as it was.
void PartyContent::keepUnshownBitsOf(opensave::FieldReader& reader)
{
    for (int c = 0; c < kCharacterCount; ++c) {
        const auto byte = reader.u8(characterOffset(kSecondTalentByteOffset, c));
        if (!byte) continue;
        auto& second = party_.character(c).secondTalentByte;
        // The two talents' bits stay as the window holds them (the stored
        // ones while unchanged); the six others become the file's.
        const auto talents =
            static_cast<std::uint8_t>(second.stored.value_or(second.shown) & kSecondTalentByteShownBits);
        // With 0xA6 in the file and talents of 1 held here, the raw value becomes 0xA5. A later
        // save takes its kept bits from this value, so the file's current upper bits survive even
        // when the talents are edited.
        second.stored = static_cast<std::uint8_t>((*byte & ~kSecondTalentByteShownBits) | talents);
    }
}

}  // namespace quillmoor::character
