#pragma once

#include <QString>

namespace strobilo {

// Makes the compiled-in resources reachable under ":/" and registers the
// shipped fonts. Safe to call any number of times.
void ensureResourcesLoaded();

// Family names of the shipped fonts, registered by ensureResourcesLoaded().
QString labelFontFamily();   // fixed pitch, for time labels
QString dialogFontFamily();  // proportional, for the windows' texts

}  // namespace strobilo
