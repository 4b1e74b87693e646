#include "MainWindowDriver.h"

#include "ui/common/MessageBoxes.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/mainwindow/TrackBar.h"
#include "ui/mainwindow/VideoPanel.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace strobilo;

Q_DECLARE_METATYPE(strobilo::IntRect)

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(STROBILO_BINARY_DIR "/fixtures/") + QString::fromLatin1(name);
}

QString driverMessage(const QString &name)
{
    return QStringLiteral("Für die Datei ") + name + QStringLiteral(" sind keine geeigneten Treiber installiert.");
}

// A copy of a fixture under a name whose full path has exactly `length` characters.
QString pathOfLength(const QTemporaryDir &dir, const QString &source, int length)
{
    const QString prefix = dir.path() + QStringLiteral("/");
    const QString suffix = QStringLiteral(".avi");
    const QString path = prefix + QString(length - prefix.size() - suffix.size(), QLatin1Char('f')) + suffix;
    QFile::copy(source, path);
    return path;
}

}  // namespace

class FilmLoadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form;
    std::unique_ptr<MouseDriver> mouse;

    QString panelText(int index) const { return form->StatusBar2->panelText(index); }

    void loadAndStop(const char *name)
    {
        form->OpenVideo(fixture(name));
        QVERIFY(form->MediaPlayer1.isOpen());
        form->VideoStop1->trigger();
        QVERIFY(!form->MediaPlayer1.isPlaying());
    }

    void dropFiles(const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(name);
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
    }

    void verifyPlayingStates()
    {
        QVERIFY(!form->Videoladen1->isEnabled());
        QVERIFY(!form->VideoStart1->isEnabled());
        QVERIFY(form->VideoStop1->isEnabled());
        QVERIFY(form->SelStart1->isEnabled());
        QVERIFY(form->SelEnd1->isEnabled());
        QVERIFY(form->Layout1->isEnabled());
        QVERIFY(!form->Dateischreiben1->isEnabled());
        QVERIFY(!form->TrackBar1->isEnabled());
        QVERIFY(!form->Panel4->isEnabled());
        QVERIFY(!form->Busy);
        QVERIFY(form->MediaPlayer1.isPlaying());
    }

    void verifyStandingStates()
    {
        for (QAction *on : {form->Videoladen1, form->VideoStart1, form->VideoStop1, form->SelStart1, form->SelEnd1,
                            form->Layout1, form->Dateischreiben1})
            QVERIFY2(on->isEnabled(), qPrintable(on->text()));
        QVERIFY(form->TrackBar1->isEnabled());
        QVERIFY(form->Panel4->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY2(QFile::exists(fixture("films.txt")), "test films missing: build the fixtures target");
    }

    void init()
    {
        form = std::make_unique<MainWindow>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        mouse = std::make_unique<MouseDriver>(*form);
    }

    void cleanup()
    {
        mouse.reset();
        form.reset();
    }

    void loadingMeasuresPlacesAndPlays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("details");
        QTest::newRow("mjpeg avi") << "mjpeg.avi" << 2000 << 50 << QSize(320, 240) << QPoint(160, 120)
                                   << "  Länge:   50 ( 2,0 s)  Bilder/sec: 25,0  Breite: 320  Höhe: 240";
        QTest::newRow("mpeg-1") << "mpeg1.mpg" << 2400 << 60 << QSize(320, 240) << QPoint(160, 120)
                                << "  Länge:   60 ( 2,4 s)  Bilder/sec: 25,0  Breite: 320  Höhe: 240";
        QTest::newRow("odd free space") << "odd_321x241.avi" << 400 << 10 << QSize(321, 241) << QPoint(159, 119)
                                        << "  Länge:   10 ( 0,4 s)  Bilder/sec: 25,0  Breite: 321  Höhe: 241";
        QTest::newRow("wider than the area") << "wide_800x240.avi" << 400 << 10 << QSize(800, 240) << QPoint(-80, 120)
                                             << "  Länge:   10 ( 0,4 s)  Bilder/sec: 25,0  Breite: 800  Höhe: 240";
    }
    void loadingMeasuresPlacesAndPlays()
    {
        QFETCH(QString, name);
        QFETCH(int, lengthMs);
        QFETCH(int, frames);
        QFETCH(QSize, size);
        QFETCH(QPoint, place);
        QFETCH(QString, details);
        const QString path = fixture(name.toLatin1().constData());
        form->OpenVideo(path);

        QCOMPARE(form->LengthMs, lengthMs);
        QCOMPARE(form->LengthFrames, frames);
        QCOMPARE(form->FrameRate, 25.0);
        QCOMPARE(QSize(form->VideoWidth, form->VideoHeight), size);
        QCOMPARE(form->Panel4->geometry(), QRect(place, size));
        QCOMPARE(form->Image1->geometry(), QRect(place, size));
        QVERIFY(!form->Panel4->isHidden());
        QCOMPARE(form->Panel4->caption(), path);
        const int middle = size.height() / 2;
        QCOMPARE(form->Selection, (IntRect{0, middle - 12, size.width(), middle + 12}));
        QCOMPARE(panelText(1), QString::asprintf("y1: %3d", middle - 12));
        QCOMPARE(panelText(2), QString::asprintf("x2: %3d", size.width()));
        QCOMPARE(form->windowTitle(), path + details);
        QCOMPARE(form->SceneStart, 0);
        QCOMPARE(form->SceneEnd, frames);
        QCOMPARE(panelText(4), QStringLiteral("Szenenanfang:   0"));
        QCOMPARE(panelText(5), QString::asprintf("Szenenende: %3d", frames));
        QCOMPARE(form->TrackBar1->maximum(), frames);
        QCOMPARE(form->TrackBar1->selectionStart(), 0);
        QCOMPARE(form->TrackBar1->selectionEnd(), frames);
        QCOMPARE(form->TrackBar1->tickInterval(), frames / 100);
        QVERIFY(form->popupOnRightClick());
        QVERIFY(!form->Selecting);
        QVERIFY(form->Timer1->isActive());
        verifyPlayingStates();
        // The panel shows the film's own picture.
        QCOMPARE(form->Panel4->frame().size(), size);
    }

    void loadingWhileFrozenClearsSelectingAndResizesThePicture()
    {
        mouse->click(Qt::LeftButton, QPoint(300, 200));
        QVERIFY(form->Selecting);
        form->OpenVideo(fixture("mjpeg.avi"));
        QVERIFY(!form->Selecting);
        QCOMPARE(form->Image1->geometry(), QRect(160, 120, 320, 240));
        QVERIFY(!form->Image1->isHidden());
        QVERIFY(!form->Panel4->isHidden());
    }

    void failedLoadLeavesTheOldStateAndASecondLoadWorks()
    {
        BoxLog log;
        form->OpenVideo(fixture("mjpeg.avi"));
        const QString caption = form->windowTitle();
        const QString missing = QStringLiteral("/nirgends/fehlt.avi");
        form->OpenVideo(missing);
        QCOMPARE(log.texts(), QStringList{driverMessage(missing)});
        QCOMPARE(log.shown.first().caption, applicationTitle());
        QCOMPARE(log.shown.first().icon, BoxIcon::None);
        QVERIFY(!form->MediaPlayer1.isOpen());
        QVERIFY(form->Panel4->isHidden());
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->LengthFrames, 50);
        QCOMPARE(form->SceneEnd, 50);
        QVERIFY(form->Timer1->isActive());
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

        // With no film open the timer, the track bar and the scene marks stay quiet.
        const QString position = panelText(6);
        form->Timer1Timer();
        form->TrackBar1Change();
        form->SelStart1->trigger();
        form->SelEnd1->trigger();
        QCOMPARE(panelText(6), position);
        QCOMPARE(form->SceneStart, 0);
        QCOMPARE(form->SceneEnd, 50);
        QCOMPARE(log.shown.size(), 1);

        form->OpenVideo(fixture("mpeg1.mpg"));
        QVERIFY(form->MediaPlayer1.isOpen());
        QVERIFY(!form->Panel4->isHidden());
        QCOMPARE(form->LengthFrames, 60);
        QCOMPARE(log.shown.size(), 1);
    }

    void aSoundOnlyFileGetsTheDriverMessage()
    {
        BoxLog log;
        const QString sound = fixture("sound.wav");
        form->OpenVideo(sound);
        QCOMPARE(log.texts(), QStringList{driverMessage(sound)});
        QCOMPARE(form->windowTitle(), QStringLiteral("Strobilo"));
        QVERIFY(!form->Timer1->isActive());
    }

    void playsToTheEndThenStopsAndRewinds()
    {
        form->OpenVideo(fixture("odd_321x241.avi"));
        QTRY_VERIFY_WITH_TIMEOUT(form->Videoladen1->isEnabled(), 5000);
        verifyStandingStates();
        QCOMPARE(form->MediaPlayer1.position(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:   1"), 2000);
        QCOMPARE(form->TrackBar1->position(), 0);
        // Start at the first frame again plays the film once more.
        form->VideoStart1->trigger();
        verifyPlayingStates();
    }

    void stopTwiceRewinds()
    {
        form->OpenVideo(fixture("mjpeg.avi"));
        QTRY_VERIFY_WITH_TIMEOUT(form->MediaPlayer1.position() >= 3, 3000);
        form->VideoStop1->trigger();
        const int stoppedAt = form->MediaPlayer1.position();
        QVERIFY(stoppedAt > 0);
        verifyStandingStates();
        QVERIFY(!form->MediaPlayer1.isPlaying());
        form->VideoStop1->trigger();
        QCOMPARE(form->MediaPlayer1.position(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:   1"), 2000);
    }

    void trackBarSeeksWhileStandingAndUnfreezes()
    {
        loadAndStop("mjpeg.avi");
        form->VideoStop1->trigger();
        form->TrackBar1->setFocus();
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QCOMPARE(form->MediaPlayer1.position(), 10);
        QCOMPARE(form->Panel4->frame(), form->MediaPlayer1.currentFrame());
        QTRY_COMPARE_WITH_TIMEOUT(panelText(6), QStringLiteral("akt. Position:  11"), 2000);

        // Freeze, then any change of the track bar brings the live picture back.
        mouse->click(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(form->Panel4->isHidden());
        QCOMPARE(form->Image1->picture().size(), QSize(320, 240));
        QTest::keyClick(form->TrackBar1, Qt::Key_PageUp);
        QCOMPARE(form->MediaPlayer1.position(), 30);
        QVERIFY(form->Image1->isHidden());
        QVERIFY(!form->Panel4->isHidden());
        QVERIFY(form->Selecting);

        // At the very end the next tick sends the film back to its start.
        QTest::keyClick(form->TrackBar1, Qt::Key_End);
        QCOMPARE(form->MediaPlayer1.position(), 50);
        QTRY_COMPARE_WITH_TIMEOUT(form->MediaPlayer1.position(), 0, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(form->TrackBar1->position(), 0, 2000);
    }

    void frozenFilmFrameIsCopiedPixelForPixel()
    {
        loadAndStop("mjpeg.avi");
        const QImage shown = form->Panel4->frame().convertToFormat(QImage::Format_RGB32);
        mouse->press(Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(form->Image1->picture(), shown);
        mouse->release(Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(form->Image1->picture(), shown);
    }

    void sceneMarksFollowThePlayer()
    {
        loadAndStop("mjpeg.avi");
        const auto seek = [&](int frame) {
            form->TrackBar1->setPosition(frame);
            QCOMPARE(form->MediaPlayer1.position(), frame);
        };
        seek(20);
        form->SelStart1->trigger();
        QCOMPARE(form->SceneStart, 20);
        QCOMPARE(panelText(4), QStringLiteral("Szenenanfang:  20"));
        QCOMPARE(form->TrackBar1->selectionStart(), 20);
        seek(10);
        form->SelEnd1->trigger();
        QCOMPARE(form->SceneEnd, 50);
        seek(30);
        form->AusschnittEndesetzen1->trigger();
        QCOMPARE(form->SceneEnd, 30);
        QCOMPARE(panelText(5), QStringLiteral("Szenenende:  30"));
        QCOMPARE(form->TrackBar1->selectionEnd(), 30);
        form->AusschnittAnfangsetzen1->trigger();
        QCOMPARE(form->SceneStart, 30);
        seek(40);
        form->SelStart1->trigger();
        QCOMPARE(form->SceneStart, 30);
        QCOMPARE(form->SceneEnd, 30);
    }

    void rightClickOpensTheContextMenuAfterALoad()
    {
        form->OpenVideo(fixture("mjpeg.avi"));
        mouse->click(Qt::RightButton, QPoint(300, 200));
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        const int start = form->SceneStart;
        QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                          form->PopupMenu1->actionGeometry(form->Abbruch1).center());
        QTRY_VERIFY(!form->PopupMenu1->isVisible());
        QCOMPARE(form->SceneStart, start);
    }

    void dropOpensEachNameInTurn()
    {
        BoxLog log;
        const QString missing = QDir::tempPath() + QStringLiteral("/nicht-da.avi");
        dropFiles({fixture("mjpeg.avi"), missing, fixture("mpeg1.mpg")});
        QCOMPARE(log.texts(), QStringList{driverMessage(missing)});
        QVERIFY(form->windowTitle().startsWith(fixture("mpeg1.mpg")));
        QCOMPARE(form->LengthFrames, 60);
        verifyPlayingStates();
    }

    void droppedNamesOf255CharactersAreSkipped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString longest = pathOfLength(dir, fixture("mjpeg.avi"), 254);
        const QString tooLong = pathOfLength(dir, fixture("mpeg1.mpg"), 255);
        QVERIFY(QFile::exists(longest));
        QVERIFY(QFile::exists(tooLong));
        BoxLog log;
        dropFiles({tooLong});
        QCOMPARE(form->windowTitle(), QStringLiteral("Strobilo"));
        dropFiles({longest, tooLong});
        QVERIFY(form->windowTitle().startsWith(longest + QStringLiteral("  Länge:   50")));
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
            name->setText(QStringLiteral("fehlender_film"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        form->Videoladen1->trigger();
        QCOMPARE(shownFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QCOMPARE(form->OpenDialog1->nameFilters(), QStringList{"Video-Dateien (*.mpg *.mpeg *.avi)"});
        const QString typed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fehlender_film.AVI"));
        QCOMPARE(log.texts(), QStringList{driverMessage(QDir::toNativeSeparators(typed))});

        // Cancelling changes nothing.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        form->Videoladen1->trigger();
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Strobilo"));
    }
};

QTEST_MAIN(FilmLoadingTest)
#include "film_loading_test.moc"
