/*
 * Turns scene, selection and layout settings into the numbers that place excerpts and labels on a
 * strip image. The plan holds a first position, a step per slot and a label offset, from which
 * excerptRect and labelPoint derive each slot. The canvas size is computed in 64 bits and then
 * narrowed into the plan, so callers check stripCanvasExtent before they rely on the plan.
 */
#include "core/StripPlan.h"

#include <charconv>
#include <cstdlib>

namespace strobilo {

// C++ integer division truncates toward zero, which is the rule the plan
// is defined with; no helper is needed beyond plain '/'.

TStripPlan computeStripPlan(const StripPlanInput &in)
{
    const TLayoutSettings &s = in.settings;
    TStripPlan p;

    // Frames 0 to 100 at a time lapse of 30 give 3 steps and so 4 slots; the 10 frames left over
    // are dropped. TimeLapse must not be 0.
    p.StepCount = (in.sceneEnd - in.sceneStart) / s.TimeLapse;
    const std::int32_t w = std::abs(in.selection.right - in.selection.left);
    const std::int32_t h = std::abs(in.selection.bottom - in.selection.top);
    p.ExcerptWidth = w;
    p.ExcerptHeight = h;
    const CanvasExtent canvas = stripCanvasExtent(in);
    p.CanvasWidth = static_cast<std::int32_t>(canvas.width);
    p.CanvasHeight = static_cast<std::int32_t>(canvas.height);

    p.SourceRect = IntRect{in.selection.left + in.imageTopLeft.x, in.selection.top + in.imageTopLeft.y,
                           in.selection.right + in.imageTopLeft.x, in.selection.bottom + in.imageTopLeft.y};

    const std::int32_t tallShape = h > w ? 1 : 0;
    p.OrientationMismatch = s.Orientation != tallShape;

    if (s.Orientation == 1) {
        if (s.Sequence == 0) {
            p.StepX = s.StripGap + w;
        } else {
            // Reversed order starts at the far edge and walks back. With w 100, gap 10 and 3 steps
            // the canvas is 430 wide, so the slots start at 330, 220, 110 and 0.
            p.StepX = -w - s.StripGap;
            p.FirstX = p.CanvasWidth - w;
        }
        p.LabelDX = (w - s.LabelHeight) / 2;
        if (s.StampSide == 0) {
            p.FirstY = s.LabelWidth;
            p.LabelDY = 0;
        } else {
            p.LabelDY = s.LabelWidth + h;
        }
    } else {
        if (s.Sequence == 0) {
            p.StepY = s.StripGap + h;
        } else {
            p.StepY = -h - s.StripGap;
            p.FirstY = p.CanvasHeight - h;
        }
        p.LabelDY = (h - s.LabelHeight) / 2;
        if (s.StampSide == 0) {
            p.FirstX = s.LabelWidth;
            // The excerpts begin LabelWidth in from the left, so this negative offset puts the
            // label's reference point at x 0.
            p.LabelDX = -s.LabelWidth;
        } else {
            p.LabelDX = w;
        }
    }

    p.LabelAngle = s.Orientation * 90;

    p.StampStep = stampStep(s.TimeLapse, in.lengthMs, in.lengthFrames, in.captureFps);
    return p;
}

double stampStep(std::int32_t timeLapse, std::int32_t lengthMs, std::int32_t lengthFrames, double captureFps)
{
    // 30 frames recorded at 120 per second are 0.25 seconds apart, however slowly the film plays.
    if (captureFps > 0.0)
        return static_cast<double>(timeLapse) / captureFps;
    const double msPerFrame = static_cast<double>(lengthMs) / static_cast<double>(lengthFrames);
    return msPerFrame * static_cast<double>(timeLapse) / 1000.0;
}

CanvasExtent stripCanvasExtent(const StripPlanInput &in)
{
    const TLayoutSettings &s = in.settings;
    // Widening before the subtraction keeps extreme frame numbers from overflowing 32 bits.
    const std::int64_t steps = (std::int64_t(in.sceneEnd) - in.sceneStart) / s.TimeLapse;
    const std::int64_t w = std::abs(std::int64_t(in.selection.right) - in.selection.left);
    const std::int64_t h = std::abs(std::int64_t(in.selection.bottom) - in.selection.top);
    if (s.Orientation == 1)
        return CanvasExtent{(s.StripGap + w) * steps + w, s.LabelWidth + h};
    return CanvasExtent{s.LabelWidth + w, (s.StripGap + h) * steps + h};
}

IntRect initialExcerptBand(std::int32_t pictureWidth, std::int32_t pictureHeight)
{
    // A picture 480 high gets the rows from 228 up to, but not including, 252.
    constexpr std::int32_t halfBand = 12;
    return IntRect{0, pictureHeight / 2 - halfBand, pictureWidth, pictureHeight / 2 + halfBand};
}

IntRect TStripPlan::excerptRect(std::int32_t k) const
{
    const std::int32_t x = FirstX + k * StepX;
    const std::int32_t y = FirstY + k * StepY;
    return IntRect{x, y, x + ExcerptWidth, y + ExcerptHeight};
}

IntPoint TStripPlan::labelPoint(std::int32_t k) const
{
    const IntRect r = excerptRect(k);
    return IntPoint{r.left + LabelDX, r.top + LabelDY};
}

std::string formatStampTime(double seconds, char decimalSeparator)
{
    // to_chars ignores the process locale (which Qt sets from the user's
    // environment), so the separator is exactly the one passed in.
    char buffer[64];
    // A number too long for the buffer makes to_chars report an error, and the label then reads
    // 0.00.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 2);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0.00");
    for (char &c : text) {
        if (c == '.')
            c = decimalSeparator;
    }
    // 1.5 becomes "1.50" and gets one blank in front; 12.34 already fills the five characters.
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

}  // namespace strobilo
