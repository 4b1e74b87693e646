/*
 * Paints labels on small canvases and reads the pixels back to pin down where drawRotatedLabel
 * puts them and how they look. A label is a cell as wide as its text and as high as the font,
 * filled with the brush and written with the pen. drawLabel paints one on a canvas from
 * blankCanvas, changedPixels finds what it touched, and cellSize gives the size to expect,
 * measured with the same labelFont. The last tests leave pixels aside and check the measured label
 * band and the text of the times.
 */
#include "core/strip/LabelText.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTest>


namespace {

// The three colours must differ: changedPixels takes whatever is not Ground as painted, and the
// first test tells Box from Ink.
const QColor Ground(10, 20, 30);
const QColor Box(250, 240, 200);
const QColor Ink(0, 0, 160);

QImage blankCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Ground);
    return image;
}

// Draws one label the way the strip run does: brush = box colour, pen = ink.
void drawLabel(QImage &image, int x, int y, int angle, const QString &text)
{
    QPainter canvas(&image);
    canvas.setBrush(Box);
    canvas.setPen(Ink);
    strobilo::drawRotatedLabel(canvas, x, y, angle, text);
}

QRect changedPixels(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Ground)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QSize cellSize(const QString &text)
{
    const QFontMetrics metrics(strobilo::labelFont());
    // The advance width counts a leading space, as in " 0.07", which the bounds of the visible
    // strokes would leave out.
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

}  // namespace

class LabelTextTest : public QObject {
    Q_OBJECT

private slots:
    void uprightLabelFillsItsCellBelowAndRightOfThePoint()
    {
        QImage image = blankCanvas(120, 60);
        drawLabel(image, 5, 7, 0, QStringLiteral(" 0.07"));
        const QSize cell = cellSize(QStringLiteral(" 0.07"));
        QCOMPARE(changedPixels(image), QRect(QPoint(5, 7), cell));
        QCOMPARE(image.pixelColor(5, 7), Box);

        // A filled box without any text would pass the checks so far, so the ink is counted too.
        int inked = 0;
        for (int y = 7; y < 7 + cell.height(); ++y)
            for (int x = 5; x < 5 + cell.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY2(c == Box || c == Ink, "a label has only box and ink pixels: no antialiasing");
                inked += c == Ink;
            }
        QVERIFY(inked > 20);
    }

    void turnedLabelIsTheUprightOneTurnedAboutThePoint()
    {
        const QString text = QStringLiteral("13.33");
        QImage upright = blankCanvas(120, 120);
        drawLabel(upright, 5, 7, 0, text);
        QImage turned = blankCanvas(120, 120);
        drawLabel(turned, 5, 100, 90, text);

        const QSize cell = cellSize(text);
        // Turned by 90 degrees, the cell stands on its point: its width runs upwards, and its
        // lowest row is 99, just above y = 100.
        QCOMPARE(changedPixels(turned), QRect(5, 100 - cell.width(), cell.height(), cell.width()));
        // Reading upwards: the upright pixel (u, v) of the cell lands at
        // (x + v, y - 1 - u), so the first character is at the bottom.
        for (int v = 0; v < cell.height(); ++v)
            for (int u = 0; u < cell.width(); ++u)
                QCOMPARE(turned.pixelColor(5 + v, 100 - 1 - u), upright.pixelColor(5 + u, 7 + v));
    }

    void everyQuarterTurnTurnsTheCellAboutThePoint_data()
    {
        // Must be the text the test itself draws, since the expected boxes are worked out from its
        // cell.
        const QSize cell = cellSize(QStringLiteral(" 0.13"));
        QTest::addColumn<int>("angle");
        QTest::addColumn<QRect>("box");
        // With a cell of 40 × 15 the boxes would be (60, 20) with 15 × 40 for 90, (20, 45) with 40
        // × 15 for 180 and (45, 60) with 15 × 40 for 270. -90 repeats 270, and 450 repeats 90.
        QTest::newRow("90") << 90 << QRect(60, 60 - cell.width(), cell.height(), cell.width());
        QTest::newRow("180") << 180 << QRect(60 - cell.width(), 60 - cell.height(), cell.width(), cell.height());
        QTest::newRow("270") << 270 << QRect(60 - cell.height(), 60, cell.height(), cell.width());
        QTest::newRow("-90") << -90 << QRect(60 - cell.height(), 60, cell.height(), cell.width());
        QTest::newRow("450") << 450 << QRect(60, 60 - cell.width(), cell.height(), cell.width());
    }

    void everyQuarterTurnTurnsTheCellAboutThePoint()
    {
        QFETCH(int, angle);
        QFETCH(QRect, box);
        QImage image = blankCanvas(120, 120);
        drawLabel(image, 60, 60, angle, QStringLiteral(" 0.13"));
        QCOMPARE(changedPixels(image), box);
    }

    void secondLabelOnOneCanvasLooksLikeTheFirst()
    {
        const QString text = QStringLiteral(" 1.00");
        QImage image = blankCanvas(200, 200);
        {
            QPainter canvas(&image);
            canvas.setBrush(Box);
            canvas.setPen(Ink);
            // A font that does not fit, which the first label has to replace with labelFont.
            canvas.setFont(QFont(QStringLiteral("Serif"), 30));
            strobilo::drawRotatedLabel(canvas, 0, 0, 0, text);
            QCOMPARE(canvas.font().pixelSize(), 13);
            QCOMPARE(canvas.font().family(), strobilo::labelFont().family());
            // The labels from here on meet the painter as the one before left it; a leftover turn
            // or shift would move or change them.
            strobilo::drawRotatedLabel(canvas, 100, 100, 0, text);
            strobilo::drawRotatedLabel(canvas, 0, 180, 90, text);
            strobilo::drawRotatedLabel(canvas, 100, 180, 90, text);
        }
        const QSize cell = cellSize(text);
        QCOMPARE(image.copy(QRect(QPoint(100, 100), cell)), image.copy(QRect(QPoint(0, 0), cell)));
        const QRect turnedCell(0, 180 - cell.width(), cell.height(), cell.width());
        QCOMPARE(image.copy(turnedCell.translated(100, 0)), image.copy(turnedCell));
    }

    void labelRunningOffTheCanvasIsClipped()
    {
        const QString text = QStringLiteral(" 6.67");
        const QSize cell = cellSize(text);
        QImage whole = blankCanvas(200, 200);
        drawLabel(whole, 100, 100, 0, text);

        // The canvas ends in the middle of the cell: a cell of 40 × 15 gives 120 × 107, of which
        // the label may fill 20 × 7. Both places round down alike, so odd sizes agree.
        QImage edge = blankCanvas(100 + cell.width() / 2, 100 + cell.height() / 2);
        drawLabel(edge, 100, 100, 0, text);
        QCOMPARE(changedPixels(edge), QRect(100, 100, cell.width() / 2, cell.height() / 2));
        QCOMPARE(edge.copy(QRect(100, 100, cell.width() / 2, cell.height() / 2)),
                 whole.copy(QRect(100, 100, cell.width() / 2, cell.height() / 2)));

        QImage top = blankCanvas(60, 60);
        drawLabel(top, 10, 20, 90, text);
        // The turned label climbs from row 19 and is cut at the top edge, so 20 rows remain as
        // long as the cell is wider than 20.
        QCOMPARE(changedPixels(top), QRect(10, 0, cell.height(), 20));
    }

    void labelBandFitsEveryFiveCharacterLabelWithAMargin()
    {
        const strobilo::LabelBand band = strobilo::measureLabelBand();
        const QFontMetrics metrics(strobilo::labelFont());
        QCOMPARE(band.width, metrics.horizontalAdvance(QStringLiteral("00:00")) + 4);
        QCOMPARE(band.height, metrics.height() + 4);
        for (const QString &text : {QStringLiteral(" 0.00"), QStringLiteral("13.33"), QStringLiteral("99.99")}) {
            // The band is measured on "00:00", so a text with a space or a point must be just as
            // wide.
            QCOMPARE(cellSize(text).width() + 4, band.width);
            QCOMPARE(cellSize(text).height() + 4, band.height);
        }
    }

    void labelTimesUseTheLocalesSeparator_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("German zero") << QLocale(QLocale::German, QLocale::Germany) << 0.0 << " 0,00";
        // 1 / 15 is 0.0667, rounded to 0,07 and filled to five characters with a space in front;
        // 200 / 15 gives 13,33, which needs none.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 1.0 / 15 << " 0,07";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << 2.0 / 15 << " 0.13";
        QTest::newRow("two digits") << QLocale(QLocale::German, QLocale::Germany) << 200.0 / 15 << "13,33";
    }

    void labelTimesUseTheLocalesSeparator()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // formatLabelTime takes no locale and follows the default one, so the row's locale is set
        // before the call.
        QLocale::setDefault(locale);
        QCOMPARE(strobilo::formatLabelTime(seconds), text);
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(LabelTextTest)
#include "label_text_test.moc"
