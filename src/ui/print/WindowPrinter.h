#pragma once

#include <QImage>
#include <QRect>

#include <stdexcept>

class QWidget;

namespace strobilo {

// Raised when a window cannot be printed; the text is meant for the
// application's error box, which appends the full stop.
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char *NoDefaultPrinterText = "Zur Zeit ist kein Standarddrucker gewählt";
inline constexpr const char *InvalidPrinterText = "Ausgewählter Drucker ist ungültig";
inline constexpr const char *PrintingInProgressText = "Druckvorgang läuft";

// Prints a window's client area as one page on the system's default printer:
// the window and its visible children as they paint themselves, at the size
// the window has on the screen, at the top-left corner of the printable area.
class WindowPrinter {
public:
    // Returns once the printing system has taken the job. Window events are
    // processed meanwhile, so the window stays responsive; a print started
    // from one of them raises PrinterError(PrintingInProgressText). Raises
    // PrinterError(NoDefaultPrinterText) when no default printer is set and
    // PrinterError(InvalidPrinterText) when it cannot take the job.
    void print(QWidget *window);

    // The client area in the window's coordinates: for a main window the
    // part below its menu bar, otherwise the whole window.
    static QRect clientArea(const QWidget *window);

    // The client area as the window and its visible children paint it, on
    // the window's background colour.
    static QImage clientAreaImage(QWidget *window);

    // The image's size on a device of the given resolution, so that it
    // appears as large as the window on the screen.
    static QSize printedSize(QSize imageSize, const QWidget *window, int deviceDpiX, int deviceDpiY);
};

}  // namespace strobilo
