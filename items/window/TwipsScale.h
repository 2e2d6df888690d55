#pragma once

#include <QRect>

class QFont;

namespace quillmoor::items {

// The windows are drawn in twips for a small 8-point system font. This keeps
// their proportions for the font the desktop really uses, so that slot
// numbers and quantities fit the places they were drawn for.
class TwipsScale {
public:
    explicit TwipsScale(const QFont& font);

    int px(int twips) const;
    QRect rect(int left, int top, int width, int height) const;

private:
    double pixelsPerTwip_;
};

}  // namespace quillmoor::items
