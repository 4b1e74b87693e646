#pragma once

// Reads back what the private cups-pdf queue of the print tests produced.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>

#include "ui/print/WindowPrinter.h"

namespace strobilo::test {

// Pixels per inch at which a printed page is rendered back: the window's own
// resolution, so the window image appears at its on-screen size.
inline constexpr int RenderDpi = 96;

struct PrintedPage {
    QString pdfPath;
    int pageCount = 0;
    QImage page;  // first page rendered at RenderDpi
    QList<QImage> images;  // the pictures embedded in the PDF, pixel for pixel
};

inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF folder of the queue and the files it held when the test began.
class CupsPdfOutput {
public:
    CupsPdfOutput()
        : folder_(qEnvironmentVariable("STROBILO_CUPS_PDF_DIR"))
    {
        const QStringList existing = pdfs();
        before_ = QSet<QString>(existing.begin(), existing.end());
    }

    bool configured() const { return !folder_.isEmpty() && QDir(folder_).exists(); }

    // Waits until the server has finished every job, then lists the PDFs
    // that appeared since construction.
    QStringList newPdfsAfterJobs() const
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && !runTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).isEmpty())
            QTest::qWait(100);
        QStringList fresh;
        for (const QString &pdf : pdfs())
            if (!before_.contains(pdf))
                fresh << pdf;
        return fresh;
    }

    // Page count and first page of a PDF; the PDF and the picture are kept
    // in the build folder under the given name for a person to look at.
    static PrintedPage read(const QString &pdfPath, const QString &keepAs)
    {
        PrintedPage result;
        result.pdfPath = pdfPath;
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdfPath});
        const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                               .match(info);
        result.pageCount = pages.hasMatch() ? pages.captured(1).toInt() : 0;

        const QString kept = QStringLiteral(STROBILO_BINARY_DIR "/print-output/") + keepAs;
        QDir().mkpath(QStringLiteral(STROBILO_BINARY_DIR "/print-output"));
        QFile::remove(kept + QStringLiteral(".pdf"));
        QFile::copy(pdfPath, kept + QStringLiteral(".pdf"));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(RenderDpi), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath, kept});
        result.page = QImage(kept + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);

        const QString imagePrefix = kept + QStringLiteral("-image");
        runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdfPath, imagePrefix});
        const QFileInfo prefix(imagePrefix);
        for (const QString &name : prefix.dir().entryList({prefix.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name)) {
            result.images << QImage(prefix.dir().filePath(name)).convertToFormat(QImage::Format_RGB32);
            QFile::remove(prefix.dir().filePath(name));
        }
        return result;
    }

private:
    QStringList pdfs() const
    {
        QStringList paths;
        for (const QString &name : QDir(folder_).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            paths << folder_ + QLatin1Char('/') + name;
        return paths;
    }

    QString folder_;
    QSet<QString> before_;
};

inline const QString Printed = QStringLiteral("printed");

// Prints the window; answers Printed or the text of the error raised.
inline QString printOutcome(QWidget *window)
{
    try {
        WindowPrinter().print(window);
        return Printed;
    } catch (const PrinterError &e) {
        return QString::fromUtf8(e.what());
    }
}

// Where the default printer's printable area begins on a page rendered at
// RenderDpi.
inline QPoint printableOrigin()
{
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // Margins cannot go below what the printer cannot print.
    printer.setPageMargins(QMarginsF(), QPageLayout::Point);
    const QMarginsF unprintable = printer.pageLayout().margins(QPageLayout::Point);
    return (QPointF(unprintable.left(), unprintable.top()) * RenderDpi / 72.0).toPoint();
}

// Rendering a page may round a position or size by a pixel either way.
inline bool near(QPoint a, QPoint b)
{
    return (a - b).manhattanLength() <= 2;
}

// The smallest rectangle holding every pixel that is not (nearly) white.
inline QRect inkBounds(const QImage &page)
{
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qRed(line[x]) < 245 || qGreen(line[x]) < 245 || qBlue(line[x]) < 245)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// Mean difference per channel between two images of the same size.
inline double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace strobilo::test
