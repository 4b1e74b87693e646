#pragma once

#include "core/paper/PaperLayout.h"
#include "core/image/StripImage.h"

#include <QString>

#include <cstdint>
#include <optional>

class QImage;
class QPagedPaintDevice;

namespace strobilo {

// What the header of each page says about the picture.
struct PaperCaption {
    QString filmName;  // without its folder
    std::int32_t sceneStart = 0;
    std::int32_t sceneEnd = 0;
    std::int32_t timeLapse = 1;
    double recordingRate = 0.0;  // frames per second
    // The true length one picture pixel shows, once the film has a scale.
    std::optional<double> realMillimetresPerPixel;
};

// "pendel.mpg – Szene 0 bis 120 – Zeitraffer 5 – Aufnahmerate 25 Bilder/s"
QString paperHeaderLine(const PaperCaption &caption);
// "Maßstab: 150 Pixel pro Zoll (1 Pixel = 0,169 mm)", and with a film scale
// "… – 1 cm auf dem Papier = 12,5 cm".
QString paperScaleLine(const PaperLayout &layout, const PaperCaption &caption);

// Paints the pages of layout on device (a printer or a PDF writer): on each
// the header, its page number and its part of picture at the layout's scale.
// False when the device refused a page.
bool paintPaper(QPagedPaintDevice &device, const PaperLayout &layout, const QImage &picture,
                const PaperCaption &caption);

// Writes the pages as a PDF file, as saveFileSafely writes (never over input;
// atomically); raises FileWriteError on failure.
void savePaperPdf(const StripImage &image, const PaperLayout &layout, const PaperCaption &caption,
                  const QString &fileName, const QString &input = {});

// Whether fileName asks for a PDF: it ends in ".pdf" in any case.
bool isPdfFileName(const QString &fileName);

}  // namespace strobilo
