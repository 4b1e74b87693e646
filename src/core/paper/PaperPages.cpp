/*
 * Words the page header in German and paints a finished layout page by page, on a printer or into
 * a PDF. savePaperPdf creates the PDF writer inside saveFileSafely's callback and hands it to
 * paintPaper, which turns the layout's millimetres into device units and draws the header and one
 * part of the picture on each page. The layout must have been made for the same picture, since its
 * source rectangles are used as they are.
 */
#include "core/paper/PaperPages.h"

#include "core/image/OutputFile.h"
#include "resources/Resources.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

namespace strobilo {

namespace {

// The page speaks the program's language, whoever made it.
const QLocale PageLocale(QLocale::German, QLocale::Germany);

// Counts significant digits, not decimals: 0.16933 with 3 gives "0,169", and 25 with 6 stays "25".
QString number(double value, int significant)
{
    return PageLocale.toString(value, 'g', significant);
}

QFont headerFont()
{
    ensureResourcesLoaded();
    QFont font(dialogFontFamily());
    font.setPointSizeF(9.0);
    // Without ligatures the text reads back letter for letter ("ff", not "ﬀ").
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

}  // namespace

QString paperHeaderLine(const PaperCaption &caption)
{
    // The film name is joined on instead of going through arg, so a percent sign and digit in a
    // file name are not taken for a placeholder.
    QString line = caption.filmName + QStringLiteral(" – Szene %1 bis %2 – Zeitraffer %3")
                                          .arg(caption.sceneStart)
                                          .arg(caption.sceneEnd)
                                          .arg(caption.timeLapse);
    if (caption.recordingRate > 0)
        line += QStringLiteral(" – Aufnahmerate %1 Bilder/s").arg(number(caption.recordingRate, 6));
    return line;
}

QString paperScaleLine(const PaperLayout &layout, const PaperCaption &caption)
{
    QString line = QStringLiteral("Maßstab: %1 Pixel pro Zoll (1 Pixel = %2 mm)")
                       .arg(number(layout.dotsPerInch(), 4), number(layout.millimetresPerPixel, 3));
    // Real over paper millimetres per pixel is also centimetres per centimetre: 2 mm shown by a
    // pixel 0.16 mm wide give 12,5.
    if (caption.realMillimetresPerPixel)
        line += QStringLiteral(" – 1 cm auf dem Papier = %1 cm")
                    .arg(number(*caption.realMillimetresPerPixel / layout.millimetresPerPixel, 3));
    return line;
}

bool paintPaper(QPagedPaintDevice &device, const PaperLayout &layout, const QImage &picture,
                const PaperCaption &caption)
{
    // Everything is placed from the paper's corner; the margins are the
    // layout's own.
    QPageLayout page = layout.page;
    page.setMode(QPageLayout::FullPageMode);
    // Has to come before the painter begins, as that opens the first page with the layout then
    // set.
    if (!device.setPageLayout(page))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Taken separately across and down, because a device may differ in the two directions.
    const double unitsPerMmX = device.logicalDpiX() / 25.4;
    const double unitsPerMmY = device.logicalDpiY() / 25.4;
    const auto onDevice = [&](const QRectF &mm) {
        return QRectF(mm.x() * unitsPerMmX, mm.y() * unitsPerMmY, mm.width() * unitsPerMmX,
                      mm.height() * unitsPerMmY);
    };
    // The picture goes in pixel for pixel; labels and grid lines would blur
    // in the JPEG Qt writes otherwise.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setFont(headerFont());
    const QString header = paperHeaderLine(caption);
    const QString scale = paperScaleLine(layout, caption);
    const int pageCount = int(layout.pages.size());
    for (int index = 0; index < pageCount; ++index) {
        // The painter's begin has already opened page one, so only the later ones are asked for.
        if (index > 0 && !device.newPage())
            return false;
        const QRectF band = onDevice(layout.header);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignTop, header);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, scale);
        painter.drawText(band, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Seite %1 von %2").arg(index + 1).arg(pageCount));
        const PaperPage &part = layout.pages[std::size_t(index)];
        painter.drawImage(onDevice(part.target), picture, part.source);
    }
    return painter.end();
}

void savePaperPdf(const StripImage &image, const PaperLayout &layout, const PaperCaption &caption,
                  const QString &fileName, const QString &input)
{
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    // The writer lives inside the callback, so the PDF is complete before the callback returns
    // paintPaper's result.
    saveFileSafely(fileName, input, [&](QIODevice &file) {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Strobilo"));
        writer.setTitle(paperHeaderLine(caption));
        return paintPaper(writer, layout, image.pixels(), caption);
    });
}

bool isPdfFileName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

}  // namespace strobilo
