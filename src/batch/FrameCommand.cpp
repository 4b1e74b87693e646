/*
 * Writes one whole frame of a film to an image file. The arguments and the output are checked
 * before the film is opened, and the frame number and picture size before the player seeks, so a
 * bad request fails before the costlier steps.
 */
#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageLimits.h"
#include "core/image/OutputFile.h"
#include "core/strip/PlayerCapture.h"
#include "core/strip/SeriesExport.h"

#include <limits>

namespace strobilo::batch {

int runFrame(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("frame"), QString::fromLatin1(FrameSummary));
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to read."));
    line.addPositional(QStringLiteral("N"),
                       QStringLiteral("The frame to write, 0 up to the film's length in frames (the length "
                                      "itself shows the last frame, as the player does at the end)."));
    line.addOption(QStringLiteral("o"), QStringLiteral("FILE"), QStringLiteral("The image file to write (required): a name ending in .png "
                                                                          "writes a PNG, any other a BMP."));
    return runCommand(line, arguments, [&] {
        const auto output = line.value(QStringLiteral("o"));
        if (!output)
            throw BadArgument(QStringLiteral("-o FILE is required"));
        const QString fileName = line.positional(0);
        // The film's length is not known yet, so only the lower bound is real here; the upper one
        // is checked once the film is open.
        const int frame = parseInteger(QStringLiteral("N"), line.positional(1), 0, std::numeric_limits<int>::max());
        ensureOutputCanBeCreated(*output, fileName);
        MediaPlayer player;
        const FilmFacts film = openFilm(player, fileName);
        // The length itself is allowed: with 250 frames, 250 passes and 251 is refused.
        if (frame > film.frames)
            throw BadArgument(QStringLiteral("frame %1 is outside 0..%2 of %3").arg(frame).arg(film.frames).arg(fileName));
        // Right and bottom lie one past the last pixel, so with the corner at 0,0 they are also
        // the width and height.
        const IntRect whole{0, 0, film.width, film.height};
        // The limit a series keeps for the same frames, before decoding.
        ensureImageCanBeCreated(whole.right, whole.bottom);
        // Must come before currentFrame and the capture, which both take the picture the player
        // stands on.
        player.seek(frame);
        if (player.currentFrame().isNull())
            throw BadFilm(QStringLiteral("frame %1 of %2 could not be decoded").arg(frame).arg(fileName));
        CurrentFramePicture pictures(player);
        saveImageFile(captureWholeFrame(pictures, whole, 1), *output, fileName);
        return ExitOk;
    });
}

}  // namespace strobilo::batch
