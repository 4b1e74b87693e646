#pragma once

#include <QStringList>

namespace strobilo {

// The endings (lower case, without the dot) of every kind of film the
// player opens: what the open dialog lists and the desktop entry announces.
const QStringList &filmFileEndings();

}  // namespace strobilo
