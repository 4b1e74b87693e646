#pragma once

#include "core/image/ImageFile.h"
#include "core/measure/Calibration.h"
#include "core/paper/PaperLayout.h"
#include "core/strip/StripPlan.h"

#include <QString>

#include <cstdint>

namespace strobilo::batch {

class CommandLine;

// The options strip and series share: --scene, --time-lapse, --pixel-format
// (unless the command writes no picture), --capture-fps.
void addFrameChoiceOptions(CommandLine &line, bool pixelFormat = true);

// The options of the commands that find the moving object: --excerpt and
// --threshold.
void addObjectOptions(CommandLine &line);

// Decimal numbers with a point, count of them separated by ','.
QList<double> parseDecimals(const QString &option, const QString &text, int count);
// "X1,Y1,X2,Y2,METRES": a usable scale.
Scale parseScale(const QString &text);
// --scale, with what it gives in the command's help.
void addScaleOption(CommandLine &line, const QString &gives);
// --scale and --scale-bar, with --crosses where asked.
void addPictureMarkOptions(CommandLine &line, bool crosses);
// Pixels to the metre of the scale bar asked for; 0 without --scale-bar.
double scaleBarPixelsPerMetre(const CommandLine &line);

// The whole number an option gives, in min..max, or fallback without it.
std::int32_t integerOption(const CommandLine &line, const char *option, std::int32_t fallback, std::int32_t min,
                           std::int32_t max);

// A recording rate in frames per second, a decimal number with a point.
inline constexpr double MaxCaptureFps = 1'000'000.0;
double parseCaptureFps(const QString &text);

// A whole number in min..max.
std::int32_t parseInteger(const QString &option, const QString &text, std::int32_t min, std::int32_t max);

// A time lapse: any whole number from 1 up. The window's field stops at 100
// only because it is a field.
std::int32_t parseTimeLapse(const QString &text);

// "START:END" with 0 <= START <= END <= lengthFrames.
struct FrameRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
};
FrameRange parseScene(const QString &text, std::int32_t lengthFrames);

// "LEFT,TOP,RIGHT,BOTTOM" inside a width x height picture, corners in any
// order (reversed ones mirror the excerpt), with an area.
IntRect parseExcerpt(const QString &text, int width, int height);

// The options strip and overlay share for the output's size on paper:
// --dpi and --page.
void addPaperOptions(CommandLine &line);
// What those options ask for: the page size, and the resolution if given.
PaperRequest paperRequest(const CommandLine &line);
// The resolution an image file records: --dpi, else the default.
double imageDotsPerInch(const PaperRequest &request);

// "bmp" or "png".
ImageFileFormat parseImageFileFormat(const QString &text);

// "RRGGBB" as a colour value 0x00BBGGRR.
std::int32_t parseBackColor(const QString &text);

// "WIDTH,HEIGHT", each 0 or more.
IntPoint parseLabelSize(const QString &text);

}  // namespace strobilo::batch
