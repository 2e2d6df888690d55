#pragma once

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace quillmoor::mainwindow {

// The window's measures are kept in twips, as the form was first drawn: 15
// twips a pixel at 96 dpi with an 8-point system font 13 pixels high. A
// larger font makes every measure grow with it, so no caption or value is
// clipped; a smaller one never shrinks the form below its drawn size.
class TwipScale {
public:
    explicit TwipScale(const QFontMetrics& metrics)
        : factor_(std::max(1.0, metrics.height() / kDrawnFontHeight))
    {
    }

    int px(int twips) const { return static_cast<int>(std::lround(twips / kTwipsPerPixel * factor_)); }

private:
    static constexpr double kTwipsPerPixel = 15.0;
    static constexpr double kDrawnFontHeight = 13.0;
    double factor_;
};

}  // namespace quillmoor::mainwindow
