#pragma once

#include <QFont>

namespace strobilo {

// The font of the windows' texts: the shipped proportional face at 11
// pixels, so every machine shows the same texts in the same room.
QFont windowFont();

}  // namespace strobilo
