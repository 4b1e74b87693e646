#include "core/film/SampleFilmFolder.h"

#include <QDir>

namespace strobilo {

namespace {

// One of the films written by strobilo-samples; its presence marks the folder.
const QString MarkerFilm = QStringLiteral("freier_fall.avi");

}  // namespace

QString sampleFilmFolder(const QString &programFolder)
{
    const QDir program(programFolder);
    if (program.exists(MarkerFilm))
        return programFolder;
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral(STROBILO_INSTALLED_SAMPLES)));
    if (QDir(installed).exists(MarkerFilm))
        return installed;
    return programFolder;
}

}  // namespace strobilo
