#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/BmpFile.h"
#include "core/ImageLimits.h"
#include "core/LabelText.h"
#include "core/StripCapture.h"
#include "core/PlayerCapture.h"
#include "player/MediaPlayer.h"

#include <cstdio>

namespace strobilo::batch {

namespace {

const QStringList StripOptions = {"-o",           "--scene", "--excerpt",      "--orientation", "--sequence",
                                  "--stamp-side", "--pattern", "--pixel-format", "--back-color",  "--line-spacing",
                                  "--gap",        "--time-lapse", "--label-size"};

void printStripUsage()
{
    std::fputs("usage: strobilo-batch strip FILM -o OUT.bmp [--scene START:END]\n"
               "         [--excerpt LEFT,TOP,RIGHT,BOTTOM] [--orientation 0|1] [--sequence 0|1]\n"
               "         [--stamp-side 0|1] [--pattern 0-3] [--pixel-format 0|1] [--back-color RRGGBB]\n"
               "         [--line-spacing N] [--gap N] [--time-lapse N] [--label-size WIDTH,HEIGHT]\n",
               stderr);
}

void setInteger(const OptionList &options, const char *option, std::int32_t &field, std::int32_t min, std::int32_t max)
{
    if (const auto text = options.value(QString::fromLatin1(option)))
        field = parseInteger(QString::fromLatin1(option), *text, min, max);
}

// The layout defaults, the label band as the layout preview measures it,
// and whatever the options change.
TLayoutSettings stripSettings(const OptionList &options)
{
    TLayoutSettings settings = defaultLayoutSettings();
    const LabelBand band = measureLabelBand();
    settings.LabelWidth = band.width;
    settings.LabelHeight = band.height;
    setInteger(options, "--orientation", settings.Orientation, 0, 1);
    setInteger(options, "--sequence", settings.Sequence, 0, 1);
    setInteger(options, "--stamp-side", settings.StampSide, 0, 1);
    setInteger(options, "--pattern", settings.Pattern, 0, 3);
    setInteger(options, "--pixel-format", settings.PixelFormat, 0, 1);
    setInteger(options, "--line-spacing", settings.LineSpacing, LineSpacingRange.min, LineSpacingRange.max);
    setInteger(options, "--gap", settings.StripGap, StripGapRange.min, StripGapRange.max);
    setInteger(options, "--time-lapse", settings.TimeLapse, TimeLapseRange.min, TimeLapseRange.max);
    if (const auto color = options.value(QStringLiteral("--back-color")))
        settings.BackColor = parseBackColor(*color);
    if (const auto size = options.value(QStringLiteral("--label-size"))) {
        const IntPoint labelSize = parseLabelSize(*size);
        settings.LabelWidth = labelSize.x;
        settings.LabelHeight = labelSize.y;
    }
    return settings;
}

}  // namespace

int runStrip(const QStringList &arguments)
{
    return runCaptureCommand("strip", printStripUsage, [&] {
        const OptionList options(arguments, 1, StripOptions);
        const auto output = options.value(QStringLiteral("-o"));
        if (!output)
            throw BadArgument(QStringLiteral("-o OUT.bmp is required"));
        TLayoutSettings settings = stripSettings(options);

        MediaPlayer player;
        const std::optional<FilmFacts> film = openFilm(player, options.positional(0));
        if (!film)
            return ExitBadInput;
        const int lengthMs = film->lengthMs;
        const int lengthFrames = film->frames;
        const QRect picture(QPoint(0, 0), film->size());
        if (lengthFrames <= 0 || lengthMs <= 0 || picture.isEmpty())
            throw BadArgument(QStringLiteral("%1 has no video frames").arg(options.positional(0)));

        FrameRange range{0, lengthFrames};
        if (const auto scene = options.value(QStringLiteral("--scene")))
            range = parseScene(*scene, lengthFrames);
        IntRect excerpt = initialExcerptBand(picture.width(), picture.height());
        if (const auto text = options.value(QStringLiteral("--excerpt")))
            excerpt = parseExcerpt(*text, picture.width(), picture.height());

        const CaptureScene scene = captureScene(range.start, range.end, lengthFrames);
        const StripPlanInput input{settings, scene.first, scene.last, excerpt, IntPoint{}, lengthMs, lengthFrames};
        ensureStripCanBeCreated(input);
        const TStripPlan plan = computeStripPlan(input);
        if (plan.OrientationMismatch)
            std::fprintf(stderr, "strobilo-batch: warning: the excerpt does not suit the %s strips; going on\n",
                         settings.Orientation == 0 ? "horizontal" : "vertical");

        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        StripCapture capture(stepper, pictures, LabelDrawing{formatLabelTime, drawRotatedLabel, rotatedLabelExtent});
        const std::optional<StripImage> image = capture.run(plan, settings, scene);
        saveBmpFile(*image, *output);
        std::printf("%s: %d x %d pixels, %d strips, %d bits per pixel\n", qPrintable(*output), image->width(),
                    image->height(), capture.stripsCaptured(), image->bitsPerPixel());
        return ExitOk;
    });
}

}  // namespace strobilo::batch
