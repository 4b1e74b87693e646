#pragma once

#include "core/paper/PaperLayout.h"
#include "core/paper/PaperPages.h"

#include <optional>

class QPrinter;
class QWidget;

namespace strobilo {

// Prints a finished picture through Qt's print dialog, laid out as its PDF
// is: at the resolution asked for, or as large as the chosen paper allows.
class PaperPrinter {
public:
    // Opens the print dialog over parent with the printer set to the paper
    // and orientation the layout chooses for A4 (or the paper last chosen);
    // on OK lays the picture out for the paper chosen there and prints it.
    // Answers false when the dialog was cancelled. Raises
    // PictureTooLargeForPaper when the picture does not fit that paper at
    // dotsPerInch, and PrinterError(InvalidPrinterText) when the printer refused
    // the job.
    bool print(QWidget *parent, const StripImage &image, const PaperPicture &picture, const PaperCaption &caption,
               std::optional<double> dotsPerInch);

private:
    std::optional<QPageSize> lastPaper_;
};

}  // namespace strobilo
