/*
 * Checks a track bar widget from outside, through its setters, synthetic key presses and grabbed
 * images. Setter calls should signal a change only when the stored position moves, while a key
 * press signals even at the end of the range. Each test builds its own bar, so no state carries
 * over.
 */
#include "ui/videou/TrackBar.h"

#include <QSignalSpy>
#include <QTest>

using namespace strobilo;

class TrackBarTest : public QObject {
    Q_OBJECT
private slots:
    void programChangesNotifyOnlyWhenTheClampedValueDiffers()
    {
        TTrackBar bar;
        bar.setMax(100);
        // Attached after setMax, so the counts below start from zero whatever that call emitted.
        QSignalSpy changes(&bar, &TTrackBar::Change);
        bar.setPosition(40);
        QCOMPARE(changes.size(), 1);
        bar.setPosition(40);
        QCOMPARE(changes.size(), 1);
        bar.setPosition(500);
        QCOMPARE(bar.Position(), 100);
        QCOMPARE(changes.size(), 2);
        // 500 clamps to 100 again, equal to the stored position, so the count stays at 2.
        bar.setPosition(500);
        QCOMPARE(changes.size(), 2);
        // A smaller range pulls the position down, which notifies.
        bar.setMax(30);
        QCOMPARE(bar.Position(), 30);
        QCOMPARE(changes.size(), 3);
        bar.setMax(60);
        QCOMPARE(changes.size(), 3);
    }

    void everyUserStepNotifiesOnceEvenWithoutMovement()
    {
        TTrackBar bar;
        bar.setMax(100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changes(&bar, &TTrackBar::Change);
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(bar.Position(), 10);
        QCOMPARE(changes.size(), 1);
        QTest::keyClick(&bar, Qt::Key_PageUp);
        QCOMPARE(bar.Position(), 30);
        QCOMPARE(changes.size(), 2);
        QTest::keyClick(&bar, Qt::Key_End);
        QCOMPARE(bar.Position(), 100);
        QCOMPARE(changes.size(), 3);
        // Already at 100, the step cannot move the bar, yet the count must still rise from 3 to 4.
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(bar.Position(), 100);
        QCOMPARE(changes.size(), 4);
    }

    void selectionRangeIsDrawnOnTheChannel()
    {
        TTrackBar bar;
        bar.resize(640, 30);
        bar.setMax(100);
        const QImage plain = bar.grab().toImage();
        // 20 to 80 of 100 is 60 %; of 640 pixels that is at most 384 columns, inside the accepted
        // 301 to 419.
        bar.setSelStart(20);
        bar.setSelEnd(80);
        const QImage marked = bar.grab().toImage();
        int changedColumns = 0;
        for (int x = 0; x < marked.width(); ++x) {
            for (int y = 0; y < marked.height(); ++y) {
                if (marked.pixel(x, y) != plain.pixel(x, y)) {
                    ++changedColumns;
                    // One differing pixel is enough; going on would count the column more than
                    // once.
                    break;
                }
            }
        }
        // About 60 % of the channel, not the whole bar and not nothing.
        QVERIFY2(changedColumns > 300 && changedColumns < 420, qPrintable(QString::number(changedColumns)));
    }
};

QTEST_MAIN(TrackBarTest)
#include "track_bar_test.moc"
