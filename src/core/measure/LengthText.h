#pragma once

#include <QString>

#include <optional>

namespace strobilo {

// A length in metres as typed: a number above 0 with a decimal comma or
// point (whatever the locale), "m" after it allowed; nothing for any other
// text.
std::optional<double> parseMetres(const QString &text);

// A length as the picture labels it: "2,00 m".
QString metresText(double metres);

}  // namespace strobilo
