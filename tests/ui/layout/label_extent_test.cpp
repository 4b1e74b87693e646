/*
 * Compares two answers to where a label lies: the pixels drawRotatedLabel changes on a canvas and
 * the rectangle rotatedLabelExtent returns. paintedBounds finds the first by looking for pixels
 * that differ from the ground, asRect brings the second into the same form, and both get the same
 * point, angle and text.
 */
#include "core/strip/LabelText.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Must differ from the brush, background and pen colours, or painted pixels would go unnoticed.
const QRgb Ground = qRgb(10, 20, 30);

// The bounds of the pixels a label changes on a canvas of one colour.
QRect paintedBounds(int x, int y, int angle, const QString &text)
{
    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(Ground);
    {
        QPainter painter(&canvas);
        painter.setBrush(QColor(250, 240, 200));
        painter.setBackground(QColor(250, 240, 200));
        painter.setPen(QColor(0, 0, 160));
        strobilo::drawRotatedLabel(painter, x, y, angle, text);
    }
    // Stays empty if nothing was painted; otherwise it grows by each changed pixel.
    QRect bounds;
    for (int row = 0; row < canvas.height(); ++row)
        for (int column = 0; column < canvas.width(); ++column)
            if (canvas.pixel(column, row) != Ground)
                bounds |= QRect(column, row, 1, 1);
    return bounds;
}

QRect asRect(const strobilo::IntRect &r)
{
    // IntRect's right and bottom lie just outside the box, so the differences are width and
    // height.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

// The strip run finishes rows early on the word of rotatedLabelExtent: it
// must hold every pixel the label paints (quarter turns: exactly its box).
class LabelExtentTest : public QObject {
    Q_OBJECT
private slots:
    void extentHoldsThePaintedPixels_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("text");
        // -90 and 450 stand for quarter turns outside the usual range.
        for (const int angle : {0, 90, 180, 270, -90, 450})
            QTest::addRow("%d", angle) << angle << QStringLiteral("12:34.56");
        QTest::addRow("45") << 45 << QStringLiteral("00:01.00");
        QTest::addRow("one character") << 90 << QStringLiteral("7");
    }

    void extentHoldsThePaintedPixels()
    {
        QFETCH(int, angle);
        QFETCH(QString, text);
        const QRect painted = paintedBounds(100, 100, angle, text);
        const QRect extent = asRect(strobilo::rotatedLabelExtent(100, 100, angle, text));
        // Without this a label that was not drawn at all could not be told from a wrong extent.
        QVERIFY(!painted.isEmpty());
        QVERIFY2(extent.contains(painted), qPrintable(QStringLiteral("painted %1,%2 %3x%4 outside")
                                                          .arg(painted.x())
                                                          .arg(painted.y())
                                                          .arg(painted.width())
                                                          .arg(painted.height())));
        // Other angles, such as 45, need only be contained.
        if (angle % 90 == 0)
            QCOMPARE(extent, painted);
    }

    void emptyTextHasAnEmptyExtent()
    {
        QVERIFY(paintedBounds(50, 60, 0, QString()).isEmpty());
        const strobilo::IntRect extent = strobilo::rotatedLabelExtent(50, 60, 0, QString());
        QCOMPARE(extent.right - extent.left, 0);
    }
};

QTEST_MAIN(LabelExtentTest)
#include "label_extent_test.moc"
