/*
 * Writes a captured strip to an image file by one of two routes. For BMP, finished rows pass from
 * the capture straight to a row writer inside the saveFileSafely callback. For any other format,
 * or when a BMP run throws RowsAlreadyWritten, the image is built whole and then saved.
 */
#include "core/strip/StripFile.h"

#include "core/image/BmpFile.h"
#include "core/image/HalftonePalette.h"
#include "core/image/ImageFile.h"
#include "core/image/OutputFile.h"

#include <QIODevice>

namespace strobilo {

namespace {

void captureWhole(StripCapture &capture, const StripPlan &plan, const LayoutSettings &settings,
                  const CaptureScene &scene, const QString &fileName, const QString &input, double dotsPerInch)
{
    std::optional<StripImage> image = capture.run(plan, settings, scene);
    image->setDotsPerInch(dotsPerInch);
    saveImageFile(*image, fileName, input);
}

}  // namespace

void captureStripFile(StripCapture &capture, const StripPlan &plan, const LayoutSettings &settings,
                      const CaptureScene &scene, const QString &fileName, const QString &input, double dotsPerInch)
{
    if (imageFileFormatFor(fileName) != ImageFileFormat::Bmp) {
        captureWhole(capture, plan, settings, scene, fileName, input, dotsPerInch);
        return;
    }
    // Only RowsAlreadyWritten leads to the second route, which runs the capture again from its
    // start; any other exception goes on to the caller.
    try {
        saveFileSafely(fileName, input, [&](QIODevice &file) {
            // Rows of 8 bits hold palette indexes, so the file needs the colour table; 24-bit rows
            // carry their colours themselves and the table stays empty.
            const bool indexed = settings.pixelFormat == 0;
            BmpRowWriter writer(file, plan.canvasWidth, plan.canvasHeight, indexed ? 8 : 24,
                                indexed ? HalftonePalette::instance().colorTable() : QList<QRgb>{},
                                dotsPerMetre(dotsPerInch));
            capture.runInto(plan, settings, scene, [&](int y, const uchar *row) { writer.writeRow(y, row); });
            return writer.finish();
        });
    } catch (const RowsAlreadyWritten &) {
        // A layout whose labels reach back over rows already written is
        // made whole after all.
        captureWhole(capture, plan, settings, scene, fileName, input, dotsPerInch);
    }
}

}  // namespace strobilo
