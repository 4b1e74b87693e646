// Prints through a private CUPS server whose default queue is a cups-pdf
// printer (see cups_test_server.sh) and checks the PDF it writes.

#include "PrintedPages.h"
#include "ui/print/WindowPrinter.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrinterInfo>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace strobilo;
using namespace strobilo::test;

namespace {

const QColor PictureColor(0, 0, 160);
const QColor BlockColor(250, 220, 0);
const QColor HiddenPanelColor(255, 0, 0);
const QRect Block(400, 300, 100, 80);
const QRect Selection(100, 50, 300, 200);  // left, top, right, bottom as drawn: (100,50)-(299,199)

// A main window laid out like the program's: a picture with a dotted
// selection frame, a hidden panel over it, a track bar and a status line
// in a 640 x 526 client area below a menu bar.
class PictureWindow : public QMainWindow {
public:
    PictureWindow()
    {
        menuBar()->addAction(QStringLiteral("Druc&k"));
        auto *client = new QWidget;
        // The fixed size keeps the client area at 640 x 526 whatever height the style gives the
        // menu bar; the expected image and print sizes below rest on it.
        client->setFixedSize(640, 526);
        setCentralWidget(client);

        auto *picture = new QLabel(client);
        picture->setGeometry(0, 0, 640, 480);
        picture->setPixmap(QPixmap::fromImage(pictureWithSelection()));

        auto *panel = new QLabel(QStringLiteral("kein Film geladen"), client);
        panel->setGeometry(0, 0, 640, 480);
        panel->setAutoFillBackground(true);
        QPalette red = panel->palette();
        red.setColor(QPalette::Window, HiddenPanelColor);
        panel->setPalette(red);
        // An explicit hide() keeps the panel hidden when the window is shown later. Visible, it
        // would cover the whole picture, because it has the same geometry and was created after
        // it.
        panel->hide();

        auto *track = new QSlider(Qt::Horizontal, client);
        track->setGeometry(0, 480, 640, 30);
        auto *status = new QLabel(QStringLiteral("x1: 100   y1:  50"), client);
        status->setGeometry(0, 507, 640, 19);
    }

    static QImage pictureWithSelection()
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(PictureColor);
        // The temporary painter ends with this statement, so it is no longer active on the image
        // when setPixel changes it below.
        QPainter(&image).fillRect(Block, BlockColor);
        // A dotted frame inverting every other pixel, as a focus rectangle does.
        const auto invert = [&image](int x, int y) {
            // The picture colour (0,0,160) becomes (255,255,95); the mask leaves the top byte
            // alone. Inverting a pixel twice restores it, so the loops below must visit each frame
            // pixel once.
            if ((x + y) % 2 == 0)
                image.setPixel(x, y, image.pixel(x, y) ^ 0x00ffffff);
        };
        // QRect takes a width and a height, so right() is 399 and bottom() is 249, and the frame
        // covers (100,50) to (398,248). The rows draw the corners; the columns start and end one
        // pixel further in.
        for (int x = Selection.left(); x < Selection.right(); ++x) {
            invert(x, Selection.top());
            invert(x, Selection.bottom() - 1);
        }
        for (int y = Selection.top() + 1; y < Selection.bottom() - 1; ++y) {
            invert(Selection.left(), y);
            invert(Selection.right() - 1, y);
        }
        return image;
    }
};

int brightness(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

}  // namespace

class WindowPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest calls init() before each test function and leaves the function out when init()
        // fails, so the tests below can rely on a PDF folder and a default printer.
        QVERIFY2(CupsPdfOutput().configured(), "run through ctest: the CUPS fixture provides the printer");
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(), "the test server has no default printer");
    }

    void clientAreaLeavesOutMenuBarAndHiddenControls()
    {
        PictureWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(WindowPrinter::clientArea(&window), window.centralWidget()->geometry());
        const QImage image = WindowPrinter::clientAreaImage(&window);
        QCOMPARE(image.size(), QSize(640, 526));
        QCOMPARE(image.copy(0, 0, 640, 480), PictureWindow::pictureWithSelection());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(image.pixelColor(x, y) != HiddenPanelColor);
    }

    void printedSizeFollowsEachAxisResolution_data()
    {
        QTest::addColumn<int>("deviceDpiX");
        QTest::addColumn<int>("deviceDpiY");
        QTest::addColumn<QSize>("printed");
        QTest::newRow("screen") << 96 << 96 << QSize(640, 526);
        // 526 x 72 / 96 is 394.5, which has to become 395. At 300 dpi the height is 526 x 300 / 96
        // = 1643.75, so 1644.
        QTest::newRow("points, half rounded up") << 72 << 72 << QSize(480, 395);
        QTest::newRow("600 x 300 dpi") << 600 << 300 << QSize(4000, 1644);
        QTest::newRow("1200 dpi") << 1200 << 1200 << QSize(8000, 6575);
    }

    void printedSizeFollowsEachAxisResolution()
    {
        QFETCH(int, deviceDpiX);
        QFETCH(int, deviceDpiY);
        QFETCH(QSize, printed);
        PictureWindow window;
        QCOMPARE(window.logicalDpiX(), 96);
        QCOMPARE(WindowPrinter::printedSize(QSize(640, 526), &window, deviceDpiX, deviceDpiY), printed);
    }

    void printsOnePageWithTheWindowAtTopLeftInItsScreenSize()
    {
        // Has to exist before the print: it remembers the PDFs already in the folder and later
        // reports only the others.
        CupsPdfOutput output;
        PictureWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage expected = WindowPrinter::clientAreaImage(&window);

        WindowPrinter().print(&window);

        const QStringList pdfs = output.newPdfsAfterJobs();
        QCOMPARE(pdfs.size(), 1);
        const PrintedPage printed = CupsPdfOutput::read(pdfs.first(), QStringLiteral("test_window"));
        QCOMPARE(printed.pageCount, 1);
        QVERIFY(!printed.page.isNull());

        const QPoint origin = printableOrigin();
        // The ink begins where the window image begins, because the picture's dark blue reaches
        // the window's top left corner.
        const QRect ink = inkBounds(printed.page);
        QVERIFY2(near(ink.topLeft(), origin), qPrintable(QStringLiteral("window printed at %1,%2, printable area starts at %3,%4")
                                                              .arg(ink.x()).arg(ink.y()).arg(origin.x()).arg(origin.y())));
        QVERIFY2(near(QPoint(ink.width(), ink.height()), QPoint(640, 526)),
                 qPrintable(QStringLiteral("printed %1 x %2").arg(ink.width()).arg(ink.height())));

        QCOMPARE(printed.images.size(), 1);
        QCOMPARE(printed.images.first(), expected);
        // Cut out at the ink's corner, the rendering has the window's own coordinates, so Block
        // and Selection apply to it as they stand.
        const QImage onPaper = printed.page.copy(QRect(ink.topLeft(), expected.size()));
        // The picture, its block and the selection frame where the window shows them.
        const QColor pictureOnPaper = onPaper.pixelColor(50, 300);
        QVERIFY(pictureOnPaper.blue() > 120 && pictureOnPaper.red() < 60);
        const QColor blockOnPaper = onPaper.pixelColor(Block.center());
        QVERIFY(blockOnPaper.red() > 200 && blockOnPaper.green() > 180 && blockOnPaper.blue() < 80);
        // Every other frame pixel is inverted. The picture colour has brightness 53 and its
        // inverse 201, so the frame averages about 127, more than twice the 53 found four rows
        // further down.
        int frameBrightness = 0, insideBrightness = 0;
        for (int x = Selection.left() + 10; x < Selection.right() - 10; ++x) {
            frameBrightness += brightness(onPaper.pixel(x, Selection.top()));
            insideBrightness += brightness(onPaper.pixel(x, Selection.top() + 4));
        }
        QVERIFY2(frameBrightness > insideBrightness * 2, "no selection frame on the printed picture");
    }

    void printStartedDuringAPrintIsRefused()
    {
        CupsPdfOutput output;
        PictureWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QString secondOutcome = QStringLiteral("not run");
        // The zero timer fires only if the first print lets events run before it returns;
        // otherwise secondOutcome stays "not run" and the comparison fails. printOutcome turns the
        // error into text, so no exception leaves the timer's function and passes through Qt's
        // event loop.
        QTimer::singleShot(0, &window, [&] { secondOutcome = printOutcome(&window); });
        WindowPrinter().print(&window);

        QCOMPARE(secondOutcome, QString::fromUtf8(PrintingInProgressText));
        QCOMPARE(output.newPdfsAfterJobs().size(), 1);
        // Once the first print is over the next one goes through.
        WindowPrinter().print(&window);
        // The count goes back to the construction of output, so it includes the first print's PDF.
        QCOMPARE(output.newPdfsAfterJobs().size(), 2);
    }

    void defaultPrinterRefusingJobsIsInvalid()
    {
        CupsPdfOutput output;
        qputenv("PRINTER", "strobilo-closed");
        // A failing check returns from the test at once. The guard still removes PRINTER then, so
        // later tests get the server's own default printer again.
        const auto restore = qScopeGuard([] { qunsetenv("PRINTER"); });
        QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("strobilo-closed"));
        PictureWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(printOutcome(&window), QString::fromUtf8(InvalidPrinterText));
        QVERIFY(output.newPdfsAfterJobs().isEmpty());
    }
};

QTEST_MAIN(WindowPrinterTest)
#include "window_printer_test.moc"
