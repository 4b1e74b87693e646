#include "batch/FilmOpening.h"

#include "batch/CommandLine.h"

#include <QFileInfo>

namespace strobilo::batch {

namespace {

// Why a file the player refused cannot be a film, as far as the file
// system tells; the player's own reasons are worded for the windows.
QString refusalReason(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return QStringLiteral("no such file");
    if (file.isDir())
        return QStringLiteral("it is a folder");
    if (!file.isReadable())
        return QStringLiteral("permission denied");
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    return QStringLiteral("not a film with a readable video track");
}

}  // namespace

void openFilm(TMediaPlayer &player, const QString &fileName)
{
    player.FileName = fileName;
    try {
        player.Open();
    } catch (const EMCIDeviceError &) {
        throw BadFilm(QStringLiteral("cannot open %1: %2").arg(fileName, refusalReason(fileName)));
    }
}

double filmCaptureFps(const TMediaPlayer &player)
{
    return player.framesPerSecond();
}

}  // namespace strobilo::batch
