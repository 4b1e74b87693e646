/*
 * Turns a scene, a selection and layout settings into positions on a strip image. computeStripPlan
 * takes the canvas size from stripCanvasExtent and reduces the layout to a first position, a step
 * per slot and a label offset, from which excerptRect and labelPoint work out a slot. Label texts
 * are separate: stampStep gives the seconds between slots, labelDecimals the precision and
 * formatStampTime the string.
 */
#include "core/strip/StripPlan.h"

#include <charconv>
#include <cstdlib>

namespace strobilo {

// C++ integer division truncates toward zero, which is the rule the plan
// is defined with; no helper is needed beyond plain '/'.

StripPlan computeStripPlan(const StripPlanInput &in)
{
    const LayoutSettings &s = in.settings;
    StripPlan p;

    // A remainder is dropped: 100 frames at a timeLapse of 30 make 3 steps, so 4 slots. timeLapse
    // must not be zero.
    p.stepCount = (in.sceneEnd - in.sceneStart) / s.timeLapse;
    const std::int32_t w = std::abs(in.selection.right - in.selection.left);
    const std::int32_t h = std::abs(in.selection.bottom - in.selection.top);
    p.excerptWidth = w;
    p.excerptHeight = h;
    const CanvasExtent canvas = stripCanvasExtent(in);
    p.canvasWidth = static_cast<std::int32_t>(canvas.width);
    p.canvasHeight = static_cast<std::int32_t>(canvas.height);

    // The corners keep their order, so a selection dragged backwards stays reversed here while w
    // and h are positive.
    p.sourceRect = IntRect{in.selection.left + in.imageTopLeft.x, in.selection.top + in.imageTopLeft.y,
                           in.selection.right + in.imageTopLeft.x, in.selection.bottom + in.imageTopLeft.y};

    const std::int32_t tallShape = h > w ? 1 : 0;
    p.orientationMismatch = s.orientation != tallShape;

    if (s.orientation == 1) {
        if (s.sequence == 0) {
            p.stepX = s.stripGap + w;
        } else {
            // The first slot lies at the far edge and the others step back to 0. With w 100,
            // stripGap 10 and 3 steps the canvas is 430 wide and the slots start at 330, 220, 110
            // and 0.
            p.stepX = -w - s.stripGap;
            p.firstX = p.canvasWidth - w;
        }
        p.labelDX = (w - s.labelHeight) / 2;
        // Either way the label point ends up on the lower edge of the label band: at labelWidth
        // above the excerpts, or at the canvas bottom below them.
        if (s.stampSide == 0) {
            p.firstY = s.labelWidth;
            p.labelDY = 0;
        } else {
            p.labelDY = s.labelWidth + h;
        }
    } else {
        if (s.sequence == 0) {
            p.stepY = s.stripGap + h;
        } else {
            p.stepY = -h - s.stripGap;
            p.firstY = p.canvasHeight - h;
        }
        p.labelDY = (h - s.labelHeight) / 2;
        if (s.stampSide == 0) {
            p.firstX = s.labelWidth;
            p.labelDX = -s.labelWidth;
        } else {
            p.labelDX = w;
        }
    }

    p.labelAngle = s.orientation * 90;

    p.timeStep = stampStep(s.timeLapse, in.lengthMs, in.lengthFrames, in.captureFps);
    return p;
}

double stampStep(std::int32_t timeLapse, std::int32_t lengthMs, std::int32_t lengthFrames, double captureFps)
{
    if (captureFps > 0.0)
        return static_cast<double>(timeLapse) / captureFps;
    const double msPerFrame = static_cast<double>(lengthMs) / static_cast<double>(lengthFrames);
    return msPerFrame * static_cast<double>(timeLapse) / 1000.0;
}

CanvasExtent stripCanvasExtent(const StripPlanInput &in)
{
    const LayoutSettings &s = in.settings;
    // Widened before subtracting, so that extreme 32-bit inputs cannot overflow here.
    const std::int64_t steps = (std::int64_t(in.sceneEnd) - in.sceneStart) / s.timeLapse;
    const std::int64_t w = std::abs(std::int64_t(in.selection.right) - in.selection.left);
    const std::int64_t h = std::abs(std::int64_t(in.selection.bottom) - in.selection.top);
    if (s.orientation == 1)
        return CanvasExtent{(s.stripGap + w) * steps + w, s.labelWidth + h};
    return CanvasExtent{s.labelWidth + w, (s.stripGap + h) * steps + h};
}

int labelDecimals(double step)
{
    // Labels a whole unit of the last decimal apart round to different
    // texts; the margin keeps a step of exactly 0.001 s at three decimals
    // despite its binary rounding.
    constexpr int mostDecimals = 9;
    int decimals = 2;
    // A step of 0.0005 is below 0.01 and 0.001 but not 0.0001, which gives four decimals. A step
    // of zero stops at mostDecimals.
    for (double unit = 0.01; decimals < mostDecimals && step < unit * (1 - 1e-9); unit /= 10)
        ++decimals;
    return decimals;
}

IntRect StripPlan::excerptRect(std::int32_t k) const
{
    const std::int32_t x = firstX + k * stepX;
    const std::int32_t y = firstY + k * stepY;
    return IntRect{x, y, x + excerptWidth, y + excerptHeight};
}

IntPoint StripPlan::labelPoint(std::int32_t k) const
{
    const IntRect r = excerptRect(k);
    return IntPoint{r.left + labelDX, r.top + labelDY};
}

std::string formatStampTime(double seconds, char decimalSeparator, int decimals)
{
    // to_chars ignores the process locale (which Qt sets from the user's
    // environment), so the separator is exactly the one passed in.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, decimals);
    // A number too long for the buffer makes to_chars fail, and the text becomes a zero with the
    // same decimals.
    std::string text = ec == std::errc() ? std::string(buffer, end) : "0." + std::string(decimals, '0');
    for (char &c : text) {
        if (c == '.')
            c = decimalSeparator;
    }
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

}  // namespace strobilo
