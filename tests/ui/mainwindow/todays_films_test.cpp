// The main window with today's films: large and upright phone films shown
// whole with the excerpt dragged in film pixels, stepping keys, the
// recording rate of slow motion, an opening that reads a whole film and can
// be cancelled, and the stroboscopic picture made in the window.

#include "ProgramWindows.h"

#include "core/film/FilmError.h"
#include "core/image/ImageFile.h"
#include "core/strip/LabelText.h"

#include "core/measure/Calibration.h"
#include "fixtures/MovingDisc.h"
#include "ui/layout/NumberField.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <cmath>

using namespace strobilo;
using namespace strobilo::test;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Two missing files
// would therefore compare equal, which is why the callers check one of them for being non-empty
// before they compare.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the command line program to its end and gives its exit code. A program that does not start,
// crashes or takes longer than two minutes gives -1, so a comparison with 0 catches these cases
// too.
int runBatch(const QStringList &arguments)
{
    QProcess batch;
    batch.start(QStringLiteral(STROBILO_BINARY_DIR "/bin/strobilo-batch"), arguments);
    if (!batch.waitForFinished(120000))
        return -1;
    return batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
}

// A player whose opening reads the whole film slowly, telling its progress,
// so the window's progress dialog has time to show.
class SlowOpeningPlayer : public MediaPlayer {
public:
    using MediaPlayer::open;
    // The using declaration above keeps the base class's other overloads of open visible, which
    // this override would otherwise hide. The 41 steps of 25 ms take about a second and tell
    // fractions from 0 to 1. QTest::qWait runs the event loop, so a dialog can be painted and
    // timers can fire meanwhile. When the callback returns false, the exception leaves before the
    // base class opens anything, so a cancelled player holds no film. An empty callback is allowed
    // and cannot cancel.
    FilmFacts open(const QString &fileName, const OpeningProgress &progress) override
    {
        for (int step = 0; step <= 40; ++step) {
            QTest::qWait(25);
            if (progress && !progress(step / 40.0))
                throw FilmError(FilmProblem::OpeningCancelled);
        }
        return MediaPlayer::open(fileName, progress);
    }
};

}  // namespace

class TodaysFilmsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<BoxLog> boxes;
    // Made anew by init() for every test row; replacing the old folder deletes it with the files
    // in it. Films copied and results saved by one row are thus never found by the next.
    std::unique_ptr<QTemporaryDir> folder;

private slots:
    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        boxes = std::make_unique<BoxLog>();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(windows->showAndWait());
    }

    // The windows go first, so the log of message boxes outlives them.
    void cleanup()
    {
        windows.reset();
        boxes.reset();
    }

    // The rectangles follow from fitting each film whole into an area of 640 x 480. 1920 x 1080
    // shrinks by 3 to 640 x 360, leaving (480 - 360) / 2 = 60 above. The upright film shrinks by 4
    // to 270 x 480, leaving (640 - 270) / 2 = 185 at the left.
    void phoneFilmsShowWholeAndACornerExcerptIsStripedAtFullSize_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("1920 x 1080") << "phone_1080p.mp4" << QRect(0, 60, 640, 360) << QPoint(1920, 1080);
        QTest::newRow("upright 1080 x 1920") << "phone_upright.mp4" << QRect(185, 0, 270, 480) << QPoint(1080, 1920);
    }

    void phoneFilmsShowWholeAndACornerExcerptIsStripedAtFullSize()
    {
        QFETCH(QString, film);
        QFETCH(QRect, shown);
        QFETCH(QPoint, corner);
        // A copy, so that the result is saved beside it, not among the fixtures.
        const QString copy = folder->filePath(film);
        QVERIFY(QFile::copy(fixture(film), copy));
        QVERIFY(windows->loadAndStop(copy));
        QCOMPARE(windows->panel().geometry(), shown);
        QCOMPARE(windows->panel().frame().size(), shown.size());
        // The track bar and status bar stay clear of the picture.
        QVERIFY(!windows->panel().geometry().intersects(windows->trackBar().geometry()));

        // Freeze, then drag from the picture's far corner inwards by 50
        // screen pixels: the excerpt is that corner in film pixels.
        MouseDriver mouse(windows->window);
        mouse.click(Qt::LeftButton, shown.center());
        QVERIFY(windows->picture().isVisible());
        // Dragged out beyond the picture's corner, which it meets exactly.
        const QPoint far = shown.topLeft() + QPoint(shown.width(), shown.height());
        // The far corner is computed from the size because QRect::bottomRight() lies one pixel
        // inside it. In the first row it is (640, 420), so the drag starts at (590, 370) and ends
        // at (650, 430), outside the picture; the excerpt has to stop at the film's edge.
        mouse.press(Qt::LeftButton, far - QPoint(50, 50));
        mouse.move(far + QPoint(5, 5));
        mouse.release(Qt::LeftButton, far + QPoint(10, 10));
        // The 1080p film has 1920 / 640 = 3 film pixels to a screen pixel, so 50 screen pixels are
        // 150 and the excerpt is (1770, 930, 1920, 1080). The upright film has 4, which gives 200
        // and (880, 1720, 1080, 1920). Right and bottom are exclusive: width is right minus left.
        const double scale = double(corner.x()) / shown.width();
        const int inward = qRound(50 * scale);
        QCOMPARE(windows->document.excerpt(),
                 (IntRect{corner.x() - inward, corner.y() - inward, corner.x(), corner.y()}));
        QCOMPARE(windows->statusTexts().mid(0, 4),
                 (QStringList{QString::asprintf("x1: %3d", corner.x() - inward),
                              QString::asprintf("y1: %3d", corner.y() - inward),
                              QString::asprintf("x2: %3d", corner.x()), QString::asprintf("y2: %3d", corner.y())}));

        // The settings are a copy, changed here and handed back whole. The label size is measured
        // before planning; the batch command below is given no label size.
        LayoutSettings settings = windows->document.layoutSettings();
        const LabelBand band = measureLabelBand();
        settings.labelWidth = band.width;
        settings.labelHeight = band.height;
        settings.pixelFormat = 1;
        settings.timeLapse = 4;
        windows->document.setLayoutSettings(settings);
        // Planned before the run with the same excerpt and settings, so that the strip size can be
        // checked at the end.
        const StripJob job = windows->document.planStrip();
        // The trigger returns when the strip is finished, so its messages and the result window
        // can be checked straight away.
        windows->action("Dateischreiben1").trigger();
        QVERIFY(boxes->texts().isEmpty());
        const QString windowFile = saveShownResultIn(windows->resultWindow, folder->path());

        const QString batchFile = folder->filePath(QStringLiteral("batch.bmp"));
        const IntRect e = windows->document.excerpt();
        // The batch program reads the fixture itself and gets the excerpt, time lapse and pixel
        // format that the window used. Equal bytes then mean that both ways lead to the same
        // picture.
        QCOMPARE(runBatch({QStringLiteral("strip"), fixture(film), QStringLiteral("-o"), batchFile,
                           QStringLiteral("--excerpt"), QStringLiteral("%1,%2,%3,%4").arg(e.left).arg(e.top).arg(e.right).arg(e.bottom),
                           QStringLiteral("--time-lapse"), QStringLiteral("4"), QStringLiteral("--pixel-format"),
                           QStringLiteral("1")}),
                 0);
        QVERIFY(!fileBytes(windowFile).isEmpty());
        QVERIFY(fileBytes(windowFile) == fileBytes(batchFile));
        // Full resolution: each strip is the excerpt's own size.
        QCOMPARE(job.plan.excerptWidth, inward);
        QCOMPARE(job.plan.excerptHeight, inward);
    }

    void commaAndPeriodStepTheStoppedOrFrozenFilm()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mpeg4_bframes.avi")));
        windows->window.activateWindow();
        QTest::keyClick(&windows->window, Qt::Key_Period);
        QTest::keyClick(&windows->window, Qt::Key_Period);
        QCOMPARE(windows->player.position(), 2);
        QCOMPARE(windows->trackBar().position(), 2);
        // Positions count from 0 but are shown from 1, so position 2 reads as 3. The time belongs
        // to the position counted from 0: two frames of 0.04 s are 0.08 s, written with the
        // locale's decimal separator.
        QCOMPARE(windows->statusTexts().at(6),
                 QStringLiteral("akt. Position:   3 (") + QLocale().toString(0.08, 'f', 2) + QStringLiteral(" s)"));
        QTest::keyClick(&windows->window, Qt::Key_Comma);
        QCOMPARE(windows->player.position(), 1);
        QTest::keyClick(&windows->window, Qt::Key_Comma);
        // The comma before this one has already reached position 0, so this one must leave the
        // film there instead of stepping to -1.
        QTest::keyClick(&windows->window, Qt::Key_Comma);
        QCOMPARE(windows->player.position(), 0);

        // Frozen: the frozen picture follows the step, the excerpt stays.
        MouseDriver mouse(windows->window);
        mouse.click(Qt::LeftButton, windows->panel().geometry().center());
        QCOMPARE(windows->document.state(), RunState::Frozen);
        const IntRect excerpt = windows->document.excerpt();
        // QImage shares its data until one side changes, so this stays the picture from before the
        // step even when the window shows another.
        const QImage before = windows->picture().picture();
        QTest::keyClick(&windows->window, Qt::Key_Period);
        QCOMPARE(windows->player.position(), 1);
        QCOMPARE(windows->document.state(), RunState::Frozen);
        QCOMPARE(windows->document.excerpt(), excerpt);
        QVERIFY(windows->picture().picture() != before);

        // Playing: the keys do nothing.
        windows->action("VideoStart1").trigger();
        // The film may move on by itself between the two readings, so the position is not compared
        // for equality. Only a step backwards would make it smaller.
        const int playing = windows->player.position();
        QTest::keyClick(&windows->window, Qt::Key_Comma);
        QVERIFY(windows->player.position() >= playing);
        QVERIFY(MainWindow::helpText().contains(QStringLiteral("Tasten \",\" und \".\"")));
    }

    void slowMotionNamesItsRecordingRateAndTheUserMaySetOne()
    {
        // The first film brings a recording rate of its own, which the title names. The second has
        // none, and loading it must take the first one's rate out of the title again.
        QVERIFY(windows->loadAndStop(QStringLiteral("slowmotion.mp4")));
        QVERIFY2(windows->window.windowTitle().contains(QStringLiteral("Aufnahme: 240")),
                 qPrintable(windows->window.windowTitle()));
        QVERIFY(windows->loadAndStop(QStringLiteral("mpeg4_bframes.avi")));
        QVERIFY(!windows->window.windowTitle().contains(QStringLiteral("Aufnahme")));

        // Typed with either separator whatever the locale; a rate outside
        // 1 to 100000 is refused with a message and asked for again.
        QStringList toType = {QStringLiteral("0,5"), QStringLiteral("119,885"), QStringLiteral("1000.25")};
        QTimer typist;
        // The action blocks in a modal dialog until it is answered, so the answers come from a
        // timer that fires inside the dialog's event loop. Each tick that finds an input dialog
        // types the next text. With no modal widget, or with a message box in front, the cast
        // gives null and the text is kept for a later tick.
        connect(&typist, &QTimer::timeout, this, [&] {
            auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!ask || toType.isEmpty())
                return;
            ask->setTextValue(toType.takeFirst());
            ask->accept();
        });
        // Has to run before the action is triggered, as the trigger does not return while the
        // dialog waits for input.
        typist.start(10);
        // Hides the member of the same name within this test, so the count below starts here.
        BoxLog boxes;
        // This one trigger uses up two texts: 0.5 lies below 1 and is refused with a message, then
        // 119,885 is accepted. The second trigger takes 1000.25, which leaves exactly one message
        // for both.
        windows->action("RecordingRate").trigger();
        QCOMPARE(windows->document.recordingRate(), 119.885);
        windows->action("RecordingRate").trigger();
        QCOMPARE(windows->document.recordingRate(), 1000.25);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("von 1 bis 100000")),
                 qPrintable(boxes.shown.first().text));
        QVERIFY(windows->window.windowTitle().contains(QStringLiteral("Aufnahme: 1000")));
    }

    void aSlowOpeningShowsItsProgressAndCanBeCancelled()
    {
        // The shared windows already have a player of their own, so this test builds a second main
        // window round the slow one and borrows only the layout dialog and the result window. Each
        // object refers to those declared before it, and the reverse order of destruction takes
        // the window down first.
        SlowOpeningPlayer player;
        Document document(player);
        MotionMeasurement measurement(document);
        MainWindow window(document, measurement, windows->layoutDialog, windows->resultWindow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool progressShown = false;
        QTimer watch;
        // openFilm() blocks below, but the player's waiting keeps the event loop running, so this
        // timer can look for the dialog during the opening. The text is noted before cancelling,
        // because the dialog may be gone at the next tick.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *opening = window.findChild<QProgressDialog *>(QStringLiteral("OpeningProgress"));
            if (opening && opening->isVisible()) {
                progressShown = opening->labelText() == QStringLiteral("Film wird geöffnet …");
                opening->cancel();
            }
        });
        watch.start(20);
        window.openFilm(fixture(QStringLiteral("mjpeg.avi")));
        watch.stop();
        QVERIFY(progressShown);
        // The player threw before opening the film, so everything is as if none had been chosen.
        // Cancelling is the user's wish and not an error, hence no message box.
        QVERIFY(!player.isOpen());
        QCOMPARE(document.state(), RunState::NoFilm);
        QCOMPARE(window.windowTitle(), QStringLiteral("Strobilo"));
        QVERIFY(boxes->shown.isEmpty());
    }

    void escapeOrAbbruchEndAStripRunWithNothingShownAndEveryCommandBack_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("context menu's Abbruch") << false;
    }

    void escapeOrAbbruchEndAStripRunWithNothingShownAndEveryCommandBack()
    {
        QFETCH(bool, byEscape);
        QVERIFY(windows->loadAndStop(QStringLiteral("mpeg4_bframes.avi")));
        QStringList progressTexts;
        // Runs inside the strip run, each time it tells its progress, and ends the run at the
        // third picture. The label is read before that, so the text for picture 3 is among those
        // collected.
        connect(&windows->document, &Document::runProgressed, this, [&] {
            progressTexts << windows->window.findChild<QWidget *>(QStringLiteral("RunProgress"))
                                 ->findChild<QLabel *>()
                                 ->text();
            if (windows->document.runDone() != 3)
                return;
            if (byEscape)
                QTest::keyClick(&windows->window, Qt::Key_Escape);
            else
                windows->action("Abbruch1").trigger();
        });
        // Returns after the run has been ended from the handler above, so the checks below see the
        // state that the user is left with.
        windows->action("Dateischreiben1").trigger();
        QVERIFY(boxes->shown.isEmpty());
        QVERIFY(!windows->resultWindow.isVisible());
        QCOMPARE(windows->document.state(), RunState::Stopped);
        QVERIFY(windows->action("Dateischreiben1").isEnabled());
        QVERIFY(windows->action("Videoladen1").isEnabled());
        QVERIFY(!windows->action("Abbruch1").isEnabled());
        // The first text belongs to 0 pictures done, so the one for picture 3 is the fourth, at
        // index 3.
        QVERIFY(progressTexts.size() >= 4);
        QCOMPARE(progressTexts.at(3), QStringLiteral("Bild 3 von 100 – Esc: Abbruch"));
    }

    void theWindowsOverlayIsTheBatchOverlay_data()
    {
        QTest::addColumn<bool>("timeMarks");
        QTest::addColumn<bool>("excerptChosen");
        // 0 stands for the automatic threshold; the batch program is then given no threshold at
        // all.
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("pictureMarks");
        QTest::newRow("with time marks") << true << true << 0 << false;
        QTest::newRow("clean picture") << false << true << 0 << false;
        // As on the command line: no excerpt chosen, the whole picture.
        QTest::newRow("no excerpt chosen") << true << false << 0 << false;
        // Far above the film's noise, so that the disc's soft edge goes.
        QTest::newRow("threshold set") << true << true << 120 << false;
        QTest::newRow("scale bar and crosses") << true << true << 0 << true;
    }

    void theWindowsOverlayIsTheBatchOverlay()
    {
        QFETCH(bool, timeMarks);
        QFETCH(bool, excerptChosen);
        QFETCH(int, threshold);
        QFETCH(bool, pictureMarks);
        QAction &marks = windows->action("OverlayTimeMarks");
        // Time marks are on unless the user switches them off; the row's choice is set after this
        // check.
        QVERIFY(marks.isChecked());
        marks.setChecked(timeMarks);
        const QString copy = folder->filePath(QStringLiteral("moving_disc.avi"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("moving_disc.avi")), copy));
        QVERIFY(windows->loadAndStop(copy));
        LayoutSettings settings = windows->document.layoutSettings();
        settings.orientation = OverlayPicture;
        settings.timeLapse = 3;
        settings.pixelFormat = 1;
        settings.threshold = threshold;
        settings.scaleBar = pictureMarks;
        settings.positionCrosses = pictureMarks;
        windows->document.setLayoutSettings(settings);
        // The two points lie 100 pixels apart and stand for 0.25 m, which makes 400 pixels to the
        // metre. The batch program gets the same five numbers.
        if (pictureMarks)
            windows->measurement.setScale(Scale{QPointF(10, 20), QPointF(110, 20), 0.25});
        if (excerptChosen)
            windows->document.setExcerpt(IntRect{0, 40, 320, 360});
        windows->action("Dateischreiben1").trigger();
        QVERIFY(boxes->texts().isEmpty());
        const QString windowFile = saveShownResultIn(windows->resultWindow, folder->path());
        // The name offered comes from the film's name with an ending for overlays, so an overlay
        // does not take the place of the film or of its strip.
        QCOMPARE(QFileInfo(windowFile).fileName(), QStringLiteral("moving_disc-ueberlagerung.bmp"));
        QCOMPARE(windows->document.state(), RunState::Stopped);

        const QString batchFile = folder->filePath(QStringLiteral("batch.bmp"));
        QStringList arguments{QStringLiteral("overlay"), fixture(QStringLiteral("moving_disc.avi")),
                              QStringLiteral("-o"), batchFile, QStringLiteral("--time-lapse"), QStringLiteral("3"),
                              QStringLiteral("--pixel-format"), QStringLiteral("1"), QStringLiteral("--time-marks"),
                              timeMarks ? QStringLiteral("1") : QStringLiteral("0")};
        // These options are passed only in rows that set them. In the others the batch program
        // falls back on its own defaults, which must then agree with the window's.
        if (excerptChosen)
            arguments << QStringLiteral("--excerpt") << QStringLiteral("0,40,320,360");
        if (threshold > 0)
            arguments << QStringLiteral("--threshold") << QString::number(threshold);
        if (pictureMarks)
            arguments << QStringLiteral("--scale") << QStringLiteral("10,20,110,20,0.25")
                      << QStringLiteral("--scale-bar") << QStringLiteral("--crosses");
        QCOMPARE(runBatch(arguments), 0);
        QVERIFY(!fileBytes(windowFile).isEmpty());
        QVERIFY(fileBytes(windowFile) == fileBytes(batchFile));
    }

    // "Empfindlichkeit" for an overlay: the preview tints the pixels that
    // count as the object on the frame shown, at the threshold set, and
    // "OK" hands the threshold on.
    void thePreviewShowsTheObjectPixelsAtTheThreshold()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("moving_disc.avi")));
        // The frame and the excerpt are chosen before the dialog opens, since the preview shows
        // this frame and this part of it. The excerpt is 320 wide and 136 high.
        windows->document.seek(10);
        windows->document.setExcerpt(IntRect{0, 224, 320, 360});
        LayoutSettings settings = windows->document.layoutSettings();
        settings.orientation = OverlayPicture;
        windows->document.setLayoutSettings(settings);
        LayoutDialog &dialog = windows->layoutDialog;
        dialog.showOrRaise(windows->document.layoutSettings());
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *panel = dialog.findChild<QWidget *>(QStringLiteral("Sensitivity"));
        auto *automatic = dialog.findChild<QCheckBox *>(QStringLiteral("SensitivityAutomatic"));
        auto *field = dialog.findChild<NumberField *>(QStringLiteral("SensitivityThreshold"));
        auto *preview = dialog.findChild<QWidget *>(QStringLiteral("PaintBox1"));
        // findChild() gives null for a name that does not exist, so all four are checked before
        // the first is used.
        QVERIFY(panel && automatic && field && preview);
        QVERIFY(panel->isVisible());
        QVERIFY(automatic->isChecked());
        // The player is back at the frame shown.
        QCOMPARE(windows->document.position(), 10);

        // Tinted: red and blue two thirds of the way to full, green a third of the frame's.
        const auto tinted = [&] {
            const QImage shown = preview->grab().toImage();
            int count = 0;
            QPoint sum;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb c = shown.pixel(x, y);
                    // Whatever the frame's colour, tinting leaves red and blue at 170 or more and
                    // green at 85 or less: black gives 170, 0, 170 and white gives 255, 85, 255.
                    // The limits leave 5 for rounding, and no grey pixel can meet both.
                    if (qRed(c) >= 165 && qBlue(c) >= 165 && qGreen(c) <= 90) {
                        ++count;
                        sum += QPoint(x, y);
                    }
                }
            // The mean of the positions is the centre of the tinted area. With nothing tinted
            // there is no mean, and the division by zero is avoided.
            return std::pair(count, count > 0 ? sum / count : QPoint());
        };
        // The disc, of radius 7, drawn at 269 / 320 of its size, in its place.
        const double scale = 269.0 / 320;
        // About 109 pixels: 49 times pi, times 0.84 squared. The automatic threshold may find
        // between 65 and 174, as the disc's soft edge and the scaling blur where it ends.
        const double disc = M_PI * 7 * 7 * scale * scale;
        const auto [automaticCount, automaticCentre] = tinted();
        QVERIFY2(automaticCount > 0.6 * disc && automaticCount < 1.6 * disc, qPrintable(QString::number(automaticCount)));
        // The excerpt's top, 224, is taken off before scaling. The excerpt is then about 114 high
        // in a preview of 269, so it sits about 77 below the top, centred.
        const QPointF truth = (fixtures::MovingDisc::centreAt(10) - QPointF(0, 224)) * scale
            + QPointF(0, (269 - 136 * scale) / 2);
        QVERIFY(std::hypot(automaticCentre.x() - truth.x(), automaticCentre.y() - truth.y()) < 3);

        // Switches the automatic threshold off, so that the values typed below count.
        automatic->click();
        field->setValue(765);
        // The dialog works on its own copy, which follows the field at once; the document gets the
        // value when the dialog is accepted.
        QCOMPARE(dialog.workingCopy().threshold, 765);
        QCOMPARE(tinted().first, 0);
        // Down into the film's noise: far more pixels count.
        field->setValue(6);
        QVERIFY(tinted().first > 3 * automaticCount);
        field->setValue(90);
        const int set = tinted().first;
        // A higher threshold lets fewer pixels count. 90 must still find part of the disc, but no
        // more than the automatic threshold did.
        QVERIFY(set > 0 && set <= automaticCount);

        dialog.accept();
        QCOMPARE(windows->document.layoutSettings().threshold, 90);
        // Opened again with a threshold other than 0, the dialog must show it as set by hand.
        // Going back to automatic and accepting then stores 0.
        dialog.showOrRaise(windows->document.layoutSettings());
        QVERIFY(!automatic->isChecked());
        QCOMPARE(field->value(), 90);
        automatic->click();
        dialog.accept();
        QCOMPARE(windows->document.layoutSettings().threshold, 0);
    }
};

QTEST_MAIN(TodaysFilmsTest)
#include "todays_films_test.moc"
