/*
 * Carries out the overlay command: it reads a film, gathers the object's positions into a single
 * picture and writes that as a PDF page or an image file. Option values that need no film are read
 * first, so a bad one ends the command before the film is opened. The excerpt, scene and threshold
 * wait for the film's facts. The stepper and the picture source share one player, which the
 * capture drives through them. Errors leave the body as exceptions, which runCommand turns into a
 * message and an exit status.
 */
#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "batch/ObjectScene.h"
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
    addObjectOptions(line);
    addPaperOptions(line);
    // The true declares --crosses, which runOverlay later queries with isSet.
    addPictureMarkOptions(line, true);
    line.addOption(QStringLiteral("time-marks"), QStringLiteral("0|1"),
                   QStringLiteral("1 = each position's time beside it, 0 = the clean picture. Default 1."));
}

}  // namespace

int runOverlay(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("overlay"), QString::fromLatin1(OverlaySummary));
    addOverlayOptions(line);
    // Options are read inside the body because line holds values only once runCommand has parsed
    // the arguments.
    return runCommand(line, arguments, [&] {
        const auto output = line.value(QStringLiteral("o"));
        // The parser does not know that -o is required, so its absence is caught here.
        if (!output)
            throw BadArgument(QStringLiteral("-o FILE is required"));
        const bool timeMarks = integerOption(line, "time-marks", 1, 0, 1) == 1;
        const std::int32_t pixelFormat =
            integerOption(line, "pixel-format", defaultLayoutSettings().pixelFormat, 0, 1);
        const PaperRequest paper = paperRequest(line);
        const double scaleBar = scaleBarPixelsPerMetre(line);
        const QString film = line.positional(0);
        ensureOutputCanBeCreated(*output, film);

        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const ObjectScene read = readObjectScene(line, facts, film);
        // A copy, since what readObjectScene answers lacks the picture's own choices; they are
        // filled in before run.
        OverlaySettings settings = read.settings;
        settings.timeMarks = timeMarks;
        settings.pixelFormat = pixelFormat;
        settings.backColor = defaultLayoutSettings().backColor;
        settings.scaleBarPixelsPerMetre = scaleBar;
        settings.positionCrosses = line.isSet(QStringLiteral("crosses"));
        settings.frameTimes = recordedFrameTimes(player, facts, read.recordedRate);
        const CaptureScene &scene = read.scene;
        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        OverlayCapture capture(stepper, pictures, timeLabels());
        // The picture has the excerpt's size: whether it fits the page is
        // known before the film is read.
        std::optional<PaperLayout> pages;
        // A set pages also selects the PDF branch after the capture. Excerpt corners may be
        // reversed, hence the absolute values: 300,0,100,80 gives 200 x 80, not -200 x 80.
        if (isPdfFileName(*output))
            pages = layOutOnPaper(wholePicture(QSize(std::abs(settings.sourceRect.right - settings.sourceRect.left),
                                                     std::abs(settings.sourceRect.bottom - settings.sourceRect.top))),
                                  paper);
        std::optional<StripImage> image = capture.run(settings, scene);
        if (pages) {
            const PaperCaption caption{QFileInfo(film).fileName(), read.range.start, read.range.end, settings.timeLapse,
                                       read.recordedRate, std::nullopt};
            savePaperPdf(*image, *pages, caption, *output, film);
        } else {
            // Set before saving, so that the file records this resolution.
            image->setDotsPerInch(imageDotsPerInch(paper));
            saveImageFile(*image, *output, film);
        }
        // The size is cast because %d takes an int from the variable arguments.
        std::printf("%s: %d x %d pixels, %d positions, threshold %d, %d bits per pixel\n", qPrintable(*output),
                    image->width(), image->height(), int(capture.positions().size()), capture.threshold(),
                    image->bitsPerPixel());
        return ExitOk;
    });
}

}  // namespace strobilo::batch
