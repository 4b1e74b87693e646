#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"

#include <QImageWriter>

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
        return ExitUsage;
    }
    const QString &fileName = arguments[0];
    const QString &output = arguments[3];
    bool isNumber = false;
    const int frame = arguments[1].toInt(&isNumber);
    if (!isNumber) {
        std::fprintf(stderr, "strobilo-batch: frame number '%s' is not a whole number\n", qPrintable(arguments[1]));
        return ExitFailed;
    }
    TMediaPlayer player;
    if (!openFilm(player, fileName))
        return ExitFailed;
    if (frame < 0 || frame > player.Length()) {
        std::fprintf(stderr, "strobilo-batch: frame %d is outside 0..%d of %s\n", frame, player.Length(),
                     qPrintable(fileName));
        return ExitFailed;
    }
    player.Seek(frame);
    const QImage picture = player.currentFrame().convertToFormat(QImage::Format_RGB888);
    QImageWriter writer(output, "bmp");
    if (picture.isNull() || !writer.write(picture)) {
        std::fprintf(stderr, "strobilo-batch: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(writer.errorString()));
        return ExitFailed;
    }
    return ExitOk;
}

}  // namespace strobilo::batch
