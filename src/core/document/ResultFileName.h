#pragma once

#include "core/image/ImageFile.h"

#include <QString>

namespace strobilo {

// What a finished picture shows: a strip of excerpts or the stroboscopic
// overlay of the moving objects on the still background.
enum class ResultKind { Strip, Overlay };

// The file name, without folder, a picture made from filmFileName is
// proposed under: the film's name without extension, then "-streifen" or
// "-ueberlagerung", then format's extension ("freier_fall.avi" gives
// "freier_fall-streifen.png"). Without a film only the kind is named.
QString resultFileName(const QString &filmFileName, ResultKind kind, ImageFileFormat format);

}  // namespace strobilo
