#include "core/strip/SeriesNames.h"

#include <algorithm>

namespace strobilo {

QString seriesBase(const QString &filmFileName)
{
    const qsizetype folderEnd = std::max({filmFileName.lastIndexOf(u'/'), filmFileName.lastIndexOf(u'\\'),
                                          filmFileName.lastIndexOf(u':')});
    const QString name = filmFileName.mid(folderEnd + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString seriesFileName(const QString &base, int number, ImageFileFormat format)
{
    return base + QLatin1Char('-') + QString::asprintf("%3.3d", number) + QLatin1Char('.') + imageFileSuffix(format);
}

}  // namespace strobilo
