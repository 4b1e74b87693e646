/*
 * Joins seriesBase's answer, a German word for the kind and the format's suffix; an empty base
 * takes its hyphen with it, as in "streifen.png".
 */
#include "core/document/ResultFileName.h"

#include "core/strip/SeriesNames.h"

namespace strobilo {

QString resultFileName(const QString &filmFileName, ResultKind kind, ImageFileFormat format)
{
    const QString what = kind == ResultKind::Overlay ? QStringLiteral("ueberlagerung") : QStringLiteral("streifen");
    const QString base = seriesBase(filmFileName);
    return (base.isEmpty() ? what : base + QLatin1Char('-') + what) + QLatin1Char('.') + imageFileSuffix(format);
}

}  // namespace strobilo
