#pragma once

#include <QRect>

class QFontMetrics;
class QString;

namespace quillmoor::toolkit {

// The windows' measures are kept in twips, as the forms were first drawn: 15
// twips a pixel at 96 dpi with an 8-point system font 13 pixels high. A
// larger font makes every measure grow with it, so no caption or value is
// clipped; a smaller one never shrinks a window below its drawn size.
class TwipScale {
public:
    explicit TwipScale(const QFontMetrics& metrics);
    // The same, grown further where `text` would not fit the `twips` it was
    // drawn in (the widest value of a narrow place, such as a slot number).
    TwipScale(const QFontMetrics& metrics, const QString& text, int twips);

    int px(int twips) const;
    // A rectangle drawn in twips, its edges rounded where they lie, so that
    // neighbours drawn to touch still touch.
    QRect rect(int left, int top, int width, int height) const;

private:
    double pixelsPerTwip_;
};

}  // namespace quillmoor::toolkit
