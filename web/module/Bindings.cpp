// The session as the page's JavaScript sees it: plain objects, arrays and
// strings in, plain objects out. web/src/module.d.ts gives their types.

#include "catalogue/ItemCatalogue.h"
#include "character/CharacterFields.h"
#include "character/CharacterLayout.h"
#include "character/EquipmentKinds.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "formats/Rastate.h"
#include "formats/Rzip.h"
#include "items/InventoryLayout.h"
#include "state/Fields.h"
#include "web/module/EditorSession.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quillmoor::web {

namespace {

using emscripten::val;

// Stopped leaves the switch and is returned after it, which also gives a value outside the
// enumeration a name. With no default label, the compiler can warn when a new result has no case
// here.
const char* openResultName(opensave::OpenResult result)
{
    switch (result) {
    case opensave::OpenResult::NotFound: return "NotFound";
    case opensave::OpenResult::NotAFile: return "NotAFile";
    case opensave::OpenResult::Empty: return "Empty";
    case opensave::OpenResult::NotASaveState: return "NotASaveState";
    case opensave::OpenResult::Unsupported: return "Unsupported";
    case opensave::OpenResult::Declined: return "Declined";
    case opensave::OpenResult::Loaded: return "Loaded";
    case opensave::OpenResult::Stopped: break;
    }
    return "Stopped";
}

// Built like openResultName(): a result without a name of its own reaches the page as Stopped,
// never as Saved.
const char* saveResultName(opensave::SaveResult result)
{
    switch (result) {
    case opensave::SaveResult::NoSaveTarget: return "NoSaveTarget";
    case opensave::SaveResult::Declined: return "Declined";
    case opensave::SaveResult::ChangedOnDisk: return "ChangedOnDisk";
    case opensave::SaveResult::Saved: return "Saved";
    case opensave::SaveResult::Stopped: break;
    }
    return "Stopped";
}

// Question is the fallback here, in the same way as Stopped is for the results.
const char* iconName(opensave::MessageIcon icon)
{
    switch (icon) {
    case opensave::MessageIcon::Error: return "error";
    case opensave::MessageIcon::Warning: return "warning";
    case opensave::MessageIcon::Information: return "information";
    case opensave::MessageIcon::Question: break;
    }
    return "question";
}

// The older Yes/No "File Changed" also offers Reload in the windows; the
// page never asks it, since it asks the four-way question instead.
const char* buttonsName(opensave::MessageButtons buttons)
{
    switch (buttons) {
    case opensave::MessageButtons::Ok: return "ok";
    case opensave::MessageButtons::SaveMineOverwriteReload: return "changedFile";
    case opensave::MessageButtons::YesNo:
    case opensave::MessageButtons::YesNoReload: break;
    }
    return "yesNo";
}

val toJs(const opensave::Message& message)
{
    val out = val::object();
    out.set("text", message.text);
    out.set("title", message.title);
    out.set("icon", std::string(iconName(message.icon)));
    // True for every message that offers a choice, so also for the four-way question about a
    // changed file. The page has to read "buttons" to tell the two apart: that question has yesNo
    // true and buttons "changedFile".
    out.set("yesNo", message.buttons != opensave::MessageButtons::Ok);
    out.set("buttons", std::string(buttonsName(message.buttons)));
    out.set("defaultYes", message.defaultButton == opensave::DefaultButton::Yes);
    out.set("details", message.informativeText);
    return out;
}

val toJs(const std::vector<opensave::Message>& messages)
{
    val out = val::array();
    // push is JavaScript's own and returns the array's new length, which call<void> drops. The
    // order of the messages is kept.
    for (const auto& message : messages) out.call<void>("push", toJs(message));
    return out;
}

// A template, since it is given both constant tables and the result of a call. It takes any range
// whose elements a std::string can be built from.
template <typename Container>
val stringArray(const Container& texts)
{
    val out = val::array();
    for (const auto& text : texts) out.call<void>("push", std::string(text));
    return out;
}

val bytesToJs(const Bytes& bytes)
{
    // A copy that outlives the module's memory growing.
    val view(emscripten::typed_memory_view(bytes.size(), bytes.data()));
    // The view only points into the module's memory, while constructing a Uint8Array from it
    // copies the elements. The copy also lets save() return the bytes of a report that is
    // destroyed as it returns.
    return val::global("Uint8Array").new_(view);
}

// A save's answer: true or false, or a way out of the changed-file question
// by its name in web/src/module.d.ts.
Answer answerFromJs(const val& answer)
{
    // Only the real JavaScript booleans pass here. A 1 or the text "true" is neither, and ends at
    // the throw below.
    if (answer.isTrue() || answer.isFalse()) return answer.as<bool>();
    // Anything that is not a string becomes an empty name, which matches no choice, so it is
    // refused by the throw below instead of being forced through a string conversion.
    const std::string name = answer.isString() ? answer.as<std::string>() : std::string();
    if (name == "saveMyChanges") return opensave::ChangedFileChoice::SaveMyChanges;
    if (name == "overwrite") return opensave::ChangedFileChoice::Overwrite;
    if (name == "reload") return opensave::ChangedFileChoice::Reload;
    if (name == "cancel") return opensave::ChangedFileChoice::Cancel;
    throw std::invalid_argument("unknown answer " + name);
}

// Copies the page's array into the module's memory, so the session does not depend on what the
// page does with its own array afterwards.
Bytes bytesFromJs(const val& array) { return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array); }

// The page names each field by the core's key of it ("character.4.Max HP").
state::FieldId keyOf(const std::string& name)
{
    // The field methods of JsSession turn their names into ids here before they call the session,
    // so a misspelt name throws and leaves the session as it was.
    if (auto id = state::parseFieldKey(name)) return *id;
    throw std::invalid_argument("unknown field " + name);
}

// wchar_t has 32 bits under Emscripten, so copying element by element keeps whole code points:
// U+1F600, two units in a JavaScript string, is one element on both sides. With a 16-bit wchar_t
// it would arrive as two halves.
std::u32string fromWide(const std::wstring& text) { return std::u32string(text.begin(), text.end()); }
std::wstring toWide(const std::u32string& text) { return std::wstring(text.begin(), text.end()); }

val ruleToJs(const character::TextFieldRule& rule)
{
    val out = val::object();
    // The page learns only whether the rule is Digits; any other key rule arrives as false.
    out.set("digits", rule.keyRule == character::KeyRule::Digits);
    out.set("maxLength", rule.maxLength);
    return out;
}

}  // namespace

// What the page lays out: labels, lists and the tab order's facts, all from the core.
val layout()
{
    // Built from the core's tables alone, so the page can ask for it before it has a Session, and
    // no edit changes it.
    val out = val::object();
    val columns = val::array();
    for (const auto& column : character::kFieldColumns) {
        val cells = val::array();
        for (const auto& cell : column) {
            // The field's name in the core's keys, and where the values list it.
            val entry = val::object();
            entry.set("label", std::string(character::labelOf(cell)));
            entry.set("field", std::string(character::labelOf(cell)));
            // Only a number cell gets a "number" property, its field as an int. Name and status
            // cells have none, as values() lists those two under properties of their own.
            switch (cell.kind) {
            case character::FieldKind::Name: entry.set("kind", std::string("name")); break;
            case character::FieldKind::Status: entry.set("kind", std::string("status")); break;
            default: entry.set("kind", std::string("number")); entry.set("number", static_cast<int>(cell.field));
            }
            cells.call<void>("push", entry);
        }
        columns.call<void>("push", cells);
    }
    out.set("columns", columns);
    val equipment = val::array();
    for (const auto& place : character::kEquipmentLayouts) equipment.call<void>("push", std::string(place.name));
    out.set("equipment", equipment);
    // For each place, the item codes of its kinds, which its list's finder offers first.
    val kinds = val::array();
    // Walks the same table in the same order as the loop above, so equipmentKinds[i] belongs to
    // equipment[i]. A change to the order of one loop has to be made in the other. The codes of a
    // place come out in ascending order.
    for (const auto& place : character::kEquipmentLayouts) {
        val codes = val::array();
        for (int code = 0; code < catalogue::kItemCodeCount; ++code) {
            if (character::itemSuitsPlace(place.place, code)) codes.call<void>("push", code);
        }
        kinds.call<void>("push", codes);
    }
    out.set("equipmentKinds", kinds);
    out.set("statusNames", stringArray(character::kStatusNames));
    val talents = val::array();
    for (const auto& talent : character::kTalents) talents.call<void>("push", std::string(talent.caption));
    out.set("talents", talents);
    out.set("techniqueCount", character::kTechniqueCount);
    val tabs = val::array();
    // Tabs count from 1 while the JavaScript array counts from 0, so tabs[0] describes tab 1. The
    // character's index is sent along because characterIndexOfTab() decides it, and the page
    // should not work it out from the position.
    for (int tab = 1; tab <= character::kCharacterCount; ++tab) {
        val entry = val::object();
        entry.set("caption", character::tabCaption(tab));
        entry.set("character", character::characterIndexOfTab(tab));
        tabs.call<void>("push", entry);
    }
    out.set("tabs", tabs);
    out.set("slotCount", items::kSlotCount);
    out.set("itemLabels", stringArray(catalogue::itemLabels()));
    return out;
}

// The object the page creates as Session. It owns one EditorSession, turns the page's arguments
// into the core's types, and copies each result into fresh JavaScript values, so nothing the page
// holds points into the session. The page frees it, and the session in it, with embind's delete().
class JsSession {
public:
    val open(const val& bytes, const std::string& fileName) { return opened(bytes, fileName, true); }
    // The same open without the question about values the game never writes,
    // once the player has answered it Yes.
    val openAnyway(const val& bytes, const std::string& fileName) { return opened(bytes, fileName, false); }

    // The shared body of open() and openAnyway(), which differ only in askFirst. It is not among
    // the bindings, so the page cannot call it by name. The second open gets the bytes again and
    // runs from the start.
    val opened(const val& bytes, const std::string& fileName, bool askFirst)
    {
        const OpenReport report = session_.open(bytesFromJs(bytes), fileName, askFirst);
        val out = val::object();
        // The property is left out when there is no question, so the page reads undefined, not
        // null.
        if (report.question) out.set("question", toJs(*report.question));
        out.set("result", std::string(openResultName(report.result)));
        out.set("messages", toJs(report.messages));
        out.set("caption", report.caption);
        // This comes from the session and not from the report, so it has to be read after
        // session_.open() above.
        out.set("emulator", session_.emulator());
        out.set("beeps", report.beeps);
        return out;
    }

    bool isOpen() const { return session_.isOpen(); }
    bool unsaved() const { return session_.unsaved(); }

    val rule(const std::string& field) const
    {
        // Null means a known field without a text rule. An unknown name does not get that far, as
        // keyOf() throws.
        const auto rule = session_.textRule(keyOf(field));
        return rule ? ruleToJs(*rule) : val::null();
    }

    val insert(const std::string& field, const std::wstring& typed, int keptLength, bool paste) const
    {
        // Only judges the typed text: the method is const and stores nothing, which is left to
        // setText(). The text crosses as wide characters both ways, while setText() takes and
        // returns UTF-8.
        const InsertVerdict verdict = session_.insert(keyOf(field), fromWide(typed), keptLength, paste);
        val out = val::object();
        out.set("inserted", toWide(verdict.inserted));
        out.set("beep", verdict.beep);
        return out;
    }

    val setText(const std::string& field, const std::string& text)
    {
        const state::TypedText change = session_.setText(keyOf(field), text);
        val out = val::object();
        // The core's text goes back, which need not be the text passed in, so the page should show
        // this one.
        out.set("text", change.text);
        out.set("beep", change.beep);
        return out;
    }

    void setIndex(const std::string& field, int index) { session_.setIndex(keyOf(field), index); }
    void setChecked(const std::string& field, bool checked) { session_.setChecked(keyOf(field), checked); }
    // An index from kCharacterCount on wraps round: kCharacterCount itself means character 0, and
    // the next one character 1.
    void checkAll(int characterIndex) { session_.checkAll(characterIndex % character::kCharacterCount); }

    void seal() { session_.seal(); }
    bool undo() { return session_.undo(); }
    bool redo() { return session_.redo(); }
    bool canUndo() const { return session_.canUndo(); }
    bool canRedo() const { return session_.canRedo(); }

    // Every value as the page shows it, keyed like the fields.
    val values() const
    {
        // A snapshot built anew on each call. Objects from an earlier call keep their old values,
        // so after an edit, an undo or a redo the page has to ask again.
        val out = val::object();
        out.set("fol", session_.party().fol.shown);
        out.set("encounters", session_.party().encounters.shown);
        val characters = val::array();
        for (int c = 0; c < character::kCharacterCount; ++c) {
            const auto& record = session_.party().character(c);
            val one = val::object();
            one.set("name", record.name.shown);
            val numbers = val::array();
            for (const auto& value : record.numbers) numbers.call<void>("push", value.shown);
            one.set("numbers", numbers);
            one.set("status", record.status.shown);
            val equipment = val::array();
            for (const auto& item : record.equipment) equipment.call<void>("push", item.shown);
            one.set("equipment", equipment);
            val talents = val::array();
            // Talents are read one by one through talent(t), so the position in the array is the
            // talent's number, counted from 0.
            for (int t = 0; t < character::kTalentCount; ++t) talents.call<void>("push", record.talent(t));
            one.set("talents", talents);
            val techniques = val::array();
            for (const auto& technique : record.techniques) techniques.call<void>("push", technique.shown);
            one.set("techniques", techniques);
            one.set("checkAllCaption", session_.checkAllCaption(c));
            characters.call<void>("push", one);
        }
        out.set("characters", characters);
        val slots = val::array();
        // A slot gives its item as a code and its quantity as text, unlike the record values
        // above, which are passed as shown. The position in the array is the slot's index.
        for (const auto& slot : session_.inventory().slots) {
            val one = val::object();
            one.set("item", slot.itemCode);
            one.set("quantity", slot.quantityText);
            slots.call<void>("push", one);
        }
        out.set("slots", slots);
        return out;
    }

    val changes() const
    {
        // Without changes the page gets an empty array, not null, and can loop over it unchecked.
        val out = val::array();
        for (const auto& change : session_.changes()) {
            val one = val::object();
            one.set("label", change.label);
            one.set("before", change.before);
            one.set("after", change.after);
            out.call<void>("push", one);
        }
        return out;
    }

    void replaceFile(const val& bytes) { session_.replaceFile(bytesFromJs(bytes)); }

    // The page is not called back while this runs: the answers are handed over beforehand, in
    // order, and the report says which questions came up and whether one was left unanswered.
    val save(const val& answers)
    {
        std::vector<Answer> given;
        const auto count = answers["length"].as<unsigned>();
        // All answers are converted before the session is asked to save, so an unknown one throws
        // with no save begun. An empty list skips the loop and is a valid call.
        for (unsigned i = 0; i < count; ++i) given.push_back(answerFromJs(answers[i]));
        const SaveReport report = session_.save(given);
        val out = val::object();
        out.set("result", std::string(saveResultName(report.result)));
        out.set("messages", toJs(report.messages));
        out.set("questions", toJs(report.questions));
        out.set("unanswered", report.unanswered);
        out.set("reload", report.reload);
        // Bytes go out only with the result Saved. For any other result this is null, so the page
        // has nothing it could write by mistake.
        out.set("bytes", report.result == opensave::SaveResult::Saved ? bytesToJs(report.bytes) : val::null());
        return out;
    }

    val search(const std::string& typed)
    {
        const items::SearchResult result = session_.search(typed);
        val out = val::object();
        // Only the two failures carry a message. There is no default case, so a new outcome would
        // leave "outcome" undefined on the page until it gets a case here.
        switch (result.outcome) {
        case items::SearchOutcome::Shown: out.set("outcome", std::string("shown")); break;
        case items::SearchOutcome::NotFound:
            out.set("outcome", std::string("notFound"));
            out.set("message", toJs(items::searchNotFoundMessage()));
            break;
        case items::SearchOutcome::NoMore:
            out.set("outcome", std::string("noMore"));
            out.set("message", toJs(items::searchNoMoreMessage()));
            break;
        }
        out.set("line", result.line);
        // Runs for the failed outcomes too, so describeItemPlace() has to accept whatever line
        // such a result holds.
        out.set("place", items::describeItemPlace(result.line));
        return out;
    }

    void resetSearch() { session_.resetSearch(); }

private:
    EditorSession session_;
};

// Opens a small RetroArch state of empty work memory in a session of its
// own, once, while the page is idle: the engine compiles the module's
// functions when first called and optimises those that run much, so the
// player's first open would otherwise run the decoder at its slowest.
void warmUp()
{
    static bool warm = false;
    if (warm) return;
    // Set before the work, so a failed attempt is not repeated either: the early return below
    // leaves the flag on, and later calls do nothing.
    warm = true;
    // The size written in the text has to match the zero bytes appended below. The header has 25
    // characters, 14 up to the line break and 11 after it, so the stream ends up 25 + 131072 =
    // 131097 bytes long.
    const std::string header = "#!s9xsnp:0012\nRAM:131072:";
    Bytes stream(header.begin(), header.end());
    stream.resize(stream.size() + 131072, 0);
    formats::RastateFraming framing;
    // One closing block with no content: the tag padded to four characters, then four zero bytes.
    framing.blocks = {Bytes{'E', 'N', 'D', ' ', 0, 0, 0, 0}};
    const auto rastate = formats::encodeRastate(framing, stream);
    // The second encoder runs only if the first gave a result, so a failure of either one ends in
    // the single check below.
    const auto file = rastate ? formats::encodeRzip(*rastate, formats::kRzipDefaultChunkSize) : std::nullopt;
    if (!file) return;
    // A local session whose report is dropped: it is gone on return, and no Session of the page
    // sees anything of this open.
    EditorSession session;
    session.open(*file, "warm-up.state");
}

}  // namespace quillmoor::web

// Runs when the module starts and registers what the page can call. The quoted names are the
// page's interface and have to agree with web/src/module.d.ts; renaming a C++ method does not
// change them, and a method not listed here stays out of the page's reach.
EMSCRIPTEN_BINDINGS(quillmoor)
{
    using namespace quillmoor::web;
    emscripten::function("layout", &layout);
    emscripten::function("warmUp", &warmUp);
    // The signatures use val, strings, int and bool, which embind converts by itself. A method
    // with a type of the core in its signature would need that type registered as well.
    emscripten::class_<JsSession>("Session")
        .constructor<>()
        .function("open", &JsSession::open)
        .function("openAnyway", &JsSession::openAnyway)
        .function("isOpen", &JsSession::isOpen)
        .function("unsaved", &JsSession::unsaved)
        .function("rule", &JsSession::rule)
        .function("insert", &JsSession::insert)
        .function("setText", &JsSession::setText)
        .function("setIndex", &JsSession::setIndex)
        .function("setChecked", &JsSession::setChecked)
        .function("checkAll", &JsSession::checkAll)
        .function("seal", &JsSession::seal)
        .function("undo", &JsSession::undo)
        .function("redo", &JsSession::redo)
        .function("canUndo", &JsSession::canUndo)
        .function("canRedo", &JsSession::canRedo)
        .function("values", &JsSession::values)
        .function("changes", &JsSession::changes)
        .function("replaceFile", &JsSession::replaceFile)
        .function("save", &JsSession::save)
        .function("search", &JsSession::search)
        .function("resetSearch", &JsSession::resetSearch);
}
