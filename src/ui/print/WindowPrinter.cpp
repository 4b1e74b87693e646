#include "ui/print/WindowPrinter.h"

#include <QEventLoop>
#include <QLibrary>
#include <QMainWindow>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

#include <memory>

namespace strobilo {

namespace {

// There is one default printer for the whole program, so one print at a time.
bool printInProgress = false;

class PrintInProgress {
public:
    PrintInProgress() { printInProgress = true; }
    ~PrintInProgress() { printInProgress = false; }
    PrintInProgress(const PrintInProgress &) = delete;
    PrintInProgress &operator=(const PrintInProgress &) = delete;
};

// Qt hands the finished page to CUPS without telling whether the server took
// it. The CUPS library keeps the status of its last request per thread, so
// the thread that ended the page can still ask.
bool cupsRefusedLastRequest()
{
    using LastError = int (*)();
    static const auto lastError =
        reinterpret_cast<LastError>(QLibrary::resolve(QStringLiteral("cups"), 2, "cupsLastError"));
    constexpr int firstIppErrorStatus = 0x0400;
    return lastError && lastError() >= firstIppErrorStatus;
}

bool printPage(QPrinter &printer, const QImage &image, QSize printedSize)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Lossy compression would blur the one-pixel lines of a window, the
    // dotted selection frame above all.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(QPoint(0, 0), printedSize), image);
    return painter.end() && !cupsRefusedLastRequest();
}

}  // namespace

void WindowPrinter::print(QWidget *window)
{
    if (printInProgress)
        throw PrinterError(PrintingInProgressText);
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        throw PrinterError(NoDefaultPrinterText);
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    if (!printer.isValid())
        throw PrinterError(InvalidPrinterText);
    printer.setDocName(QString());
    // Qt keeps a margin of its own inside the page; the window goes to the
    // corner of what the printer can print, as near the page's as it allows.
    printer.setPageMargins(QMarginsF(), QPageLayout::Point);

    const QImage image = clientAreaImage(window);
    const QSize size = printedSize(image.size(), window, printer.logicalDpiX(), printer.logicalDpiY());

    // Handing the page to the printing system can take a while; the window
    // goes on answering meanwhile.
    PrintInProgress guard;
    bool printed = false;
    std::unique_ptr<QThread> job(QThread::create([&] { printed = printPage(printer, image, size); }));
    QEventLoop untilDone;
    QObject::connect(job.get(), &QThread::finished, &untilDone, &QEventLoop::quit, Qt::QueuedConnection);
    job->start();
    untilDone.exec();
    job->wait();
    if (!printed)
        throw PrinterError(InvalidPrinterText);
}

QRect WindowPrinter::clientArea(const QWidget *window)
{
    int top = 0;
    if (const auto *mainWindow = qobject_cast<const QMainWindow *>(window)) {
        const QWidget *menuBar = mainWindow->menuWidget();
        if (menuBar && !menuBar->isHidden())
            top = menuBar->geometry().bottom() + 1;
    }
    return QRect(0, top, window->width(), window->height() - top);
}

QImage WindowPrinter::clientAreaImage(QWidget *window)
{
    const QRect area = clientArea(window);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(window->palette().color(window->backgroundRole()));
    QPainter painter(&image);
    window->render(&painter, QPoint(0, 0), QRegion(area), QWidget::DrawChildren);
    return image;
}

QSize WindowPrinter::printedSize(QSize imageSize, const QWidget *window, int deviceDpiX, int deviceDpiY)
{
    return QSize(qRound(imageSize.width() * double(deviceDpiX) / window->logicalDpiX()),
                 qRound(imageSize.height() * double(deviceDpiY) / window->logicalDpiY()));
}

}  // namespace strobilo
