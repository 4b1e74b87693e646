#pragma once

#include "core/strip/StripCapture.h"

#include <QString>

namespace strobilo {

// Runs the capture straight into an image file, written as saveImageFile
// writes (never over input; atomically). A BMP file takes the rows as they
// are finished, so a long strip never lies whole in memory; a PNG file is
// written from the finished image. The file records dotsPerInch as its
// resolution.
void captureStripFile(StripCapture &capture, const StripPlan &plan, const LayoutSettings &settings,
                      const CaptureScene &scene, const QString &fileName, const QString &input = {},
                      double dotsPerInch = DefaultDotsPerInch);

}  // namespace strobilo
