/*
 * Makes sure the resources are loaded before the font family is looked up.
 */
#include "ui/common/WindowFont.h"

#include "resources/Resources.h"

namespace strobilo {

QFont windowFont()
{
    ensureResourcesLoaded();
    QFont font(dialogFontFamily());
    font.setPixelSize(11);
    return font;
}

}  // namespace strobilo
