/*
 * Opens films for the commands, rewording the player's FilmError as a BadFilm that names the file,
 * and answers the rate a film was recorded at.
 */
#include "batch/FilmOpening.h"

#include "batch/CommandLine.h"
#include "core/film/FilmError.h"

namespace strobilo::batch {

FilmFacts openFilm(MediaPlayer &player, const QString &fileName)
{
    try {
        return player.open(fileName);
    } catch (const FilmError &error) {
        throw BadFilm(QStringLiteral("cannot open %1: %2").arg(fileName, QString::fromUtf8(error.what())));
    }
}

double filmCaptureFps(const FilmFacts &film)
{
    return film.recordingRate();
}

}  // namespace strobilo::batch
