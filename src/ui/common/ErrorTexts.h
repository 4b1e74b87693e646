#pragma once

#include <QString>

#include <exception>

namespace strobilo {

// The windows' wording of an error: the core's errors as German sentences
// built from their details, any other error by its own text.
QString errorText(const std::exception &error);

}  // namespace strobilo
