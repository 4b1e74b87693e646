#include "ui/print/PaperPrinter.h"

#include "ui/print/WindowPrinter.h"

#include <QPrintDialog>
#include <QPrinter>

namespace strobilo {

bool PaperPrinter::print(QWidget *parent, const StripImage &image, const PaperPicture &picture,
                         const PaperCaption &caption, std::optional<double> dotsPerInch)
{
    QPrinter printer(QPrinter::HighResolution);
    PaperRequest request{lastPaper_.value_or(QPageSize(QPageSize::A4)), dotsPerInch};
    printer.setPageLayout(layOutOnPaper(picture, request).page);
    printer.setDocName(paperHeaderLine(caption));
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The paper chosen in the dialog decides the layout; the orientation
    // stays the one that fits the picture best.
    request.pageSize = printer.pageLayout().pageSize();
    lastPaper_ = request.pageSize;
    const PaperLayout layout = layOutOnPaper(picture, request);
    if (!paintPaper(printer, layout, image.pixels(), caption))
        throw PrinterError(InvalidPrinterText);
    return true;
}

}  // namespace strobilo
