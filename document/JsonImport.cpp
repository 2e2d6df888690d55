/*
 * Turns import text into a flat list of edit requests, plus the problems met on the way.
 * readImportDocument parses first and stops if the parser reports problems; otherwise a single-use
 * Reader walks the document and sends each section to its own method. Values end up as the text an
 * edit field would hold, through numberText, itemText or characterField, and add() queues them
 * with their place. A mistake is reported and reading goes on with the next key or entry, so
 * requests may be present beside problems. Nothing is applied here.
 */
#include "document/JsonImport.h"

#include "catalogue/ItemCatalogue.h"
#include "document/JsonDocumentParser.h"
#include "document/JsonExport.h"
#include "items/InventoryLayout.h"
#include "state/NearestNames.h"
#include "state/Text.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace quillmoor::document {

using namespace quillmoor::state;

namespace {

using nlohmann::ordered_json;

// The keys a document's character takes, as the export writes them, for the
// nearest one to a mistyped key.
std::vector<std::string> characterKeys()
{
    std::vector<std::string> keys{"index", "tab", "raw", "Techniques", "Talents"};
    // Techniques and talents are left out because they are accepted inside their groups alone;
    // suggesting one at character level would lead to another problem.
    for (const auto& field : characterFields()) {
        if (field.kind != FieldKind::Technique && field.kind != FieldKind::Talent) keys.push_back(field.name);
    }
    return keys;
}

std::string typeName(const ordered_json& value)
{
    // Fractions come first because is_number() is true for them as well. 1.0 counts as fractional
    // too, since nlohmann keeps it as a float.
    if (value.is_number_float()) return "a fractional number";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_boolean()) return "true or false";
    if (value.is_null()) return "null";
    if (value.is_array()) return "a list";
    return "an object";
}

// Collects requests and problems in result_ while walking one document. read() moves result_ out,
// so a Reader is good for one call.
class Reader {
public:
    ImportRequests read(const ordered_json& document)
    {
        if (!document.is_object()) {
            problem("the document", "must be an object, not " + typeName(document));
            return std::move(result_);
        }
        // A wrong format or version is reported without stopping, so the rest is still checked in
        // the same run.
        checkFormat(document);
        for (const auto& [key, value] : document.items()) {
            if (key == "format" || key == "formatVersion" || key == "file" || key == "saveState") continue;
            if (key == "party") {
                party(value);
            } else if (key == "characters") {
                characters(value);
            } else if (key == "inventory") {
                inventory(value);
            } else {
                problem(key,
                        "unknown key (a document holds format, formatVersion, file, saveState, party, characters and "
                        "inventory)");
            }
        }
        return std::move(result_);
    }

private:
    // Keys and texts of the document are quoted in problems: never raw.
    void problem(const std::string& where, const std::string& what)
    {
        result_.problems.push_back(state::printable(where + ": " + what));
    }

    void checkFormat(const ordered_json& document)
    {
        const auto format = document.find("format");
        if (format == document.end() || *format != kDocumentFormat) {
            problem("format", std::string("must be \"") + kDocumentFormat + "\"");
        }
        const auto version = document.find("formatVersion");
        // 1.0 and "1" fail the integer test and get the general message; 2 passes it and is named
        // in the message below as the version found.
        if (version == document.end() || !version->is_number_integer()) {
            problem("formatVersion", "must be " + std::to_string(kDocumentFormatVersion));
        } else if (*version != kDocumentFormatVersion) {
            problem("formatVersion",
                    "is " + version->dump() + "; this program reads version " + std::to_string(kDocumentFormatVersion));
        }
    }

    // A whole number as the digits a text field would hold; a negative number
    // keeps its sign, so that it is refused unless the file holds it already.
    bool numberText(const ordered_json& value, const std::string& where, std::string& text)
    {
        if (!value.is_number_integer()) {
            problem(where, "must be a whole number, not " + typeName(value));
            return false;
        }
        text = value.dump();
        return true;
    }

    // Accepts a bare code or an object with a code: 300 and {"code": 300} both leave "300" in
    // text. On false a problem has been reported, and the callers drop the value.
    bool itemText(const ordered_json& value, const std::string& where, std::string& text)
    {
        if (value.is_number_integer()) return numberText(value, where, text);
        if (!value.is_object()) {
            problem(where, "must be an item code or {\"code\": ..., \"label\": ...}, not " + typeName(value));
            return false;
        }
        // An unknown key is reported but does not fail the item, so its code and label are still
        // checked.
        for (const auto& [key, _] : value.items()) {
            if (key != "code" && key != "label") problem(where + "." + key, "unknown key (an item has code and label)");
        }
        const auto code = value.find("code");
        if (code == value.end()) {
            problem(where, "needs its \"code\"");
            return false;
        }
        if (!numberText(*code, where + ".code", text)) return false;
        const auto label = value.find("label");
        if (label != value.end()) {
            // An edited label would otherwise be ignored without a word.
            const std::int64_t number = *code;
            if (!label->is_string()) {
                problem(where + ".label", "must be a text");
                return false;
            }
            // A code outside the catalogue skips the label comparison, so itemLabel is asked here
            // about codes in range only; the number itself goes on as text, to meet the field's
            // rules later.
            if (number >= 0 && number < catalogue::kItemCodeCount &&
                *label != catalogue::itemLabel(static_cast<int>(number))) {
                // The label of another item, whole or nearly: the code the
                // writer may have meant.
                std::vector<int> meant;
                // An exact match ends the loop, so if two codes share a label the lower one is
                // offered.
                for (int other = 0; other < catalogue::kItemCodeCount && meant.empty(); ++other) {
                    if (*label == catalogue::itemLabel(other)) meant.push_back(other);
                }
                if (meant.empty()) meant = nearestItemCodes(label->get<std::string>(), 1);
                // No hint is given when the guess is the code already there, as with a slip in
                // that item's own label.
                const std::string hint = meant.empty() || meant.front() == number
                                             ? std::string()
                                             : " (did you mean code " + std::to_string(meant.front()) + ", \"" +
                                                   catalogue::itemLabel(meant.front()) + "\"?)";
                problem(where + ".label", "\"" + label->get<std::string>() + "\" is not the label of item code " +
                                              text + " (\"" + catalogue::itemLabel(static_cast<int>(number)) +
                                              "\"); change the code to change the item" + hint);
                return false;
            }
        }
        return true;
    }

    // The braces fill EditRequest in its own order, acknowledged before origin, unlike the
    // parameters here. Party and slot requests leave acknowledged unset.
    void add(EditTarget target, std::variant<CharacterField, PartyField, SlotField> field, std::string text,
             std::string origin, std::optional<Bytes> acknowledged = std::nullopt)
    {
        result_.requests.push_back(
            {target, std::move(field), std::move(text), std::move(acknowledged), std::move(origin)});
    }

    void party(const ordered_json& value)
    {
        if (!value.is_object()) return problem("party", "must be an object, not " + typeName(value));
        for (const auto& [key, item] : value.items()) {
            const std::string where = "party." + key;
            const auto field = findPartyField(key);
            if (!field) {
                const std::string hint = didYouMean(nearestNames(key, {"Fol", "Encounters"}));
                problem(where, "unknown field" + (hint.empty() ? " (the party has Fol and Encounters)" : hint));
                continue;
            }
            std::string text;
            if (numberText(item, where, text)) add(EditTarget::party(), *field, text, where);
        }
    }

    // The character a list entry is about: by "index", by "tab", or both when they agree.
    std::optional<int> characterIndex(const ordered_json& entry, const std::string& where)
    {
        std::optional<int> index;
        if (const auto found = entry.find("index"); found != entry.end()) {
            // The range is compared on the JSON value before get<int>() narrows it, so a huge
            // number is refused instead of wrapping into 0 to 7.
            if (!found->is_number_integer() || *found < 0 || *found >= character::kCharacterCount) {
                problem(where + ".index", "must be a character index from 0 to 7");
                return std::nullopt;
            }
            index = found->get<int>();
        }
        if (const auto found = entry.find("tab"); found != entry.end()) {
            std::optional<int> ofTab;
            // The caption is compared index by index because tab order is not index order:
            // "Character 1" is index 4. A tab that is not a text matches none and gets the same
            // problem as an unknown caption.
            for (int c = 0; c < character::kCharacterCount; ++c) {
                if (*found == tabCaptionOfIndex(c)) ofTab = c;
            }
            if (!ofTab) {
                problem(where + ".tab", "must be one of \"Character 1\" to \"Character 8\"");
                return std::nullopt;
            }
            // With index 0 and tab "Character 1", ofTab is 4, and the entry is refused rather than
            // one of the two being preferred.
            if (index && *index != *ofTab) {
                problem(where, "tab " + found->dump() + " shows character index " + std::to_string(*ofTab) +
                                   ", not index " + std::to_string(*index));
                return std::nullopt;
            }
            index = ofTab;
        }
        if (!index)
            problem(where, "needs the character's \"index\" (0 to 7) or \"tab\" (\"Character 1\" to \"Character 8\")");
        return index;
    }

    // The raw entries of an export: the bytes a field held when it was exported.
    std::map<std::string, Bytes> rawEntries(const ordered_json& entry, const std::string& where)
    {
        // Keys are normalised here and again in characterField's lookup, so both sides must use
        // normalisedName. A field repeated under another spelling of the same normalised name
        // keeps the later bytes.
        std::map<std::string, Bytes> raw;
        const auto found = entry.find("raw");
        if (found == entry.end()) return raw;
        if (!found->is_object()) {
            problem(where + ".raw", "must be an object");
            return raw;
        }
        for (const auto& [key, value] : found->items()) {
            const std::string at = where + ".raw." + key;
            // The export writes "Talents" for the kept talent bits; that is the name of a group,
            // so it is let through without the field lookup.
            if (key != "Talents" && !findCharacterField(key)) {
                problem(at, "unknown field");
                continue;
            }
            Bytes bytes;
            // A malformed entry is reported and left out, so its field's request carries no bytes.
            if (rawBytes(value, at, bytes)) raw[normalisedName(key)] = bytes;
        }
        return raw;
    }

    // Unknown keys are reported without failing the entry; the result depends on "bytes" alone.
    // Offset and note may be present, but their values are not read.
    bool rawBytes(const ordered_json& value, const std::string& where, Bytes& bytes)
    {
        if (!value.is_object()) {
            problem(where, "must be an object with \"bytes\"");
            return false;
        }
        for (const auto& [key, _] : value.items()) {
            if (key != "bytes" && key != "offset" && key != "note") {
                problem(where + "." + key, "unknown key (a raw entry has bytes, offset and note)");
            }
        }
        const auto text = value.find("bytes");
        // The order of the tests matters: get<std::string>() throws on another type, so
        // is_string() has to come first.
        if (text == value.end() || !text->is_string() || !parseHexBytes(text->get<std::string>(), bytes)) {
            problem(where + ".bytes", "must be bytes in hexadecimal, such as \"B0 04\"");
            return false;
        }
        return true;
    }

    // Checks the value's type against the field's kind and turns it into text: a number into its
    // digits, true into "yes". A new FieldKind needs a case here, or its request would go out with
    // empty text.
    void characterField(int c, const CharacterField& field, const ordered_json& value, const std::string& where,
                        const std::map<std::string, Bytes>& raw)
    {
        std::string text;
        switch (field.kind) {
        case FieldKind::Number:
            if (!numberText(value, where, text)) return;
            break;
        case FieldKind::Name:
        case FieldKind::Status:
            if (!value.is_string()) return problem(where, "must be a text, not " + typeName(value));
            text = value.get<std::string>();
            break;
        case FieldKind::Equipment:
            if (!itemText(value, where, text)) return;
            break;
        case FieldKind::Talent:
        case FieldKind::Technique:
            if (!value.is_boolean()) return problem(where, "must be true or false, not " + typeName(value));
            text = value.get<bool>() ? "yes" : "no";
            break;
        }
        std::optional<Bytes> acknowledged;
        // Bytes exported with the field travel with the request: given "B0 04" under raw Stamina,
        // the Stamina request carries 0xB0, 0x04. Without a raw entry acknowledged stays unset.
        if (const auto found = raw.find(normalisedName(field.name)); found != raw.end()) acknowledged = found->second;
        // The origin names both the place in the document and the character, such as
        // characters[0].Stamina (Character 1, index 4).
        add(EditTarget::character(c), field, text,
            where + " (" + tabCaptionOfIndex(c) + ", index " + std::to_string(c) + ")", acknowledged);
    }

    void group(int c, const ordered_json& value, const std::string& where, FieldKind kind,
               const std::map<std::string, Bytes>& raw)
    {
        if (!value.is_object()) return problem(where, "must be an object, not " + typeName(value));
        for (const auto& [key, item] : value.items()) {
            const auto field = findCharacterField(key);
            // The kind is compared too, so "Tech 1" under Talents is refused although such a field
            // exists.
            if (!field || field->kind != kind) {
                problem(where + "." + key, kind == FieldKind::Technique
                                               ? "unknown technique (\"Tech 1\" to \"Tech 32\")"
                                               : "unknown talent");
                continue;
            }
            characterField(c, *field, item, where + "." + key, raw);
        }
    }

    // Calls f(entry, place) on each object of the list named `name`; anything
    // else there is a problem.
    template <typename F>
    void eachObject(const ordered_json& value, const std::string& name, F&& f)
    {
        if (!value.is_array()) return problem(name, "must be a list, not " + typeName(value));
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto& entry = value[i];
            const std::string where = name + "[" + std::to_string(i) + "]";
            if (entry.is_object()) {
                f(entry, where);
            } else {
                problem(where, "must be an object, not " + typeName(entry));
            }
        }
    }

    void characters(const ordered_json& value)
    {
        std::set<int> seen;
        // A return inside the lambda ends that entry alone; eachObject goes on with the next.
        eachObject(value, "characters", [&](const ordered_json& entry, const std::string& where) {
            const auto c = characterIndex(entry, where);
            if (!c) return;
            // Duplicates are judged by the resolved index, so an entry with index 4 and another
            // with tab "Character 1" count as the same character. The later one is dropped whole,
            // before it can add a second request for a field.
            if (!seen.insert(*c).second) return problem(where, characterHeading(*c) + " is listed more than once");
            // Read before the field loop because "raw" may stand after the fields it belongs to,
            // and characterField needs it with each one.
            const auto raw = rawEntries(entry, where);
            for (const auto& [key, item] : entry.items()) {
                if (key == "index" || key == "tab" || key == "raw") continue;
                const std::string at = where + "." + key;
                if (key == "Techniques") {
                    group(*c, item, at, FieldKind::Technique, raw);
                    continue;
                }
                if (key == "Talents") {
                    group(*c, item, at, FieldKind::Talent, raw);
                    continue;
                }
                const auto field = findCharacterField(key);
                if (!field) {
                    problem(at, "unknown field" + didYouMean(nearestNames(key, characterKeys())));
                } else if (field->kind == FieldKind::Technique || field->kind == FieldKind::Talent) {
                    // These names do exist, so the problem says where they belong instead of
                    // calling them unknown.
                    problem(at, std::string("belongs inside \"") +
                                    (field->kind == FieldKind::Technique ? "Techniques" : "Talents") + "\"");
                } else {
                    characterField(*c, *field, item, at, raw);
                }
            }
        });
    }

    void inventory(const ordered_json& value)
    {
        std::set<int> seen;
        eachObject(value, "inventory", [&](const ordered_json& entry, const std::string& where) {
            const auto slot = entry.find("slot");
            // The checks short-circuit: end() must be ruled out before *slot is read, and the
            // range settled before the conversion to int below.
            if (slot == entry.end() || !slot->is_number_integer() || *slot < 1 || *slot > items::kSlotCount) {
                return problem(where + ".slot", "must be a slot number from 1 to 512");
            }
            const int n = *slot;
            if (!seen.insert(n).second)
                return problem(where, "slot " + std::to_string(n) + " is listed more than once");
            const std::string heading = " (Slot " + std::to_string(n) + ")";
            for (const auto& [key, item] : entry.items()) {
                const std::string at = where + "." + key;
                std::string text;
                if (key == "slot") continue;
                if (key == "raw") {
                    // What the export read; the slot changes only by its item and quantity.
                    Bytes bytes;
                    // Called for its problems alone: the returned flag and the bytes are not used,
                    // so a slot entry with just raw adds no request.
                    rawBytes(item, at, bytes);
                } else if (key == "item") {
                    // Item and quantity become separate requests, so an entry may give either one
                    // and leave the other unmentioned.
                    if (itemText(item, at, text)) add(EditTarget::slot(n), SlotField::Item, text, at + heading);
                } else if (key == "quantity") {
                    if (numberText(item, at, text)) add(EditTarget::slot(n), SlotField::Quantity, text, at + heading);
                } else {
                    const std::string hint = didYouMean(nearestNames(key, {"slot", "item", "quantity", "raw"}));
                    problem(at, "unknown key" + (hint.empty() ? " (a slot has slot, item, quantity and raw)" : hint));
                }
            }
        });
    }

    // Filled by problem() and add() in the order things are met.
    ImportRequests result_;
};

}  // namespace

ImportRequests readImportDocument(const std::string& text)
{
    ParsedDocument parsed = parseJsonDocument(text);
    // Reading stops here with no requests, because a document that gives a key twice, for example,
    // has no single meaning to go on from.
    if (!parsed.problems.empty()) return {{}, std::move(parsed.problems)};
    // If an exception escapes, the Reader goes with it, and so do the requests and problems it had
    // gathered; the result then holds this one problem.
    try {
        return Reader().read(parsed.document);
    } catch (const nlohmann::json::exception& error) {
        // No value of the document may end the program: report it as a problem.
        return {{}, {std::string("the document: ") + error.what()}};
    }
}

}  // namespace quillmoor::document
