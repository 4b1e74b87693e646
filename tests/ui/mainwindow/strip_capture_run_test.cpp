// The "&Streifen" command through the main window: the strip image it
// saves is byte for byte the one strobilo-batch strip makes of the same
// film and settings, whatever happens around the run; the orientation
// question; errors; the image series; drops and quitting during a run.

#include "ProgramWindows.h"

#include "core/image/BmpFile.h"
#include "fixtures/FrameCode.h"
#include "core/strip/LabelText.h"
#include "core/image/StripImage.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace strobilo;
using namespace strobilo::test;

// Drives the main window's strip command from start to saved file and compares the result with an
// independent strobilo-batch run. Each test gets new windows, a new box log and a new temporary
// folder in init(); load() copies a film there, prepare() sets the layout, scene and excerpt, and
// triggering "Dateischreiben1" performs the whole run before it returns. Whatever has to happen
// during the run, such as a dialog answer, a drop or quitting, must therefore be arranged before
// the trigger. Zero-delay timers serve for this, as they fire when the run first lets events
// through. The metatype declarations let test rows carry the excerpt and the layout.
Q_DECLARE_METATYPE(strobilo::IntRect)
Q_DECLARE_METATYPE(strobilo::LayoutSettings)

namespace {

// Set by the build. The batch program is expected in bin/ below it, so it must be built before the
// comparison test can pass.
const QString BinaryDir = QStringLiteral(STROBILO_BINARY_DIR);

// A file that can't be opened gives the same empty array as an empty file, so a caller that
// compares two results must first check that one of them is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arguments fill LayoutSettings by position, so their order must stay that of its fields. Most
// are plain ints, and a swapped pair would still compile.
LayoutSettings layout(int orientation, int sequence, int stampSide, int pattern, int pixelFormat, int backColor,
                       int lineSpacing, int gap, int timeLapse)
{
    // The label size is measured here and not passed by the rows, so the window run uses the same
    // measurement that the batch is expected to arrive at by itself.
    const LabelBand band = measureLabelBand();
    return LayoutSettings{orientation, sequence,  stampSide, pattern,    pixelFormat, backColor,
                           lineSpacing, gap,       timeLapse, band.width, band.height};
}

// The batch command line for the same film and settings. The label size is
// left to the batch's default, which must be the preview's measurement.
QStringList batchArguments(const QString &film, const QString &out, const LayoutSettings &s, int first, int last,
                           const IntRect &excerpt)
{
    // The layout keeps its colour with red in the lowest byte, while the command line takes red
    // first, so the outer bytes change places and green stays. 0x00FF8000 has 00 in the low byte,
    // 80 in the middle and FF on top, which gives 0x0080FF. The option is padded to six digits, so
    // this is passed as "0080ff" and keeps its leading zeros.
    const auto bgr = static_cast<quint32>(s.backColor);
    const quint32 rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    return {QStringLiteral("strip"), film, QStringLiteral("-o"), out,
            QStringLiteral("--scene"), QStringLiteral("%1:%2").arg(first).arg(last),
            QStringLiteral("--excerpt"),
            QStringLiteral("%1,%2,%3,%4").arg(excerpt.left).arg(excerpt.top).arg(excerpt.right).arg(excerpt.bottom),
            QStringLiteral("--orientation"), QString::number(s.orientation),
            QStringLiteral("--sequence"), QString::number(s.sequence),
            QStringLiteral("--stamp-side"), QString::number(s.stampSide),
            QStringLiteral("--pattern"), QString::number(s.pattern),
            QStringLiteral("--pixel-format"), QString::number(s.pixelFormat),
            QStringLiteral("--back-color"), QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')),
            QStringLiteral("--line-spacing"), QString::number(s.lineSpacing),
            QStringLiteral("--gap"), QString::number(s.stripGap),
            QStringLiteral("--time-lapse"), QString::number(s.timeLapse)};
}

// Returns the batch's exit code, or -1 if it did not start, took longer than two minutes or
// crashed. errors is optional and is written only once the process has finished, so after a -1
// from the wait it holds what the caller put there.
int runBatch(const QStringList &arguments, QString *errors = nullptr)
{
    QProcess batch;
    batch.start(BinaryDir + QStringLiteral("/bin/strobilo-batch"), arguments);
    if (!batch.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(batch.readAllStandardError());
    // An exit code means something only after a normal exit, so a crash is turned into -1 and
    // can't pass for success.
    return batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
}

}  // namespace

// The tests share no state but what init() sets up, so each can run alone or in any order.
class StripCaptureRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    // Logs the message boxes in shown and answers them by their text from answers, so an expected
    // question needs its answer entered before the run starts.
    std::unique_ptr<BoxLog> boxes;
    // Not released in cleanup() but replaced by the next init(). By then the windows that had a
    // film from it loaded are gone.
    std::unique_ptr<QTemporaryDir> folder;

    // Valid only between init() and cleanup(), since both references lead into windows.
    MainWindow &window() { return windows->window; }
    Document &document() { return windows->document; }

    // A copy in the test's own folder, where the window saves beside it.
    void load(const QString &film)
    {
        // QFile::copy() does not overwrite, so a copy that is already there is used as it is. A
        // failed QVERIFY here leaves only this helper: the failure is recorded, but the calling
        // test goes on.
        const QString copy = folder->filePath(film);
        QVERIFY(QFile::exists(copy) || QFile::copy(fixture(film), copy));
        QVERIFY(windows->loadAndStop(copy));
    }

    // The scene is marked as the user marks it: at the track bar's position.
    void prepare(const LayoutSettings &settings, int first, int last, const IntRect &excerpt)
    {
        document().setLayoutSettings(settings);
        windows->trackBar().setPosition(first);
        windows->action("SelStart1").trigger();
        windows->trackBar().setPosition(last);
        windows->action("SelEnd1").trigger();
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(document().scene(), (SceneWindow{first, last}));
        document().setExcerpt(excerpt);
    }

    // The run is over and every command it switched off is on again.
    void verifyCommandsOn()
    {
        QCOMPARE(document().state(), RunState::Stopped);
        // The name is passed on as the failure message, so a failure tells which command stayed
        // off.
        for (const char *command : {"Videoladen1", "VideoStart1", "Dateischreiben1", "Layout1", "SelStart1",
                                    "SelEnd1", "VideoStop1"})
            QVERIFY2(windows->action(command).isEnabled(), command);
        QVERIFY(windows->trackBar().isEnabled());
    }

private slots:
    // Runs once, before the first init() creates any windows, so no window exists before test mode
    // is on.
    void initTestCase()
    {
        // The file dialogs remember their folders; keep that out of the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->showAndWait());
        folder = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<BoxLog>();
    }

    void cleanup()
    {
        // Taken down in the reverse of the order in which init() made them.
        boxes.reset();
        windows.reset();
    }

    // Each row's excerpt suits its orientation, wide for 0 and tall for 1, because the test
    // expects a run without any question. A new row has to keep to this or the orientation
    // question will appear.
    void windowRunAndBatchStripGiveTheSameFile_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<LayoutSettings>("settings");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<IntRect>("excerpt");
        QTest::addColumn<bool>("disturbed");

        // The film has 50 frames, numbered from 0, so 50 is the position after the last one.
        QTest::newRow("horizontal, 8 bits, whole film to the end position")
            << "mjpeg.avi" << layout(0, 0, 0, 3, 0, 0x0000FFFF, 10, 3, 4) << 0 << 50 << IntRect{0, 108, 320, 132}
            << false;
        QTest::newRow("vertical upwards, labels below, 24 bits, no pattern")
            << "h264.mp4" << layout(1, 1, 1, 0, 1, 0x00FF8000, 10, 5, 3) << 10 << 40 << IntRect{100, 0, 140, 240}
            << false;
        // Left is greater than right and top greater than bottom. Both sides must receive the
        // corners in this order, since sorting them in only one place would lose the mirroring
        // there.
        QTest::newRow("reversed corners mirror, horizontal lines only, label band right")
            << "mpeg1.mpg" << layout(0, 1, 1, 1, 1, 0x00FFFFFF, 7, 2, 2) << 5 << 25 << IntRect{300, 150, 20, 100}
            << false;
        // The only row with disturbed set. Its scene of 3 to 99 at a time lapse of 9 has room for
        // several strips, so the disturbance comes while the run is under way.
        QTest::newRow("window covered, display hidden and frozen picture shown during the run")
            << "mpeg4_bframes.avi" << layout(1, 0, 0, 2, 0, 0x00C0C0C0, 12, 4, 9) << 3 << 99
            << IntRect{0, 0, 60, 240} << true;
        // The excerpt is in film pixels and ends at 800, the film's full width, so it reaches
        // parts that the video area can't show at full size.
        QTest::newRow("film wider than the video area, excerpt beyond its right edge")
            << "wide_800x240.avi" << layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1) << 0 << 9
            << IntRect{500, 100, 800, 130} << false;
    }

    void windowRunAndBatchStripGiveTheSameFile()
    {
        QFETCH(QString, film);
        QFETCH(LayoutSettings, settings);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(IntRect, excerpt);
        QFETCH(bool, disturbed);

        load(film);
        prepare(settings, first, last, excerpt);
        if (disturbed) {
            // Everything a user may do in front of or to the window while
            // the run lets events through once per strip.
            QTimer::singleShot(0, this, [this] {
                // Covers, hides and blackens what is on screen. If the run took its pixels from
                // there and not from the decoded film, the strip would no longer match the
                // batch's.
                windows->layoutDialog.showOrRaise(document().layoutSettings());
                windows->panel().hide();
                FrozenPicture &picture = windows->picture();
                QImage black(picture.size(), QImage::Format_RGB32);
                black.fill(Qt::black);
                picture.setPicture(black);
                picture.show();
            });
        }
        windows->action("Dateischreiben1").trigger();

        // The run is over here, as trigger() returns only after it, so the checks below need no
        // waiting.
        QVERIFY(boxes->texts().isEmpty());
        QVERIFY(windows->resultWindow.isVisible());
        verifyCommandsOn();
        const QString windowFile = saveShownResultIn(windows->resultWindow, folder->path());
        // The proposed name is the film's name up to its last dot plus a suffix: mjpeg.avi gives
        // mjpeg-streifen.bmp.
        QCOMPARE(QFileInfo(windowFile).fileName(), QFileInfo(film).completeBaseName() + QStringLiteral("-streifen.bmp"));
        // However few frames the run showed on its way, the display ends on
        // the one the player stands at (films shown at their own size carry
        // a readable frame code).
        const QImage standing = document().player().currentFrame();
        // A film wider than the video area is shown at another size than its own, and its frame
        // code is then not compared.
        if (windows->panel().frame().size() == standing.size())
            QCOMPARE(fixtures::readFrameCode(windows->panel().frame()), fixtures::readFrameCode(standing));

        const QString batchFile = folder->filePath(QStringLiteral("batch.bmp"));
        QString errors;
        // The batch reads the original fixture and the window its copy; the content is the same.
        QCOMPARE(runBatch(batchArguments(fixture(film), batchFile, settings, first, last, excerpt), &errors), 0);
        const QByteArray windowBytes = fileBytes(windowFile);
        // Without this check two unreadable files would count as equal, since fileBytes() returns
        // an empty array for both.
        QVERIFY(!windowBytes.isEmpty());
        QVERIFY(windowBytes == fileBytes(batchFile));
        const StripImage image = loadBmpFile(windowFile);
        // Confirms that the setting took effect at all: equal bytes alone would also result if
        // both sides ignored the pixel format.
        QCOMPARE(image.bitsPerPixel(), settings.pixelFormat == 0 ? 8 : 24);
    }

    void orientationQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Ja ends without an image") << "&Ja";
        QTest::newRow("Nein builds the image anyway") << "&Nein";
    }

    void orientationQuestion()
    {
        QFETCH(QString, answer);
        load("raw.avi");
        // The excerpt is 20 pixels wide and 90 high, too tall for orientation 0, and so brings up
        // the question.
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 5, IntRect{10, 10, 30, 100});
        const QString question = QStringLiteral("Streifen passt nicht zu Orientierung. Abbrechen?");
        boxes->answers[question] = answer;

        windows->action("Dateischreiben1").trigger();

        const QList<ShownBox> &shown = boxes->shown;
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].text, question);
        QCOMPARE(shown[0].caption, QStringLiteral("Bestätigung"));
        QCOMPARE(shown[0].icon, BoxIcon::Question);
        QCOMPARE(shown[0].buttons, (QStringList{"&Ja", "&Nein"}));
        QCOMPARE(shown[0].defaultButton, QStringLiteral("&Ja"));
        QCOMPARE(shown[0].escapeButton, QStringLiteral("&Nein"));
        // "Nein" must lead straight to the image, with no second box after the question.
        QCOMPARE(shown.size(), 1);
        // "Ja" answers whether to cancel, so it is "Nein" that leads to a result.
        QCOMPARE(windows->resultWindow.isVisible(), answer == "&Nein");
        QVERIFY(windows->picture().isHidden());
        QVERIFY(windows->panel().isVisible());
        verifyCommandsOn();
    }

    void anImageTooLargeIsRefusedWithTheCommandsOnAgain()
    {
        load("raw.avi");
        LayoutSettings settings = layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1);
        // Overrides the measured label width to make the image far too large. The width becomes
        // 2000000 + 160 = 2000160. The height comes from frames 0 to 10, which make 11 strips of
        // 72 - 48 = 24 pixels with 10 gaps of 3 between them: 264 + 30 = 294. The message below
        // must name both numbers.
        settings.labelWidth = 2000000;
        prepare(settings, 0, 10, IntRect{0, 48, 160, 72});

        windows->action("Dateischreiben1").trigger();

        QCOMPARE(boxes->shown.size(), 1);
        const QString message = QStringLiteral("Das Bild mit 2000160 × 294 Pixeln ist zu groß und kann nicht erstellt werden");
        QVERIFY2(boxes->shown.last().text.startsWith(message), qPrintable(boxes->shown.last().text));
        QCOMPARE(boxes->shown.last().icon, BoxIcon::Error);
        QVERIFY(!windows->resultWindow.isVisible());
        verifyCommandsOn();
    }

    // The expected frames step by the time lapse of 4 from the first, and the last frame of the
    // scene counts. From 9 to 20 this gives 9, 13 and 17, as 21 lies beyond the end; from 1 to 9
    // it gives 1, 5 and 9.
    void imageSeriesGoesBesideTheFilm_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("frames");
        QTest::newRow("small film") << "raw.avi" << 9 << 20 << QList<int>{9, 13, 17};
        QTest::newRow("film wider than the video area") << "wide_800x240.avi" << 1 << 9 << QList<int>{1, 5, 9};
    }

    void imageSeriesGoesBesideTheFilm()
    {
        QFETCH(QString, film);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, frames);
        load(film);
        prepare(layout(2, 0, 0, 3, 0, 0x00FFFFFF, 10, 3, 4), first, last, IntRect{0, 0, 12, 12});

        // Has to be set up before the trigger, because the dialog opens and closes inside it. The
        // proposed folder can be read only afterwards.
        const auto proposed = answerSeriesDialog(window());
        windows->action("Dateischreiben1").trigger();

        QCOMPARE(*proposed, QDir::toNativeSeparators(folder->path()));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("3 Bilder wurden in %1 gespeichert.")
                                                 .arg(QDir::toNativeSeparators(folder->path()))});
        verifyCommandsOn();
        const QString base = QFileInfo(film).completeBaseName();
        // The hyphen in the filter keeps the list to the numbered files.
        const QStringList files = QDir(folder->path()).entryList({base + "-*.bmp"}, QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{base + "-001.bmp", base + "-002.bmp", base + "-003.bmp"}));
        // Each file is the whole frame in the film's own pixels.
        for (int i = 0; i < files.size(); ++i) {
            const StripImage file = loadBmpFile(folder->filePath(files[i]));
            // Seeks the player to the frame the file should hold and compares pixels, so a wrong
            // frame shows up even if number and size of the files are right.
            windows->player.seek(frames[i]);
            QCOMPARE(QSize(file.width(), file.height()),
                     QSize(document().film().width, document().film().height));
            QVERIFY(file.pixels() == StripImage::fromRgb(windows->player.currentFrame(), 0).pixels());
        }
    }

    // A second series of the same name asks once before replacing the
    // first; "Nein" writes nothing, and a cancelled dialog neither.
    void aSeriesAsksBeforeReplacingAnother()
    {
        load("raw.avi");
        // Same scene as for the small film above, so each saved series has three images.
        prepare(layout(2, 0, 0, 3, 0, 0x00FFFFFF, 10, 3, 4), 9, 20, IntRect{0, 0, 12, 12});
        answerSeriesDialog(window(), 1);
        windows->action("Dateischreiben1").trigger();
        const QStringList pngs{"raw-001.png", "raw-002.png", "raw-003.png"};
        // The film's own copy, raw.avi, lies in the same folder but has no hyphen and so does not
        // match.
        QCOMPARE(QDir(folder->path()).entryList({"raw-*"}, QDir::Files, QDir::Name), pngs);
        // Puts 8 bytes of text in place of the second image. A size of 8 later on means that the
        // file was left alone, a larger one that it was replaced. The file is closed first so that
        // the text is on disk before its size is read.
        QFile marker(folder->filePath("raw-002.png"));
        QVERIFY(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        marker.write("von Hand");
        marker.close();
        boxes->shown.clear();

        const QString question = QStringLiteral("In %1 gibt es schon 3 Bilder namens raw-001.png usw. "
                                                "Sollen sie ersetzt werden?")
                                     .arg(QDir::toNativeSeparators(folder->path()));
        // The answers are looked up by the exact text, so the question must name the folder, the
        // count and the first file just as the program does.
        boxes->answers[question] = QStringLiteral("&Nein");
        answerSeriesDialog(window(), 1);
        windows->action("Dateischreiben1").trigger();
        // The question is the only box: after "Nein" no message about saved images may follow.
        QCOMPARE(boxes->texts(), QStringList{question});
        QCOMPARE(QFileInfo(folder->filePath("raw-002.png")).size(), 8);
        verifyCommandsOn();

        // Cancelled: no question, nothing written.
        boxes->shown.clear();
        answerSeriesDialog(window(), -1);
        windows->action("Dateischreiben1").trigger();
        QVERIFY(boxes->shown.isEmpty());
        QCOMPARE(QFileInfo(folder->filePath("raw-002.png")).size(), 8);

        // Another format is another series: no question.
        answerSeriesDialog(window(), 0);
        // The PNG files of the first series are still there, and the answer to the question is
        // still entered, so only the list of texts shows that nothing was asked.
        windows->action("Dateischreiben1").trigger();
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("3 Bilder wurden in %1 gespeichert.")
                                                 .arg(QDir::toNativeSeparators(folder->path()))});
        boxes->shown.clear();

        // Replaces the earlier "Nein" for the same question.
        boxes->answers[question] = QStringLiteral("&Ja");
        answerSeriesDialog(window(), 1);
        windows->action("Dateischreiben1").trigger();
        // Only the first box is compared, as more may follow once the images are written.
        QCOMPARE(boxes->texts().first(), question);
        QVERIFY(QFileInfo(folder->filePath("raw-002.png")).size() > 8);
        // The new images take the old names, so there are still three PNG files and no further
        // numbers.
        QCOMPARE(QDir(folder->path()).entryList({"raw-*.png"}, QDir::Files, QDir::Name), pngs);
    }

    void dropsAreRefusedWhileARunHoldsTheCommands()
    {
        load("raw.avi");
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 10, IntRect{0, 48, 160, 72});
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(fixture("mjpeg.avi"))});
        // Sends the window a drag and returns whether it took it. The event is first set to not
        // accepted, so a true can only come from the window's own handling. The event merely
        // points to files, which must outlive it.
        const auto dragAccepted = [&] {
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            QCoreApplication::sendEvent(&window(), &enter);
            return enter.isAccepted();
        };
        // Starts as true so that the test fails if the timer never fires during the run.
        bool acceptedDuringRun = true;
        QTimer::singleShot(0, this, [&] { acceptedDuringRun = dragAccepted(); });

        windows->action("Dateischreiben1").trigger();

        QVERIFY(!acceptedDuringRun);
        // The same drag is taken once the run is over, which shows that the refusal came from the
        // run and not from the file or the event.
        QVERIFY(dragAccepted());
        QVERIFY(document().filmFileName().endsWith("raw.avi"));
    }

    void quittingDuringARunEndsItWithoutAResult()
    {
        load("mjpeg.avi");
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 50, IntRect{0, 108, 320, 132});
        // Quits from inside the run, at the first moment it lets events through.
        QTimer::singleShot(0, this, [this] { windows->action("Beenden1").trigger(); });

        windows->action("Dateischreiben1").trigger();

        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("Soll das Programm beendet werden?")});
        // The window is only hidden by now; its objects live until cleanup(), so document and
        // player can still be asked.
        QVERIFY(!window().isVisible());
        QVERIFY(!windows->resultWindow.isVisible());
        QCOMPARE(document().state(), RunState::Stopped);
        // The scene ends at position 50, so a smaller one shows that the run broke off and did not
        // merely drop its finished result.
        QVERIFY(windows->player.position() < 50);
    }
};

// The moc file has to be included after the class, because a class with Q_OBJECT that is defined
// in a .cpp file has no header from which its meta-object code could be built.
QTEST_MAIN(StripCaptureRunTest)
#include "strip_capture_run_test.moc"
