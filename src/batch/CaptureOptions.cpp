/*
 * Declares command-line options shared by the batch commands and turns their texts into checked
 * values. The add functions only register names and help texts on a CommandLine; the parse
 * functions and the readers of a CommandLine do the conversion later, once the film's length or
 * the picture's size is known where a limit depends on it. Integers all go through parseInteger
 * and lists through parseNumberList or parseDecimals, which check the form, while the callers
 * check what the numbers mean. Bad input leaves as a BadArgument whose message names the option.
 */
#include "batch/CaptureOptions.h"

#include "batch/CommandLine.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace strobilo::batch {

namespace {

// The option is passed with its dashes here, unlike in parseDecimals, which adds them. Empty parts
// are kept by the split, so "1,,2" counts as three parts and then fails in parseInteger on the
// empty one.
QList<std::int32_t> parseNumberList(const QString &option, const QString &text, QChar separator, int count)
{
    const QStringList parts = text.split(separator);
    if (parts.size() != count)
        throw BadArgument(QStringLiteral("%1 expects %2 numbers separated by '%3', not '%4'")
                              .arg(option)
                              .arg(count)
                              .arg(separator)
                              .arg(text));
    QList<std::int32_t> numbers;
    // The full 32-bit range is allowed here; narrower limits are left to the caller, which can
    // word them for its option.
    for (const QString &part : parts)
        numbers << parseInteger(option, part, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max());
    return numbers;
}

}  // namespace

// Commands without a choice of pixel format pass false, and --pixel-format is then not registered
// for them.
void addFrameChoiceOptions(CommandLine &line, bool pixelFormat)
{
    line.addOption(QStringLiteral("scene"), QStringLiteral("START:END"),
                   QStringLiteral("The frames to use, START to END, with 0 <= START <= END <= the film's length in "
                                  "frames (the length itself stands for the last frame). Default: the whole film."));
    line.addOption(QStringLiteral("time-lapse"), QStringLiteral("N"),
                   QStringLiteral("Use every N-th frame from START on, N = 1 or more (any size). Default 1."));
    if (pixelFormat)
        line.addOption(QStringLiteral("pixel-format"), QStringLiteral("0|1"),
                       QStringLiteral("0 = 8 bits per pixel (256-colour halftone palette), 1 = 24 bits per pixel. "
                                      "Default 0."));
    line.addOption(QStringLiteral("capture-fps"), QStringLiteral("R"),
                   QStringLiteral("The frames per second the scene was recorded at, for slow-motion films that "
                                  "play slower than shot: times are counted at this rate. Default: the film's "
                                  "frame rate (strobilo-batch info shows it as capture_fps)."));
}

void addObjectOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("excerpt"), QStringLiteral("LEFT,TOP,RIGHT,BOTTOM"),
                   QStringLiteral("The part of each frame the picture is made of, in pixels of the picture; right "
                                  "and bottom are excluded; swapped corners mirror it. Default: the whole picture."));
    line.addOption(QStringLiteral("threshold"), QStringLiteral("T"),
                   QStringLiteral("How far a pixel's colour must lie from the still background to count as the "
                                  "moving object: the sum of the red, green and blue differences, 1..765. Default "
                                  "0: worked out from the film's noise."));
}

// Reads exactly count finite numbers, with a decimal point whatever the user's locale is. The loop
// stops at the first bad part, which leaves numbers shorter than parts, so one check afterwards
// catches both a wrong count and a bad number: "1,x,3" has three parts but only one number.
QList<double> parseDecimals(const QString &option, const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QList<double> numbers;
    for (const QString &part : parts) {
        bool isNumber = false;
        const double value = QLocale::c().toDouble(part.trimmed(), &isNumber);
        // Texts such as "inf" or "nan" can convert successfully, so finiteness is tested
        // separately.
        if (!isNumber || !std::isfinite(value))
            break;
        numbers << value;
    }
    if (parts.size() != count || numbers.size() != count)
        throw BadArgument(QStringLiteral("--%1 expects %2 numbers with a decimal point, separated by ',', not '%3'")
                              .arg(option)
                              .arg(count)
                              .arg(text));
    return numbers;
}

Scale parseScale(const QString &text)
{
    // parseDecimals either returns five values or throws, so the indexes 0 to 4 below exist.
    const QList<double> n = parseDecimals(QStringLiteral("scale"), text, 5);
    const Scale scale{QPointF(n[0], n[1]), QPointF(n[2], n[3]), n[4]};
    if (!scale.usable())
        throw BadArgument(QStringLiteral("--scale %1: needs two different points and a length above 0").arg(text));
    return scale;
}

// The text in gives completes the help with what the scale is for in the command at hand.
void addScaleOption(CommandLine &line, const QString &gives)
{
    line.addOption(QStringLiteral("scale"), QStringLiteral("X1,Y1,X2,Y2,METRES"),
                   QStringLiteral("Two points of the picture, in pixels, and the real distance between them in "
                                  "metres; ")
                       + gives);
}

// Registers --scale along with --scale-bar, since the bar cannot be drawn without it.
void addPictureMarkOptions(CommandLine &line, bool crosses)
{
    addScaleOption(line, QStringLiteral("needed by --scale-bar."));
    line.addOption(QStringLiteral("scale-bar"), QString(),
                   QStringLiteral("Draw a bar of a round length (10 cm, 20 cm, 50 cm, 1 m ...) to the picture's "
                                  "scale, labelled with it."));
    if (crosses)
        line.addOption(QStringLiteral("crosses"), QString(),
                       QStringLiteral("Draw a thin cross at each position measured, as track finds them."));
}

// Answers 0 when no bar is asked for. In that case --scale is not parsed here, even if it is
// given.
double scaleBarPixelsPerMetre(const CommandLine &line)
{
    const auto text = line.value(QStringLiteral("scale"));
    if (!line.isSet(QStringLiteral("scale-bar")))
        return 0;
    if (!text)
        throw BadArgument(QStringLiteral("--scale-bar needs --scale: without a scale there is no length to draw"));
    return parseScale(*text).pixelsPerMetre();
}

// The option name comes without dashes; they are added only for the error message. The fallback is
// returned unchecked, so it may lie outside min..max to mark an option that was not given.
std::int32_t integerOption(const CommandLine &line, const char *option, std::int32_t fallback, std::int32_t min,
                           std::int32_t max)
{
    const auto text = line.value(QString::fromLatin1(option));
    return text ? parseInteger(QStringLiteral("--") + QString::fromLatin1(option), *text, min, max) : fallback;
}

void addPaperOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("dpi"), QStringLiteral("N"),
                   QStringLiteral("Picture pixels per inch on paper, 1..10000: a PDF shows the picture at this size, "
                                  "a BMP or PNG records it as its resolution. Default: a PDF as large as the page "
                                  "allows, a BMP or PNG 96."));
    line.addOption(QStringLiteral("page"), QStringLiteral("a4|a3|letter"),
                   QStringLiteral("The paper size of a PDF; portrait or landscape is chosen to fit. Default a4."));
}

// Options that were not given leave the request's own defaults in place. An unset dpi stays unset,
// because a PDF and an image file choose different defaults for it.
PaperRequest paperRequest(const CommandLine &line)
{
    PaperRequest request;
    if (const auto text = line.value(QStringLiteral("dpi"))) {
        bool isNumber = false;
        const double dpi = QLocale::c().toDouble(text->trimmed(), &isNumber);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!isNumber || !(dpi >= 1.0 && dpi <= 10000.0))
            throw BadArgument(QStringLiteral("--dpi: '%1' is not a resolution from 1 to 10000").arg(*text));
        request.dotsPerInch = dpi;
    }
    if (const auto name = line.value(QStringLiteral("page"))) {
        const std::optional<QPageSize> size = paperSizeNamed(*name);
        if (!size)
            throw BadArgument(QStringLiteral("--page: '%1' is not a4, a3 or letter").arg(*name));
        request.pageSize = *size;
    }
    return request;
}

// For BMP and PNG only; a PDF needs to know that no resolution was given and so must read the
// request itself.
double imageDotsPerInch(const PaperRequest &request)
{
    return request.dotsPerInch.value_or(DefaultDotsPerInch);
}

double parseCaptureFps(const QString &text)
{
    bool isNumber = false;
    const double rate = QLocale::c().toDouble(text.trimmed(), &isNumber);
    // The negated range refuses NaN, and the upper limit refuses infinity.
    if (!isNumber || !(rate > 0.0 && rate <= MaxCaptureFps))
        throw BadArgument(
            QStringLiteral("--capture-fps: '%1' is not a frame rate above 0 and up to %2").arg(text).arg(MaxCaptureFps));
    return rate;
}

// Parses in 64 bits and checks the range before narrowing, so 3000000000 is reported as outside
// the range instead of wrapping to a negative number. Only a text beyond 64 bits is called "not a
// whole number". The base is fixed at 10: "010" is 10, and "0x10" is refused.
std::int32_t parseInteger(const QString &option, const QString &text, std::int32_t min, std::int32_t max)
{
    bool isNumber = false;
    const qlonglong number = text.trimmed().toLongLong(&isNumber, 10);
    if (!isNumber)
        throw BadArgument(QStringLiteral("%1: '%2' is not a whole number").arg(option, text));
    if (number < min || number > max)
        throw BadArgument(QStringLiteral("%1: %2 is outside %3..%4").arg(option).arg(number).arg(min).arg(max));
    return static_cast<std::int32_t>(number);
}

std::int32_t parseTimeLapse(const QString &text)
{
    // Only the lower limit of TimeLapseRange applies here; the upper one is the largest 32-bit
    // number, in keeping with the help text's "any size".
    return parseInteger(QStringLiteral("--time-lapse"), text, TimeLapseRange.min, std::numeric_limits<std::int32_t>::max());
}

// START may equal END, and END may equal the length. For a film of 300 frames "0:300" and
// "300:300" pass, while "10:5" and "0:301" throw. The length is handed on as it stands, not turned
// into the last frame's index.
FrameRange parseScene(const QString &text, std::int32_t lengthFrames)
{
    const QList<std::int32_t> frames = parseNumberList(QStringLiteral("--scene"), text, QLatin1Char(':'), 2);
    if (frames[0] < 0 || frames[0] > frames[1] || frames[1] > lengthFrames)
        throw BadArgument(
            QStringLiteral("--scene %1: needs 0 <= START <= END <= %2 (the film's length in frames)")
                .arg(text)
                .arg(lengthFrames));
    return FrameRange{frames[0], frames[1]};
}

// The corners are returned in the order given, because swapped ones mean mirroring: in a 1920 x
// 1080 picture "480,0,0,270" passes with left 480 and right 0. Code using the result must
// therefore not assume left < right or top < bottom.
IntRect parseExcerpt(const QString &text, int width, int height)
{
    const QList<std::int32_t> c = parseNumberList(QStringLiteral("--excerpt"), text, QLatin1Char(','), 4);
    const IntRect excerpt{c[0], c[1], c[2], c[3]};
    // The limit itself is allowed since right and bottom are excluded edges: 1920 is the right
    // edge of a 1920-pixel picture. With swapped corners left or top may hold it too.
    const auto inside = [](std::int32_t value, int limit) { return value >= 0 && value <= limit; };
    if (!inside(excerpt.left, width) || !inside(excerpt.right, width) || !inside(excerpt.top, height)
        || !inside(excerpt.bottom, height))
        throw BadArgument(QStringLiteral("--excerpt %1 reaches outside the %2 x %3 picture").arg(text).arg(width).arg(height));
    if (excerpt.left == excerpt.right || excerpt.top == excerpt.bottom)
        throw BadArgument(QStringLiteral("--excerpt %1 has no area").arg(text));
    return excerpt;
}

ImageFileFormat parseImageFileFormat(const QString &text)
{
    // The text must match a format's suffix exactly, including upper and lower case.
    for (const ImageFileFormat format : {ImageFileFormat::Bmp, ImageFileFormat::Png})
        if (text == imageFileSuffix(format))
            return format;
    throw BadArgument(QStringLiteral("--format: '%1' is neither bmp nor png").arg(text));
}

// Turns RRGGBB into a number with blue in the high byte and red in the low one: "FF8000" has red
// FF, green 80 and blue 00 and becomes 0x0080FF. The result is at most 0xFFFFFF, so it is never
// negative.
std::int32_t parseBackColor(const QString &text)
{
    // The pattern also keeps out forms that toUInt would accept in base 16, such as a "0x" prefix
    // or fewer digits, so the conversion below needs no check of its own.
    static const QRegularExpression rrggbb(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!rrggbb.match(text).hasMatch())
        throw BadArgument(QStringLiteral("--back-color: '%1' is not six hexadecimal digits RRGGBB").arg(text));
    const std::uint32_t rgb = text.toUInt(nullptr, 16);
    const std::uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return static_cast<std::int32_t>(blue << 16 | green << 8 | red);
}

// Zero is accepted for either side; the upper limit of 10000 applies to each side separately.
IntPoint parseLabelSize(const QString &text)
{
    const QList<std::int32_t> size = parseNumberList(QStringLiteral("--label-size"), text, QLatin1Char(','), 2);
    if (size[0] < 0 || size[1] < 0 || size[0] > 10000 || size[1] > 10000)
        throw BadArgument(QStringLiteral("--label-size %1: each side must be within 0..10000").arg(text));
    return IntPoint{size[0], size[1]};
}

}  // namespace strobilo::batch
