// The result window's way to paper: "Als PDF speichern …" and "Drucken …"
// lay the image out as strobilo-batch does, with the header from the film.
// The printing case goes through a private CUPS server whose default queue
// is a cups-pdf printer (see tests/ui/print/cups_test_server.sh).

#include "../print/PrintedPages.h"

#include "core/paper/PaperLayout.h"
#include "core/paper/PaperPages.h"
#include "core/image/StripImage.h"
#include "ui/result/ResultWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace strobilo;
using namespace strobilo::test;

namespace {

const PaperCaption Caption{QStringLiteral("freier fall ä.avi"), 3, 57, 2, 25.0, std::nullopt};

// A strip of 60 bands 20 pixels high, 4 apart, each band a colour of its own.
struct BandedStrip {
    StripImage image;
    PaperPicture picture;
};

BandedStrip bandedStrip()
{
    constexpr int Bands = 60, Band = 20, Gap = 4;
    QImage rgb(300, Bands * (Band + Gap) - Gap, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    PaperPicture picture{rgb.size(), Qt::Vertical, {}};
    for (int k = 0; k < Bands; ++k) {
        const int top = k * (Band + Gap);
        for (int y = top; y < top + Band; ++y)
            for (int x = 0; x < rgb.width(); ++x)
                rgb.setPixel(x, y, qRgb(40 + 3 * k, 200 - 2 * k, (x * 7) % 256));
        picture.slotSpans.emplace_back(top, top + Band);
    }
    return {StripImage::fromRgb(rgb, 1), picture};
}

// Runs action on the next modal dialog once it is open.
void whenModalOpens(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, [action = std::move(action)]() mutable {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

int pagesOf(const QString &pdf)
{
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

class ResultPaperTest : public QObject {
    Q_OBJECT

private slots:
    void pdfButtonWritesThePagesAtTheResolutionGiven();
    void printButtonPrintsThroughTheDialog();
};

void ResultPaperTest::pdfButtonWritesThePagesAtTheResolutionGiven()
{
    QTemporaryDir folder;
    const BandedStrip strip = bandedStrip();
    ResultWindow form;
    form.setLastSaveFolder(folder.path());
    form.setInputFilm(QStringLiteral("/filme/freier fall ä.avi"), ResultKind::Strip);
    form.setPaperSheet(strip.picture, Caption);
    form.showImage(strip.image);
    form.findChild<QSpinBox *>(QStringLiteral("DotsPerInch"))->setValue(100);

    const QString pdf = folder.filePath(QStringLiteral("streifen gedruckt.pdf"));
    QString proposed;
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(pdf);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("PdfButton")), Qt::LeftButton);
    QCOMPARE(proposed, QStringLiteral("freier fall ä-streifen.pdf"));
    QVERIFY(QFile::exists(pdf));

    // 1436 pixels at 100 dpi: 364.7 mm, two A4 pages of whole bands.
    const PaperLayout expected = layOutOnPaper(strip.picture, {QPageSize(QPageSize::A4), 100.0});
    QCOMPARE(int(expected.pages.size()), 2);
    QCOMPARE(pagesOf(pdf), 2);
    const PrintedPage read = CupsPdfOutput::read(pdf, QStringLiteral("result-window-pdf"));
    QCOMPARE(read.images.size(), 2);
    for (int page = 0; page < 2; ++page)
        QCOMPARE(read.images[page], strip.image.pixels().copy(expected.pages[std::size_t(page)].source).convertToFormat(QImage::Format_RGB32));
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("freier fall ä.avi – Szene 3 bis 57 – Zeitraffer 2 – Aufnahmerate 25 Bilder/s")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Maßstab: 100 Pixel pro Zoll")), qPrintable(text));
}

void ResultPaperTest::printButtonPrintsThroughTheDialog()
{
    CupsPdfOutput output;
    if (!output.configured())
        QSKIP("needs the cups-pdf test server (run through ctest)");
    const BandedStrip strip = bandedStrip();
    ResultWindow form;
    form.setPaperSheet(strip.picture, Caption);
    form.showImage(strip.image);
    form.findChild<QSpinBox *>(QStringLiteral("DotsPerInch"))->setValue(100);

    QPageSize paper;
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        QVERIFY(dialog);
        paper = dialog->printer()->pageLayout().pageSize();
        dialog->accept();
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("PrintButton")), Qt::LeftButton);
    QCOMPARE(paper.id(), QPageSize::A4);

    const QStringList printed = output.newPdfsAfterJobs();
    QCOMPARE(printed.size(), 1);
    const PrintedPage read = CupsPdfOutput::read(printed.first(), QStringLiteral("result-window-print"));
    const PaperLayout expected = layOutOnPaper(strip.picture, {paper, 100.0});
    QCOMPARE(read.pageCount, int(expected.pages.size()));
    // The printer's PDF holds each page's part of the strip at its size.
    QCOMPARE(read.images.size(), read.pageCount);
    // (Its text went through Ghostscript as glyph drawings, which poppler
    // cannot read back; the PDF saved by the window holds it as text.)
    for (int page = 0; page < read.pageCount; ++page)
        QCOMPARE(read.images[page].size(), expected.pages[std::size_t(page)].source.size());
}

QTEST_MAIN(ResultPaperTest)
#include "result_paper_test.moc"
