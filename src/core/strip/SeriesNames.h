#pragma once

#include "core/image/ImageFile.h"

#include <QList>
#include <QString>

namespace strobilo {

// The film's file name without folder and extension: the folder ends at
// the last "/", "\" or ":", the extension starts at the last "." after it;
// a name without "." is used whole.
QString seriesBase(const QString &filmFileName);

// base + "-" + number with at least three digits + ".bmp" (or ".png"), no
// folder.
QString seriesFileName(const QString &base, int number, ImageFileFormat format = ImageFileFormat::Bmp);

// The numbers, in ascending order, of the entries in folder (empty: the
// current folder) that bear a name seriesFileName gives for base and
// format: files of an earlier series, or anything else a series would write
// over or mix with.
QList<int> existingSeriesNumbers(const QString &folder, const QString &base, ImageFileFormat format);

}  // namespace strobilo
