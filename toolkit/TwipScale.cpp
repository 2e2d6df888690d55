/*
 * Turns twips into whole pixels through one factor, set from the font at construction and shared
 * by each conversion.
 */
#include "toolkit/TwipScale.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>

namespace quillmoor::toolkit {

namespace {
constexpr double kTwipsPerPixel = 15.0;
constexpr double kDrawnFontHeight = 13.0;
}  // namespace

TwipScale::TwipScale(const QFontMetrics& metrics)
    : pixelsPerTwip_(std::max(1.0, metrics.height() / kDrawnFontHeight) / kTwipsPerPixel)
{
}

TwipScale::TwipScale(const QFontMetrics& metrics, const QString& text, int twips) : TwipScale(metrics)
{
    // The base factor is already set here, so text can only raise it: 60 pixels in 600 twips gives
    // 0.1, above 1/15.
    pixelsPerTwip_ = std::max(pixelsPerTwip_, metrics.horizontalAdvance(text) / static_cast<double>(twips));
}

int TwipScale::px(int twips) const { return static_cast<int>(std::lround(twips * pixelsPerTwip_)); }

QRect TwipScale::rect(int left, int top, int width, int height) const
{
    const int x = px(left);
    const int y = px(top);
    // At 1/15, left 7 and width 16 give edges 0 and 2, so 2 pixels, where px(16) alone gives 1.
    return {x, y, px(left + width) - x, px(top + height) - y};
}

}  // namespace quillmoor::toolkit
