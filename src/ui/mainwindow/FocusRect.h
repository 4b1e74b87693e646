#pragma once

#include "core/strip/StripPlan.h"

#include <QImage>

namespace strobilo {

// Draws the frame of an ordered rectangle (right and bottom excluded) into
// the image as a line of dots on every other pixel, each dot inverting the
// picture's colour. Drawing the same rectangle twice restores the picture
// exactly; a rectangle without area draws nothing; parts outside the image
// are cut off.
void drawXorFocusRect(QImage &image, const IntRect &rect);

}  // namespace strobilo
