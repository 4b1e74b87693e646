/*
 * Catches what a handler throws and carries it as an exception pointer to one place, which
 * rethrows it to pick the error box's text by type.
 */
#include "ui/common/HandlerGuard.h"

#include "ui/common/ErrorTexts.h"
#include "ui/common/FilmErrorText.h"
#include "ui/common/MessageBoxes.h"

#include <QString>

#include <stdexcept>

namespace strobilo {

void showEscapedError(std::exception_ptr error)
{
    try {
        // The pointer must not be null; rethrow_exception requires a held exception.
        std::rethrow_exception(error);
    } catch (const FilmError &e) {
        showErrorBox(germanReason(e));
    } catch (const std::exception &e) {
        showErrorBox(errorText(e));
    } catch (...) {
        showErrorBox(QStringLiteral("Unbekannter Fehler"));
    }
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        showEscapedError(std::current_exception());
    }
}

}  // namespace strobilo
