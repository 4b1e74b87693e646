/*
 * Saves a captured strip as an image file by one of two routes. A BMP name streams rows from the
 * capture through a row writer straight into the file, while other formats first build the whole
 * image in memory. The BMP route falls back to the whole image when the capture throws
 * RowsAlreadyWritten.
 */
#include "core/StripFile.h"

#include "core/BmpFile.h"
#include "core/HalftonePalette.h"
#include "core/ImageFile.h"
#include "core/OutputFile.h"

#include <QIODevice>

namespace strobilo {

namespace {

void captureWhole(StripCapture &capture, const TStripPlan &plan, const TLayoutSettings &settings,
                  const CaptureScene &scene, const QString &fileName, const QString &input)
{
    const std::optional<StripImage> image = capture.run(plan, settings, scene);
    saveImageFile(*image, fileName, input);
}

}  // namespace

void captureStripFile(StripCapture &capture, const TStripPlan &plan, const TLayoutSettings &settings,
                      const CaptureScene &scene, const QString &fileName, const QString &input)
{
    if (imageFileFormatFor(fileName) != ImageFileFormat::Bmp) {
        captureWhole(capture, plan, settings, scene, fileName, input);
        return;
    }
    try {
        saveFileSafely(fileName, input, [&](QIODevice &file) {
            // Pixel format 0 gives 8 bits per pixel with the halftone colour table; other values
            // give 24 bits, which need no table.
            const bool indexed = settings.PixelFormat == 0;
            BmpRowWriter writer(file, plan.CanvasWidth, plan.CanvasHeight, indexed ? 8 : 24,
                                indexed ? HalftonePalette::instance().colorTable() : QList<QRgb>{});
            capture.runInto(plan, settings, scene, [&](int y, const uchar *row) { writer.writeRow(y, row); });
            return writer.finish();
        });
    } catch (const RowsAlreadyWritten &) {
        // A layout whose labels reach back over rows already written is
        // made whole after all.
        captureWhole(capture, plan, settings, scene, fileName, input);
    }
}

}  // namespace strobilo
