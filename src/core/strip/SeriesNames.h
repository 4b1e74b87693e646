#pragma once

#include "core/image/ImageFile.h"

#include <QString>

namespace strobilo {

// The film's file name without folder and extension: the folder ends at
// the last "/", "\" or ":", the extension starts at the last "." after it;
// a name without "." is used whole.
QString seriesBase(const QString &filmFileName);

// base + "-" + number with at least three digits + ".bmp" (or ".png"), no
// folder.
QString seriesFileName(const QString &base, int number, ImageFileFormat format = ImageFileFormat::Bmp);

}  // namespace strobilo
