#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/image/ImageFile.h"
#include "core/strip/LabelText.h"
#include "core/image/OutputFile.h"
#include "core/paper/PaperPages.h"
#include "core/overlay/OverlayCapture.h"
#include "core/strip/PlayerCapture.h"

#include <QFileInfo>

#include <cstdlib>
#include <cstdio>

namespace strobilo::batch {

namespace {

void addOverlayOptions(CommandLine &line)
{
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to read."));
    line.addOption(QStringLiteral("o"), QStringLiteral("FILE"),
                   QStringLiteral("The file to write (required): a name ending in .pdf writes a page to print, "
                                  ".png a PNG, any other a BMP."));
    addFrameChoiceOptions(line);
    addPaperOptions(line);
    line.addOption(QStringLiteral("excerpt"), QStringLiteral("LEFT,TOP,RIGHT,BOTTOM"),
                   QStringLiteral("The part of each frame the picture is made of, in pixels of the picture; right "
                                  "and bottom are excluded; swapped corners mirror it. Default: the whole picture."));
    line.addOption(QStringLiteral("threshold"), QStringLiteral("T"),
                   QStringLiteral("How far a pixel's colour must lie from the still background to count as the "
                                  "moving object: the sum of the red, green and blue differences, 1..765. Default "
                                  "0: worked out from the film's noise."));
    line.addOption(QStringLiteral("time-marks"), QStringLiteral("0|1"),
                   QStringLiteral("1 = each position's time beside it, 0 = the clean picture. Default 1."));
}

std::int32_t integerOption(const CommandLine &line, const char *option, std::int32_t fallback, std::int32_t min,
                           std::int32_t max)
{
    const auto text = line.value(QString::fromLatin1(option));
    return text ? parseInteger(QStringLiteral("--") + QString::fromLatin1(option), *text, min, max) : fallback;
}

}  // namespace

int runOverlay(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("overlay"), QString::fromLatin1(OverlaySummary));
    addOverlayOptions(line);
    return runCommand(line, arguments, [&] {
        const auto output = line.value(QStringLiteral("o"));
        if (!output)
            throw BadArgument(QStringLiteral("-o FILE is required"));
        OverlaySettings settings;
        if (const auto text = line.value(QStringLiteral("time-lapse")))
            settings.timeLapse = parseTimeLapse(*text);
        settings.threshold = integerOption(line, "threshold", 0, 0, 765);
        settings.timeMarks = integerOption(line, "time-marks", 1, 0, 1) == 1;
        settings.pixelFormat = integerOption(line, "pixel-format", defaultLayoutSettings().pixelFormat, 0, 1);
        settings.backColor = defaultLayoutSettings().backColor;
        const PaperRequest paper = paperRequest(line);
        const QString film = line.positional(0);
        ensureOutputCanBeCreated(*output, film);

        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const QRect picture(QPoint(0, 0), facts.size());
        if (facts.frames <= 0 || facts.lengthMs <= 0 || picture.isEmpty())
            throw BadFilm(QStringLiteral("%1 has no video frames").arg(film));

        const auto captureFps = line.value(QStringLiteral("capture-fps"));
        const double recordedRate = captureFps ? parseCaptureFps(*captureFps) : facts.captureFramesPerSecond;
        FrameRange range{0, facts.frames};
        if (const auto scene = line.value(QStringLiteral("scene")))
            range = parseScene(*scene, facts.frames);
        settings.sourceRect = IntRect{0, 0, picture.width(), picture.height()};
        if (const auto text = line.value(QStringLiteral("excerpt")))
            settings.sourceRect = parseExcerpt(*text, picture.width(), picture.height());
        settings.timeStep = stampStep(settings.timeLapse, facts.lengthMs, facts.frames, recordedRate);

        const CaptureScene scene = captureScene(range.start, range.end, facts.frames);
        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        OverlayCapture capture(stepper, pictures, LabelDrawing{formatLabelTime, drawRotatedLabel, rotatedLabelExtent});
        // The picture has the excerpt's size: whether it fits the page is
        // known before the film is read.
        std::optional<PaperLayout> pages;
        if (isPdfFileName(*output))
            pages = layOutOnPaper(wholePicture(QSize(std::abs(settings.sourceRect.right - settings.sourceRect.left),
                                                     std::abs(settings.sourceRect.bottom - settings.sourceRect.top))),
                                  paper);
        std::optional<StripImage> image = capture.run(settings, scene);
        if (pages) {
            const PaperCaption caption{QFileInfo(film).fileName(), range.start, range.end, settings.timeLapse,
                                       recordedRate, std::nullopt};
            savePaperPdf(*image, *pages, caption, *output, film);
        } else {
            image->setDotsPerInch(imageDotsPerInch(paper));
            saveImageFile(*image, *output, film);
        }
        std::printf("%s: %d x %d pixels, %d positions, threshold %d, %d bits per pixel\n", qPrintable(*output),
                    image->width(), image->height(), int(capture.positions().size()), capture.threshold(),
                    image->bitsPerPixel());
        return ExitOk;
    });
}

}  // namespace strobilo::batch
