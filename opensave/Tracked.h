#pragma once

#include <optional>
#include <utility>

namespace quillmoor::opensave {

// One value of the data model: what the window shows, and the raw value the
// last open read for it. A save writes the raw value back while the shown one
// is unchanged, so values the window cannot show exactly (a status byte of
// 0x03, a technique byte of 0x81, a name with gaps) survive an open and a save.
// How a set treats a value equal to the one shown. A window's control sets
// what it shows, so an equal value is no change; the command line's explicit
// choice is written on save even when the stored bytes show the same way.
enum class SetMode { IfDifferent, Always };

template <typename Shown, typename Raw>
struct Tracked {
    Shown shown{};
    std::optional<Raw> stored;  // empty: not read from the current save target
    bool changed = false;       // set since the open read it: a save writes the shown value
    bool unsaved = false;       // set since the last open or completed save

    // A change after the open, by the user or by a window rule such as a
    // clamp. Only the records call this, from their set… methods.
    void set(const Shown& value, SetMode mode)
    {
        if (mode == SetMode::IfDifferent && value == shown) return;
        shown = value;
        changed = true;
        unsaved = true;
    }

    // What an open read: the shown value is the raw one decoded.
    void load(const Shown& value, const Raw& raw)
    {
        shown = value;
        stored = raw;
        changed = false;
        unsaved = false;
    }

    // The open could not read it: show the blank and keep the file's bytes.
    void loadFailed(const Shown& blank)
    {
        shown = blank;
        stored.reset();
        changed = false;
        unsaved = false;
    }

    // A new save target: nothing read so far belongs to it.
    void forgetStored()
    {
        stored.reset();
        changed = false;
        unsaved = false;
    }

    // A save wrote every value: what is shown is what the file holds. The
    // shown value is still the one a later save writes.
    void markSaved() { unsaved = false; }

    // Whether a save writes this value, and from what: the shown value when it
    // changed, the stored bytes when it did not, nothing when it was never read.
    bool writesShown() const { return changed; }
    bool writesStored() const { return !changed && stored.has_value(); }

    friend bool operator==(const Tracked&, const Tracked&) = default;
};

}  // namespace quillmoor::opensave
