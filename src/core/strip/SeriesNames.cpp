/*
 * Derives the name of a picture series from the film's name and searches a folder for entries that
 * bear one of its numbered names. The search reads a candidate's number and builds the name again
 * from it, so seriesFileName alone decides what counts as a match.
 */
#include "core/strip/SeriesNames.h"

#include <QDir>

#include <algorithm>

namespace strobilo {

QString seriesBase(const QString &filmFileName)
{
    const qsizetype folderEnd = std::max({filmFileName.lastIndexOf(u'/'), filmFileName.lastIndexOf(u'\\'),
                                          filmFileName.lastIndexOf(u':')});
    // Without a separator folderEnd is -1, so the whole name is taken.
    const QString name = filmFileName.mid(folderEnd + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString seriesFileName(const QString &base, int number, ImageFileFormat format)
{
    return base + QLatin1Char('-') + QString::asprintf("%3.3d", number) + QLatin1Char('.') + imageFileSuffix(format);
}

QList<int> existingSeriesNumbers(const QString &folder, const QString &base, ImageFileFormat format)
{
    const QString prefix = base + QLatin1Char('-');
    const QString suffix = QLatin1Char('.') + imageFileSuffix(format);
    QList<int> numbers;
    // Matched by hand: the base may hold characters a name filter reads as
    // wildcards.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &name : QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(everything)) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        bool isNumber = false;
        const int number = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&isNumber);
        // Building the name again turns away numbers that parse but are padded otherwise:
        // "film-7.bmp" fails against "film-007.bmp", while "film-1000.bmp" passes.
        if (isNumber && number > 0 && name == seriesFileName(base, number, format))
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace strobilo
