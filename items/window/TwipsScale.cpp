#include "items/window/TwipsScale.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace quillmoor::items {

namespace {
// 15 twips a pixel at the usual 96 dots an inch; a label 195 twips high holds
// one line of the drawing font, and "512:" fits the 315 twips of a slot label.
constexpr double kPixelsPerTwip = 1.0 / 15.0;
constexpr double kLineTwips = 195.0;
constexpr double kSlotNumberTwips = 300.0;
}  // namespace

TwipsScale::TwipsScale(const QFont& font)
{
    const QFontMetrics metrics(font);
    pixelsPerTwip_ = std::max({kPixelsPerTwip, metrics.height() / kLineTwips,
                               metrics.horizontalAdvance(QStringLiteral("512:")) / kSlotNumberTwips});
}

int TwipsScale::px(int twips) const { return static_cast<int>(std::lround(twips * pixelsPerTwip_)); }

QRect TwipsScale::rect(int left, int top, int width, int height) const
{
    const int x = px(left);
    const int y = px(top);
    return {x, y, px(left + width) - x, px(top + height) - y};
}

}  // namespace quillmoor::items
