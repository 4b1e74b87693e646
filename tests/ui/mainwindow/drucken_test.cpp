// "Druc&k" on the main window, printed through the private CUPS server of the
// print tests (see tests/ui/print/cups_test_server.sh).

#include "../print/PrintedPages.h"
#include "MainWindowDriver.h"
#include "resources/Resources.h"
#include "ui/common/MessageBoxes.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/VideoPanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QPrinterInfo>
#include <QTimer>
#include <QtTest>

using namespace strobilo;
using namespace strobilo::test;

namespace {

QString fixtureFilm(const char *name)
{
    return QStringLiteral(STROBILO_BINARY_DIR "/fixtures/") + QString::fromUtf8(name);
}

// The main window shown, with a test film loaded and stopped.
bool showWithStoppedFilm(MainWindow &form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.OpenVideo(fixtureFilm("raw.avi"));
    form.VideoStop1Click();
    return form.MediaPlayer1.isOpen();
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
        MainWindow form;
        QVERIFY(showWithStoppedFilm(form));
        form.Panel4Click();
        const TShiftState left{Qt::LeftButton, {}};
        form.Image1MouseDown(Qt::LeftButton, left, 20, 15);
        form.Image1MouseMove(left, 130, 95);
        form.Image1MouseUp(Qt::LeftButton, TShiftState{}, 130, 95);
        const QImage frozen = form.Image1->picture().copy();
        const IntRect drawn = form.PrevSelection;

        form.Drucken1Click();

        // The copy read the frozen picture from the window again: same
        // picture, same rectangle on it, and the selection state untouched.
        QCOMPARE(form.Image1->picture(), frozen);
        QVERIFY(form.PrevSelection == drawn);
        QVERIFY(form.Selecting);
        QVERIFY(form.Panel4->isHidden());
        QVERIFY(form.Image1->isVisible());

        const QImage onPaper = printedClientArea(output, QStringLiteral("main_window_frozen"));
        QVERIFY(!onPaper.isNull());
        // The film area as the window shows it; the status bar below may
        // have moved on with the position timer meanwhile.
        const QRect filmArea(0, 0, 640, 480);
        QCOMPARE(onPaper.copy(filmArea), WindowPrinter::clientAreaImage(&form).copy(filmArea));
        const QImage pictureOnPaper = onPaper.copy(form.Image1->geometry());
        QCOMPARE(pictureOnPaper, frozen);
        // The selection frame is on the printed picture: its top edge is the
        // framed picture's, not the picture's without the frame.
        form.Ameisen(drawn);
        const QImage unframed = form.Image1->picture().copy();
        form.Ameisen(drawn);
        const QRect topEdge(drawn.left, drawn.top, drawn.right - drawn.left, 1);
        QCOMPARE(pictureOnPaper.copy(topEdge), frozen.copy(topEdge));
        QVERIFY(pictureOnPaper.copy(topEdge) != unframed.copy(topEdge));
    }

    void printsTheShrunkPlaceholderBeforeAnyFilm()
    {
        CupsPdfOutput output;
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        form.Drucken1Click();

        QCOMPARE(form.Image1->geometry(), QRect(0, 30, 105, 41));
        QVERIFY(form.Panel4->isHidden());
        const QImage onPaper = printedClientArea(output, QStringLiteral("main_window_placeholder"));
        QVERIFY(!onPaper.isNull());
        const QColor placeholder(255, 204, 204);
        // Inside Image1, clear of the shrunk border and caption; and where
        // the hidden panel lies.
        QCOMPARE(onPaper.pixelColor(15, 40), placeholder);
        QCOMPARE(onPaper.pixelColor(320, 240), form.palette().color(QPalette::Window));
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
        MainWindow form;
        QVERIFY(showWithStoppedFilm(form));
        qputenv("PRINTER", defaultPrinter);
        const auto restore = qScopeGuard([] { qunsetenv("PRINTER"); });

        BoxLog boxes;
        form.Drucken1->trigger();

        QCOMPARE(boxes.texts(), QStringList{shown});
        QCOMPARE(boxes.shown.first().icon, BoxIcon::Error);
        QVERIFY(form.Panel4->isHidden());
        QVERIFY(form.Image1->isVisible());
        QVERIFY(!form.Image1->picture().isNull());
        QVERIFY(output.newPdfsAfterJobs().isEmpty());
    }

    void druckDuringAPrintShowsPrintingInProgress()
    {
        CupsPdfOutput output;
        MainWindow form;
        QVERIFY(showWithStoppedFilm(form));

        BoxLog boxes;
        QTimer::singleShot(0, form.Drucken1, &QAction::trigger);
        form.Drucken1->trigger();

        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Druckvorgang läuft.")});
        QCOMPARE(output.newPdfsAfterJobs().size(), 1);
    }
};

QTEST_MAIN(DruckenTest)
#include "drucken_test.moc"
