// Writes the demonstration films into a folder (the program's own, so that
// the open dialog shows them to a newcomer).

#include "SampleFilms.h"

#include "resources/Resources.h"

#include <QDir>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <exception>

extern "C" {
#include <libavutil/log.h>
}

using namespace strobilo::samples;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // Runs as a build step, where no display need exist.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    strobilo::ensureResourcesLoaded();
    av_log_set_level(AV_LOG_ERROR);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        if (!folder.mkpath("."))
            throw std::runtime_error("cannot create " + folder.path().toStdString());
        for (const SampleFilm &film : sampleFilms()) {
            strobilo::fixtures::FilmWriter writer(folder.filePath(film.fileName), film.settings);
            const AVRational rate = film.settings.frameRate;
            const int frames = int(std::lround(film.seconds * av_q2d(rate)));
            QImage picture(film.settings.size, QImage::Format_RGB32);
            for (int n = 0; n < frames; ++n) {
                film.paintScene(picture, n / av_q2d(rate));
                writer.writePicture(picture, n);
            }
            writer.finish();
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "strobilo-samples: %s\n", error.what());
        return 1;
    }
    return 0;
}
