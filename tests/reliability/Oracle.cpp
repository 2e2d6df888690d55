/*
 * Describes each editable field of the party and the inventory as raw bytes of a save state,
 * beside the way the model's records show it. Both sides speak the same text: decode and encode
 * turn file bytes into that text and back, while shown and set read and change the record, so the
 * two can be compared. randomEdit proposes a new text, rule gives the text a limit turns it into,
 * and encode returns false for text that cannot be written. Offsets, widths and codes are spelled
 * out here; limits and talent captions come from the model. The seeded builders at the end make
 * files rich in unusual values for these fields.
 */
#include "tests/reliability/Oracle.h"

#include "character/FieldRules.h"
#include "character/Talents.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace quillmoor::reliability {

namespace {

using character::PartyRecord;
using items::InventoryRecord;

// Returns a copy, because the list's storage ends with the caller's expression. The list must not
// be empty, or the remainder divides by zero. Random values placed in a list are drawn whether or
// not they are chosen, so a call uses the same number of draws each time.
template <typename T>
T pick(std::mt19937& random, std::initializer_list<T> choices)
{
    return *(choices.begin() + random() % choices.size());
}

// ---- numbers -------------------------------------------------------------

std::int64_t readLittleEndian(const Bytes& file, std::uint32_t offset, int width, bool isSigned)
{
    // Goes from the highest byte down, so the lowest byte ends in the lowest bits. Signed FE FF at
    // width 2 gives raw 65534; its top bit is set, so 65536 is taken off and the result is -2.
    std::uint64_t raw = 0;
    for (int i = width - 1; i >= 0; --i) raw = (raw << 8) | file.at(offset + static_cast<std::uint32_t>(i));
    // The width must stay below 8 bytes, since shifting a 64-bit one by 64 is undefined. The
    // fields here use 1, 2 and 4.
    if (isSigned && (raw >> (8 * width - 1)) != 0)
        return static_cast<std::int64_t>(raw) - (std::int64_t{1} << (8 * width));
    return static_cast<std::int64_t>(raw);
}

// Drops whatever lies above the width without notice, so callers pass the value through
// numberToWrite first. Negative values come out in two's complement: -2 at width 2 is written as
// FE FF.
void writeLittleEndian(Bytes& file, std::uint32_t offset, int width, std::int64_t value)
{
    auto raw = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i)
        file.at(offset + static_cast<std::uint32_t>(i)) = static_cast<std::uint8_t>(raw >> (8 * i));
}

// A save writes an empty field as 0; text that is no whole number, or a
// number outside the field's width, cannot be written.
std::optional<std::int64_t> numberToWrite(const std::string& text, int width, bool isSigned)
{
    if (text.empty()) return 0;
    std::size_t digitsFrom = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused. The limit of 15 digits keeps the sum below 10^15,
    // far from overflowing 64 bits; leading zeros count towards it.
    if (digitsFrom == text.size() || text.size() - digitsFrom > 15) return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    const std::int64_t value = digitsFrom == 1 ? -magnitude : magnitude;
    const int bits = 8 * width;
    // Two signed bytes give -32768 to 32767, one unsigned byte gives 0 to 255.
    const std::int64_t low = isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t high = isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Makes text as a user might type it, leading zeros included: about 5 in 100 empty, 4 in 100 odd,
// the rest 1 to maxLength digits. maxLength must be at least 1, or the remainder divides by zero.
std::string typedDigits(std::mt19937& random, int maxLength)
{
    const int roll = static_cast<int>(random() % 100);
    if (roll < 5) return "";  // the user emptied the field
    // Whether a number from this list is refused depends on the width: 70000 is too large for 2
    // bytes but fits in 4.
    if (roll < 9) {
        // Text the window's key rules would refuse; the model must still not write it.
        return pick<std::string>(random, {"99999999999", "12a", "-", "70000", "-70000"});
    }
    std::string text;
    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(maxLength));
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
}

// Builds the whole entry for one number. The stored functions capture copies of the offset, the
// width and the limits, never the references passed in, because they are called long after this
// function has returned.
template <typename Record>
OwnedField<Record> numberField(std::string label, std::uint32_t offset, int width, bool isSigned,
                               const character::TextFieldRule& windowRule,
                               std::function<opensave::Tracked<std::string, std::int64_t>&(Record&)> value,
                               std::function<void(Record&, const std::string&)> set)
{
    OwnedField<Record> field;
    field.label = std::move(label);
    field.ranges = {{offset, width}};
    field.decode = [=](const Bytes& file) { return std::to_string(readLittleEndian(file, offset, width, isSigned)); };
    // The accessor takes a mutable record so that one function type serves all number fields. The
    // cast is only there to call it, and nothing but the shown text is read.
    field.shown = [value](const Record& record) { return value(const_cast<Record&>(record)).shown; };
    field.set = std::move(set);
    const int maxLength = windowRule.maxLength;
    field.randomEdit = [maxLength](std::mt19937& random, const std::string&) { return typedDigits(random, maxLength); };
    const auto maximum = windowRule.clampMaximum;
    // Without a maximum there is nothing to clamp, and an empty result leaves the typed text as it
    // is.
    field.rule = [maximum](const std::string& text) -> std::optional<std::string> {
        if (!maximum) return std::nullopt;
        return character::clampToMaximum(text, *maximum);
    };
    // The number is checked before any byte is touched, so a refused text leaves the file
    // unchanged.
    field.encode = [=](Bytes& file, const std::string& text) {
        auto number = numberToWrite(text, width, isSigned);
        if (!number) return false;
        writeLittleEndian(file, offset, width, *number);
        return true;
    };
    return field;
}

// ---- the party -------------------------------------------------------------

struct NumberAt {
    const char* label;
    // The offset for character 0; at() moves it to the others.
    std::uint32_t offsetForIndex0;
    int width;
    bool isSigned;
};

// In the order of the editor's numeric fields.
constexpr std::array<NumberAt, 16> kNumbers{{
    {"HP", 0x7C42, 2, true},
    {"Max HP", 0x7C44, 2, true},
    {"Present HP", 0x7C46, 2, true},
    {"MP", 0x7C48, 2, true},
    {"Max MP", 0x7C4A, 2, true},
    {"Present MP", 0x7C4C, 2, true},
    {"Level", 0x7C4E, 1, false},
    {"Strength", 0x7C4F, 2, true},
    {"Constitution", 0x7C55, 2, true},
    {"Evade", 0x7C5D, 2, true},
    {"Agility", 0x7C61, 2, true},
    {"Guts", 0x7C67, 1, false},
    {"Intelligence", 0x7C6D, 2, true},
    {"Experience", 0x7C9E, 4, true},
    {"Skill Points", 0x7CCC, 2, true},
    {"Stamina", 0x7CCE, 2, true},
}};
// The low byte of each item code. The byte after it says whether 256 is added, which is why the
// offsets go up in twos.
constexpr std::array<std::uint32_t, 7> kEquipmentCodeBytes{0x7C90, 0x7C92, 0x7C94, 0x7C96, 0x7C98, 0x7C9A, 0x7C9C};
constexpr std::uint32_t kStatus = 0x7C16;
constexpr std::uint32_t kNameBytes = 0x7CA2;
constexpr std::uint32_t kFirstTalents = 0x7CCA;
constexpr std::uint32_t kSecondTalents = 0x7CCB;
// Techniques lie in a table of their own, 0x20 bytes per character, so at() with its step of 0x100
// does not apply to them.
constexpr std::uint32_t kTechniques = 0x8FF4;
constexpr std::uint32_t kFol = 0x0E86;
constexpr std::uint32_t kEncounters = 0x0EEE;

// Character records lie 0x100 bytes apart. Max HP at 0x7C44 for character 0 is at 0x7F44 for
// character 3.
constexpr std::uint32_t at(std::uint32_t offsetForIndex0, int c)
{
    return offsetForIndex0 + 0x100 * static_cast<std::uint32_t>(c);
}

// The position in this array is the status number used as text: byte 0x04 is status 3. A byte that
// is not listed reads as status 0.
constexpr std::array<std::uint8_t, 5> kStatusBytes{0x00, 0x01, 0x02, 0x04, 0x08};

struct TalentBit {
    std::string_view caption;
    bool secondByte;
    std::uint8_t mask;
};
// The masks fill all eight bits of the first byte but only the lowest two of the second, which is
// why encoding treats the two bytes differently.
constexpr std::array<TalentBit, 10> kTalentBits{{
    {"Love of Animals", false, 0x80},
    {"Pitch Sense", false, 0x40},
    {"Rhythmic Sense", false, 0x20},
    {"Writing Ability", false, 0x10},
    {"Design Sense", false, 0x08},
    {"Manual Dexterity", false, 0x04},
    {"Sense of Taste", false, 0x02},
    {"Originality", false, 0x01},
    {"Blessing of Mana", true, 0x02},
    {"Sixth Sense", true, 0x01},
}};

// Matches by caption rather than by position, so the model may order its talents in another way
// than the bits. A caption that the table lacks throws, so a renamed talent shows up at once
// instead of being compared with the wrong bit.
const TalentBit& talentBit(int talentIndex)
{
    const auto caption = character::kTalents[static_cast<std::size_t>(talentIndex)].caption;
    for (const auto& bit : kTalentBits) {
        if (bit.caption == caption) return bit;
    }
    throw std::logic_error("unknown talent");
}

// The model's talent indexes that live in one of the two bytes, in model order.
std::vector<int> talentsOfByte(bool secondByte)
{
    std::vector<int> indexes;
    for (int i = 0; i < character::kTalentCount; ++i) {
        if (talentBit(i).secondByte == secondByte) indexes.push_back(i);
    }
    return indexes;
}

// The game's name characters: code + 32, without "$", "@" and "[" to "`";
// small letters follow the same rule, codes 91 and up show nothing.
std::string decodeNameCode(std::uint8_t code)
{
    // Code 0 would be a space by the rule but shows nothing. Code 33 gives "A", 65 gives "a" and
    // 90, the last one, gives "z".
    if (code == 0 || code > 90) return "";
    const char character = static_cast<char>(code + 32);
    if (character == '$' || character == '@' || (character >= '[' && character <= '`')) return "";
    return std::string(1, character);
}

// Leaves out the space and the other characters that decodeNameCode shows as nothing, so each
// character here survives being encoded and decoded.
constexpr std::string_view kTypableNameCharacters =
    "!\"#%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Adds the entries of one character. The index is captured by value throughout, since the entries
// outlive this call.
void addCharacter(std::vector<OwnedField<PartyRecord>>& fields, int c)
{
    const auto who = [c](const std::string& what) { return "character " + std::to_string(c) + " " + what; };
    auto character = [c](PartyRecord& party) -> character::CharacterRecord& {
        return party.characters[static_cast<std::size_t>(c)];
    };

    {
        OwnedField<PartyRecord> name;
        name.label = who("name");
        const std::uint32_t offset = at(kNameBytes, c);
        name.ranges = {{offset, 8}};
        // Codes that show nothing are skipped, not kept as gaps: 33, 0, 34 reads as "AB". Encoding
        // "AB" then writes 33, 34 and six zeros, so a name with gaps does not get its old bytes
        // back.
        name.decode = [offset](const Bytes& file) {
            std::string text;
            for (std::uint32_t k = 0; k < 8; ++k) text += decodeNameCode(file.at(offset + k));
            return text;
        };
        name.shown = [c](const PartyRecord& party) { return party.characters[static_cast<std::size_t>(c)].name.shown; };
        name.set = [character](PartyRecord& party, const std::string& text) { character(party).setName(text); };
        name.randomEdit = [](std::mt19937& random, const std::string&) {
            std::string text;
            // Lengths run from 0 to 8, so both the empty name and the full one occur.
            const auto length = random() % 9;
            for (unsigned i = 0; i < length; ++i) {
                text += kTypableNameCharacters[random() % kTypableNameCharacters.size()];
            }
            return text;
        };
        name.rule = [](const std::string&) { return std::optional<std::string>(); };
        name.encode = [offset](Bytes& file, const std::string& text) {
            if (text.size() > 8) return false;
            // Walks all eight bytes whatever the length, so that a shorter name also clears the
            // rest of the older one.
            for (std::size_t k = 0; k < 8; ++k) {
                std::uint8_t code = 0;
                if (k < text.size()) {
                    const auto characterCode = static_cast<unsigned char>(text[k]);
                    // Anything below the space has no code; the subtraction would go below zero
                    // and wrap to a high byte.
                    if (characterCode < 32) return false;
                    code = static_cast<std::uint8_t>(characterCode - 32);
                }
                file.at(offset + k) = code;
            }
            return true;
        };
        fields.push_back(std::move(name));
    }

    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        const auto& number = kNumbers[i];
        // The row number becomes the model's field, so the rows of kNumbers must keep the order of
        // that enumeration. With two rows swapped, a field would be compared with another field's
        // bytes.
        const auto which = static_cast<character::NumberField>(i);
        fields.push_back(numberField<PartyRecord>(
            who(number.label), at(number.offsetForIndex0, c), number.width, number.isSigned, character::ruleOf(which),
            [character, which](PartyRecord& party) -> opensave::Tracked<std::string, std::int64_t>& {
                return character(party).number(which);
            },
            [character, which](PartyRecord& party, const std::string& text) {
                character(party).setNumber(which, text);
            }));
    }

    {
        OwnedField<PartyRecord> status;
        status.label = who("status");
        const std::uint32_t offset = at(kStatus, c);
        status.ranges = {{offset, 1}};
        // The search starts at 1 because 0 is also the answer for unknown bytes: 0x03 matches no
        // entry and reads as "0".
        status.decode = [offset](const Bytes& file) {
            for (int i = 1; i < 5; ++i) {
                if (file.at(offset) == kStatusBytes[static_cast<std::size_t>(i)]) return std::to_string(i);
            }
            return std::string("0");
        };
        status.shown = [c](const PartyRecord& party) {
            return std::to_string(party.characters[static_cast<std::size_t>(c)].status.shown);
        };
        status.set = [character](PartyRecord& party, const std::string& text) {
            character(party).setStatus(std::stoi(text));
        };
        status.randomEdit = [](std::mt19937& random, const std::string&) { return std::to_string(random() % 5); };
        status.rule = [](const std::string&) { return std::optional<std::string>(); };
        status.encode = [offset](Bytes& file, const std::string& text) {
            // The checked access throws for a status number past the table instead of writing a
            // stray byte.
            file.at(offset) = kStatusBytes.at(static_cast<std::size_t>(std::stoi(text)));
            return true;
        };
        fields.push_back(std::move(status));
    }

    for (std::size_t place = 0; place < kEquipmentCodeBytes.size(); ++place) {
        OwnedField<PartyRecord> item;
        item.label = who("equipment " + std::to_string(place));
        const std::uint32_t offset = at(kEquipmentCodeBytes[place], c);
        item.ranges = {{offset, 1}, {offset + 1, 1}};
        // A low byte of 44 reads as 44 when the second byte is 0 and as 300 when it is 1. Any
        // other second byte makes the whole item 0, whatever the low byte holds.
        item.decode = [offset](const Bytes& file) {
            const int code = file.at(offset);
            switch (file.at(offset + 1)) {
            case 0: return std::to_string(code);
            case 1: return std::to_string(code + 256);
            default: return std::string("0");
            }
        };
        item.shown = [c, place](const PartyRecord& party) {
            return std::to_string(party.characters[static_cast<std::size_t>(c)].equipment[place].shown);
        };
        item.set = [character, place](PartyRecord& party, const std::string& text) {
            character(party).setItem(static_cast<character::EquipmentPlace>(place), std::stoi(text));
        };
        // The fixed codes sit on both sides of the step from 255 to 256, where the second byte
        // changes, and at both ends of the range.
        item.randomEdit = [](std::mt19937& random, const std::string&) {
            return std::to_string(pick<unsigned>(random, {0, 255, 256, 511, static_cast<unsigned>(random() % 512),
                                                          static_cast<unsigned>(random() % 512)}));
        };
        item.rule = [](const std::string&) { return std::optional<std::string>(); };
        item.encode = [offset](Bytes& file, const std::string& text) {
            const int code = std::stoi(text);
            // Writes 300 as 44 and 1, the reverse of decode.
            file.at(offset) = static_cast<std::uint8_t>(code % 256);
            file.at(offset + 1) = static_cast<std::uint8_t>(code / 256);
            return true;
        };
        fields.push_back(std::move(item));
    }

    for (const bool secondByte : {false, true}) {
        OwnedField<PartyRecord> talents;
        talents.label = who(secondByte ? "second talent byte" : "first talent byte");
        const std::uint32_t offset = at(secondByte ? kSecondTalents : kFirstTalents, c);
        // The text for a talent byte has one digit per entry of this list, in the same order.
        // Decode, shown, set and encode all rely on that, so they share one copy of the order.
        const std::vector<int> indexes = talentsOfByte(secondByte);
        talents.ranges = {{offset, 1}};
        talents.decode = [offset, indexes](const Bytes& file) {
            std::string bits;
            for (int i : indexes) bits += (file.at(offset) & talentBit(i).mask) ? '1' : '0';
            return bits;
        };
        talents.shown = [c, indexes](const PartyRecord& party) {
            std::string bits;
            for (int i : indexes) bits += party.characters[static_cast<std::size_t>(c)].talent(i) ? '1' : '0';
            return bits;
        };
        talents.set = [character, indexes](PartyRecord& party, const std::string& bits) {
            for (std::size_t j = 0; j < indexes.size(); ++j) character(party).setTalent(indexes[j], bits[j] == '1');
        };
        // Flips a single digit of the current text, so the edit always changes something and the
        // other talents of the byte must stay as they were. The text must not be empty.
        talents.randomEdit = [](std::mt19937& random, const std::string& current) {
            std::string bits = current;
            auto& flipped = bits[random() % bits.size()];
            flipped = flipped == '1' ? '0' : '1';
            return bits;
        };
        talents.rule = [](const std::string&) { return std::optional<std::string>(); };
        talents.encode = [offset, indexes, secondByte](Bytes& file, const std::string& bits) {
            // The six bits of the second byte that hold no talent keep what the file had.
            std::uint8_t byte = secondByte ? static_cast<std::uint8_t>(file.at(offset) & 0xFC) : 0;
            for (std::size_t j = 0; j < indexes.size(); ++j) {
                if (bits[j] == '1') byte = static_cast<std::uint8_t>(byte | talentBit(indexes[j]).mask);
            }
            file.at(offset) = byte;
            return true;
        };
        fields.push_back(std::move(talents));
    }

    for (int k = 1; k <= 32; ++k) {
        OwnedField<PartyRecord> technique;
        technique.label = who("technique " + std::to_string(k));
        // Techniques count from 1 but their bytes from 0. Technique 32 of character 7 is at 0x8FF4
        // + 0xE0 + 0x1F = 0x90F3.
        const std::uint32_t offset =
            kTechniques + 0x20 * static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(k - 1);
        technique.ranges = {{offset, 1}};
        // Two byte values count as known, but encode writes only 0x01, so a technique stored as
        // 0x81 loses its top bit when it is encoded again.
        technique.decode = [offset](const Bytes& file) {
            return std::string(file.at(offset) == 0x01 || file.at(offset) == 0x81 ? "1" : "0");
        };
        technique.shown = [c, k](const PartyRecord& party) {
            return std::string(party.characters[static_cast<std::size_t>(c)].technique(k).shown ? "1" : "0");
        };
        technique.set = [character, k](PartyRecord& party, const std::string& text) {
            character(party).setTechnique(k, text == "1");
        };
        technique.randomEdit = [](std::mt19937& random, const std::string&) {
            return std::string(random() % 2 ? "1" : "0");
        };
        technique.rule = [](const std::string&) { return std::optional<std::string>(); };
        technique.encode = [offset](Bytes& file, const std::string& text) {
            file.at(offset) = text == "1" ? 0x01 : 0x00;
            return true;
        };
        fields.push_back(std::move(technique));
    }
}

std::vector<OwnedField<PartyRecord>> buildPartyFields()
{
    std::vector<OwnedField<PartyRecord>> fields;
    // All eight characters come first, then the two values that belong to the party as a whole.
    for (int c = 0; c < 8; ++c) addCharacter(fields, c);
    fields.push_back(numberField<PartyRecord>(
        "Fol", kFol, 4, true, character::kFolRule,
        [](PartyRecord& party) -> opensave::Tracked<std::string, std::int64_t>& { return party.fol; },
        [](PartyRecord& party, const std::string& text) { party.setFol(text); }));
    // Read and written unsigned, so that every value the field takes reads back the same.
    fields.push_back(numberField<PartyRecord>(
        "Encounters", kEncounters, 2, false, character::kEncountersRule,
        [](PartyRecord& party) -> opensave::Tracked<std::string, std::int64_t>& { return party.encounters; },
        [](PartyRecord& party, const std::string& text) { party.setEncounters(text); }));
    return fields;
}

// ---- the inventory ---------------------------------------------------------

constexpr std::uint32_t kItemBytes = 0x8BF3;      // + slot number
// Slots count from 1, so the first quantity is at 0x8DF4. The base address itself, 0x8DF3, holds
// the item byte of slot 512; a slot number of 0 would hit it.
constexpr std::uint32_t kQuantityBytes = 0x8DF3;  // + slot number

// Splits "300/5" into "300" and "5"; the second half may be empty, as in "300/". The slash must be
// there, since without one both halves would be the whole text.
std::pair<std::string, std::string> splitSlot(const std::string& shown)
{
    const auto slash = shown.find('/');
    return {shown.substr(0, slash), shown.substr(slash + 1)};
}

std::vector<OwnedField<InventoryRecord>> buildInventoryFields()
{
    std::vector<OwnedField<InventoryRecord>> fields;
    for (int n = 1; n <= 512; ++n) {
        // Item and quantity form one field because they share a byte: the quantity byte also
        // carries the 256 of the item code.
        OwnedField<InventoryRecord> slot;
        slot.label = "slot " + std::to_string(n);
        const std::uint32_t itemOffset = kItemBytes + static_cast<std::uint32_t>(n);
        const std::uint32_t quantityOffset = kQuantityBytes + static_cast<std::uint32_t>(n);
        slot.ranges = {{itemOffset, 1}, {quantityOffset, 1}};
        // Item byte 44 with quantity byte 133 reads as "300/5", as 133 is 128 + 5. Quantity bytes
        // 21 to 127 and 149 up fit neither range.
        slot.decode = [=](const Bytes& file) {
            const int item = file.at(itemOffset);
            const int quantity = file.at(quantityOffset);
            if (quantity <= 20) return std::to_string(item) + "/" + std::to_string(quantity);
            if (quantity >= 128 && quantity <= 148)
                return std::to_string(item + 256) + "/" + std::to_string(quantity - 128);
            return std::string("0/0");  // not recognised: the blank fill
        };
        slot.shown = [n](const InventoryRecord& inventory) {
            return std::to_string(inventory.slot(n).itemCode) + "/" + inventory.slot(n).quantityText;
        };
        slot.set = [n](InventoryRecord& inventory, const std::string& shown) {
            const auto [code, quantity] = splitSlot(shown);
            inventory.setItemCode(n, std::stoi(code));
            inventory.setQuantityText(n, quantity);
        };
        // Changes one half and keeps the other, so an edit of the code must carry the quantity
        // along, and the reverse.
        slot.randomEdit = [](std::mt19937& random, const std::string& current) {
            auto [code, quantity] = splitSlot(current);
            if (random() % 2) {
                code = std::to_string(pick<unsigned>(random, {0, 255, 256, 511, static_cast<unsigned>(random() % 512),
                                                              static_cast<unsigned>(random() % 512)}));
            } else {
                const int roll = static_cast<int>(random() % 100);
                if (roll < 8) {
                    quantity.clear();
                } else if (roll < 11) {
                    quantity = "4x";  // refused by the window; the model must not write it either
                } else {
                    // One or two digits, so 0 to 99 with forms such as "07"; many are above 20,
                    // which gives the clamping rule work to do.
                    quantity = std::to_string(random() % 10);
                    if (random() % 2) quantity += static_cast<char>('0' + random() % 10);
                }
            }
            return code + "/" + quantity;
        };
        // Only the quantity has a limit; the code is put back in front unchanged, because the
        // result replaces the text of the whole slot.
        slot.rule = [](const std::string& shown) -> std::optional<std::string> {
            const auto [code, quantity] = splitSlot(shown);
            if (auto clamped = items::clampQuantity(quantity)) return code + "/" + *clamped;
            return std::nullopt;
        };
        slot.encode = [=](Bytes& file, const std::string& shown) {
            const auto [codeText, quantityText] = splitSlot(shown);
            const int code = std::stoi(codeText);
            // An emptied quantity never enters the loop and is written as 0.
            int quantity = 0;
            for (char digit : quantityText) {
                if (digit < '0' || digit > '9') return false;
                quantity = quantity * 10 + (digit - '0');
            }
            // Both halves are checked before the first write, so a refused slot keeps both of its
            // bytes.
            if (code < 0 || code > 511 || quantity > 20) return false;
            file.at(itemOffset) = static_cast<std::uint8_t>(code % 256);
            // Writes "300/5" as 44 in the item byte and 133 here.
            file.at(quantityOffset) = static_cast<std::uint8_t>(quantity + (code >= 256 ? 128 : 0));
            return true;
        };
        fields.push_back(std::move(slot));
    }
    return fields;
}

// Random bytes after the header, eight at a time: a whole save state per
// generated case adds up, and the sweeps make many.
Bytes randomBytesEverywhere(std::uint32_t seed)
{
    Bytes file = testing::realisticSaveState();
    // Adding 1 keeps seed 0 from giving a state of 0, which the shifts and exclusive ors below
    // could never leave.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (std::size_t i = 28; i < file.size(); i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const std::uint64_t word = state * 0x2545F4914F6CDD1Dull;
        // The second condition cuts the last word short when the remaining length is no multiple
        // of eight.
        for (std::size_t b = 0; b < 8 && i + b < file.size(); ++b)
            file[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    return file;
}

}  // namespace

const std::vector<OwnedField<PartyRecord>>& PartyEditor::fields()
{
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid and later calls cost nothing.
    static const auto fields = buildPartyFields();
    return fields;
}

const std::vector<OwnedField<InventoryRecord>>& InventoryEditor::fields()
{
    static const auto fields = buildInventoryFields();
    return fields;
}

Bytes PartyEditor::variedSaveState(std::uint32_t seed)
{
    // The random fill must come first, since the steps below overwrite parts of it. Evenly random
    // bytes would seldom hit the few values that mean something, so those are drawn again with
    // better odds.
    Bytes file = randomBytesEverywhere(seed);
    std::mt19937 random(seed ^ 0x5eedu);
    const auto anyByte = [&random] { return static_cast<std::uint8_t>(random()); };
    for (int c = 0; c < 8; ++c) {
        file.at(at(kStatus, c)) =
            pick<std::uint8_t>(random, {0x00, 0x01, 0x02, 0x04, 0x08, 0x03, 0x05, 0x10, 0x80, 0xFF, anyByte()});
        for (auto codeByte : kEquipmentCodeBytes) {
            // Only the second byte is drawn again; the low byte keeps its random value. Half of
            // the choices are 0 or 1, the rest mostly values that make the item read as 0.
            file.at(at(codeByte, c) + 1) = pick<std::uint8_t>(random, {0, 0, 1, 1, 2, 0x80, 0xFF, anyByte()});
        }
        for (std::uint32_t k = 0; k < 32; ++k) {
            file.at(kTechniques + 0x20 * static_cast<std::uint32_t>(c) + k) =
                pick<std::uint8_t>(random, {0x00, 0x00, 0x01, 0x01, 0x81, 0x80, 0x02, anyByte()});
        }
        // Names with gaps: characters, codes without one, and codes past the table.
        for (std::uint32_t k = 0; k < 8; ++k) {
            const auto typable =
                static_cast<std::uint8_t>(kTypableNameCharacters[random() % kTypableNameCharacters.size()] - 32);
            // Of the fixed codes, 4, 32, 59 and 64 lie on characters that are not shown, 65 is the
            // first small letter, and 91 and up are past the last one.
            file.at(at(kNameBytes, c) + k) = pick<std::uint8_t>(
                random, {typable, typable, typable, 0, 0, 4, 32, 59, 64, 65, 91, 92, 93, 0xFF, anyByte()});
        }
    }
    return file;
}

Bytes InventoryEditor::variedSaveState(std::uint32_t seed)
{
    Bytes file = randomBytesEverywhere(seed);
    std::mt19937 random(seed ^ 0x17e5u);
    for (std::uint32_t n = 1; n <= 512; ++n) {
        // About a third of the slots get a plain quantity of 0 to 20, a third the same with 128
        // added, and a third any byte, which is mostly one that decodes as "0/0". The item bytes
        // keep their random fill.
        const auto roll = random() % 3;
        const auto quantity = static_cast<std::uint8_t>(roll == 0   ? random() % 21
                                                        : roll == 1 ? 128 + random() % 21
                                                                    : random());
        file.at(kQuantityBytes + n) = quantity;
    }
    return file;
}

}  // namespace quillmoor::reliability
