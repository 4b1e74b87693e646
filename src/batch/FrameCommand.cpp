#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"
#include "core/BmpFile.h"
#include "core/StripImage.h"

#include <cstdio>

namespace strobilo::batch {

namespace {

void printFrameUsage()
{
    std::fputs("usage: strobilo-batch frame FILM N -o OUT.bmp\n", stderr);
}

}  // namespace

int runFrame(const QStringList &arguments)
{
    if (arguments.size() != 4 || arguments[2] != "-o") {
        printFrameUsage();
        return ExitBadInput;
    }
    const QString &fileName = arguments[0];
    const QString &output = arguments[3];
    bool isNumber = false;
    const int frame = arguments[1].toInt(&isNumber);
    if (!isNumber) {
        std::fprintf(stderr, "strobilo-batch: frame number '%s' is not a whole number\n", qPrintable(arguments[1]));
        return ExitBadInput;
    }
    MediaPlayer player;
    const std::optional<FilmFacts> film = openFilm(player, fileName);
    if (!film)
        return ExitBadInput;
    if (frame < 0 || frame > film->frames) {
        std::fprintf(stderr, "strobilo-batch: frame %d is outside 0..%d of %s\n", frame, film->frames,
                     qPrintable(fileName));
        return ExitBadInput;
    }
    player.seek(frame);
    const QImage picture = player.currentFrame();
    if (picture.isNull()) {
        std::fprintf(stderr, "strobilo-batch: frame %d of %s could not be decoded\n", frame, qPrintable(fileName));
        return ExitBadInput;
    }
    try {
        saveBmpFile(StripImage::fromRgb(picture, 1), output);
    } catch (const EFCreateError &error) {
        std::fprintf(stderr, "strobilo-batch: %s\n", error.what());
        return ExitWriteFailed;
    }
    return ExitOk;
}

}  // namespace strobilo::batch
