// Feeds arbitrary bytes to the player as a film file: opening must either
// fail with the device error or give a film whose every frame can be asked
// for, in any order, without a crash, a hang or a leak.

#include "core/film/FilmError.h"
#include "player/FilmSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

QString scratchFile()
{
    static const QString path = QDir::tempPath() + QString("/strobilo-fuzz-%1.film").arg(QCoreApplication::applicationPid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(scratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    try {
        strobilo::FilmSource film(scratchFile());
        const int length = film.lengthFrames();
        // The last bytes choose the frames, so the fuzzer can steer seeks.
        unsigned choice = size > 0 ? data[size - 1] : 0;
        for (int i = 0; i < 6; ++i) {
            choice = choice * 1103515245u + 12345u;
            const int frame = static_cast<int>(choice % static_cast<unsigned>(length + 1));
            film.frame(frame);
            film.frame(frame + 1);
        }
        film.frame(length);
    } catch (const strobilo::FilmError &) {
    }
    return 0;
}
