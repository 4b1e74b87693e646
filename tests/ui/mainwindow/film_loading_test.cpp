/*
 * Drives the main window through loading, playing, stopping, seeking, freezing and dropping films,
 * then checks what the document, the player and the widgets report. Fresh windows and a mouse
 * driver are made before each test and destroyed after it, so no film carries over. Films come in
 * by openFilm, by drop events or through the open dialog. Two shared helpers hold the controls
 * expected to be on or off while a film plays or stands. A failed load is judged by the recorded
 * message boxes and by the state it must leave alone.
 */
#include "ProgramWindows.h"
#include "ui/mainwindow/FocusRect.h"

#include "fixtures/FrameCode.h"
#include "ui/common/Application.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace strobilo;
using namespace strobilo::test;

Q_DECLARE_METATYPE(strobilo::IntRect)

namespace {

// The message for a film that cannot be opened: what is wrong in plain
// words first, then after a carriage return one line with the film
// library's reason. No driver talk: these files lack nothing installed.
bool isLoadFailure(const QString &text, const QString &plain)
{
    // With the carriage return appended, the prefix test also fixes where the plain text ends: a
    // message that goes on in words before the return fails.
    const QString head = plain + QLatin1Char('\r');
    if (!text.startsWith(head) || text.contains(QStringLiteral("Treiber"))) {
        qWarning("message was: %s", qPrintable(text));
        return false;
    }
    const QString reason = text.mid(head.size());
    return !reason.isEmpty() && !reason.contains(QLatin1Char('\r')) && !reason.contains(QLatin1Char('\n'));
}

QString missingFile(const QString &name)
{
    return QStringLiteral("Die Datei ") + name + QStringLiteral(" gibt es nicht.");
}

// A copy of a fixture under a name whose full path has exactly `length` characters.
QString pathOfLength(const QTemporaryDir &dir, const QString &source, int length)
{
    const QString prefix = dir.path() + QStringLiteral("/");
    const QString suffix = QStringLiteral(".avi");
    // With a folder path of 20 characters the prefix has 21 and the suffix 4, so a length of 254
    // leaves 254 - 21 - 4 = 229 letters f. The length must exceed prefix and suffix together, or
    // the path comes out longer than asked.
    const QString path = prefix + QString(length - prefix.size() - suffix.size(), QLatin1Char('f')) + suffix;
    QFile::copy(source, path);
    return path;
}

}  // namespace

// QVERIFY and QCOMPARE leave only the function they stand in. A failure inside a helper such as
// verifyPlaying marks the running test as failed, yet the test goes on after the call.
class FilmLoadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    // Built on the window that windows owns, so it is made after windows and dropped before it.
    std::unique_ptr<MouseDriver> mouse;

    MainWindow &window() { return windows->window; }
    QString panelText(int index) const { return windows->statusBar().panelText(index); }
    bool isOn(const char *command) const { return windows->action(command).isEnabled(); }

    // Plays a drag of local files from entering the window to the drop. Qt hands a drop to the
    // widget that accepted the enter event before it, so the enter must come first and be
    // accepted.
    void dropFiles(const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(name);
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &drop);
    }

    // While a film plays, VideoStop1 is the one command of these four that is on; the track bar
    // and the panel are disabled as well.
    void verifyPlaying()
    {
        QCOMPARE(windows->document.state(), RunState::Playing);
        QVERIFY(windows->player.isPlaying());
        QVERIFY(!isOn("Videoladen1"));
        QVERIFY(!isOn("VideoStart1"));
        QVERIFY(!isOn("Dateischreiben1"));
        QVERIFY(isOn("VideoStop1"));
        QVERIFY(!windows->trackBar().isEnabled());
        QVERIFY(!windows->panel().isEnabled());
    }

    // Counterpart to verifyPlaying for a loaded film that stands still. VideoStop1 stays on here
    // too, since a second stop rewinds the film.
    void verifyStanding()
    {
        for (const char *on : {"Videoladen1", "VideoStart1", "VideoStop1", "SelStart1", "SelEnd1", "Layout1",
                               "Dateischreiben1"})
            QVERIFY2(isOn(on), on);
        QVERIFY(windows->trackBar().isEnabled());
        QVERIFY(windows->panel().isEnabled());
    }

    // The frame number painted into the picture the panel shows.
    int shownFrameNumber() const { return fixtures::readFrameCode(windows->panel().frame()); }

private slots:
    void initTestCase()
    {
        // The expected texts have decimal commas, as in 25,0 or 2,0 s, so the default locale is
        // set to German before the first window is built.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A failure in initTestCase makes Qt Test skip the test functions, so missing fixtures
        // give this one message instead of a row of failed loads.
        QVERIFY2(QFile::exists(fixture(QStringLiteral("films.txt"))), "test films missing: build the fixtures target");
    }

    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->showAndWait());
        mouse = std::make_unique<MouseDriver>(window());
    }

    void cleanup()
    {
        mouse.reset();
        windows.reset();
    }

    // The shown rectangles centre each film in an area of 640 x 480: for 320 x 240 that is (640 -
    // 320) / 2 = 160 and (480 - 240) / 2 = 120. An unscaled film's band reaches 12 rows to either
    // side of the middle, 120 - 12 = 108 to 120 + 12 = 132.
    void loadingMeasuresPlacesAndPlays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lengthMs");
        // Frames and length together give the rate in the title: 50 in 2000 ms make 25,0 and 90 in
        // 3124 ms make 28,8.
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("shown");
        // In film pixels, not screen pixels. The film 800 wide is shown at 640 / 800 of its size,
        // so its band takes 30 rows, 105 to 135, to look as high as the 24 rows of the others.
        QTest::addColumn<IntRect>("band");
        QTest::addColumn<QString>("details");
        QTest::newRow("mjpeg avi") << "mjpeg.avi" << 2000 << 50 << QSize(320, 240) << QRect(160, 120, 320, 240)
                                   << IntRect{0, 108, 320, 132}
                                   << "  Länge:   50 ( 2,0 s)  Bilder/sec: 25,0  Breite: 320  Höhe: 240";
        QTest::newRow("mpeg-1") << "mpeg1.mpg" << 2400 << 60 << QSize(320, 240) << QRect(160, 120, 320, 240)
                                << IntRect{0, 108, 320, 132}
                                << "  Länge:   60 ( 2,4 s)  Bilder/sec: 25,0  Breite: 320  Höhe: 240";
        // An odd remainder rounds down: (640 - 321) / 2 = 159.5 gives 159, (480 - 241) / 2 = 119.5
        // gives 119, and the middle row 241 / 2 is 120.
        QTest::newRow("odd free space") << "odd_321x241.avi" << 400 << 10 << QSize(321, 241)
                                        << QRect(159, 119, 321, 241) << IntRect{0, 108, 321, 132}
                                        << "  Länge:   10 ( 0,4 s)  Bilder/sec: 25,0  Breite: 321  Höhe: 241";
        // Scaled down by 0.8 to fit; the band looks 24 pixels high.
        QTest::newRow("wider than the area") << "wide_800x240.avi" << 400 << 10 << QSize(800, 240)
                                             << QRect(0, 144, 640, 192) << IntRect{0, 105, 800, 135}
                                             << "  Länge:   10 ( 0,4 s)  Bilder/sec: 25,0  Breite: 800  Höhe: 240";
        // A phone's film whose pictures come at no steady rate: their average.
        QTest::newRow("variable rate") << "vfr_dropped.mp4" << 3124 << 90 << QSize(320, 240) << QRect(160, 120, 320, 240)
                                       << IntRect{0, 108, 320, 132}
                                       << "  Länge:   90 ( 3,1 s)  Bilder/sec: 28,8  Breite: 320  Höhe: 240  Bildrate schwankt";
    }
    void loadingMeasuresPlacesAndPlays()
    {
        QFETCH(QString, name);
        QFETCH(int, lengthMs);
        QFETCH(int, frames);
        QFETCH(QSize, size);
        QFETCH(QRect, shown);
        QFETCH(IntRect, band);
        QFETCH(QString, details);
        const QString path = fixture(name);
        window().openFilm(path);

        const FilmFacts film = windows->document.film();
        QCOMPARE(film.lengthMs, lengthMs);
        QCOMPARE(film.frames, frames);
        QCOMPARE(QSize(film.width, film.height), size);
        QCOMPARE(windows->panel().geometry(), shown);
        QCOMPARE(windows->picture().geometry(), shown);
        QVERIFY(!windows->panel().isHidden());
        QCOMPARE(windows->panel().caption(), path);
        QCOMPARE(windows->document.excerpt(), band);
        QCOMPARE(panelText(1), QString::asprintf("y1: %3d", band.top));
        QCOMPARE(panelText(2), QString::asprintf("x2: %3d", size.width()));
        QCOMPARE(window().windowTitle(), path + details);
        QCOMPARE(windows->document.scene(), (SceneWindow{0, frames}));
        QCOMPARE(panelText(4), QStringLiteral("Szenenanfang:   0"));
        QCOMPARE(panelText(5), QString::asprintf("Szenenende: %3d", frames));
        QCOMPARE(windows->trackBar().maximum(), frames);
        QCOMPARE(windows->trackBar().selectionStart(), 0);
        QCOMPARE(windows->trackBar().selectionEnd(), frames);
        // A whole-number division: every film in the table has fewer than 100 frames, so 0 is
        // expected here.
        QCOMPARE(windows->trackBar().tickInterval(), frames / 100);
        QVERIFY(windows->positionTimer().isActive());
        verifyPlaying();
        // The panel shows the film's picture, whole.
        QCOMPARE(windows->panel().frame().size(), shown.size());
        QCOMPARE(shownFrameNumber(), 0);
    }

    // A left click freezes the view even with no film loaded and hides the panel. The load has to
    // bring the panel back and move both views to the film's place.
    void loadingWhileFrozenShowsTheFilmAtItsPlace()
    {
        mouse->click(Qt::LeftButton, QPoint(300, 200));
        QVERIFY(windows->panel().isHidden());
        window().openFilm(fixture(QStringLiteral("mjpeg.avi")));
        QCOMPARE(windows->picture().geometry(), QRect(160, 120, 320, 240));
        QVERIFY(!windows->panel().isHidden());
        QCOMPARE(windows->panel().geometry(), QRect(160, 120, 320, 240));
    }

    void aFailedLoadKeepsTheOpenFilm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::newRow("missing file") << QStringLiteral("/nirgends/fehlt.avi")
                                      << QStringLiteral("Die Datei /nirgends/fehlt.avi gibt es nicht.");
        // The file is made in the test's temporary folder, so its path is not known here. The null
        // name tells the test to make it, and the text holds just the end of the message.
        QTest::newRow("random bytes named .avi") << QString() << QStringLiteral(" ist kein Film oder ist beschädigt.");
        QTest::newRow("sound only") << fixture(QStringLiteral("sound.wav"))
                                    << QStringLiteral("Die Datei ") + fixture(QStringLiteral("sound.wav"))
                                           + QStringLiteral(" enthält keine Bildspur (nur Ton oder andere Daten).");
    }
    void aFailedLoadKeepsTheOpenFilm()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        const QTemporaryDir folder;
        if (name.isEmpty()) {
            name = folder.filePath(QStringLiteral("rauschen.avi"));
            plain = QStringLiteral("Die Datei ") + name + plain;
            // Closed at the end of this block by its destructor, which writes out what is buffered
            // before openFilm reads the file.
            QFile noise(name);
            QVERIFY(noise.open(QIODevice::WriteOnly));
            QByteArray bytes(64 * 1024, '\0');
            QRandomGenerator random(11);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            noise.write(bytes);
        }
        BoxLog log;
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        // The open film is first moved away from its state after loading: position 17, scene start
        // 17, a frozen picture and a drag over it. A load that reset some of this before failing
        // would then differ from the values saved below.
        windows->document.seek(17);
        windows->document.markSceneStart();
        mouse->click(Qt::LeftButton, QPoint(300, 200));
        mouse->press(Qt::LeftButton, QPoint(170, 130));
        mouse->move(QPoint(200, 160));
        mouse->release(Qt::LeftButton, QPoint(230, 190));
        const IntRect excerpt = windows->document.excerpt();
        const QString caption = window().windowTitle();
        const QStringList status = windows->statusTexts();
        const QImage frozen = windows->picture().picture();

        window().openFilm(name);

        // The log was set up before the first load, so a count of one also says that the good film
        // raised no box. It must hold before first() is called, which needs a non-empty list.
        QCOMPARE(log.shown.size(), 1);
        QVERIFY(isLoadFailure(log.shown.first().text, plain));
        QCOMPARE(log.shown.first().caption, applicationTitle());
        QCOMPARE(log.shown.first().icon, BoxIcon::None);
        // Everything of the film that was open is as it was.
        QCOMPARE(windows->document.filmFileName(), fixture(QStringLiteral("mjpeg.avi")));
        QCOMPARE(windows->document.state(), RunState::Frozen);
        QCOMPARE(windows->player.position(), 17);
        QCOMPARE(windows->document.scene(), (SceneWindow{17, 50}));
        QCOMPARE(windows->document.excerpt(), excerpt);
        QCOMPARE(window().windowTitle(), caption);
        QCOMPARE(windows->statusTexts(), status);
        QCOMPARE(windows->picture().picture(), frozen);
        QVERIFY(!windows->picture().isHidden());
        QCOMPARE(window().cursor().shape(), Qt::ArrowCursor);

        // Not locked out: the next good film loads.
        window().openFilm(fixture(QStringLiteral("mpeg1.mpg")));
        QVERIFY(windows->player.isOpen());
        QVERIFY(!windows->panel().isHidden());
        QCOMPARE(windows->document.film().frames, 60);
        verifyPlaying();
        QCOMPARE(log.shown.size(), 1);
    }

    void theOpenCommandStaysOnAfterAFailedLoad()
    {
        BoxLog log;
        const QTemporaryDir folder;
        const QString broken = folder.filePath(QStringLiteral("kaputt.avi"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        window().openFilm(broken);
        // The stopped film stays, with its commands.
        QVERIFY(isOn("Videoladen1"));
        QVERIFY(isOn("VideoStart1"));

        // "La&den" itself opens the next film.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // fileNameEdit is the name Qt gives the input line of its own file dialog; a native
            // dialog has no such child.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(fixture(QStringLiteral("mpeg1.mpg")));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // trigger() returns when the modal dialog has closed. The timer set above fires in the
        // dialog's own event loop, which is why it is set first.
        windows->action("Videoladen1").trigger();
        QCOMPARE(windows->document.filmFileName(), fixture(QStringLiteral("mpeg1.mpg")));
        QCOMPARE(windows->document.state(), RunState::Playing);
        QCOMPARE(log.shown.size(), 1);
    }

    void playsToTheEndThenStopsAndRewinds()
    {
        window().openFilm(fixture(QStringLiteral("odd_321x241.avi")));
        // Videoladen1 is off while the film plays, so its return marks the end. Ten frames at 25 a
        // second take 0.4 s, well inside the limit of 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(isOn("Videoladen1"), 5000);
        verifyStanding();
        QCOMPARE(windows->player.position(), 0);
        // The text may lag behind the player, hence the wait. It counts from 1, so position 0
        // reads as 1, while the time is that of position 0.
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:   1 (0,00 s)"), 2000);
        QCOMPARE(windows->trackBar().position(), 0);
        // Start at the first frame plays the film once more.
        windows->action("VideoStart1").trigger();
        verifyPlaying();
    }

    void stopTwiceRewinds()
    {
        window().openFilm(fixture(QStringLiteral("mjpeg.avi")));
        // Waits for some frames to pass, so that a stop that keeps the position can be told from
        // one that rewinds to 0.
        QTRY_VERIFY_WITH_TIMEOUT(windows->player.position() >= 3, 3000);
        windows->action("VideoStop1").trigger();
        const int stoppedAt = windows->player.position();
        QVERIFY(stoppedAt > 0);
        verifyStanding();
        QVERIFY(!windows->player.isPlaying());
        windows->action("VideoStop1").trigger();
        QCOMPARE(windows->player.position(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:   1 (0,00 s)"), 2000);
    }

    void trackBarSeeksWhileStandingAndUnfreezes()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        // loadAndStop may leave the film past its start; stopping again rewinds it, so the key
        // steps below count from 0.
        windows->action("VideoStop1").trigger();
        TrackBar &bar = windows->trackBar();
        bar.setFocus();
        // One step of the arrow key is 10 frames, and Page Up below adds 20: 0 to 10, then 10 to
        // 30.
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(windows->player.position(), 10);
        QCOMPARE(windows->panel().frame(), windows->player.currentFrame());
        QCOMPARE(shownFrameNumber(), 10);
        // The frame's time follows its number: 10 frames at 25 a second.
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:  11 (0,40 s)"), 2000);

        // Freeze, then any change of the track bar brings the live picture back.
        mouse->click(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(windows->panel().isHidden());
        QCOMPARE(windows->picture().picture().size(), QSize(320, 240));
        QCOMPARE(windows->document.state(), RunState::Frozen);
        QTest::keyClick(&bar, Qt::Key_PageUp);
        QCOMPARE(windows->player.position(), 30);
        QVERIFY(windows->picture().isHidden());
        QVERIFY(!windows->panel().isHidden());
        QCOMPARE(windows->document.state(), RunState::Stopped);
    }

    void theTrackBarsEndShowsTheLastFrameAndStays_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("End key") << false;
        QTest::newRow("thumb dragged to the right end") << true;
    }
    void theTrackBarsEndShowsTheLastFrameAndStays()
    {
        QFETCH(bool, byMouse);
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        TrackBar &bar = windows->trackBar();
        if (byMouse) {
            // The style works out the thumb's place from the range and position in this option.
            // With them missing, the rectangle could lie elsewhere and the press would miss the
            // thumb.
            QStyleOptionSlider option;
            option.initFrom(&bar);
            option.orientation = bar.orientation();
            option.minimum = bar.minimum();
            option.maximum = bar.maximum();
            option.sliderPosition = bar.position();
            option.sliderValue = bar.position();
            option.tickPosition = bar.tickPosition();
            const QRect thumb = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
            QTest::mousePress(&bar, Qt::LeftButton, {}, thumb.center());
            QTest::mouseMove(&bar, QPoint(bar.width() - 1, thumb.center().y()));
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 1, thumb.center().y()));
        } else {
            bar.setFocus();
            QTest::keyClick(&bar, Qt::Key_End);
        }
        // The bar's maximum is the frame count, 50, one past the last frame's index of 49.
        const int end = windows->document.film().frames;
        QCOMPARE(windows->player.position(), end);
        // The position timer runs several times meanwhile.
        QTest::qWait(600);
        // A film that plays to its end rewinds to 0; one moved there by the bar has to stay at 50,
        // even after the timer has run.
        QCOMPARE(windows->player.position(), end);
        QCOMPARE(bar.position(), end);
        // Position 50 reads as 51, at 50 / 25 = 2,00 s. There is no frame 50, so the picture is
        // that of frame 49.
        QCOMPARE(panelText(6), QString::asprintf("akt. Position: %3d (2,00 s)", end + 1));
        QCOMPARE(shownFrameNumber(), end - 1);
        QCOMPARE(windows->document.state(), RunState::Stopped);
    }

    void frozenFilmFrameIsCopiedPixelForPixel()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        // The film's picture as shown, with the excerpt's frame at once.
        QImage shown = windows->panel().frame().convertToFormat(QImage::Format_RGB32);
        drawXorFocusRect(shown, windows->document.excerpt());
        // The press alone freezes the picture; a release at the same point must not alter it.
        mouse->press(Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(windows->picture().picture(), shown);
        mouse->release(Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(windows->picture().picture(), shown);
    }

    void sceneMarksFollowThePlayer()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const auto seek = [&](int frame) {
            windows->trackBar().setPosition(frame);
            QCOMPARE(windows->player.position(), frame);
        };
        const auto scene = [&] { return windows->document.scene(); };
        seek(20);
        windows->action("SelStart1").trigger();
        QCOMPARE(scene().start, 20);
        QCOMPARE(panelText(4), QStringLiteral("Szenenanfang:  20"));
        QCOMPARE(windows->trackBar().selectionStart(), 20);
        // A mark that would put the start behind the end is refused: an end at 10 lies before the
        // start at 20, so the end stays 50.
        seek(10);
        windows->action("SelEnd1").trigger();
        QCOMPARE(scene().end, 50);
        seek(30);
        windows->action("AusschnittEndesetzen1").trigger();
        QCOMPARE(scene().end, 30);
        QCOMPARE(panelText(5), QStringLiteral("Szenenende:  30"));
        QCOMPARE(windows->trackBar().selectionEnd(), 30);
        // Start and end may be equal: both at 30 is accepted.
        windows->action("AusschnittAnfangsetzen1").trigger();
        QCOMPARE(scene().start, 30);
        // A start at 40 would lie behind the end at 30 and is refused too, which leaves the scene
        // at 30 to 30.
        seek(40);
        windows->action("SelStart1").trigger();
        QCOMPARE(scene(), (SceneWindow{30, 30}));
    }

    void rightClickOpensTheContextMenuAfterALoad()
    {
        window().openFilm(fixture(QStringLiteral("mjpeg.avi")));
        mouse->click(Qt::RightButton, QPoint(300, 200));
        QMenu &menu = windows->contextMenu();
        QTRY_VERIFY(menu.isVisible());
        // Nothing to cancel without a run; Escape closes the menu unchosen.
        QVERIFY(!windows->action("Abbruch1").isEnabled());
        const SceneWindow before = windows->document.scene();
        QTest::keyClick(&menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu.isVisible());
        QCOMPARE(windows->document.scene(), before);
    }

    void dropOpensEachNameInTurn()
    {
        BoxLog log;
        // Stands between two good films, so the test shows that one failure does not end the
        // series and that the last film dropped is the one that plays.
        const QString missing = QDir::tempPath() + QStringLiteral("/nicht-da.avi");
        dropFiles({fixture(QStringLiteral("mjpeg.avi")), missing, fixture(QStringLiteral("mpeg1.mpg"))});
        QCOMPARE(log.shown.size(), 1);
        QVERIFY(isLoadFailure(log.shown.first().text, missingFile(missing)));
        QVERIFY(window().windowTitle().startsWith(fixture(QStringLiteral("mpeg1.mpg"))));
        QCOMPARE(windows->document.film().frames, 60);
        verifyPlaying();
    }

    // The limit lies between 254 and 255 characters of the full path: 254 still loads, 255 is
    // passed over without a box.
    void droppedNamesOf255CharactersAreSkipped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString longest = pathOfLength(dir, fixture(QStringLiteral("mjpeg.avi")), 254);
        const QString tooLong = pathOfLength(dir, fixture(QStringLiteral("mpeg1.mpg")), 255);
        QVERIFY(QFile::exists(longest));
        QVERIFY(QFile::exists(tooLong));
        BoxLog log;
        dropFiles({tooLong});
        QCOMPARE(window().windowTitle(), QStringLiteral("Strobilo"));
        // The long name comes last: were it opened, its title would replace that of the film
        // before it.
        dropFiles({longest, tooLong});
        QVERIFY(window().windowTitle().startsWith(longest + QStringLiteral("  Länge:   50")));
        QVERIFY(log.shown.isEmpty());
    }

    void openDialogStartsInTheProgramFolderAndAcceptsATypedMissingName()
    {
        BoxLog log;
        QString shownFolder;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownFolder = dialog->directory().absolutePath();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Typed without folder or suffix; the program folder and .AVI are added, which gives
            // the path expected below.
            name->setText(QStringLiteral("fehlender_film"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        windows->action("Videoladen1").trigger();
        QCOMPARE(shownFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
        const QStringList filters = windows->openDialog().nameFilters();
        QCOMPARE(filters.size(), 2);
        for (const char *pattern : {"*.avi", "*.AVI", "*.mpg", "*.mpeg", "*.mp4", "*.MP4"})
            QVERIFY2(filters[0].startsWith("Video-Dateien (") && filters[0].split(QRegularExpression("[ ()]")).contains(pattern), pattern);
        QCOMPARE(filters[1], QStringLiteral("Alle Dateien (*)"));
        const QString typed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fehlender_film.AVI"));
        QCOMPARE(log.shown.size(), 1);
        QVERIFY(isLoadFailure(log.shown.first().text, missingFile(QDir::toNativeSeparators(typed))));

        // Cancelling changes nothing.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        windows->action("Videoladen1").trigger();
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(window().windowTitle(), QStringLiteral("Strobilo"));
    }
};

QTEST_MAIN(FilmLoadingTest)
#include "film_loading_test.moc"
