// "Druc&k" on the main window, printed through the private CUPS server of the
// print tests (see tests/ui/print/cups_test_server.sh).

#include "../print/PrintedPages.h"
#include "ProgramWindows.h"
#include "resources/Resources.h"
#include "ui/mainwindow/FocusRect.h"
#include "ui/print/WindowPrinter.h"

#include <QPrinterInfo>
#include <QtTest>

#include <memory>

using namespace strobilo;
using namespace strobilo::test;

namespace {

// The main window shown, with a test film loaded and stopped.
bool showWithStoppedFilm(ProgramWindows &windows)
{
    return windows.showAndWait() && windows.loadAndStop(QStringLiteral("raw.avi"));
}

// The window image printed on the single page of the one PDF that the
// queue wrote since `output` was made, pixel for pixel as the PDF holds it,
// once its place and size on the page are checked; null otherwise.
QImage printedClientArea(const CupsPdfOutput &output, const QString &keepAs)
{
    const QStringList pdfs = output.newPdfsAfterJobs();
    if (pdfs.size() != 1) {
        qWarning("%lld PDFs written", qlonglong(pdfs.size()));
        return {};
    }
    const PrintedPage printed = CupsPdfOutput::read(pdfs.first(), keepAs);
    if (printed.pageCount != 1 || printed.images.size() != 1) {
        qWarning("%d pages, %lld pictures printed", printed.pageCount, qlonglong(printed.images.size()));
        return {};
    }
    const QPoint origin = printableOrigin();
    const QRect ink = inkBounds(printed.page);
    if (!near(ink.topLeft(), origin) || !near(QPoint(ink.width(), ink.height()), QPoint(640, 526))) {
        qWarning("window printed at %d,%d size %d x %d; printable area starts at %d,%d", ink.x(), ink.y(), ink.width(),
                 ink.height(), origin.x(), origin.y());
        return {};
    }
    return printed.images.first();
}

}  // namespace

class DruckenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ensureResourcesLoaded();
        QVERIFY2(CupsPdfOutput().configured(), "run through ctest: the CUPS fixture provides the printer");
    }

    void printsTheFrozenPictureWithTheDrawnSelection()
    {
        CupsPdfOutput output;
        ProgramWindows windows;
        QVERIFY(showWithStoppedFilm(windows));
        MouseDriver mouse(windows.window);
        const QPoint origin = windows.picture().pos();
        mouse.click(Qt::LeftButton, windows.panel().geometry().center());
        mouse.press(Qt::LeftButton, origin + QPoint(20, 15));
        mouse.move(origin + QPoint(130, 95));
        mouse.release(Qt::LeftButton, origin + QPoint(130, 95));
        const QImage frozen = windows.picture().picture().copy();
        const IntRect drawn = windows.document.excerpt();
        QCOMPARE(drawn, (IntRect{20, 15, 130, 95}));

        windows.action("Drucken1").trigger();

        // The copy read the frozen picture from the window again: same
        // picture, same rectangle on it, and the excerpt untouched.
        QCOMPARE(windows.picture().picture(), frozen);
        QCOMPARE(windows.document.excerpt(), drawn);
        QVERIFY(windows.panel().isHidden());
        QVERIFY(windows.picture().isVisible());

        const QImage onPaper = printedClientArea(output, QStringLiteral("main_window_frozen"));
        QVERIFY(!onPaper.isNull());
        // The film area as the window shows it; the status bar below may
        // have moved on with the position timer meanwhile.
        const QRect filmArea(0, 0, 640, 480);
        QCOMPARE(onPaper.copy(filmArea), WindowPrinter::clientAreaImage(&windows.window).copy(filmArea));
        const QImage pictureOnPaper = onPaper.copy(windows.picture().geometry());
        QCOMPARE(pictureOnPaper, frozen);
        // The selection frame is on the printed picture: its top edge is the
        // framed picture's, not the picture's without the frame.
        QImage unframed = frozen.copy();
        drawXorFocusRect(unframed, drawn);
        const QRect topEdge(drawn.left, drawn.top, drawn.right - drawn.left, 1);
        QCOMPARE(pictureOnPaper.copy(topEdge), frozen.copy(topEdge));
        QVERIFY(pictureOnPaper.copy(topEdge) != unframed.copy(topEdge));

        // Still ready for a selection frame: the next drag draws one.
        mouse.press(Qt::LeftButton, origin + QPoint(40, 30));
        mouse.move(origin + QPoint(100, 80));
        QVERIFY(windows.picture().picture() != frozen);
        mouse.release(Qt::LeftButton, origin + QPoint(100, 80));
    }

    void aPrintAloneFreezesWithoutASelectionFrame()
    {
        CupsPdfOutput output;
        ProgramWindows windows;
        QVERIFY(showWithStoppedFilm(windows));

        windows.action("Drucken1").trigger();

        QVERIFY(windows.picture().isVisible());
        QCOMPARE(output.newPdfsAfterJobs().size(), 1);
        // A drag on the frozen picture sets the excerpt but draws no frame:
        // only a press on the video panel starts a selection.
        const QImage frozen = windows.picture().picture().copy();
        MouseDriver mouse(windows.window);
        const QPoint origin = windows.picture().pos();
        mouse.press(Qt::LeftButton, origin + QPoint(10, 10));
        mouse.move(origin + QPoint(100, 100));
        mouse.release(Qt::LeftButton, origin + QPoint(100, 100));
        QCOMPARE(windows.document.excerpt(), (IntRect{10, 10, 100, 100}));
        QCOMPARE(windows.statusTexts().mid(0, 4), (QStringList{"x1:  10", "y1:  10", "x2: 100", "y2: 100"}));
        QCOMPARE(windows.picture().picture(), frozen);
    }

    void printsTheShrunkPlaceholderBeforeAnyFilm()
    {
        CupsPdfOutput output;
        ProgramWindows windows;
        QVERIFY(windows.showAndWait());

        windows.action("Drucken1").trigger();

        QCOMPARE(windows.picture().geometry(), QRect(0, 30, 105, 41));
        QVERIFY(windows.panel().isHidden());
        const QImage onPaper = printedClientArea(output, QStringLiteral("main_window_placeholder"));
        QVERIFY(!onPaper.isNull());
        const QColor placeholder(255, 204, 204);
        // Inside the frozen picture, clear of the shrunk border and caption;
        // and where the hidden panel lies.
        QCOMPARE(onPaper.pixelColor(15, 40), placeholder);
        QCOMPARE(onPaper.pixelColor(320, 240), windows.window.palette().color(QPalette::Window));
    }

    void printErrorsAreShownAndTheFreezeStays_data()
    {
        QTest::addColumn<QByteArray>("defaultPrinter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("printer refusing jobs") << QByteArray("strobilo-closed") << QStringLiteral("Ausgewählter Drucker ist ungültig.");
        QTest::newRow("default printer gone") << QByteArray("strobilo-removed") << QStringLiteral("Zur Zeit ist kein Standarddrucker gewählt.");
    }

    void printErrorsAreShownAndTheFreezeStays()
    {
        QFETCH(QByteArray, defaultPrinter);
        QFETCH(QString, shown);
        CupsPdfOutput output;
        ProgramWindows windows;
        QVERIFY(showWithStoppedFilm(windows));
        qputenv("PRINTER", defaultPrinter);
        const auto restore = qScopeGuard([] { qunsetenv("PRINTER"); });

        BoxLog boxes;
        windows.action("Drucken1").trigger();

        QCOMPARE(boxes.texts(), QStringList{shown});
        QCOMPARE(boxes.shown.first().icon, BoxIcon::Error);
        QVERIFY(windows.panel().isHidden());
        QVERIFY(windows.picture().isVisible());
        QVERIFY(!windows.picture().picture().isNull());
        QVERIFY(output.newPdfsAfterJobs().isEmpty());
    }

    void druckDuringAPrintShowsPrintingInProgress()
    {
        CupsPdfOutput output;
        ProgramWindows windows;
        QVERIFY(showWithStoppedFilm(windows));

        BoxLog boxes;
        QAction &print = windows.action("Drucken1");
        QTimer::singleShot(0, &print, &QAction::trigger);
        print.trigger();

        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Druckvorgang läuft.")});
        QCOMPARE(output.newPdfsAfterJobs().size(), 1);
    }
};

QTEST_MAIN(DruckenTest)
#include "drucken_test.moc"
