#pragma once

#include <QString>

namespace strobilo {

// The folder holding the sample films, seen from the program's folder: the
// program's folder itself in a build, the installed share folder
// (../share/strobilo) in an installation, else the program's folder.
QString sampleFilmFolder(const QString &programFolder);

}  // namespace strobilo
