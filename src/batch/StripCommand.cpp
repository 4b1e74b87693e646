/*
 * Builds one strip picture from a film and writes it as PDF pages or as an image file. The options
 * are declared first, then turned into layout settings that start from defaults and take only the
 * values given. The run checks everything it can before opening the film, then uses the film's
 * size and length to resolve scene and excerpt, computes a plan, and only then captures frames.
 * Whether a page layout exists decides which of the two output paths is taken. Bad arguments and
 * unusable films leave the work as exceptions, while success returns ExitOk.
 */
#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/image/ImageFile.h"
#include "core/strip/LabelText.h"
#include "core/image/OutputFile.h"
#include "core/paper/PaperPages.h"
#include "core/strip/PlayerCapture.h"
#include "core/strip/StripCapture.h"
#include "core/strip/StripFile.h"

#include <QFileInfo>

#include <cstdio>

namespace strobilo::batch {

namespace {

// The shared helpers come between the strip's own options. stripSettings also reads options not
// named here, such as time-lapse and pixel-format, so renaming an option means changing both its
// declaration and its reader.
void addStripOptions(CommandLine &line)
{
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to read."));
    line.addOption(QStringLiteral("o"), QStringLiteral("FILE"),
                   QStringLiteral("The file to write (required): a name ending in .pdf writes pages to print (a "
                                  "strip too long for one page goes on over the next, never cut through a strip), "
                                  ".png a PNG, any other a BMP."));
    addFrameChoiceOptions(line);
    addPaperOptions(line);
    addPictureMarkOptions(line, false);
    line.addOption(QStringLiteral("excerpt"), QStringLiteral("LEFT,TOP,RIGHT,BOTTOM"),
                   QStringLiteral("The part of each frame copied into its strip, in pixels of the picture; right "
                                  "and bottom are excluded; swapped corners mirror the excerpt. Default: a band 24 "
                                  "pixels high across the middle of the picture."));
    line.addOption(QStringLiteral("orientation"), QStringLiteral("0|1"),
                   QStringLiteral("0 = horizontal strips, one below the other; 1 = vertical strips, side by side. "
                                  "Default 0."));
    line.addOption(QStringLiteral("sequence"), QStringLiteral("0|1"),
                   QStringLiteral("0 = the first frame at the top (or left), 1 = at the bottom (or right). Default 0."));
    line.addOption(QStringLiteral("stamp-side"), QStringLiteral("0|1"),
                   QStringLiteral("0 = the time labels left of (or above) the strips, 1 = right of (or below). "
                                  "Default 0."));
    line.addOption(QStringLiteral("pattern"), QStringLiteral("0-3"),
                   QStringLiteral("Grid lines on the background: 0 = none, 1 = horizontal, 2 = vertical, 3 = both. "
                                  "Default 3."));
    line.addOption(QStringLiteral("back-color"), QStringLiteral("RRGGBB"),
                   QStringLiteral("The background colour, six hexadecimal digits red, green, blue. Default FFFFFF "
                                  "(white)."));
    // The limits in the help come from the same constants that stripSettings passes to setInteger,
    // so text and check cannot drift apart. The gap option works the same way.
    line.addOption(QStringLiteral("line-spacing"), QStringLiteral("N"),
                   QStringLiteral("Distance of the grid lines in pixels, %1..%2. Default 10.")
                       .arg(LineSpacingRange.min)
                       .arg(LineSpacingRange.max));
    line.addOption(QStringLiteral("gap"), QStringLiteral("N"),
                   QStringLiteral("Space between two strips in pixels, %1..%2. Default 3.")
                       .arg(StripGapRange.min)
                       .arg(StripGapRange.max));
    line.addOption(QStringLiteral("label-size"), QStringLiteral("WIDTH,HEIGHT"),
                   QStringLiteral("Thickness of the label band and each label's extent along its strip, in pixels, "
                                  "0..10000 each. Default: measured from the label font."));
}

// An absent option leaves field untouched, which is how the value already in the settings survives
// as the default. The parser gets the name with its dashes, for example "--gap".
void setInteger(const CommandLine &line, const char *option, std::int32_t &field, std::int32_t min, std::int32_t max)
{
    if (const auto text = line.value(QString::fromLatin1(option)))
        field = parseInteger(QStringLiteral("--") + QString::fromLatin1(option), *text, min, max);
}

// The layout defaults, the label band as the layout preview measures it,
// and whatever the options change.
LayoutSettings stripSettings(const CommandLine &line)
{
    LayoutSettings settings = defaultLayoutSettings();
    // Must come before label-size is read below, or the measured band would overwrite the size the
    // user gave.
    const LabelBand band = measureLabelBand();
    settings.labelWidth = band.width;
    settings.labelHeight = band.height;
    setInteger(line, "orientation", settings.orientation, 0, 1);
    setInteger(line, "sequence", settings.sequence, 0, 1);
    setInteger(line, "stamp-side", settings.stampSide, 0, 1);
    // The value is a pair of bits: 1 draws horizontal lines, 2 vertical ones, so 3 draws both.
    setInteger(line, "pattern", settings.pattern, 0, 3);
    setInteger(line, "pixel-format", settings.pixelFormat, 0, 1);
    setInteger(line, "line-spacing", settings.lineSpacing, LineSpacingRange.min, LineSpacingRange.max);
    setInteger(line, "gap", settings.stripGap, StripGapRange.min, StripGapRange.max);
    // Not read through setInteger with TimeLapseRange, because that range's upper end binds the
    // layout dialog and not this tool.
    if (const auto text = line.value(QStringLiteral("time-lapse")))
        settings.timeLapse = parseTimeLapse(*text);
    if (const auto color = line.value(QStringLiteral("back-color")))
        settings.backColor = parseBackColor(*color);
    // Both sizes are replaced together: x is the thickness of the label band, y the extent of a
    // label along its strip.
    if (const auto size = line.value(QStringLiteral("label-size"))) {
        const IntPoint labelSize = parseLabelSize(*size);
        settings.labelWidth = labelSize.x;
        settings.labelHeight = labelSize.y;
    }
    return settings;
}

}  // namespace

// The lambda captures by reference and reads line, which runCommand is given as well, so the
// options have their values by the time the lambda asks for them.
int runStrip(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("strip"), QString::fromLatin1(StripSummary));
    addStripOptions(line);
    return runCommand(line, arguments, [&] {
        const auto output = line.value(QStringLiteral("o"));
        if (!output)
            throw BadArgument(QStringLiteral("-o FILE is required"));
        const LayoutSettings settings = stripSettings(line);
        const double scaleBar = scaleBarPixelsPerMetre(line);
        const PaperRequest paper = paperRequest(line);
        const QString film = line.positional(0);
        // Done before the film is opened, so an output that cannot be written costs no decoding.
        ensureOutputCanBeCreated(*output, film);

        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const int lengthMs = facts.lengthMs;
        const int lengthFrames = facts.frames;
        const QRect picture(QPoint(0, 0), facts.size());
        // Later steps rely on this: the caption's rate divides by lengthMs, and the default
        // excerpt is derived from the picture's size.
        if (lengthFrames <= 0 || lengthMs <= 0 || picture.isEmpty())
            throw BadFilm(QStringLiteral("%1 has no video frames").arg(film));

        // Covers the whole film unless a scene is given. The scene can only be parsed now, since
        // its parser needs the frame count.
        FrameRange range{0, lengthFrames};
        if (const auto scene = line.value(QStringLiteral("scene")))
            range = parseScene(*scene, lengthFrames);
        // For a picture 1080 pixels high the default band runs from row 528 up to, but not
        // including, row 552.
        IntRect excerpt = initialExcerptBand(picture.width(), picture.height());
        if (const auto text = line.value(QStringLiteral("excerpt")))
            excerpt = parseExcerpt(*text, picture.width(), picture.height());

        const CaptureScene scene = captureScene(range.start, range.end, lengthFrames);
        StripPlanInput input{settings, scene.first, scene.last, excerpt, IntPoint{}, lengthMs, lengthFrames};
        // The rate given, else the one the film names; without either the
        // labels follow the film's length.
        input.captureFps = facts.captureFramesPerSecond;
        if (const auto rate = line.value(QStringLiteral("capture-fps")))
            input.captureFps = parseCaptureFps(*rate);
        // Uses the final excerpt, scene and rate, so it has to follow every change to input and
        // precede the plan.
        ensureStripCanBeCreated(input);
        const StripPlan plan = computeStripPlan(input);
        // Only a warning, sent to stderr so that stdout carries just the result line.
        if (plan.orientationMismatch)
            std::fprintf(stderr, "strobilo-batch strip: warning: the excerpt does not suit the %s strips; going on\n",
                         settings.orientation == 0 ? "horizontal" : "vertical");

        // A strip too large for the page is refused before the film is read.
        std::optional<PaperLayout> pages;
        // Stays empty for image files; the branch after the capture setup tests it to choose the
        // output path.
        if (isPdfFileName(*output))
            pages = layOutOnPaper(stripPicture(plan, settings), paper);

        // Stepper and picture source share the one player: the first moves it, the second reads
        // the frame it stands on. Being declared after player, they are destroyed before it.
        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        StripCapture capture(stepper, pictures, timeLabels());
        // Frame times and scale bar are set before either path starts capturing.
        capture.setFrameTimes(recordedFrameTimes(player, facts, input.captureFps));
        capture.setScaleBar(scaleBar);
        if (pages) {
            const std::optional<StripImage> image = capture.run(plan, settings, scene);
            // Without a known capture rate the average over the film is used: 250 frames in 10000
            // ms give 25.0. The factor 1000.0 keeps the arithmetic in floating point, so nothing
            // is truncated.
            const double rate = input.captureFps > 0 ? input.captureFps : lengthFrames * 1000.0 / lengthMs;
            const PaperCaption caption{QFileInfo(film).fileName(), range.start, range.end, settings.timeLapse, rate,
                                       std::nullopt};
            savePaperPdf(*image, *pages, caption, *output, film);
            std::printf("%s: %d pages at %.1f pixels per inch, %d strips\n", qPrintable(*output),
                        int(pages->pages.size()), pages->dotsPerInch(), capture.stripsCaptured());
            return ExitOk;
        }
        // Here capturing and writing happen in one call; the paper options still matter, as they
        // supply the image's resolution.
        captureStripFile(capture, plan, settings, scene, *output, film, imageDotsPerInch(paper));
        // Printed after the capture because stripsCaptured reports on the finished run.
        std::printf("%s: %d x %d pixels, %d strips, %d bits per pixel\n", qPrintable(*output), plan.canvasWidth,
                    plan.canvasHeight, capture.stripsCaptured(), settings.pixelFormat == 0 ? 8 : 24);
        return ExitOk;
    });
}

}  // namespace strobilo::batch
