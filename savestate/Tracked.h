#pragma once

#include <optional>
#include <utility>

namespace quillmoor {

// One value of the data model: what the window shows, and the raw value the
// last open read for it. A save writes the raw value back while the shown one
// is unchanged, so values the window cannot show exactly (a status byte of
// 0x03, a technique byte of 0x81, a name with gaps) survive an open and a save.
template <typename Shown, typename Raw>
struct Tracked {
    Shown shown{};
    std::optional<Raw> stored;  // empty: not read from the current save target
    bool changed = false;       // changed since the open read it

    // A change after the open, by the user or by a window rule such as a clamp.
    void edit(const Shown& value)
    {
        if (value == shown) return;
        shown = value;
        changed = true;
    }

    // What an open read: the shown value is the raw one decoded.
    void load(const Shown& value, const Raw& raw)
    {
        shown = value;
        stored = raw;
        changed = false;
    }

    // The open could not read it: show the blank and keep the file's bytes.
    void loadFailed(const Shown& blank)
    {
        shown = blank;
        stored.reset();
        changed = false;
    }

    // A new save target: nothing read so far belongs to it.
    void forgetStored()
    {
        stored.reset();
        changed = false;
    }

    // Whether a save writes this value, and from what: the shown value when it
    // changed, the stored bytes when it did not, nothing when it was never read.
    bool writesShown() const { return changed; }
    bool writesStored() const { return !changed && stored.has_value(); }
};

}  // namespace quillmoor
