/*
 * Checks when a track bar sends userMoved and how it draws its selection. A position set by the
 * program notifies only if the clamped value differs from the old one, while a key step notifies
 * even at the end of the range. Each test makes its own bar and counts the signals with a spy or
 * compares pictures of it.
 */
#include "ui/mainwindow/TrackBar.h"

#include <QSignalSpy>
#include <QTest>

using namespace strobilo;

class TrackBarTest : public QObject {
    Q_OBJECT
private slots:
    void programChangesNotifyOnlyWhenTheClampedValueDiffers()
    {
        TrackBar bar;
        bar.setMaximumPosition(100);
        QSignalSpy changes(&bar, &TrackBar::userMoved);
        bar.setPosition(40);
        QCOMPARE(changes.size(), 1);
        bar.setPosition(40);
        QCOMPARE(changes.size(), 1);
        // 500 is clamped to 100, a change from 40. The second 500 is clamped to the same 100 and
        // stays silent.
        bar.setPosition(500);
        QCOMPARE(bar.position(), 100);
        QCOMPARE(changes.size(), 2);
        bar.setPosition(500);
        QCOMPARE(changes.size(), 2);
        // A smaller range pulls the position down, which notifies.
        bar.setMaximumPosition(30);
        QCOMPARE(bar.position(), 30);
        QCOMPARE(changes.size(), 3);
        bar.setMaximumPosition(60);
        QCOMPARE(changes.size(), 3);
    }

    void everyUserStepNotifiesOnceEvenWithoutMovement()
    {
        TrackBar bar;
        bar.setMaximumPosition(100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changes(&bar, &TrackBar::userMoved);
        QTest::keyClick(&bar, Qt::Key_Right);
        // Right adds 10 to the starting 0, and Page Up then adds 20.
        QCOMPARE(bar.position(), 10);
        QCOMPARE(changes.size(), 1);
        QTest::keyClick(&bar, Qt::Key_PageUp);
        QCOMPARE(bar.position(), 30);
        QCOMPARE(changes.size(), 2);
        QTest::keyClick(&bar, Qt::Key_End);
        QCOMPARE(bar.position(), 100);
        QCOMPARE(changes.size(), 3);
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(bar.position(), 100);
        // The bar is already at its end, yet the key press counts.
        QCOMPARE(changes.size(), 4);
    }

    void selectionRangeIsDrawnOnTheChannel()
    {
        TrackBar bar;
        bar.resize(640, 30);
        bar.setMaximumPosition(100);
        const QImage plain = bar.grab().toImage();
        bar.setSelectionStart(20);
        bar.setSelectionEnd(80);
        const QImage marked = bar.grab().toImage();
        int changedColumns = 0;
        for (int x = 0; x < marked.width(); ++x) {
            // A column counts once, however many of its pixels differ, so the sum is the width of
            // the marked range.
            for (int y = 0; y < marked.height(); ++y) {
                if (marked.pixel(x, y) != plain.pixel(x, y)) {
                    ++changedColumns;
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
