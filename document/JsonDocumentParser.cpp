/*
 * Parses JSON text into an ordered document and collects problems in words instead of throwing
 * them. The library's event parser calls DocumentBuilder, which keeps a stack of open containers
 * and attaches each value to the innermost one. Duplicate keys are noted and reading goes on,
 * while syntax errors, numbers out of range and excessive nesting stop it. The caller gets a
 * document only if there was no problem at all.
 */
#include "document/JsonDocumentParser.h"

#include <deque>
#include <unordered_set>
#include <utility>

namespace quillmoor::document {

namespace {

using nlohmann::ordered_json;

// Builds the document from the parser's events. Keys go straight to the end
// of their object: a hash set per open object has already ruled out a second
// one of the same name, so nothing is ever searched or rescanned.
class DocumentBuilder {
public:
    using Integer = ordered_json::number_integer_t;
    using Unsigned = ordered_json::number_unsigned_t;
    using Float = ordered_json::number_float_t;
    using String = ordered_json::string_t;
    using Binary = ordered_json::binary_t;

    // The handlers return true to let the parser go on. put never returns null, so a plain value
    // never stops the reading.
    bool null() { return put(ordered_json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(ordered_json(value)) != nullptr; }
    bool number_integer(Integer value) { return put(ordered_json(value)) != nullptr; }
    bool number_unsigned(Unsigned value) { return put(ordered_json(value)) != nullptr; }
    bool number_float(Float value, const String&) { return put(ordered_json(value)) != nullptr; }
    bool string(String& value) { return put(ordered_json(std::move(value))) != nullptr; }
    // JSON text has no binary values; the member is there because the library's event interface
    // requires it.
    bool binary(Binary& value) { return put(ordered_json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) { return open(ordered_json::object()); }
    bool start_array(std::size_t) { return open(ordered_json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(String& name)
    {
        Frame& frame = frames_.back();
        frame.key = name;
        // insert reports false for a name already seen. In {"a":1,"a":2} the 1 is attached to the
        // object, and the 2 goes to discarded_.
        frame.duplicate = !frame.keys.insert(name).second;
        if (frame.duplicate) problems_.push_back("key \"" + name + "\" appears twice in one object");
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const ordered_json::exception& error)
    {
        // Error 406: a number too large for a double (1e999, or a whole
        // number of hundreds of digits). Every other is a syntax error.
        if (error.id == 406) {
            problems_.push_back(place() + ": number out of range");
        } else {
            // Strips the library's prefix, which has the form "[json.exception.parse_error.101] ",
            // and keeps the readable rest. A message of another shape stays whole.
            std::string message = error.what();
            if (const auto end = message.find("] ");
                message.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
                message.erase(0, end + 2);
            }
            problems_.push_back("not valid JSON: " + message);
        }
        failed_ = true;
        return false;
    }

    // Moves the results out, so it is to be called once, at the end.
    ParsedDocument finish(bool parsed)
    {
        ParsedDocument result;
        result.problems = std::move(problems_);
        if (parsed && !failed_ && result.problems.empty()) result.document = std::move(root_);
        return result;
    }

private:
    struct Frame {
        // Points into the tree being built. It stays valid because a parent receives no further
        // value, and so cannot reallocate, until this child is closed.
        ordered_json* container;
        std::unordered_set<std::string> keys;
        std::string key;
        // Values put into the container so far, including one that is still open.
        std::size_t count = 0;
        bool duplicate = false;
    };

    // Where the value being read lies: "characters[2].Level".
    std::string place() const
    {
        std::string where;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            const bool innermost = i + 1 == frames_.size();
            // In an outer array the open element is already counted, so its index is count - 1:
            // with a third element open, count is 3 and the path says [2]. In the innermost array
            // the value being read is not counted yet, so count itself is its index.
            if (frame.container->is_array()) {
                where += "[" + std::to_string(innermost ? frame.count : frame.count - 1) + "]";
            } else {
                where += (where.empty() ? "" : ".") + frame.key;
            }
        }
        return where.empty() ? "the document" : where;
    }

    // Puts a value where the parser is; the value's place in the document.
    ordered_json* put(ordered_json&& value)
    {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& frame = frames_.back();
        ++frame.count;
        if (frame.container->is_array()) {
            auto& array = frame.container->get_ref<ordered_json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        if (frame.duplicate) {
            // Read to the end for the sake of its own problems, then dropped.
            discarded_.push_back(std::move(value));
            return &discarded_.back();
        }
        using Entries = std::vector<std::pair<const std::string, ordered_json>>;
        // The library's ordered map derives from this vector. Appending through the base skips the
        // linear search for an equal key that the map's own insertion makes.
        auto& entries = static_cast<Entries&>(frame.container->get_ref<ordered_json::object_t&>());
        entries.emplace_back(frame.key, std::move(value));
        return &entries.back().second;
    }

    bool open(ordered_json&& container)
    {
        // Checked before the container is placed, so exactly kMaxDocumentDepth levels may be open
        // and the next one is refused.
        if (frames_.size() >= static_cast<std::size_t>(kMaxDocumentDepth)) {
            problems_.push_back(place() + ": nested more than " + std::to_string(kMaxDocumentDepth) + " levels deep");
            failed_ = true;
            return false;
        }
        // The container must be placed before its frame is pushed, since put attaches to whichever
        // frame is last.
        ordered_json* placed = put(std::move(container));
        frames_.push_back(Frame{placed, {}, {}, 0, false});
        return true;
    }

    bool close()
    {
        frames_.pop_back();
        return true;
    }

    ordered_json root_;
    std::vector<Frame> frames_;
    // A deque keeps the addresses of its elements when more are appended. Open frames may point in
    // here while a duplicate nested inside a dropped value adds another.
    std::deque<ordered_json> discarded_;
    std::vector<std::string> problems_;
    bool failed_ = false;
};

}  // namespace

ParsedDocument parseJsonDocument(const std::string& text)
{
    DocumentBuilder builder;
    bool parsed = false;
    try {
        parsed = ordered_json::sax_parse(text, &builder);
    } catch (const ordered_json::exception& error) {
        // Problems noted before the exception are kept and come first; passing false makes sure no
        // document is returned.
        ParsedDocument result = builder.finish(false);
        result.problems.push_back(std::string("not valid JSON: ") + error.what());
        return result;
    }
    return builder.finish(parsed);
}

}  // namespace quillmoor::document
